#pragma once

// What the UI kit's tests share: the one stage for the whole binary (set up
// before the first test, so `initialSkin` is the skin the program starts
// with), and the recording canvas of support/Recorder.h.

#include "support/KitStage.h"
#include "support/Recorder.h"

namespace vorl::test
{

KitStage& stage();
int initialSkin();

} // namespace vorl::test
