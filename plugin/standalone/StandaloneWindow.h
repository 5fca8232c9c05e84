#pragma once

// The standalone application's window: the processor's editor in a desktop
// window with minimise and close buttons on the right and an "Options"
// button in the title bar (device settings, state files, default state).
//
// The window takes the holder the application made before it and owns it
// from then on. Closing it saves the processor state and quits at once; its
// destructor stores the window position ("windowX", "windowY"), stops the
// holder, deletes the editor and then the holder.

#include "plugin/standalone/PluginHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vorl::vein
{

class StandaloneWindow final : public juce::DocumentWindow
{
public:
    StandaloneWindow(const juce::String& title, juce::Colour backgroundColour,
                     std::unique_ptr<PluginHolder> holder);
    ~StandaloneWindow() override;

    PluginHolder& getHolder() const noexcept { return *pluginHolder; }

    // The stored position when both keys are present, moved inside the user
    // area of the display the window overlaps most; else centred on the
    // primary display.
    void restorePosition();

    // Where a window of `bounds` goes on `displays` (user areas and areas,
    // primary first): exposed for the tests.
    struct DisplayArea
    {
        juce::Rectangle<int> total;
        juce::Rectangle<int> user;
    };
    static juce::Rectangle<int> placeOnDisplays(juce::Rectangle<int> bounds,
                                                const juce::Array<DisplayArea>& displays);

    void closeButtonPressed() override;
    void resized() override;

private:
    class Content;

    void showOptionsMenu();
    void resetToDefaultState();

    std::unique_ptr<PluginHolder> pluginHolder;
    juce::TextButton optionsButton{"Options"};
};

} // namespace vorl::vein
