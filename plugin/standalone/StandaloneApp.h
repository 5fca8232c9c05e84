#pragma once

// The desktop program: one application object that owns the standalone
// settings file and either a window showing the plug-in's editor or, on a
// machine without a display, a window-less plug-in holder. Exactly one
// holder exists between start-up and shut-down.

#include "plugin/standalone/PluginHolder.h"
#include "plugin/standalone/QuitSignals.h"
#include "plugin/standalone/StandaloneWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vorl::vein
{

class StandaloneApp final : public juce::JUCEApplication
{
public:
    StandaloneApp();

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    std::unique_ptr<PluginHolder> createPluginHolder();

    // The storage options of the settings file, as the factory sets them.
    static juce::PropertiesFile::Options settingsOptions();

    juce::ApplicationProperties& getProperties() noexcept { return appProperties; }
    StandaloneWindow* getWindow() const noexcept { return mainWindow.get(); }
    PluginHolder* getHolder() const noexcept
    {
        return mainWindow != nullptr ? &mainWindow->getHolder() : holder.get();
    }

private:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<StandaloneWindow> mainWindow;
    std::unique_ptr<PluginHolder> holder;
    // SIGTERM and SIGINT quit as the system's request does, state saved.
    std::unique_ptr<QuitSignals> quitSignals;
};

} // namespace vorl::vein
