#pragma once

// What the VORL PAD engine does to the application's windows while another
// application is in front: its always-on-top windows step down and its open
// pop-up menus close, so they never cover the other program; when the
// application is active again the same windows are put back on top. The
// pad engine decides when (its 16 ms tick); this is the desktop walk it calls
// through its `windowLowering` hook, which the plug-in's entry point fills
// for every processor it makes, in every format. Message thread only.

#include <functional>

namespace vorl
{

// A fresh hook: `true` lowers the desktop's visible always-on-top windows and
// remembers them, `false` puts those of them that still exist back on top.
std::function<void(bool lower)> makeWindowLowering();

} // namespace vorl
