// The page model and the key commands. The Content shows one page at a time:
// THE KARVELIN's (page -1) or one wind's (0..3), and on a wind page its
// FRONT or its patch (ZE ZIDUZ); THE KARVELIN's page shows one lane's
// controls at a time. The shown page goes back to the processor, so the
// editor reopens where the user left it.
//
// The keys: Escape walks a chain of open states and undoes the first one
// that holds; cmd-Z, cmd-shift-Z and cmd-Y undo and redo; cmd-0 .. cmd-4
// pick the page; Tab turns a wind page between FRONT and ZE ZIDUZ. A key
// counts only with exactly its own modifiers (among shift, ctrl, alt, cmd),
// so cmd-shift-Y or shift-Tab do nothing. Message thread only.

#include "engines/karvelin/ParamIndex.h"
#include "ui/editor/KarvelinEditor.h"

namespace
{
namespace param = vorl::karvelin::param;

float raw(const VorlKarvelinProcessor& p, int index)
{
    const auto* v = p.rawValues[static_cast<size_t>(index)];
    return v != nullptr ? v->load(std::memory_order_relaxed) : 0.0f;
}

// The modifiers a key command looks at; any other (a mouse button held)
// does not count.
int commandModifiers(const juce::KeyPress& key)
{
    constexpr int counted = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier |
                            juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier;
    return key.getModifiers().getRawFlags() & counted;
}

juce::juce_wchar upperKey(const juce::KeyPress& key)
{
    return juce::CharacterFunctions::toUpperCase(static_cast<juce::juce_wchar>(key.getKeyCode()));
}
} // namespace

