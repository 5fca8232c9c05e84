// The RANDOM dock's toggle while the dock is not hosted yet: the tick's
// MIDI RANDOM request finds no dock to roll and does nothing.

#include "ui/editor/KarvelinEditor.h"

void VorlKarvelinEditor::toggleRandomDock() {}
