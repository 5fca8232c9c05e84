// The least the tick needs of MORPH editing while it is not built: the
// MORPH keys keep what they show.

#include "ui/editor/KarvelinEditor.h"

void VorlKarvelinEditor::showMorph() {}