void VorlKarvelinEditor::showPage(int requested)
{
    // 1. The page, and the processor's memory of it; THE KARVELIN's page
    // leaves the focus layer on the last wind shown.
    page = juce::jlimit(-1, kNumWinds - 1, requested);
    processor.shownPage = page;
    if (requested >= 0)
        processor.focusLayer = page;

    // 2. THE KARVELIN's page alone, then nothing of the wind pages.
    for (auto* c : karvelinPageComponents)
        c->setVisible(page < 0);
    for (auto* c : windPageComponents)
        c->setVisible(false);

    // 3. A wind page keeps REC while a lane records and HOLD while it holds,
    // so both can be stopped from there.
    if (page >= 0)
    {
        recKey.setVisible(processor.recLane >= 0);
        holdKey.setVisible(raw(processor, param::hold) > 0.5f);
    }

    // 4. The lit chip is the page's.
    for (int k = 0; k < kNumChips; ++k)
        layerChips[static_cast<size_t>(k)].pageKey.setToggleState(page == k - 1, juce::dontSendNotification);

    if (page < 0)
    {
        // 5. Only the shown lane's set. MORPH EDIT ends: its knobs are not
        // here (the key's own handler ends the edit).
        showLane(shownLane);
        if (morphEditKey.getToggleState())
            morphEditKey.setToggleState(false, juce::sendNotification);
    }
    else
    {
        // 6. What every wind page holds, then FRONT or ZE ZIDUZ.
        for (juce::Component* c :
             {static_cast<juce::Component*>(&frontTab), static_cast<juce::Component*>(&rackTab),
              static_cast<juce::Component*>(&keysStrip), static_cast<juce::Component*>(&morphEditKey),
              static_cast<juce::Component*>(&morphClearKey), static_cast<juce::Component*>(&macro1Knob),
              static_cast<juce::Component*>(&macro2Knob)})
            c->setVisible(true);
        for (auto& key : morphKeys)
            key.setVisible(true);
        for (auto& box : morphSources)
            box.setVisible(true);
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

        // The names are rebuilt on every visit: a preset or an undo may have
        // changed the mode while the page was away.
        fronts[w].waveKey = -1;
        refreshWaveNames(page);
    }

    // 7. REC and HOLD change places with the page.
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

void VorlKarvelinEditor::showLane(int lane)
{
    shownLane = juce::jlimit(0, param::kNumLanes - 1, lane);

    for (int n = 0; n < param::kNumLanes; ++n)
    {
        const bool shown = n == shownLane && page < 0;
        for (juce::Component* c :
             {static_cast<juce::Component*>(&laneDest[n]), static_cast<juce::Component*>(&laneAmount[n]),
              static_cast<juce::Component*>(&laneLength[n]), static_cast<juce::Component*>(&laneRate[n]),
              static_cast<juce::Component*>(&laneDirection[n]), static_cast<juce::Component*>(&laneMutate[n]),
              static_cast<juce::Component*>(&laneChance[n])})
            c->setVisible(shown);
    }

    // The view's hook calls back here and then finds nothing to change.
    if (karvelinView.shownLane != shownLane)
    {
        karvelinView.shownLane = shownLane;
        if (karvelinView.onLane)
            karvelinView.onLane(shownLane);
        karvelinView.repaint();
    }

    stepKeys.lane = shownLane;
    stepKeys.repaint();
    content.repaint(laneStripRect);
}

bool VorlKarvelinEditor::keyPressed(const juce::KeyPress& key)
{
    const int mods = commandModifiers(key);
    const int cmd = juce::ModifierKeys::commandModifier;
    const int cmdShift = cmd | juce::ModifierKeys::shiftModifier;
    const int code = key.getKeyCode();

    if (code == juce::KeyPress::escapeKey)
    {
        if (mods != 0)
            return false;
        escape();
        return true;
    }
    if (code == juce::KeyPress::tabKey)
    {
        if (mods != 0 || page < 0)
            return false;
        showRack(!rackShown);
        return true;
    }

    const auto letter = upperKey(key);
    if ((letter == 'Z' && mods == cmd) || (letter == 'Z' && mods == cmdShift) ||
        (letter == 'Y' && mods == cmd))
    {
        if (letter == 'Z' && mods == cmd)
            processor.undoManager.undo();
        else
            processor.undoManager.redo();
        marolaStrip.repaint();
        return true;
    }
    if (letter >= '0' && letter <= '4' && mods == cmd)
    {
        showPage(static_cast<int>(letter - '0') - 1);
        return true;
    }
    return false;
}

void VorlKarvelinEditor::escape()
{
    // 1. An armed MIDI learn, taken back in one exchange: the audio thread
    // may be completing it at this moment.
    if (processor.midiMap->learnTarget.exchange(-1) >= 0)
    {
        say("MIDI LEARN CANCELLED");
        return;
    }

    // 2 .. 5. The docks and panels, one at a time.
    if (randomDock != nullptr)
    {
        toggleRandomDock();
        return;
    }
    if (resetDock != nullptr)
    {
        toggleResetPanel();
        return;
    }
    if (padPanel != nullptr)
    {
        toggleVorlPad();
        return;
    }
    if (historyPanel != nullptr)
    {
        toggleHistory();
        return;
    }

    // 6. The thanks page.
    if (thanksPage.isVisible() && thanksPage.getParentComponent() != nullptr)
    {
        thanksPage.stopTimer();
        thanksPage.setVisible(false);
        return;
    }

    // 7. MORPH EDIT (the key's own handler ends the edit).
    if (morphEditKey.getToggleState())
    {
        morphEditKey.setToggleState(false, juce::sendNotification);
        return;
    }

    // 8. A lane recording (the processor says so itself).
    if (processor.recLane >= 0)
    {
        processor.toggleRecord(-1);
        return;
    }

    // 9. HOLD.
    if (raw(processor, param::hold) > 0.5f)
    {
        processor.toggleHold();
        say("HOLD  |  LET GO  |  THE NOTES ARE RELEASED");
        return;
    }

    // 10, 11. ZE ZIDUZ back to FRONT, FRONT back to THE KARVELIN's page.
    if (page >= 0)
    {
        if (rackShown)
        {
            rackShown = false;
            showPage(page);
        }
        else
            showPage(-1);
        return;
    }

    // 12. THE KARVELIN's page: a driven or held pad lets go.
    auto& pad = *processor.pad;
    if (pad.isOn() && (pad.isDriveOn() || pad.isHold()))
    {
        pad.setDrive(false);
        pad.setHold(false);
        say("WXYZ  |  DRIVE AND HOLD OFF");
    }
}
