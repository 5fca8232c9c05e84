#pragma once

// Names of undo transactions. Every named step of the processor's history is
// called HistoryPanel::name(label): the label, the unit separator U+001F and
// the time in whole milliseconds since 1970 at which the step began. The
// history panel that shows them owns the two naming functions; its header
// needs only JUCE and they are inline, so the processor uses them without
// linking anything of the views.

#include "ui/views/HistoryPanel.h"
