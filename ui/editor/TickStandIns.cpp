// The least the tick needs of the RANDOM dock and of MORPH editing while
// they are not built: no dock opens for a MIDI RANDOM request, and the MORPH
// keys keep what they show.

#include "ui/editor/KarvelinEditor.h"

void VorlKarvelinEditor::toggleRandomDock() {}

void VorlKarvelinEditor::showMorph() {}
