// LOAD and SNOW of a wind's FRONT panel: a sound file of the user's, or the
// built-in snow again, as the sample of the wind's patch, each one undo step
// through `changeRack`. A loaded file goes into the processor's sample cache
// before the rack changes, so that publishing the rack finds it there and
// does not read the file a second time.

#include "ui/editor/KarvelinEditor.h"

#include "engines/freskavi/Sample.h"

namespace
{
const char* const kWindNames[] = {"NORTE", "SUR", "ORIENTE", "PONIENTE"};

bool isWind(int wind)
{
    return wind >= 0 && wind < VorlKarvelinEditor::kNumWinds;
}
} // namespace

// Every extension the sample reader's formats answer to, so that any file it
// can read can be picked.
const juce::String VorlKarvelinEditor::samplePatterns = "*.wav;*.bwf;*.aif;*.aiff;*.flac;*.ogg";

void VorlKarvelinEditor::snowWindSample(int wind)
{
    if (!isWind(wind))
        return;
    vorl::freskavi::Rack next;
    {
        const juce::ScopedLock lock(processor.soundLock);
        next = processor.rack;
    }
    next.patches[static_cast<std::size_t>(wind)].sample.clear();
    const juce::String name = kWindNames[wind];
    processor.changeRack(next, name + "  SAMPLE  THE SNOW");
    say("SAMPLE  |  " + name + "  |  THE SNOW");
}

void VorlKarvelinEditor::loadWindSample(int wind)
{
    if (!isWind(wind))
        return;
    sampleChooser = std::make_unique<juce::FileChooser>(
        "A sound for " + juce::String(kWindNames[wind]),
        juce::File::getSpecialLocation(juce::File::userMusicDirectory), samplePatterns);

    // The chooser belongs to the editor: its result arrives only while the
    // editor exists.
    auto done = [this, wind](const juce::File& file) { takeSample(wind, file); };
    if (launchSampleChooser)
    {
        launchSampleChooser(*sampleChooser, done);
        return;
    }
    sampleChooser->launchAsync(juce::FileBrowserComponent::openMode |
                                   juce::FileBrowserComponent::canSelectFiles,
                               [done](const juce::FileChooser& chooser) { done(chooser.getResult()); });
}

void VorlKarvelinEditor::takeSample(int wind, const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return;

    // The reader opens only a regular file: a folder, a pipe or a device is
    // refused like any file that is no sound.
    const auto sample = isWind(wind) ? vorl::freskavi::loadSample(file) : nullptr;
    if (sample == nullptr)
    {
        say("SAMPLE  |  THAT FILE IS NOT A SOUND GRAVELOOM CAN READ");
        return;
    }

    const auto path = file.getFullPathName();
    vorl::freskavi::Rack next;
    {
        const juce::ScopedLock lock(processor.soundLock);
        processor.sampleCache[path] = sample;
        next = processor.rack;
    }
    next.patches[static_cast<std::size_t>(wind)].sample = path;
    const juce::String windName = kWindNames[wind];
    const auto name = file.getFileNameWithoutExtension().toUpperCase();
    processor.changeRack(next, windName + "  SAMPLE  " + name);
    say("SAMPLE  |  " + windName + "  |  " + name);
}
