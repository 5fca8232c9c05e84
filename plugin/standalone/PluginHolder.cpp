/*
 * Keeps one processor alive for the standalone application and connects it to the audio and MIDI
 * devices through a player, with its state and the device setup stored in a property set.
 * Construction runs in a fixed order: processor, devices (whose channel counts come from it),
 * saved state, playback. Destruction detaches the player before the processor goes. Resetting
 * repeats the processor part of that cycle while the devices stay open. Without settings nothing
 * is stored, and without a processor nothing plays.
 */
#include "plugin/standalone/PluginHolder.h"

#include "plugin/PluginProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace vorl::vein
{

namespace
{
// Property names in the settings; renaming one orphans the values users have already stored under
// it.
constexpr auto kFilterState = "filterState";
constexpr auto kAudioSetup = "audioSetup";
constexpr auto kMuteInput = "shouldMuteInput";
constexpr auto kLastStateFile = "lastStateFile";
constexpr auto kStateFilePattern = "*.xml";

// Null selects createPluginFilter(). It is read at each createProcessor(), so a factory set later
// takes effect only at the next reset.
PluginHolder::ProcessorFactory processorFactory = nullptr;
} // namespace

void PluginHolder::setProcessorFactory(ProcessorFactory factory) noexcept
{
    processorFactory = factory;
}

PluginHolder::PluginHolder(juce::PropertySet* settingsToUse, bool takeOwnershipOfSettings,
                           const juce::String& preferredDefaultDeviceName,
                           const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                           const juce::Array<ChannelConfig>& channels, bool autoOpenMidiDevices)
    : settings(settingsToUse), channelConfigurations(channels), autoOpenMidi(autoOpenMidiDevices)
{
    // `settings` is used either way; without ownership the caller's set must outlive this holder.
    if (takeOwnershipOfSettings)
        ownedSettings.reset(settingsToUse);

    createProcessor();

    // Feedback through an open microphone is never wanted by default.
    if (settings != nullptr)
        settings->setValue(kMuteInput, true);

    setupAudioDevices(preferredDefaultDeviceName, preferredSetupOptions);
    // Restored before the player gets the processor, so the first audio block already runs with
    // the saved state.
    reloadPluginState();
    startPlaying();
}

PluginHolder::~PluginHolder()
{
    // Unregistered first, so closing the device below cannot lead to a callback into a holder
    // being destroyed.
    deviceManager.removeChangeListener(this);
    stopPlaying();
    deleteProcessor();
    deviceManager.closeAudioDevice();
}

void PluginHolder::createProcessor()
{
    // The AudioProcessor constructor picks this type up, so it must be set before the factory runs
    // and cleared afterwards.
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
    processor.reset(processorFactory != nullptr ? processorFactory() : createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);

    if (processor == nullptr)
        return;

    processor->disableNonMainBuses();
    // Provisional values, until the player prepares the processor with the open device's rate and
    // block size.
    processor->setRateAndBufferSizeDetails(44100.0, 512);

    // The editor's MIDI menu opens the device settings through its processor.
    if (auto* own = dynamic_cast<VorlKarvelinProcessor*>(processor.get()))
        own->showDeviceSettings = [this] { showAudioSettingsDialog(); };
}

void PluginHolder::deleteProcessor()
{
    // The player holds a plain pointer, so it must let go before the reset below. After
    // stopPlaying() this is a harmless repeat.
    player.setProcessor(nullptr);
    if (auto* own = dynamic_cast<VorlKarvelinProcessor*>(processor.get()))
        own->showDeviceSettings = nullptr;
    processor.reset();
}

void PluginHolder::setupAudioDevices(const juce::String& preferredDefaultDeviceName,
                                     const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions)
{
    // Without a processor the device opens with 0 inputs and 2 outputs. A channel configuration
    // overrides both counts, and only the first in the list matters.
    int inputs = processor != nullptr ? processor->getMainBusNumInputChannels() : 0;
    int outputs = processor != nullptr ? processor->getMainBusNumOutputChannels() : 2;
    if (!channelConfigurations.isEmpty())
    {
        inputs = channelConfigurations.getReference(0).inputs;
        outputs = channelConfigurations.getReference(0).outputs;
    }

    // Left null when nothing was stored; the manager then chooses a default device, which the
    // `true` below also allows when the saved one fails to open.
    std::unique_ptr<juce::XmlElement> savedState;
    if (settings != nullptr)
        savedState = settings->getXmlValue(kAudioSetup);

    // Audio input only when the processor has an input bus (it has none).
    deviceError = deviceManager.initialise(inputs, outputs, savedState.get(), true,
                                           preferredDefaultDeviceName, preferredSetupOptions);

    // Runs after initialise(), which restores the MIDI inputs from the saved setup, so inputs the
    // user had switched off are enabled again.
    if (autoOpenMidi)
        for (const auto& device : juce::MidiInput::getAvailableDevices())
            deviceManager.setMidiInputDeviceEnabled(device.identifier, true);

    deviceManager.addChangeListener(this);
}

void PluginHolder::startPlaying()
{
    // A second call must not register the player again, or it would receive MIDI twice.
    if (playing || processor == nullptr)
        return;

    player.setProcessor(processor.get());
    deviceManager.addAudioCallback(&player);
    // The empty identifier subscribes to every enabled MIDI input, not to a single device.
    deviceManager.addMidiInputDeviceCallback({}, &player);
    playing = true;
}

void PluginHolder::stopPlaying()
{
    if (!playing)
        return;

    // Both sources are cut off before the processor is taken away, so no callback finds the player
    // half dismantled.
    deviceManager.removeMidiInputDeviceCallback({}, &player);
    deviceManager.removeAudioCallback(&player);
    player.setProcessor(nullptr);
    playing = false;
}

void PluginHolder::savePluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    juce::MemoryBlock data;
    processor->getStateInformation(data);
    // Property values are text, hence the encoding; this is MemoryBlock's own base64 form, which
    // fromBase64Encoding() reads back.
    settings->setValue(kFilterState, data.toBase64Encoding());
}

