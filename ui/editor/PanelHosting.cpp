// The HISTORY panel and the pad panel, opened over the Content one at a time
// with the RANDOM dock and the RESET panel: each toggle first closes whatever
// of those is open (RANDOM, RESET, then the other of these two), builds its
// panel, wires it to the status line and places it. Closing destroys the
// panel; the undo history and the pad engine carry on without it.
//
// A panel asks to close from inside its own button or key handler, so the
// editor posts the closing to the message loop holding only a weak reference
// to itself: when it runs, the editor may be gone or the panel already shut,
// and then it does nothing.

#include "engines/karvelin/ParamIndex.h"
#include "ui/editor/KarvelinEditor.h"
#include "ui/kit/Legible.h"
#include "ui/views/MidiMenu.h"

namespace
{

// Posts `close` for the editor, to run only while it still exists and `isOpen`
// still holds for it.
template <typename IsOpen, typename Close>
std::function<void()> deferredClose(VorlKarvelinEditor& editor, IsOpen isOpen, Close close)
{
    return [safe = juce::Component::SafePointer<VorlKarvelinEditor>(&editor), isOpen, close]
    {
        juce::MessageManager::callAsync(
            [safe, isOpen, close]
            {
                if (auto* e = safe.getComponent(); e != nullptr && isOpen(*e))
                    close(*e);
            });
    };
}

} // namespace

void VorlKarvelinEditor::toggleHistory()
{
    if (historyPanel != nullptr)
    {
        historyPanel.reset();
        historyKey.setToggleState(false, juce::dontSendNotification);
        if (isShowing())
            grabKeyboardFocus();
        return;
    }

    if (randomDock != nullptr)
        toggleRandomDock();
    if (resetDock != nullptr)
        toggleResetPanel();
    if (padPanel != nullptr)
        toggleVorlPad();

    historyPanel = std::make_unique<vorl::karvelin::ui::HistoryPanel>(processor.undoManager);
    historyPanel->onClose = deferredClose(
        *this, [](VorlKarvelinEditor& e) { return e.historyPanel != nullptr; },
        [](VorlKarvelinEditor& e) { e.toggleHistory(); });
    historyPanel->onSay = [this](const juce::String& text) { say(text); };

    content.addAndMakeVisible(*historyPanel);
    historyPanel->grabKeyboardFocus();
    historyKey.setToggleState(true, juce::dontSendNotification);
    layoutContent();
}

vorl::pad::Style VorlKarvelinEditor::padStyle()
{
    const auto& palette =
        vorl::karvelin::getPalette(static_cast<vorl::karvelin::Skin>(vorl::karvelin::currentSkin()));
    vorl::pad::Style style;
    style.title = "WXYZ";
    style.background = palette.background;
    style.field = palette.field;
    style.text = palette.text;
    // The panel draws its secondary text on the palette's panel colour.
    style.dim = vorl::legible::reach(palette.dim, palette.panel, 5.0f);
    style.accent = palette.accent;
    style.line = palette.line;
    style.fontHook = [](float size) { return vorl::karvelin::LookAndFeel::font(size); };
    style.panelHook = [](juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title)
    { vorl::karvelin::LookAndFeel::drawPanel(g, area.toFloat(), title, true); };
    return style;
}

void VorlKarvelinEditor::toggleVorlPad()
{
    if (padPanel != nullptr)
    {
        padPanel.reset();
        padKey.setToggleState(false, juce::dontSendNotification);
        if (isShowing())
            grabKeyboardFocus();
        return;
    }

    if (randomDock != nullptr)
        toggleRandomDock();
    if (resetDock != nullptr)
        toggleResetPanel();
    if (historyPanel != nullptr)
        toggleHistory();

    // The MIDI menu of the pad's axes: axis a is MIDI target 619 + a. Its
    // result may come after the editor is gone, so its texts reach the status
    // line through a weak reference.
    auto midiMenu = [this](std::vector<int> axes, juce::String title, juce::Component* at)
    {
        std::vector<int> targets;
        targets.reserve(axes.size());
        for (const int axis : axes)
            targets.push_back(VorlKarvelinProcessor::kNumParams + axis);
        vorl::karvelin::ui::showMidiMenuFor(
            processor, std::move(targets), title, at,
            [safe = juce::Component::SafePointer<VorlKarvelinEditor>(this)](const juce::String& text)
            {
                if (auto* e = safe.getComponent())
                    e->say(text);
            });
    };
    padPanel = std::make_unique<vorl::pad::Panel>(*processor.pad, padStyle(), std::move(midiMenu),
                                                  [this](juce::String text) { say(text); });
    padPanel->onClose = deferredClose(
        *this, [](VorlKarvelinEditor& e) { return e.padPanel != nullptr; },
        [](VorlKarvelinEditor& e) { e.toggleVorlPad(); });

    content.addAndMakeVisible(*padPanel);
    padKey.setToggleState(true, juce::dontSendNotification);
    layoutContent();
    padPanel->grabKeyboardFocus();
}
