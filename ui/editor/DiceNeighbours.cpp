// The HISTORY panel and the pad panel, as far as the RANDOM dock and the
// RESET panel need them: each opens over the Content and closes again. Their
// full hosting (places, status texts, the pad's look) lives with the VIEW
// menu's panels.

#include "ui/editor/KarvelinEditor.h"

void VorlKarvelinEditor::toggleHistory()
{
    if (historyPanel != nullptr)
    {
        historyPanel.reset();
        historyKey.setToggleState(false, juce::dontSendNotification);
        return;
    }
    if (randomDock != nullptr)
        toggleRandomDock();
    if (resetDock != nullptr)
        toggleResetPanel();
    if (padPanel != nullptr)
        toggleVorlPad();
    historyPanel = std::make_unique<vorl::karvelin::ui::HistoryPanel>(processor.undoManager);
    historyPanel->onSay = [this](const juce::String& text) { say(text); };
    historyPanel->onClose = [this]
    {
        juce::MessageManager::callAsync(
            [editor = juce::Component::SafePointer<VorlKarvelinEditor>(this)]
            {
                if (editor != nullptr && editor->historyPanel != nullptr)
                    editor->toggleHistory();
            });
    };
    content.addAndMakeVisible(*historyPanel);
    historyPanel->setBounds(856, 112, 320, 400);
    historyKey.setToggleState(true, juce::dontSendNotification);
}

void VorlKarvelinEditor::toggleVorlPad()
{
    if (padPanel != nullptr)
    {
        padPanel.reset();
        padKey.setToggleState(false, juce::dontSendNotification);
        return;
    }
    if (historyPanel != nullptr)
        toggleHistory();
    if (randomDock != nullptr)
        toggleRandomDock();
    if (resetDock != nullptr)
        toggleResetPanel();
    padPanel = std::make_unique<vorl::pad::Panel>(
        *processor.pad, vorl::pad::Style{}, [](std::vector<int>, juce::String, juce::Component*) {},
        [this](juce::String text) { say(text); });
    padPanel->onClose = [this]
    {
        juce::MessageManager::callAsync(
            [editor = juce::Component::SafePointer<VorlKarvelinEditor>(this)]
            {
                if (editor != nullptr && editor->padPanel != nullptr)
                    editor->toggleVorlPad();
            });
    };
    content.addAndMakeVisible(*padPanel);
    padPanel->setBounds(250, 800, 700, 300);
    padKey.setToggleState(true, juce::dontSendNotification);
}
