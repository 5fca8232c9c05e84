// The preset key's menu, loading what it offers and the < and > keys; and the
// editor's menus, dialogs and process start in their real form.
//
// The menu lists the factory sounds by category, then the user's own preset
// files ("MY PRESETS") and FRESKAVI's ("FROM VORL FRESKAVI"). Each opening
// lists the folders afresh and hands its own copy of the file list to the
// result, which checks every id against that copy: a file that has gone
// since, or an id the list does not hold, does nothing.
//
// A preset file comes from anywhere, so it is read once, only as a regular
// file within the map reader's size cap, and through the text gate; its rack
// and variations go through their own checked readers. A file that does not
// read changes nothing and says so. The load is one undo transaction: the
// values, the rack, the variation slots and the preset's identity come back
// together with one UNDO.
//
// Message thread only.

#include "engines/freskavi/RackTree.h"
#include "engines/karvelin/ParamIndex.h"
#include "sounds/KarvelinPresets.h"
#include "ui/editor/KarvelinEditor.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace
{
namespace param = vorl::karvelin::param;
using vorl::karvelin::ui::MenuLine;

constexpr int kFirstFileId = 1000;
const juce::Identifier kRack{"RACK"};
const juce::Identifier kVariations{"VARIATIONS"};

juce::File siblingPresetFolder()
{
    return vorl::MidiMap::productFolder("VORL FRESKAVI").getChildFile("Presets");
}

bool isRegularFile(const juce::File& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file(file.getFullPathName().toStdString(), error) && !error;
}

// Whether `name` is a program on the PATH that this process may run.
bool onPath(const juce::String& name)
{
    const char* path = std::getenv("PATH");
    if (path == nullptr)
        return false;
    for (const auto& folder : juce::StringArray::fromTokens(juce::String::fromUTF8(path), ":", {}))
        if (folder.isNotEmpty())
        {
            const auto candidate = juce::File(folder).getChildFile(name).getFullPathName();
            if (::access(candidate.toRawUTF8(), X_OK) == 0 && isRegularFile(juce::File(candidate)))
                return true;
        }
    return false;
}
} // namespace

void VorlKarvelinEditor::buildPresetSeams()
{
    openMenu = [this](const MenuList& menu, juce::Component* target, MenuResult result)
    {
        auto options = juce::PopupMenu::Options();
        if (target != nullptr)
            options = options.withTargetComponent(target);
        juce::Component::SafePointer<VorlKarvelinEditor> safe(this);
        vorl::karvelin::ui::toPopupMenu(menu).showMenuAsync(options,
                                                            [safe, result = std::move(result)](int id)
                                                            {
                                                                if (safe != nullptr && result)
                                                                    result(id);
                                                            });
    };

    chooseSaveFile = [this](const juce::File& proposed, std::function<void(const juce::File&)> chosen)
    {
        // The previous chooser goes first; this one lives as long as its
        // dialog may call back.
        saveChooser.reset();
        auto* chooser =
            new juce::FileChooser("Save these settings", proposed, "*.karvelin", true, false, nullptr);
        saveChooser.reset(chooser);
        juce::Component::SafePointer<VorlKarvelinEditor> safe(this);
        chooser->launchAsync(juce::FileBrowserComponent::saveMode |
                                 juce::FileBrowserComponent::canSelectFiles |
                                 juce::FileBrowserComponent::warnAboutOverwriting,
                             [safe, chosen = std::move(chosen)](const juce::FileChooser& finished)
                             {
                                 if (safe != nullptr && chosen)
                                     chosen(finished.getResult());
                             });
    };

    confirmReplace = [this](const juce::File& existing, std::function<void(bool)> answer)
    {
        const auto options = juce::MessageBoxOptions()
                                 .withIconType(juce::MessageBoxIconType::WarningIcon)
                                 .withTitle("SAVE")
                                 .withMessage("\"" + existing.getFileName() +
                                              "\" exists already. Replace it with these settings?")
                                 .withButton("REPLACE")
                                 .withButton("CANCEL")
                                 .withAssociatedComponent(this);
        juce::Component::SafePointer<VorlKarvelinEditor> safe(this);
        // The first button answers 1, the last 0.
        juce::AlertWindow::showAsync(options,
                                     [safe, answer = std::move(answer)](int button)
                                     {
                                         if (safe != nullptr && answer)
                                             answer(button == 1);
                                     });
    };

    startProgram = [this](const juce::StringArray& arguments)
    {
        // ChildProcess forks and execs the list itself, with no shell; a
        // program that is not there would only fail in the child, so it is
        // looked for first.
        if (arguments.isEmpty() || !onPath(arguments[0]))
            return false;
        if (folderOpener != nullptr)
            (void)folderOpener->isRunning(); // collects it when it has ended
        auto opener = std::make_unique<juce::ChildProcess>();
        if (!opener->start(arguments, 0))
            return false;
        folderOpener = std::move(opener);
        return true;
    };
}