void PluginHolder::reloadPluginState()
{
    if (settings == nullptr || processor == nullptr)
        return;

    juce::MemoryBlock data;
    // Text that does not decode, or decodes to no bytes, leaves the processor as it is.
    if (data.fromBase64Encoding(settings->getValue(kFilterState)) && data.getSize() > 0)
        processor->setStateInformation(data.getData(), static_cast<int>(data.getSize()));
}

juce::File PluginHolder::getLastFile() const
{
    juce::File file;
    if (settings != nullptr)
    {
        const auto stored = settings->getValue(kLastStateFile);
        // juce::File expects an absolute path, so anything else is ignored and the documents
        // folder is used.
        if (juce::File::isAbsolutePath(stored))
            file = juce::File(stored);
    }

    if (file == juce::File())
        file = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    return file;
}

void PluginHolder::setLastFile(const juce::File& file)
{
    if (settings != nullptr)
        settings->setValue(kLastStateFile, file.getFullPathName());
}

void PluginHolder::askUserToSaveState()
{
    // Held in a member because launchAsync() returns before the user has chosen; a later save or
    // load request replaces it.
    chooser = std::make_unique<juce::FileChooser>("Save current state", getLastFile(), kStateFilePattern);
    chooser->launchAsync(juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                             juce::FileBrowserComponent::warnAboutOverwriting,
                         [this](const juce::FileChooser& fc)
                         {
                             const auto file = fc.getResult();
                             // A cancelled dialog yields an empty file. The processor is checked
                             // here, not at launch, because it may have changed while the dialog
                             // was open.
                             if (file == juce::File() || processor == nullptr)
                                 return;

                             // Remembered before writing, so even a failed save moves the folder
                             // the next dialog opens in.
                             setLastFile(file);
                             juce::MemoryBlock data;
                             processor->getStateInformation(data);
                             if (!file.replaceWithData(data.getData(), data.getSize()))
                                 juce::AlertWindow::showMessageBoxAsync(
                                     juce::MessageBoxIconType::WarningIcon, "Error whilst saving",
                                     "Couldn't write to the specified file!");
                         });
}

void PluginHolder::askUserToLoadState()
{
    chooser = std::make_unique<juce::FileChooser>("Load a saved state", getLastFile(), kStateFilePattern);
    chooser->launchAsync(
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
        [this](const juce::FileChooser& fc)
        {
            const auto file = fc.getResult();
            if (file == juce::File() || processor == nullptr)
                return;

            setLastFile(file);
            juce::MemoryBlock data;
            // An empty file counts as unreadable and leaves the current state alone.
            if (file.loadFileAsData(data) && data.getSize() > 0)
                processor->setStateInformation(data.getData(), static_cast<int>(data.getSize()));
            else
                juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon,
                                                       "Error whilst loading",
                                                       "Couldn't read from the specified file!");
        });
}

void PluginHolder::resetToDefaultState()
{
    // A fresh processor is the default state; the editor is rebuilt by the
    // window, which watches for the processor to change.
    stopPlaying();
    deleteProcessor();
    // The stored state is not reloaded here; it stays in the settings until the next
    // savePluginState() overwrites it.
    createProcessor();
    startPlaying();
}

void PluginHolder::showAudioSettingsDialog()
{
    const int outputs = processor != nullptr ? processor->getMainBusNumOutputChannels() : 2;
    // Zero inputs offers no input channels, and equal minimum and maximum outputs fix the channel
    // count. The flags show MIDI inputs, hide MIDI outputs, list channels as stereo pairs and keep
    // the advanced settings visible.
    auto selector = std::make_unique<juce::AudioDeviceSelectorComponent>(deviceManager, 0, 0, outputs,
                                                                         outputs, true, false, true, false);
    selector->setSize(500, 450);

    juce::DialogWindow::LaunchOptions options;
    // The dialog takes ownership of the selector and deletes it on closing.
    options.content.setOwned(selector.release());
    options.dialogTitle = "Audio/MIDI Settings";
    options.dialogBackgroundColour =
        juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.launchAsync();
}

void PluginHolder::saveAudioDeviceState()
{
    if (settings == nullptr)
        return;

    // The manager returns null while no explicit setup has been chosen; the stored entry is then
    // kept.
    if (auto xml = deviceManager.createStateXml())
        settings->setValue(kAudioSetup, xml.get());
}

void PluginHolder::changeListenerCallback(juce::ChangeBroadcaster*)
{
    saveAudioDeviceState();
    // Replaces the message from initialise(), so an earlier error clears once a device is open.
    deviceError = deviceManager.getCurrentAudioDevice() == nullptr ? juce::String("No audio device is open")
                                                                   : juce::String();
}

} // namespace vorl::vein
