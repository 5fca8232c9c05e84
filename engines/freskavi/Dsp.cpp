/*
 * Stops the build unless softClip gives exactly 1 and -1 here.
 */
#include "engines/freskavi/Dsp.h"

static_assert(vorl::softClip(100.0f) == 1.0f);
static_assert(vorl::softClip(-100.0f) == -1.0f);