juce::String VorlKarvelinEditor::categoryHeading(const juce::String& category)
{
    if (category == "INIT" || category == "WINDS" || category == "MORPH" || category == "PATCH")
        return category;
    // BASS and KEYS are plural words already (or need "ES").
    if (category.endsWith("SS"))
        return category + "ES";
    if (category.endsWith("S"))
        return category;
    return category + "S";
}

juce::Array<juce::File> VorlKarvelinEditor::listPresetFiles(const juce::File& folder,
                                                            const juce::String& pattern)
{
    namespace fs = std::filesystem;
    juce::Array<juce::File> files;
    std::error_code error;
    const fs::path root(folder.getFullPathName().toStdString());
    if (folder.getFullPathName().isEmpty() || !fs::is_directory(root, error))
        return files;

    // The folder itself only, as many entries looked at as a search for
    // controller maps looks at.
    fs::directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
    int entries = 0;
    for (const fs::directory_iterator end; !error && it != end; it.increment(error))
    {
        if (++entries > vorl::MidiMap::kMaxMapSearchEntries || files.size() >= kMaxListedPresets)
            break;
        const auto name = juce::String::fromUTF8(it->path().filename().string().c_str());
        if (name.startsWithChar('.') ||
            !name.matchesWildcard(pattern, !juce::File::areFileNamesCaseSensitive()))
            continue;
        // A pipe or a device under a preset's name is not offered (reading
        // one could block); a link to a regular file is.
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || typeError)
            continue;
        files.add(juce::File(juce::String::fromUTF8(it->path().string().c_str())));
    }
    std::sort(files.begin(), files.end(),
              [](const juce::File& a, const juce::File& b)
              {
                  const int order = a.getFileName().compareNatural(b.getFileName());
                  return order != 0 ? order < 0 : a.getFullPathName() < b.getFullPathName();
              });
    return files;
}

VorlKarvelinEditor::MenuList VorlKarvelinEditor::presetMenu(juce::Array<juce::File>& files) const
{
    const auto& presets = vorl::karvelin::getFactoryPresets();
    MenuList menu;

    // The categories in the order each first occurs in the list.
    juce::StringArray categories;
    for (const auto& preset : presets)
        categories.addIfNotAlreadyThere(preset.category);

    static const juce::String vientos = juce::String::fromUTF8("   \xc2\xb7 VIENTOS");
    for (const auto& category : categories)
    {
        menu.push_back(MenuLine::heading(categoryHeading(category)));
        for (std::size_t i = 0; i < presets.size(); ++i)
        {
            const auto& preset = presets[i];
            if (preset.category != category)
                continue;
            const int index = static_cast<int>(i);
            const bool loaded = index == processor.factory && processor.presetName == preset.name;
            menu.push_back(MenuLine::item(
                index + 1, preset.name + (preset.windRack ? vientos : juce::String()), true, loaded));
        }
    }

    files.clear();
    const auto addFiles = [&menu, &files](const juce::Array<juce::File>& found, const juce::String& title)
    {
        if (found.isEmpty())
            return;
        MenuList lines;
        for (const auto& file : found)
        {
            lines.push_back(MenuLine::item(kFirstFileId + files.size(), file.getFileNameWithoutExtension()));
            files.add(file);
        }
        menu.push_back(MenuLine::sub(title, std::move(lines)));
    };
    addFiles(listPresetFiles(VorlKarvelinProcessor::getUserPresetFolder(), "*.karvelin"), "MY PRESETS");
    addFiles(listPresetFiles(siblingPresetFolder(), "*.freskavi"), "FROM VORL FRESKAVI");
    return menu;
}

