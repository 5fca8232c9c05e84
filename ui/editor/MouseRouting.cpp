// The editor's three mouse callbacks, which see every press, drag and release
// in the window after the component under the mouse has handled it (the
// editor listens to all its children): popup clicks go to the menu of their
// spot, a MORPH reach drag runs on a wind page with EDIT on, and every other
// press becomes one named undo step. The press opens a fresh transaction
// without a name and remembers the 619 plain values; the release names the
// transaction after the values that changed, once at once and once more
// 300 ms later, because the parameter tree records a change only when it
// next flushes its values, which may be after the release.

#include "ui/editor/KarvelinEditor.h"
#include "ui/views/MidiMenu.h"

#include <cmath>

namespace
{
constexpr int kNameAgainMs = 300;
constexpr float kUnchanged = 0.000001f;
constexpr int kTextLength = 24;

juce::String valueTextOf(juce::RangedAudioParameter& p, float plain)
{
    return p.getText(p.convertTo0to1(plain), kTextLength).trim();
}
} // namespace

VorlKarvelinEditor::PopupRoute VorlKarvelinEditor::routePopup(const juce::MouseEvent& e) const
{
    auto* clicked = e.eventComponent;

    for (int k = 0; k < static_cast<int>(variationKeys.size()); ++k)
        if (clicked == &variationKeys[static_cast<std::size_t>(k)])
            return {PopupRoute::variationMenu, k};

    if (clicked == &rackView || rackView.isParentOf(clicked))
        return {PopupRoute::rackView, -1};

    for (auto* c = clicked; c != nullptr; c = c->getParentComponent())
    {
        if (c->getProperties().contains("midiTarget"))
        {
            const int target = static_cast<int>(c->getProperties()["midiTarget"]);
            if (target >= 0)
                return {PopupRoute::midiMenu, target};
            break;
        }
        if (c == this)
            break;
    }

    if (clicked == &content && page == -1)
    {
        const auto at = content.getLocalPoint(clicked, e.position).roundToInt();
        const auto zones = moduleZones();
        for (std::size_t z = 0; z < zones.size(); ++z)
            if (zones[z].area.contains(at))
                return {PopupRoute::moduleMenu, static_cast<int>(z)};
    }
    return {};
}

void VorlKarvelinEditor::mouseDown(const juce::MouseEvent& e)
{
    auto* clicked = e.eventComponent;
    // The right button, or any click with ctrl held, on every platform: the
    // same rule the learnable controls use to keep such clicks to themselves,
    // so a ctrl-click never falls between them (JUCE's own popup modifier
    // counts ctrl only on macOS).
    const bool popup = e.mods.isRightButtonDown() || e.mods.isCtrlDown();

    if (popup)
    {
        const auto route = routePopup(e);
        switch (route.kind)
        {
        case PopupRoute::variationMenu:
            showVariationMenu(route.value);
            return;
        case PopupRoute::rackView:
            return;
        case PopupRoute::midiMenu:
        {
            juce::Component::SafePointer<VorlKarvelinEditor> safe(this);
            vorl::karvelin::ui::showMidiMenu(processor, route.value, clicked,
                                             [safe](const juce::String& text)
                                             {
                                                 if (safe != nullptr)
                                                     safe->say(text);
                                             });
            return;
        }
        case PopupRoute::moduleMenu:
        {
            const auto zones = moduleZones();
            showModuleMenu(zones[static_cast<std::size_t>(route.value)]);
            return;
        }
        case PopupRoute::noMenu:
            break;
        }
    }
    else if (morphEdit && page >= 0 && !rackShown && clicked == &content)
    {
        if (startReachDrag(content.getLocalPoint(clicked, e.position).roundToInt()))
            return;
    }

    beforeValues = processor.presentValues();
    ++gestureCount;
    // The rack view, the winds view and the key strip open and name their
    // own transactions.
    if (clicked != &rackView && clicked != &freskaviView && clicked != &keysStrip)
        processor.undoManager.beginNewTransaction();
}

void VorlKarvelinEditor::mouseDrag(const juce::MouseEvent& e)
{
    if (reachKnob == nullptr)
        return;
    const auto at = content.getLocalPoint(e.eventComponent, e.position);
    moveReachDrag(static_cast<int>(std::lrint(at.y)), e.mods.isShiftDown());
}

void VorlKarvelinEditor::mouseUp(const juce::MouseEvent&)
{
    if (reachKnob != nullptr)
    {
        finishReachDrag();
        return;
    }

    nameGesture();
    juce::Component::SafePointer<VorlKarvelinEditor> safe(this);
    const int count = gestureCount;
    juce::Timer::callAfterDelay(kNameAgainMs,
                                [safe, count]
                                {
                                    if (safe != nullptr && safe->gestureCount == count)
                                        safe->nameGesture();
                                });
}

void VorlKarvelinEditor::nameGesture()
{
    auto& undo = processor.undoManager;
    if (undo.getNumActionsInCurrentTransaction() < 1 || undo.getCurrentTransactionName().isNotEmpty())
        return;
    undo.setCurrentTransactionName(
        vorl::karvelin::ui::HistoryPanel::name(gestureLabel(beforeValues, processor.presentValues())));
}

juce::String VorlKarvelinEditor::gestureLabel(const VorlKarvelinProcessor::ValueArray& before,
                                              const VorlKarvelinProcessor::ValueArray& now) const
{
    std::vector<int> changed;
    for (std::size_t i = 0; i < now.size(); ++i)
        if (std::abs(now[i] - before[i]) > kUnchanged)
            changed.push_back(static_cast<int>(i));

    if (changed.empty())
        return "CHANGE";

    const int first = changed.front();
    const auto name = vorl::karvelin::getParamSpec(first).name.toUpperCase();
    if (changed.size() > 1)
        return name + " + " + juce::String(static_cast<int>(changed.size()) - 1) + " MORE";

    auto* p = processor.params[static_cast<std::size_t>(first)];
    return name + "  " + valueTextOf(*p, before[static_cast<std::size_t>(first)]) + " > " +
           valueTextOf(*p, now[static_cast<std::size_t>(first)]);
}
