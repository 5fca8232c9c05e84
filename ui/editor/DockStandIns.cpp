// The RANDOM dock and the RESET panel as far as the other panels' toggles
// rely on them: each opens over the Content with the state it last kept,
// closing the other panels first, and closing keeps its state in the
// settings file. Rolling and resetting live with the docks themselves.

#include "ui/editor/KarvelinEditor.h"

namespace
{

using Dock = std::unique_ptr<vorl::karvelin::ui::RandomDock>;

void closeDock(VorlKarvelinEditor& editor, Dock& dock, juce::Button& key)
{
    const auto setup = &dock == &editor.randomDock ? vorl::karvelin::ui::RandomDock::randomSetup()
                                                   : vorl::karvelin::ui::RandomDock::resetSetup();
    if (editor.settings != nullptr)
    {
        editor.settings->setValue(setup.settingKey, dock->getState());
        editor.settings->saveIfNeeded();
    }
    dock.reset();
    key.setToggleState(false, juce::dontSendNotification);
}

void openDock(VorlKarvelinEditor& editor, Dock& dock, juce::Button& key,
              const vorl::karvelin::ui::RandomDock::Setup& setup)
{
    dock = std::make_unique<vorl::karvelin::ui::RandomDock>(setup);
    if (editor.settings != nullptr)
        dock->setState(editor.settings->getValue(setup.settingKey));
    editor.content.addAndMakeVisible(*dock);
    key.setToggleState(true, juce::dontSendNotification);
    editor.layoutContent();
}

} // namespace

void VorlKarvelinEditor::toggleRandomDock()
{
    if (randomDock != nullptr)
    {
        closeDock(*this, randomDock, randomKey);
        return;
    }
    if (resetDock != nullptr)
        toggleResetPanel();
    if (historyPanel != nullptr)
        toggleHistory();
    if (padPanel != nullptr)
        toggleVorlPad();
    openDock(*this, randomDock, randomKey, vorl::karvelin::ui::RandomDock::randomSetup());
}

void VorlKarvelinEditor::toggleResetPanel()
{
    if (resetDock != nullptr)
    {
        closeDock(*this, resetDock, resetKey);
        return;
    }
    if (randomDock != nullptr)
        toggleRandomDock();
    if (historyPanel != nullptr)
        toggleHistory();
    if (padPanel != nullptr)
        toggleVorlPad();
    openDock(*this, resetDock, resetKey, vorl::karvelin::ui::RandomDock::resetSetup());
}
