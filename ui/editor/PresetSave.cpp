// SAVE: the current sound as one of the user's presets, a ".karvelin" file
// holding the processor's preset tree as XML (with the declaration, CR LF
// line ends and long lines wrapped at 60 characters).
//
// The dialog proposes the loaded preset's name in the user preset folder and
// warns before it replaces a file. The extension rule can make the chosen
// name another file ("Pad 2.0" becomes "Pad 2.karvelin"), so that file is
// asked about again. Saving renames the loaded preset to the file's name and
// records no undo step; a save that fails puts the name back and says so.
//
// Message thread only.

#include "ui/editor/KarvelinEditor.h"

void VorlKarvelinEditor::savePreset()
{
    const auto folder = VorlKarvelinProcessor::getUserPresetFolder();
    (void)folder.createDirectory(); // a folder that cannot be made fails the write later
    const auto proposed = proposedPresetFile(folder, processor.presetName);
    if (chooseSaveFile)
        chooseSaveFile(proposed, [this](const juce::File& chosen) { saveChosen(chosen); });
}

juce::File VorlKarvelinEditor::proposedPresetFile(const juce::File& folder, const juce::String& presetName)
{
    // A name is a menu line, not a path: a slash would put the file into
    // another folder, and a leading dot would hide it from the menu.
    auto name = presetName.replaceCharacters("/\\:", "---").removeCharacters("*?\"<>|").trim();
    while (name.startsWithChar('.'))
        name = name.substring(1).trimStart();
    if (name.isEmpty())
        name = "INIT";
    return folder.getChildFile(name + ".karvelin");
}

juce::File VorlKarvelinEditor::presetFileFor(const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty())
        return {};
    const auto file = chosen.withFileExtension("karvelin");
    const auto name = file.getFileNameWithoutExtension();
    // No name, or one the preset menu would never list (a hidden file).
    if (name.trim().isEmpty() || name.startsWithChar('.'))
        return {};
    return file;
}

void VorlKarvelinEditor::saveChosen(const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty())
        return; // the dialog was cancelled

    const auto file = presetFileFor(chosen);
    if (file.getFullPathName().isEmpty())
    {
        say("SAVE  |  THAT NAME CANNOT BE A PRESET");
        return;
    }

    // The dialog asked about the name it returned; the extension may have
    // made it another file, which nobody has agreed to replace yet.
    if (file != chosen && file.exists())
    {
        if (!confirmReplace)
            return;
        juce::Component::SafePointer<VorlKarvelinEditor> safe(this);
        confirmReplace(file,
                       [safe, file](bool replace)
                       {
                           if (safe == nullptr)
                               return;
                           if (replace)
                               safe->writePreset(file);
                           else
                               safe->say("SAVE  |  CANCELLED");
                       });
        return;
    }
    writePreset(file);
}

bool VorlKarvelinEditor::writePreset(const juce::File& file)
{
    const auto name = file.getFileNameWithoutExtension();

    const juce::ScopedLock lock(processor.soundLock);
    const VorlKarvelinProcessor::Held before{processor.presetName, processor.factory};
    // The tree carries the preset's new name.
    processor.presetName = name;

    bool written = false;
    if (const auto tree = processor.makeStateTree(); tree.isValid())
        if (const auto xml = tree.createXml())
        {
            const auto folder = file.getParentDirectory();
            // The writer's default format: the declaration, CR LF and a wrap
            // at 60 characters. It writes a temporary file beside the target
            // and moves it over, so a failed write leaves an old file whole.
            if (folder.isDirectory() || folder.createDirectory().wasOk())
                written = xml->writeTo(file);
        }

    if (!written)
    {
        processor.presetName = before.presetName;
        processor.factory = before.factory;
        say("SAVE  |  COULD NOT WRITE " + name.toUpperCase());
        return false;
    }
    say("SAVED  |  " + name.toUpperCase() + "  |  MY PRESETS");
    return true;
}
