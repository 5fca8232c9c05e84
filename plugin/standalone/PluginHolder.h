#pragma once

// The standalone application's plug-in holder: the processor, the audio
// device manager and the processor player that connects them, and the
// settings file in which the device setup and the processor state are kept
// between runs.
//
// A holder stands on its own: the application makes one before any window
// exists (and keeps it alone when there is no display), and the window only
// borrows or takes it. Everything here runs on the message thread; the
// device manager's callbacks run the player on the audio thread.
//
// Keys kept in the settings: "filterState" (the processor's state block as
// base64 text), "audioSetup" (the device setup, a DEVICESETUP element),
// "shouldMuteInput" and "lastStateFile".

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

namespace vorl::vein
{

class PluginHolder final : private juce::ChangeListener
{
public:
    struct ChannelConfig
    {
        short inputs = 0;
        short outputs = 0;
    };

    // Makes the processor through the plug-in factory, mutes the input,
    // restores the device setup and the processor state from the settings
    // and starts playing. No device (no sound card) is a normal outcome:
    // the holder keeps running and the device settings say so.
    PluginHolder(juce::PropertySet* settings, bool takeOwnershipOfSettings,
                 const juce::String& preferredDefaultDeviceName = {},
                 const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions = nullptr,
                 const juce::Array<ChannelConfig>& channels = {}, bool autoOpenMidiDevices = false);
    ~PluginHolder() override;

    PluginHolder(const PluginHolder&) = delete;
    PluginHolder& operator=(const PluginHolder&) = delete;

    // The factory that makes the processor: the plug-in's own unless a test
    // puts another in place (null restores the plug-in's).
    using ProcessorFactory = juce::AudioProcessor* (*)();
    static void setProcessorFactory(ProcessorFactory factory) noexcept;

    juce::AudioProcessor* getProcessor() const noexcept { return processor.get(); }
    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }
    juce::PropertySet* getSettings() const noexcept { return settings; }

    void startPlaying();
    void stopPlaying();

    // The processor's state block into "filterState", and back.
    void savePluginState();
    void reloadPluginState();

    // State files chosen by the user (the window's options menu); the
    // last folder used is kept as "lastStateFile".
    void askUserToSaveState();
    void askUserToLoadState();
    void resetToDefaultState();

    // The device settings in a dialog; it also tells when no device opened.
    void showAudioSettingsDialog();

    // Text of the last device error, empty when the device opened.
    juce::String getDeviceError() const { return deviceError; }

private:
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    void createProcessor();
    void deleteProcessor();
    void setupAudioDevices(const juce::String& preferredDefaultDeviceName,
                           const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions);
    void saveAudioDeviceState();
    juce::File getLastFile() const;
    void setLastFile(const juce::File& file);

    juce::PropertySet* settings = nullptr;
    std::unique_ptr<juce::PropertySet> ownedSettings;
    juce::Array<ChannelConfig> channelConfigurations;
    bool autoOpenMidi = false;

    juce::AudioDeviceManager deviceManager;
    juce::AudioProcessorPlayer player;
    std::unique_ptr<juce::AudioProcessor> processor;
    juce::String deviceError;
    std::unique_ptr<juce::FileChooser> chooser;
    bool playing = false;
};

} // namespace vorl::vein
