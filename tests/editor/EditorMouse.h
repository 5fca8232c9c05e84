#pragma once

// Mouse events made by hand for the editor's tests, as a real press on a
// component would arrive.

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorl::test
{

// A mouse event on `c` at `pos`, as a real press would arrive.
inline juce::MouseEvent mouseAt(juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods,
                                int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, pos,
                            now, clicks, false);
}

} // namespace vorl::test
