// Not part of any build: the GUI fence test (tests/CMakeLists.txt) compiles
// this file with an engine's include folders and expects the compiler to
// find no GUI module there.

#include <juce_gui_basics/juce_gui_basics.h>

struct ComponentInAnEngine : juce::Component
{
};
