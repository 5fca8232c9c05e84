// The least the wind pages' keys and tabs need to act on until their full
// behaviour is built: the page model shows and hides by the page lists, the
// wave names follow OSC MODE, and the MORPH, VARIATION and sample keys do the
// plain part of their job.

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ParamIndex.h"
#include "ui/editor/KarvelinEditor.h"

namespace
{
namespace param = vorl::karvelin::param;
} // namespace

void VorlKarvelinEditor::showPage(int newPage)
{
    page = juce::jlimit(-1, kNumWinds - 1, newPage);
    processor.shownPage = page;
    if (newPage >= 0)
        processor.focusLayer = page;

    for (auto* c : karvelinPageComponents)
        c->setVisible(page < 0);
    for (auto* c : windPageComponents)
        c->setVisible(false);

    for (int k = 0; k < kNumChips; ++k)
        layerChips[static_cast<size_t>(k)].pageKey.setToggleState(page == k - 1, juce::dontSendNotification);

    if (page < 0)
    {
        showLane(shownLane);
    }
    else
    {
        for (juce::Component* c :
             {static_cast<juce::Component*>(&frontTab), static_cast<juce::Component*>(&rackTab),
              static_cast<juce::Component*>(&keysStrip), static_cast<juce::Component*>(&morphEditKey),
              static_cast<juce::Component*>(&morphClearKey), static_cast<juce::Component*>(&macro1Knob),
              static_cast<juce::Component*>(&macro2Knob)})
            c->setVisible(true);
        for (int g = 0; g < kNumMorphGroups; ++g)
        {
            morphKeys[static_cast<size_t>(g)].setVisible(true);
            morphSources[static_cast<size_t>(g)].setVisible(true);
        }
        for (auto& key : variationKeys)
            key.setVisible(true);

        const auto w = static_cast<size_t>(page);
        for (auto* c : windCards[w].components)
            c->setVisible(!rackShown);
        freskaviView.setVisible(!rackShown);
        rackViewport.setVisible(rackShown);
        for (auto* c : fronts[w].components)
            c->setVisible(!rackShown);
        frontTab.setToggleState(!rackShown, juce::dontSendNotification);
        rackTab.setToggleState(rackShown, juce::dontSendNotification);
        freskaviView.selectedWind = page;
        freskaviView.repaint();
        rackView.layer = page;
        rackView.repaint();
        fronts[w].waveKey = -1;
        refreshWaveNames(page);
    }
    layoutContent();
    content.repaint();
}

void VorlKarvelinEditor::showRack(bool rack)
{
    rackShown = rack;
    showPage(page);
    if (rack && page >= 0)
        say("ZE ZIDUZ  |  " + vorl::karvelin::ui::FreskaviView::windName(page) +
            "  |  RIGHT-CLICK THE FLOOR TO ADD A MODULE, DRAG AN OUTPUT TO AN INPUT");
}

void VorlKarvelinEditor::refreshWaveNames(int w)
{
    if (w < 0 || w >= kNumWinds)
        return;
    auto& front = fronts[static_cast<size_t>(w)];
    const auto* modeRaw =
        processor.rawValues[static_cast<size_t>(param::wind(w, vorl::freskavi::slotOscMode))];
    const float modeValue = modeRaw != nullptr ? modeRaw->load(std::memory_order_relaxed) : 0.0f;
    const int mode = modeValue > -1.0f && modeValue < 4.0f ? static_cast<int>(modeValue) : 0;
    if (mode == front.waveKey)
        return;
    front.waveKey = mode;

    const auto names = vorl::freskavi::getOscWaveNames(mode);
    for (int i = 1; i <= 8; ++i)
        front.wave.changeItemText(i, names[i - 1]);

    const int m = juce::jlimit(0, 3, mode);
    for (auto& [slider, caption] : knobCaptions)
    {
        if (slider == &front.shape)
            caption = vorl::freskavi::getOscShapeName(m);
        else if (slider == &front.mod)
            caption = vorl::freskavi::getOscModName(m);
    }

    const bool sample = mode == 2 && page == w && !rackShown;
    front.load.setVisible(sample);
    front.snow.setVisible(sample);
}
