// Closing the HISTORY and pad panels: all the page model and the docks ask
// of them until their own code (opening, their callbacks) is in.

#include "ui/editor/KarvelinEditor.h"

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
