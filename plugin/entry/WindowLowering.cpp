/*
 * Makes a two-way switch for always-on-top windows: lowering records which ones it touched, and
 * raising works from that record alone.
 */
#include "plugin/entry/WindowLowering.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace vorl
{

std::function<void(bool lower)> makeWindowLowering()
{
    using Windows = std::vector<juce::Component::SafePointer<juce::Component>>;
    // Shared, because copying a std::function copies its captures: this way the copies of one hook
    // work on the same list.
    auto lowered = std::make_shared<Windows>();
    return [lowered](bool lower)
    {
        if (!lower)
        {
            for (auto& window : *lowered)
                if (window != nullptr)
                    window->setAlwaysOnTop(true);
            // Emptied so that a second `false` in a row raises nothing.
            lowered->clear();
            return;
        }
        juce::PopupMenu::dismissAllActiveMenus();
        // Collected first: taking always-on-top away may rebuild a window's
        // peer and reorder the desktop's list.
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent(i); c != nullptr && c->isVisible() && c->isAlwaysOnTop())
                lowered->emplace_back(c);
        for (auto& window : *lowered)
            if (window != nullptr)
                window->setAlwaysOnTop(false);
    };
}

} // namespace vorl
