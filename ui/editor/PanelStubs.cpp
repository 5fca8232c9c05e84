// Closing the docks and panels: all the page model asks of them until their
// own code (opening, storing their state) is in.

#include "ui/editor/KarvelinEditor.h"

void VorlKarvelinEditor::toggleRandomDock()
{
    randomDock.reset();
    layoutContent();
}

void VorlKarvelinEditor::toggleResetPanel()
{
    resetDock.reset();
    layoutContent();
}

void VorlKarvelinEditor::toggleHistory()
{
    historyPanel.reset();
    layoutContent();
}

void VorlKarvelinEditor::toggleVorlPad()
{
    padPanel.reset();
    layoutContent();
}