void VorlKarvelinEditor::showPresetMenu()
{
    juce::Array<juce::File> files;
    auto menu = presetMenu(files);
    if (openMenu)
        openMenu(menu, &presetKey, [this, files](int id) { presetChosen(id, files); });
}

void VorlKarvelinEditor::presetChosen(int id, const juce::Array<juce::File>& files)
{
    const int numPresets = static_cast<int>(vorl::karvelin::getFactoryPresets().size());
    if (id <= 0)
        return;
    if (id < kFirstFileId)
    {
        if (id > numPresets)
            return;
        processor.loadFactoryPreset(id - 1);
        say("PRESET  |  " + processor.presetName.toUpperCase() + "  |  UNDO BRINGS BACK WHAT YOU HAD");
        return;
    }

    const int k = id - kFirstFileId;
    if (k >= files.size())
        return;
    const auto& file = files.getReference(k);
    if (!loadPresetFile(file))
        say("PRESET  |  " + file.getFileNameWithoutExtension().toUpperCase() + " IS NOT A PRESET FILE");
}

bool VorlKarvelinEditor::loadPresetFile(const juce::File& file)
{
    // One read of the file serves the values, the rack and the variations.
    const auto tree = VorlKarvelinProcessor::readPresetTree(file);
    const auto read = VorlKarvelinProcessor::presetTreeValues(tree);
    if (!read)
        return false;

    const juce::ScopedLock lock(processor.soundLock);

    // What a preset never changes: HOLD, TEMPO, MIX LOCK, the mixer while
    // MIX LOCK is on, and the crossing's controls.
    const auto present = processor.presentValues();
    auto values = *read;
    const auto keep = [&values, &present](int from, int to)
    {
        for (int i = from; i <= to; ++i)
            values[static_cast<std::size_t>(i)] = present[static_cast<std::size_t>(i)];
    };
    keep(param::hold, param::hold);
    keep(param::tempo, param::tempo);
    keep(param::mixLock, param::mixLock);
    if (present[param::mixLock] >= 0.5f)
        keep(param::kFirstMixerRow, param::output);
    keep(param::kFirstMarolaRow, param::kLastMarolaRow);

    const VorlKarvelinProcessor::Held heldBefore{processor.presetName, processor.factory};
    const auto name = file.getFileNameWithoutExtension();
    const auto rackBefore = processor.rack;
    const auto variationsBefore = processor.variations;
    const int currentBefore = processor.currentVariation;

    processor.setValues(values, vorl::karvelin::ui::HistoryPanel::name("PRESET  " + name));

    const auto rackTree = tree.getChildWithName(kRack);
    processor.rack =
        rackTree.isValid() ? vorl::freskavi::rackFromTree(rackTree) : vorl::freskavi::makeDefaultRack();
    processor.publish();
    processor.repaint();
    processor.addRackStep(rackBefore, processor.rack);

    // The variations travel with the sound: the file's, or none at all, so
    // that no slot brings the previous sound's winds into this one.
    auto stored = VorlKarvelinProcessor::readVariations(tree.getChildWithName(kVariations), values);
    processor.variations = std::move(stored.slots);
    processor.currentVariation = stored.current;
    processor.addVariationsStep(variationsBefore, currentBefore);

    processor.presetName = name;
    processor.factory = 0;
    processor.addHeldStep(heldBefore);

    processor.preRoll.values.reset();
    processor.preRollShown = false;

    say("PRESET  |  " + name.toUpperCase());
    return true;
}

void VorlKarvelinEditor::stepPreset(int delta)
{
    const int n = static_cast<int>(vorl::karvelin::getFactoryPresets().size());
    if (n == 0)
        return;
    const int current = juce::jlimit(0, n - 1, processor.factory);
    processor.loadFactoryPreset(((current + delta) % n + n) % n);
    say("PRESET  |  " + processor.presetName.toUpperCase() + "  |  UNDO BRINGS BACK WHAT YOU HAD");
}
