// The preset key's menu and what it loads, < and >, SAVE and the MIDI links
// menu, without a display: the menus are read as lists and their results
// called with ids; the save dialog, the question before replacing a file and
// the folder opener are the test's own. Every test has a home of its own, so
// the preset folders, the Controllers folder and "MIDI Map.xml" start empty.

#include "plugin/TempHome.h"

#include "engines/freskavi/RackTree.h"
#include "engines/karvelin/ParamIndex.h"
#include "engines/karvelin/Params.h"
#include "sounds/KarvelinPresets.h"
#include "ui/editor/KarvelinEditor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <sys/stat.h>

namespace
{

namespace param = vorl::karvelin::param;
using Editor = VorlKarvelinEditor;
using vorl::karvelin::ui::MenuLine;
using vorl::karvelin::ui::MenuList;
using Values = VorlKarvelinProcessor::ValueArray;

// Runs the editor's preset and MIDI map actions inside the test by replacing its four ways out to
// the desktop (openMenu, chooseSaveFile, confirmReplace and startProgram) with functions that
// record what they were given. A test triggers an action, takes the recorded menu result or dialog
// callback and calls it with an id or a file. It then checks the processor's values, rack,
// variations, name and undo history, the files on disk and the editor's status text. An action has
// to run before its recorded callback can be used. The MIDI tests build on the same fixture and
// add the processor's map and the Controllers folder.
juce::String idOf(int index)
{
    return vorl::karvelin::getParamSpec(index).id;
}

// The texts of a menu's lines, headings as "# TEXT", notes (disabled items)
// as "- TEXT", sub-menus as "> TEXT", separators as "--".
juce::StringArray texts(const MenuList& menu)
{
    juce::StringArray out;
    for (const auto& line : menu)
    {
        // Each kind adds exactly one entry, so an index in the result is also the index of the
        // line in the menu. The controller map test relies on this when it finds a heading here
        // and then reads ids from the menu itself.
        switch (line.kind)
        {
        case MenuLine::Kind::heading:
            out.add("# " + line.text);
            break;
        case MenuLine::Kind::separator:
            out.add("--");
            break;
        case MenuLine::Kind::sub:
            out.add("> " + line.text);
            break;
        case MenuLine::Kind::item:
            out.add((line.enabled ? "" : "- ") + line.text);
            break;
        }
    }
    return out;
}

// The order of the members matters: the home is made first, so that the processor and the editor
// find their folders inside it, and JUCE is initialised before either is built. Destruction runs
// the other way, the editor before the processor it refers to.
class EditorPresets : public ::testing::Test
{
protected:
    // What the last opened menu was given. Keeping the result function lets a test choose late,
    // several times, or with an id that the menu does not hold.
    struct Shown
    {
        MenuList menu;
        juce::Component* target = nullptr;
        Editor::MenuResult result;
    };

    vorl::test::TempHome home;
    juce::ScopedJuceInitialiser_GUI gui;
    VorlKarvelinProcessor processor;
    Editor editor{processor};

    // Empty until a menu has been opened, so tests assert it before they look inside.
    std::optional<Shown> shown;
    int menusShown = 0;
    juce::File proposed;
    // The save dialog's callback. Calling it with a file is the user's choice, and calling it with
    // an empty File is a cancelled dialog.
    std::function<void(const juce::File&)> chooserDone;
    juce::Array<juce::File> asked;
    // The answer given to the question before replacing a file. Set it before the save, because
    // the question is answered inside the call that asks it.
    bool replace = false;
    std::vector<juce::StringArray> started;
    bool starts = true;
    // The editor's own program starter, kept so that one test can still run it. SetUp has to copy
    // it before putting the recording function in its place.
    std::function<bool(const juce::StringArray&)> realStart;

    void SetUp() override
    {
        realStart = editor.startProgram;
        // Only records the menu. Nothing is chosen until the test calls the result itself, so the
        // state can be changed between opening and choosing.
        editor.openMenu = [this](const MenuList& menu, juce::Component* target, Editor::MenuResult result)
        {
            shown = Shown{menu, target, std::move(result)};
            ++menusShown;
        };
        editor.chooseSaveFile = [this](const juce::File& file, std::function<void(const juce::File&)> done)
        {
            proposed = file;
            chooserDone = std::move(done);
        };
        editor.confirmReplace = [this](const juce::File& file, std::function<void(bool)> answer)
        {
            asked.add(file);
            answer(replace);
        };
        editor.startProgram = [this](const juce::StringArray& arguments)
        {
            started.push_back(arguments);
            return starts;
        };
    }

    static juce::File presetFolder() { return VorlKarvelinProcessor::getUserPresetFolder(); }
    static juce::File siblingFolder()
    {
        return vorl::MidiMap::productFolder("VORL FRESKAVI").getChildFile("Presets");
    }

    float value(int index) const { return processor.presentValues()[static_cast<std::size_t>(index)]; }
    void set(int index, float v)
    {
        // The copy is thrown away: the call is made so that the pending value reaches the
        // parameter tree now. The new transaction then keeps this change apart from the action
        // under test, whose undo steps are counted.
        processor.setParameterPlain(index, v);
        (void)processor.parameters.copyState();
        processor.undoManager.beginNewTransaction();
    }
    // Counts the transactions that can be undone. Compared before and after an action, it tells
    // one step from none or from several.
    int undoSteps() const { return processor.undoManager.getUndoDescriptions().size(); }

    // SAVE, and the dialog returning `name` in the user preset folder.
    void saveAs(const juce::String& name)
    {
        // Cleared first, so that the assertion below proves that this SAVE opened a dialog and
        // does not find the callback of an earlier one.
        chooserDone = nullptr;
        editor.savePreset();
        // A failed assertion leaves this helper but not the test that called it, which goes on to
        // its own checks.
        ASSERT_TRUE(chooserDone);
        chooserDone(presetFolder().getChildFile(name));
    }

    // Opens the preset menu and chooses the item of `text` in `sub` (the
    // top level when empty); false when the menu holds no such item.
    bool choosePreset(const juce::String& text, const juce::String& sub = {})
    {
        editor.showPresetMenu();
        if (!shown)
            return false;
        // Points into the recorded menu, not at a copy, so it is good only until another menu is
        // recorded.
        const MenuList* lines = &shown->menu;
        if (sub.isNotEmpty())
        {
            const auto* found = vorl::karvelin::ui::findSubMenu(shown->menu, sub);
            if (found == nullptr)
                return false;
            lines = &found->lines;
        }
        for (const auto& line : *lines)
            if (line.kind == MenuLine::Kind::item && line.text == text)
            {
                shown->result(line.id);
                return true;
            }
        return false;
    }

    static void write(const juce::File& file, const juce::String& text)
    {
        ASSERT_TRUE(file.getParentDirectory().createDirectory().wasOk());
        // The "\n" stops JUCE from writing its default CR LF line ends. The shell script written
        // by the last test needs this, as a CR would become part of the interpreter's name.
        ASSERT_TRUE(file.replaceWithText(text, false, false, "\n"));
    }
};

// --- the preset menu ---

TEST(EditorPresetHeadings, CategoriesArePluralExceptTheFourThatStandAsTheyAre)
{
    // KEYS comes out unchanged too, and BASS takes ES, so adding an S to everything but the first
    // four would not pass.
    const std::pair<const char*, const char*> cases[] = {
        {"INIT", "INIT"}, {"WINDS", "WINDS"}, {"MORPH", "MORPH"}, {"PATCH", "PATCH"},
        {"PAD", "PADS"},  {"LEAD", "LEADS"},  {"BASS", "BASSES"}, {"KEYS", "KEYS"},
        {"ARP", "ARPS"},  {"PERC", "PERCS"},  {"DRONE", "DRONES"}};
    for (const auto& [category, heading] : cases)
        EXPECT_EQ(Editor::categoryHeading(category), heading) << category;
}

TEST_F(EditorPresets, TheFactoryListComesByCategoryWithIdsMarksAndTheLoadedTick)
{
    const auto& presets = vorl::karvelin::getFactoryPresets();
    juce::Array<juce::File> files;
    auto menu = editor.presetMenu(files);
    EXPECT_TRUE(files.isEmpty());

    // Headings in the order the categories first occur; every preset once,
    // under its own category, in list order.
    juce::StringArray categories;
    for (const auto& p : presets)
        categories.addIfNotAlreadyThere(p.category);
    juce::StringArray headings;
    juce::String category;
    int last = 0;
    int items = 0;
    const juce::String vientos = juce::String::fromUTF8("   \xc2\xb7 VIENTOS");
    for (const auto& line : menu)
    {
        ASSERT_NE(line.kind, MenuLine::Kind::sub) << "no files, no sub-menu";
        ASSERT_NE(line.kind, MenuLine::Kind::separator);
        if (line.kind == MenuLine::Kind::heading)
        {
            headings.add(line.text);
            // The nth heading is taken to stand for the nth category, and the heading texts are
            // checked against that after the loop. One heading too many gives an empty category
            // here, because a StringArray read past its end returns an empty string.
            category = categories[headings.size() - 1];
            // Ids rise within a category but may start lower again under the next heading, since a
            // category's presets need not be neighbours in the list.
            last = 0;
            continue;
        }
        ASSERT_GE(line.id, 1);
        ASSERT_LE(line.id, static_cast<int>(presets.size()));
        // A factory item's id is its index plus one, so index 5 has id 6. That leaves 0 free,
        // which is what a JUCE menu returns when it is dismissed.
        const auto& p = presets[static_cast<std::size_t>(line.id - 1)];
        EXPECT_EQ(p.category, category);
        EXPECT_GT(line.id, last) << "list order within a category";
        last = line.id;
        EXPECT_EQ(line.text, p.name + (p.windRack ? vientos : juce::String()));
        EXPECT_TRUE(line.enabled);
        EXPECT_EQ(line.ticked, line.id == 1) << "INIT is loaded";
        ++items;
    }
    // Ids that strictly rise under their own category cannot repeat there, so an equal count means
    // that no preset is missing or listed twice.
    EXPECT_EQ(items, static_cast<int>(presets.size()));
    ASSERT_EQ(headings.size(), categories.size());
    for (int i = 0; i < categories.size(); ++i)
        EXPECT_EQ(headings[i], Editor::categoryHeading(categories[i]));

    // The tick needs the index and the name: a loaded preset ticks its
    // item, the same index under another name ticks none.
    const auto ticked = [this]
    {
        // Gathers the ids of all ticked lines, not just the first, so a second tick would fail the
        // comparison as well.
        juce::Array<juce::File> none;
        juce::Array<int> ids;
        for (const auto& line : editor.presetMenu(none))
            if (line.ticked)
                ids.add(line.id);
        return ids;
    };
    processor.loadFactoryPreset(5);
    EXPECT_EQ(ticked(), juce::Array<int>({6}));
    processor.presetName = "Mine";
    EXPECT_TRUE(ticked().isEmpty());
}

TEST_F(EditorPresets, PresetFilesFollowAsSubMenusWithIdsCountingOnFromTheUserFiles)
{
    for (const char* name :
         {"Pad 10.karvelin", "Pad 2.karvelin", "alpha.karvelin", "notes.txt", ".Hidden.karvelin"})
        write(presetFolder().getChildFile(name), "<VORL_KARVELIN/>");
    write(presetFolder().getChildFile("deeper").getChildFile("Sub.karvelin"), "<VORL_KARVELIN/>");
    // A named pipe with the right extension. Opening one that nobody writes to would block, so the
    // listing has to pass it over by its type.
    ASSERT_EQ(::mkfifo(presetFolder().getChildFile("Pipe.karvelin").getFullPathName().toRawUTF8(), 0600), 0);
    for (const char* name : {"Wind B.freskavi", "Wind A.freskavi"})
        write(siblingFolder().getChildFile(name), "<VORL_FRESKAVI/>");

    juce::Array<juce::File> files;
    const auto menu = editor.presetMenu(files);
    const auto* mine = vorl::karvelin::ui::findSubMenu(menu, "MY PRESETS");
    const auto* sibling = vorl::karvelin::ui::findSubMenu(menu, "FROM VORL FRESKAVI");
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(sibling, nullptr);
    // Regular files of the folder itself, in natural order; no sub-folder,
    // no pipe, no hidden file, no other extension.
    EXPECT_EQ(texts(mine->lines).joinIntoString("|"), "alpha|Pad 2|Pad 10");
    EXPECT_EQ(texts(sibling->lines).joinIntoString("|"), "Wind A|Wind B");
    // One run of ids covers both sub-menus: 1000 to 1002 are the user's files and 1003 and 1004
    // the sibling's. Id minus 1000 is the index into the file list that was filled along with the
    // menu.
    const int ids[] = {1000, 1001, 1002, 1003, 1004};
    const MenuLine* subs[] = {mine, mine, mine, sibling, sibling};
    for (int k = 0; k < 5; ++k)
    {
        const auto& line = subs[k]->lines[static_cast<std::size_t>(k < 3 ? k : k - 3)];
        EXPECT_EQ(line.id, ids[k]);
        EXPECT_FALSE(line.ticked);
        EXPECT_EQ(files[k].getFileNameWithoutExtension(), line.text);
    }
    EXPECT_EQ(files.size(), 5);
}

// --- loading a preset file ---

TEST_F(EditorPresets, ASavedPresetLoadsBackWholeAsOneUndoStepAndUndoesWhole)
{
    // A sound with its own values, rack and a variation.
    set(param::cutoff, 900.0f);
    set(param::resonance, 0.6f);
    set(param::output, 0.4f);
    auto rack = processor.rack;
    // A copy is edited and handed over through changeRack, so that the processor makes the change
    // itself.
    rack.patches[1].modules[2].p[0] = 0.25f;
    processor.changeRack(rack, "TEST");
    VorlKarvelinProcessor::Variation take{processor.presentValues(), processor.rack};
    // Makes the variation differ from the current sound, so that finding 0.3 in slot 3 after
    // loading shows that it came from the file.
    take.values[static_cast<std::size_t>(param::wind(0, 1))] = 0.3f;
    processor.variations[3] = take;
    processor.currentVariation = 1;

    saveAs("Crisp");
    EXPECT_EQ(editor.statusText, "SAVED  |  CRISP  |  MY PRESETS");
    EXPECT_EQ(processor.presetName, "Crisp");
    const auto saved = processor.presentValues();
    const auto savedRack = processor.rack;
    const auto savedVariations = processor.variations;

    // Another sound, and controls a preset never moves.
    processor.loadFactoryPreset(7);
    set(param::hold, 1.0f);
    set(param::tempo, 97.0f);
    set(param::marolaPos, 0.7f);
    set(param::output, 0.9f);
    // Taken after the other sound and its controls are set, because this exact state is what the
    // undo at the end has to bring back.
    const auto before = processor.presentValues();
    const auto beforeRack = processor.rack;
    const auto beforeVariations = processor.variations;
    const int steps = undoSteps();

    ASSERT_TRUE(choosePreset("Crisp", "MY PRESETS"));
    EXPECT_EQ(editor.statusText, "PRESET  |  CRISP");
    // Values, rack, variations and name all change, yet the user gets one step to undo, not one
    // for each part.
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_TRUE(processor.undoManager.getUndoDescription().startsWith("PRESET  Crisp"));
    for (const int i : {param::cutoff, param::resonance, param::output})
        EXPECT_FLOAT_EQ(value(i), saved[static_cast<std::size_t>(i)]) << idOf(i);
    // The file was saved while these controls stood elsewhere, yet the tempo stays at 97 after
    // loading. The output, in contrast, goes from 0.9 back to the 0.4 it was saved with.
    for (const int i : {param::hold, param::tempo, param::marolaPos, param::mixLock})
        EXPECT_FLOAT_EQ(value(i), before[static_cast<std::size_t>(i)]) << idOf(i) << " is left alone";
    // The racks as the file holds them.
    const auto stored = [](const vorl::freskavi::Rack& r)
    { return vorl::freskavi::rackFromTree(vorl::freskavi::rackToTree(r)); };
    // The expected rack is taken through the tree and back first, so the comparison is with what
    // the stored form can carry and not with the rack as it was in memory.
    EXPECT_TRUE(processor.rack == stored(savedRack));
    EXPECT_FALSE(processor.rack == beforeRack);
    ASSERT_TRUE(processor.variations[3].has_value());
    EXPECT_TRUE(processor.variations[3]->rack == stored(savedVariations[3]->rack));
    EXPECT_FLOAT_EQ(processor.variations[3]->values[static_cast<std::size_t>(param::wind(0, 1))], 0.3f);
    EXPECT_EQ(processor.currentVariation, 1);
    EXPECT_EQ(processor.presetName, "Crisp");
    // Loading a file moves the factory index from 7 to 0. It belongs to the undo step like the
    // name, and the end of the test expects 7 again.
    EXPECT_EQ(processor.factory, 0);

    processor.undoManager.undo();
    for (int i = 0; i < VorlKarvelinProcessor::kNumParams; ++i)
        EXPECT_NEAR(value(i), before[static_cast<std::size_t>(i)], 1e-4f) << idOf(i);
    EXPECT_TRUE(processor.rack == beforeRack);
    EXPECT_EQ(processor.variations.size(), beforeVariations.size());
    for (std::size_t s = 0; s < 8; ++s)
        EXPECT_EQ(processor.variations[s].has_value(), beforeVariations[s].has_value()) << s;
    EXPECT_EQ(processor.presetName, vorl::karvelin::getFactoryPresets()[7].name);
    EXPECT_EQ(processor.factory, 7);
}

TEST_F(EditorPresets, MixLockKeepsTheMixerAndAFileWithoutVariationsEmptiesTheSlots)
{
    // Two parameters and nothing else. What the file leaves out is the point: no RACK gives the
    // default rack and no VARIATIONS empties the slots.
    write(presetFolder().getChildFile("Bare.karvelin"),
          "<VORL_KARVELIN><PARAM id=\"" + idOf(param::output) + "\" value=\"0.2\"/><PARAM id=\"" +
              idOf(param::cutoff) + "\" value=\"500\"/></VORL_KARVELIN>");
    set(param::mixLock, 1.0f);
    set(param::output, 0.8f);
    // A slot is filled and selected beforehand, so that empty slots and selection 0 can only be
    // the work of the load.
    processor.variations[2] = VorlKarvelinProcessor::Variation{processor.presentValues(), processor.rack};
    processor.currentVariation = 2;
    auto rack = processor.rack;
    rack.patches[0].modules[1].p[1] = 0.5f;
    processor.changeRack(rack, "TEST");

    ASSERT_TRUE(editor.loadPresetFile(presetFolder().getChildFile("Bare.karvelin")));
    // The file asks for 0.2, but the mix lock is on and the output stays at 0.8. The cutoff is not
    // part of the mixer and does follow the file.
    EXPECT_NEAR(value(param::output), 0.8f, 1e-5f);
    EXPECT_FLOAT_EQ(value(param::cutoff), 500.0f);
    for (const auto& slot : processor.variations)
        EXPECT_FALSE(slot.has_value());
    EXPECT_EQ(processor.currentVariation, 0);
    EXPECT_TRUE(processor.rack == vorl::freskavi::makeDefaultRack()) << "no RACK: the default rack";

    // A user preset named INIT leaves factory 0 and so ticks INIT.
    saveAs("INIT");
    ASSERT_TRUE(editor.loadPresetFile(presetFolder().getChildFile("INIT.karvelin")));
    juce::Array<juce::File> files;
    // The tick compares the index and the name with the factory entry. Index 0 and the name INIT
    // both match here, although the sound came from a user file.
    EXPECT_TRUE(vorl::karvelin::ui::findMenuItem(editor.presetMenu(files), 1)->ticked);
}

TEST_F(EditorPresets, AFreskaviPresetPlaysTheWindsAloneWithItsRack)
{
    auto rack = vorl::freskavi::makeDefaultRack();
    // One value off the default, so that a load which fell back to the default rack would fail the
    // comparison.
    rack.patches[2].modules[3].p[0] = 0.125f;
    juce::ValueTree tree("VORL_FRESKAVI");
    tree.appendChild(vorl::freskavi::rackToTree(rack), nullptr);
    write(siblingFolder().getChildFile("Gust.freskavi"), tree.toXmlString());

    ASSERT_TRUE(choosePreset("Gust", "FROM VORL FRESKAVI"));
    // A file of this kind switches the Karvelin part off, which leaves the rack to sound alone.
    EXPECT_EQ(value(param::karvelinOn), 0.0f);
    EXPECT_TRUE(processor.rack == vorl::freskavi::rackFromTree(vorl::freskavi::rackToTree(rack)));
    EXPECT_EQ(processor.presetName, "Gust");
}

TEST_F(EditorPresets, AFileThatIsNoPresetSaysSoAndChangesNothing)
{
    const auto folder = presetFolder();
    struct Case
    {
        const char* name;
        std::string bytes; // empty: a folder in the file's place
    };
    // The cases fail for different reasons: no XML, a foreign root element, XML cut short, a byte
    // that is not valid UTF-8, a folder, and a file over the size limit. In the last one the
    // blanks alone fill the limit, and the tags take it past.
    const Case cases[] = {
        {"Text", "just words"},
        {"Other", "<SOMETHING_ELSE/>"},
        {"Broken", "<VORL_KARVELIN><PARAM id=\"cutoff\""},
        {"Bytes", std::string("<VORL_KARVELIN a=\"\xff\"/>")},
        {"Folder", ""},
        {"Huge", "<VORL_KARVELIN>" +
                     std::string(static_cast<std::size_t>(vorl::MidiMap::kMaxFileBytes), ' ') +
                     "</VORL_KARVELIN>"},
    };
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile(juce::String(c.name) + ".karvelin");
        if (c.bytes.empty())
            ASSERT_TRUE(file.createDirectory().wasOk());
        else
            ASSERT_TRUE(folder.createDirectory().wasOk() &&
                        file.replaceWithData(c.bytes.data(), c.bytes.size()));
    }

    set(param::cutoff, 777.0f);
    const auto before = processor.presentValues();
    const int steps = undoSteps();
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile(juce::String(c.name) + ".karvelin");
        // Id 1000 with a list of one file is what the menu would deliver if this file were its
        // only one, so the failure is reached without opening a menu.
        editor.presetChosen(1000, juce::Array<juce::File>(file));
        EXPECT_EQ(editor.statusText,
                  "PRESET  |  " + juce::String(c.name).toUpperCase() + " IS NOT A PRESET FILE");
        EXPECT_EQ(processor.presentValues(), before) << c.name;
        EXPECT_EQ(undoSteps(), steps) << c.name;
        EXPECT_EQ(processor.presetName, "INIT");
    }
}

TEST_F(EditorPresets, AnIdOutsideTheListOfItsMenuDoesNothing)
{
    write(presetFolder().getChildFile("Only.karvelin"), "<VORL_KARVELIN/>");
    editor.showPresetMenu();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->target, &editor.presetKey);
    editor.say("");
    const int steps = undoSteps();
    const int numPresets = static_cast<int>(vorl::karvelin::getFactoryPresets().size());
    // The edges of the id ranges: a dismissed menu, a negative id, one past the factory list, one
    // below the first file id, one past the single file listed, and one far beyond.
    for (const int id : {0, -3, numPresets + 1, 999, 1001, 2500})
    {
        shown->result(id);
        EXPECT_EQ(undoSteps(), steps) << id;
        EXPECT_EQ(editor.statusText, "") << id;
    }
    // The file chosen is the one listed when the menu opened, gone or not.
    ASSERT_TRUE(presetFolder().getChildFile("Only.karvelin").deleteFile());
    write(presetFolder().getChildFile("A New One.karvelin"), "<VORL_KARVELIN/>");
    // Listing the folder again would make id 1000 the new file. The status names the old one,
    // which shows that the result still uses the list taken when the menu opened.
    shown->result(1000);
    EXPECT_EQ(editor.statusText, "PRESET  |  ONLY IS NOT A PRESET FILE");
}

TEST_F(EditorPresets, AFactoryChoiceLoadsItAndSaysUndoBringsItBack)
{
    editor.showPresetMenu();
    ASSERT_TRUE(shown);
    // Id 13 stands for index 12, the thirteenth preset.
    shown->result(13);
    const auto& preset = vorl::karvelin::getFactoryPresets()[12];
    EXPECT_EQ(processor.factory, 12);
    EXPECT_EQ(editor.statusText,
              "PRESET  |  " + preset.name.toUpperCase() + "  |  UNDO BRINGS BACK WHAT YOU HAD");
}

TEST_F(EditorPresets, DamagedPresetFilesNeverCrashAndLoadWholeOrNotAtAll)
{
    // A saved preset with a rack and a variation, mutated byte-wise.
    processor.variations[1] = VorlKarvelinProcessor::Variation{processor.presentValues(), processor.rack};
    saveAs("Seed");
    juce::MemoryBlock original;
    const auto file = presetFolder().getChildFile("Seed.karvelin");
    ASSERT_TRUE(file.loadFileAsData(original));
    const auto* bytes = static_cast<const char*>(original.getData());

    // The fixed seed gives the same mutants in every run, so a failing round can be repeated by
    // its number.
    std::mt19937 random(0x5eed);
    const auto target = presetFolder().getChildFile("Mutant.karvelin");
    for (int round = 0; round < 60; ++round)
    {
        std::string text(bytes, original.getSize());
        const int edits = 1 + static_cast<int>(random() % 8);
        for (int e = 0; e < edits; ++e)
        {
            const auto at = random() % text.size();
            switch (random() % 4)
            {
            case 0:
                text[at] = static_cast<char>(random());
                break;
            case 1:
                text.erase(at, 1 + random() % 64);
                break;
            case 2:
                text.insert(at, text.substr(random() % text.size(), 1 + random() % 64));
                break;
            default:
                // Takes the first 1 to 24 bytes of this text: characters with a meaning in XML,
                // then a number far beyond the range of a float, and last a UTF-8 lead byte with
                // nothing after it. The check for finite values below is there for such numbers.
                text.insert(at, std::string("\"<>&#;=/ -9e99999999999\xc3", 1 + random() % 24));
                break;
            }
        }
        ASSERT_TRUE(target.replaceWithData(text.data(), text.size()));
        const int steps = undoSteps();
        const auto before = processor.presentValues();
        // Either outcome is right for a damaged file. What must hold is that success is one whole
        // undo step with finite values, and that failure leaves the values and the history as they
        // were.
        if (editor.loadPresetFile(target))
        {
            EXPECT_EQ(undoSteps(), steps + 1) << round;
            EXPECT_EQ(processor.presetName, "Mutant");
            for (const float v : processor.presentValues())
                EXPECT_TRUE(std::isfinite(v)) << round;
        }
        else
        {
            EXPECT_EQ(undoSteps(), steps) << round;
            EXPECT_EQ(processor.presentValues(), before) << round;
        }
    }
}

// --- stepping ---

TEST_F(EditorPresets, StepsWrapRoundBothWaysAndCountFromAUserPresetAsEntryZero)
{
    const auto& presets = vorl::karvelin::getFactoryPresets();
    const int n = static_cast<int>(presets.size());
    struct Case
    {
        int from;
        const char* name; // null: the factory preset's own
        int delta;
        int to;
    };
    // With n presets, stepping on from n - 1 gives 0 and stepping back from 0 gives n - 1. The two
    // "Mine" rows step from index 0 under another name and land where INIT would, on 1 and on n -
    // 1.
    const Case cases[] = {
        {n - 1, nullptr, +1, 0}, {0, nullptr, -1, n - 1}, {4, nullptr, +1, 5},
        {4, nullptr, -1, 3},     {0, "Mine", +1, 1},      {0, "Mine", -1, n - 1},
    };
    for (const auto& c : cases)
    {
        processor.loadFactoryPreset(c.from);
        // Only the name changes, as after saving under a new name. The index stays, and it is what
        // the step counts from.
        if (c.name != nullptr)
            processor.presetName = c.name;
        editor.stepPreset(c.delta);
        EXPECT_EQ(processor.factory, c.to) << c.from << " " << c.delta;
        EXPECT_EQ(editor.statusText, "PRESET  |  " +
                                         presets[static_cast<std::size_t>(c.to)].name.toUpperCase() +
                                         "  |  UNDO BRINGS BACK WHAT YOU HAD");
    }
    // The keys are wired to it.
    processor.loadFactoryPreset(2);
    // From 2, one step on and two back end on 1, so a key wired the wrong way round or left
    // unwired gives another number.
    editor.nextPresetKey.onClick();
    editor.prevPresetKey.onClick();
    editor.prevPresetKey.onClick();
    EXPECT_EQ(processor.factory, 1);
}

// --- saving ---

TEST(EditorPresetNames, TheExtensionRuleAndTheNamesThatCannotBePresets)
{
    const auto folder = juce::File("/tmp/presets");
    // Whatever follows the last dot counts as an extension and is replaced: "Pad 2.0" loses its
    // ".0" and "a.b.c" only its ".c". A name with nothing but blanks, or nothing before its first
    // dot, gives an empty File.
    const std::pair<const char*, const char*> chosen[] = {
        {"Pad 2.0", "Pad 2.karvelin"},
        {"Deep.txt", "Deep.karvelin"},
        {"x.karvelin", "x.karvelin"},
        {"Plain", "Plain.karvelin"},
        {"  ", ""},
        {".karvelin", ""},
        {".hidden", ""},
        {"a.b.c", "a.b.karvelin"},
    };
    for (const auto& [name, file] : chosen)
    {
        const auto result = Editor::presetFileFor(folder.getChildFile(name));
        EXPECT_EQ(result == juce::File() ? juce::String() : result.getFileName(), file) << name;
        if (result != juce::File())
        {
            EXPECT_EQ(result.getParentDirectory(), folder) << name;
        }
    }
    EXPECT_EQ(Editor::presetFileFor(juce::File()), juce::File()) << "cancelled";

    // The proposal stays in the folder whatever the preset is called.
    const std::pair<const char*, const char*> proposals[] = {
        {"INIT", "INIT.karvelin"},    {"AC/DC", "AC-DC.karvelin"},    {"../../etc/x", "-..-etc-x.karvelin"},
        {"", "INIT.karvelin"},        {".secret", "secret.karvelin"}, {"Why?", "Why.karvelin"},
        {"a\\b:c", "a-b-c.karvelin"},
    };
    for (const auto& [name, file] : proposals)
    {
        // Slashes, backslashes and colons become dashes, a question mark is dropped and leading
        // dots are removed. So "../../etc/x" turns into "..-..-etc-x" and then "-..-etc-x", a
        // plain file name that cannot lead out of the folder.
        const auto result = Editor::proposedPresetFile(folder, name);
        EXPECT_EQ(result.getFileName(), file) << name;
        EXPECT_EQ(result.getParentDirectory(), folder) << name;
    }
}

TEST_F(EditorPresets, SaveWritesTheTreeAsXmlWithTheDeclarationCrLfAndWrappedLines)
{
    processor.variations[0] = VorlKarvelinProcessor::Variation{processor.presentValues(), processor.rack};
    processor.loadFactoryPreset(0);
    editor.savePreset();
    ASSERT_TRUE(chooserDone);
    EXPECT_EQ(proposed, presetFolder().getChildFile("INIT.karvelin"));
    EXPECT_TRUE(presetFolder().isDirectory()) << "SAVE makes the folder";
    // Slot 0 is filled once more after the factory preset was loaded, so that the saved tree holds
    // exactly one variation whatever the load did to the slots.
    processor.variations[0] = VorlKarvelinProcessor::Variation{processor.presentValues(), processor.rack};
    const int steps = undoSteps();
    chooserDone(proposed);
    EXPECT_EQ(editor.statusText, "SAVED  |  INIT  |  MY PRESETS");
    EXPECT_EQ(undoSteps(), steps) << "saving is no undo step";

    juce::MemoryBlock data;
    ASSERT_TRUE(proposed.loadFileAsData(data));
    const std::string text(static_cast<const char*>(data.getData()), data.getSize());
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the text begins with the declaration, an empty line and the root element.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<VORL_KARVELIN", 0), 0u);
    bool wrapped = false;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
    {
        ASSERT_GT(at, 0u);
        ASSERT_EQ(text[at - 1], '\r') << "every line ends in CR LF";
        // A wrapped attribute starts a line of its own, indented past its
        // element's name.
        const auto next = text.find_first_not_of(' ', at + 1);
        // A wrapped attribute is recognised by at least two blanks followed by something other
        // than a tag or the end of the line. One such line is enough.
        if (next != std::string::npos && next > at + 2 && text[next] != '<' && text[next] != '\r')
            wrapped = true;
    }
    EXPECT_TRUE(wrapped);

    const auto tree = juce::ValueTree::fromXml(text);
    EXPECT_EQ(tree.getType().toString(), "VORL_KARVELIN");
    EXPECT_EQ(tree["presetName"].toString(), "INIT");
    EXPECT_TRUE(tree.getChildWithName("RACK").isValid());
    EXPECT_EQ(tree.getChildWithName("VARIATIONS").getNumChildren(), 1);

    // It is listed, under its name, the next time the menu opens.
    juce::Array<juce::File> files;
    const auto menu = editor.presetMenu(files);
    const auto* mine = vorl::karvelin::ui::findSubMenu(menu, "MY PRESETS");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(texts(mine->lines).joinIntoString("|"), "INIT");
}

TEST_F(EditorPresets, SavingRenamesThePresetAndKeepsItsFactoryIndex)
{
    processor.loadFactoryPreset(5);
    saveAs("Pad 2.0");
    EXPECT_TRUE(presetFolder().getChildFile("Pad 2.karvelin").existsAsFile());
    EXPECT_FALSE(presetFolder().getChildFile("Pad 2.0").exists());
    EXPECT_EQ(processor.presetName, "Pad 2");
    EXPECT_EQ(processor.factory, 5);
    EXPECT_EQ(editor.statusText, "SAVED  |  PAD 2  |  MY PRESETS");
    // The effect of the kept index: the step goes on from 5 to 6 although the preset now has a
    // name of its own.
    editor.stepPreset(+1);
    EXPECT_EQ(processor.factory, 6);

    saveAs("  ");
    EXPECT_EQ(editor.statusText, "SAVE  |  THAT NAME CANNOT BE A PRESET");
    // The callback of the refused save is used again with an empty File, as a cancelled dialog
    // would, and the earlier message has to stay.
    chooserDone(juce::File());
    EXPECT_EQ(editor.statusText, "SAVE  |  THAT NAME CANNOT BE A PRESET") << "cancelling says nothing new";
}

TEST_F(EditorPresets, AnExistingFileIsReplacedOnlyWithConsent)
{
    const auto existing = presetFolder().getChildFile("Pad 2.karvelin");
    write(existing, "old");

    // "Pad 2.0" becomes the existing "Pad 2.karvelin": asked, refused.
    replace = false;
    saveAs("Pad 2.0");
    // The question names the file that would really be overwritten, not the "Pad 2.0" that was
    // typed.
    EXPECT_EQ(asked, juce::Array<juce::File>({existing}));
    EXPECT_EQ(existing.loadFileAsString(), "old");
    EXPECT_EQ(editor.statusText, "SAVE  |  CANCELLED");
    EXPECT_EQ(processor.presetName, "INIT");

    // Asked again, agreed.
    replace = true;
    saveAs("Pad 2.0");
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(existing.loadFileAsString().startsWith("<?xml"));
    EXPECT_EQ(processor.presetName, "Pad 2");

    // The name the dialog itself warned about is not asked about twice, and
    // a new name is not asked about at all.
    saveAs("Pad 2.karvelin");
    saveAs("Brand New");
    // Still two. "Pad 2.karvelin" was chosen under its final name, where the dialog has already
    // asked, and "Brand New" meets no file.
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(presetFolder().getChildFile("Brand New.karvelin").existsAsFile());
}

TEST_F(EditorPresets, ASaveThatCannotBeWrittenSaysSoAndKeepsTheName)
{
    // A file where the folder would be: no folder can be made there, for
    // root too.
    const auto blocker = home.folder.getChildFile("blocker");
    write(blocker, "x");
    processor.loadFactoryPreset(3);
    const auto name = processor.presetName;
    editor.savePreset();
    ASSERT_TRUE(chooserDone);
    chooserDone(blocker.getChildFile("Lost"));
    EXPECT_EQ(editor.statusText, "SAVE  |  COULD NOT WRITE LOST");
    // The name and the index are those from before the save, so a preset is renamed only once its
    // file has been written.
    EXPECT_EQ(processor.presetName, name);
    EXPECT_EQ(processor.factory, 3);

    // A folder in the file's place (not empty, so it cannot be replaced).
    write(presetFolder().getChildFile("Taken.karvelin").getChildFile("inside"), "x");
    // Consent is given in advance, so the message below can only come from the failed write and
    // not from a refusal.
    replace = true;
    saveAs("Taken");
    EXPECT_EQ(editor.statusText, "SAVE  |  COULD NOT WRITE TAKEN");
    EXPECT_EQ(processor.presetName, name);
}

// --- the MIDI links menu ---

class EditorMidiLinks : public EditorPresets
{
protected:
    vorl::MidiMap& map() { return *processor.midiMap; }
    static juce::File controllers() { return vorl::MidiMap::controllersFolder(); }

    // A map of one CC 7 on channel 1 for `param`.
    static juce::String mapText(const juce::String& name, int version = 1, const juce::String& product = "*")
    {
        juce::String text = "{\"vorlmap\": " + juce::String(version);
        if (name.isNotEmpty())
            text << ", \"name\": \"" << name << "\"";
        // Two controls are described, CC 7 for the cutoff and CC 9 for the resonance, which is why
        // loading this map reports 2 CONTROLS and adds two links. The product "*" lets this
        // program use it.
        text << ", \"controller\": {\"controls\": [{\"id\": \"k\", \"cc\": 7}, {\"id\": \"j\", \"cc\": 9}]},"
             << " \"templates\": [{\"product\": \"" << product << "\", \"assign\": [{\"control\": \"k\", "
             << "\"param\": \"cutoff\"}, {\"control\": \"j\", \"param\": \"resonance\"}]}]}";
        return text;
    }

    MenuList menu(Editor::MapFiles& maps) { return editor.midiLinksMenu(maps); }
    MenuList menu()
    {
        Editor::MapFiles maps;
        return menu(maps);
    }
    bool enabled(int id)
    {
        // The menu is built anew on each call, because its items are enabled from the present
        // state. It is kept in a local since the line found points into it.
        const auto m = menu();
        const auto* line = vorl::karvelin::ui::findMenuItem(m, id);
        return line != nullptr && line->enabled;
    }
    juce::String savedMap() const { return map_file().loadFileAsString(); }
    juce::File map_file() const { return processor.midiMap->defaultFile(); }
};

TEST_F(EditorMidiLinks, ControllerMapsAreListedInNaturalOrderWithTheLoadedOneTicked)
{
    // The file names are in another order than the map names inside them. "pad 2" in c.vorlmap has
    // to come before "Pad 10" in b.vorlmap, so the list is sorted by the name shown, by number and
    // without regard to case.
    write(controllers().getChildFile("b.vorlmap"), mapText("Pad 10"));
    write(controllers().getChildFile("c.vorlmap"), mapText("pad 2"));
    write(controllers().getChildFile("Deep").getChildFile("a.vorlmap"), mapText("Alpha"));
    write(controllers().getChildFile("Zeta Keys.vorlmap"), mapText(""));
    // This file and the next two must not be listed: version 0, a template for another product,
    // and JSON that breaks off. Seven files are written and four remain.
    write(controllers().getChildFile("zero.vorlmap"), mapText("Zero", 0));
    write(controllers().getChildFile("other.vorlmap"), mapText("Other", 1, "VORL OTHER"));
    write(controllers().getChildFile("broken.vorlmap"), "{\"vorlmap\": 1, ");

    Editor::MapFiles maps;
    auto m = menu(maps);
    auto lines = texts(m);
    const int heading = lines.indexOf("# CONTROLLER");
    ASSERT_GE(heading, 0);
    EXPECT_EQ(lines[heading + 1], "Alpha");
    EXPECT_EQ(lines[heading + 2], "pad 2");
    EXPECT_EQ(lines[heading + 3], "Pad 10");
    EXPECT_EQ(lines[heading + 4], "Zeta Keys") << "no name: the file's";
    EXPECT_EQ(lines[heading + 5], "- NONE  -  unload the controller map");
    ASSERT_EQ(maps.size(), 4u);
    for (int j = 0; j < 4; ++j)
    {
        // The id minus 2010 is the index into the map list that came with this menu, so 2011 below
        // loads maps[1], "pad 2".
        EXPECT_EQ(m[static_cast<std::size_t>(heading + 1 + j)].id, 2010 + j);
        EXPECT_FALSE(m[static_cast<std::size_t>(heading + 1 + j)].ticked);
    }

    // Loading "pad 2": its status, its tick and its name in the heading.
    editor.midiLinkChosen(2011, maps);
    EXPECT_EQ(editor.statusText, "CONTROLLER  |  PAD 2  |  2 CONTROLS");
    EXPECT_EQ(map().mapName, "pad 2");
    m = menu(maps);
    lines = texts(m);
    EXPECT_TRUE(lines.contains("# CONTROLLER  |  PAD 2"));
    EXPECT_TRUE(vorl::karvelin::ui::findMenuItem(m, 2011)->ticked);
    EXPECT_FALSE(vorl::karvelin::ui::findMenuItem(m, 2012)->ticked);
    EXPECT_TRUE(enabled(2000));

    // An id the list of that menu does not hold does nothing; a file that
    // no longer parses says why.
    editor.say("");
    // The list holds four maps, which makes 2014 the first id past its end.
    editor.midiLinkChosen(2010 + 4, maps);
    editor.midiLinkChosen(2010 + 279, maps);
    EXPECT_EQ(editor.statusText, "");
    // Overwritten after it was listed, so the file is read again when chosen. The failed load
    // leaves "pad 2" in place.
    write(maps[0].file, "{\"vorlmap\": ");
    editor.midiLinkChosen(2010, maps);
    EXPECT_TRUE(editor.statusText.startsWith("CONTROLLER  |  NOT A VORL MAP: ")) << editor.statusText;
    EXPECT_EQ(map().mapName, "pad 2");
}

TEST_F(EditorMidiLinks, LinkLinesStopAtFortyEightAndForgetAllNeedsALink)
{
    auto lines = texts(menu());
    EXPECT_TRUE(lines.contains("- Nothing learned yet"));
    EXPECT_TRUE(lines.contains("- No controller maps yet (Music / Keloran Works / Controllers)"));
    EXPECT_FALSE(enabled(1));
    EXPECT_FALSE(enabled(2000));
    EXPECT_FALSE(enabled(2001));

    // Exactly as many links as the menu shows, CC 0 to CC 47, so no line about more may appear
    // yet.
    for (int n = 0; n < 48; ++n)
        map().linkUser(vorl::MidiMap::Source::cc, 1, n, n);
    lines = texts(menu());
    EXPECT_TRUE(lines.contains("- CC 0  ch 1   >   " + processor.describeMidiTarget(0)));
    EXPECT_TRUE(lines.contains("- CC 47  ch 1   >   " + processor.describeMidiTarget(47)));
    EXPECT_FALSE(lines.joinIntoString("|").contains("... and "));
    EXPECT_FALSE(lines.contains("- Nothing learned yet"));
    EXPECT_TRUE(enabled(1));

    // The 49th link is counted but not shown: the menu says "1 more" and no line mentions a note.
    map().linkUser(vorl::MidiMap::Source::note, 2, 60, 100003);
    lines = texts(menu());
    EXPECT_TRUE(lines.contains("- ... and 1 more"));
    EXPECT_FALSE(lines.joinIntoString("|").contains("NOTE"));

    // A controller map's links carry (MAP).
    for (int n = 0; n < 48; ++n)
        map().forget(n);
    // With the 48 links forgotten, those of the controller map fit under the limit and can be seen
    // in the menu.
    write(controllers().getChildFile("m.vorlmap"), mapText("M"));
    Editor::MapFiles maps;
    menu(maps);
    editor.midiLinkChosen(2010, maps);
    lines = texts(menu());
    EXPECT_TRUE(lines.contains("- CC 7  ch 1   >   CUTOFF   (MAP)")) << lines.joinIntoString("\n");
}

TEST_F(EditorMidiLinks, ForgetUnloadAndUndoAreOneStepEachAndSaveTheMap)
{
    map().linkUser(vorl::MidiMap::Source::cc, 1, 20, param::resonance);
    write(controllers().getChildFile("m.vorlmap"), mapText("Faders"));
    Editor::MapFiles maps;
    menu(maps);
    editor.midiLinkChosen(2010, maps);
    const auto both = map().getLinks().size();
    // One link made by the user and two from the map. The user's link and one of the map's both
    // drive the resonance, and neither displaces the other.
    ASSERT_EQ(both, 3u);

    struct Case
    {
        int id;
        const char* status;
        std::size_t linksAfter;
        const char* mapAfter;
    };
    // Both rows start from the same three links, since each ends with an undo. Forgetting all
    // leaves 0, while unloading the map leaves the user's single link.
    const Case cases[] = {
        {1, "MIDI LEARN  |  ALL LINKS FORGOTTEN  |  UNDO IS IN THIS MENU", 0, ""},
        {2000, "CONTROLLER  |  NONE  |  YOUR OWN LINKS STAY  |  UNDO IS IN THE MIDI MENU", 1, ""},
    };
    for (const auto& c : cases)
    {
        editor.midiLinkChosen(c.id, maps);
        EXPECT_EQ(editor.statusText, c.status);
        EXPECT_EQ(map().getLinks().size(), c.linksAfter) << c.id;
        EXPECT_EQ(map().mapName, c.mapAfter);
        EXPECT_EQ(map().nrpnCount.load(), 0);
        // The file holds what the map holds.
        EXPECT_EQ(savedMap().contains("Faders"), false) << c.id;
        EXPECT_TRUE(enabled(2001));

        // The undo brings back the links and the map's name, and writes the file again. It is used
        // up by this, so its item is disabled until the next change.
        editor.midiLinkChosen(2001, maps);
        EXPECT_EQ(editor.statusText, "MIDI  |  UNDONE  |  FADERS");
        EXPECT_EQ(map().getLinks().size(), both) << c.id;
        EXPECT_EQ(map().mapName, "Faders");
        EXPECT_TRUE(savedMap().contains("Faders"));
        EXPECT_FALSE(enabled(2001)) << "the undo works once";
    }
    // The user's own link stayed through the unload.
    EXPECT_FALSE(map().getLinks().front().fromControllerMap);
    EXPECT_EQ(map().getLinks().front().target, param::resonance);
}

TEST_F(EditorMidiLinks, ChannelAndProgramChangeAreSaidAndShownTheNextTime)
{
    processor.programChange.store(true);
    // Ids from 1000 to 1016 carry the channel, so 1005 means channel 5 and 1000 means all
    // channels. The empty map list does not matter, as these ids do not refer to it.
    editor.midiLinkChosen(1005, {});
    EXPECT_EQ(processor.midiChannel.load(), 5);
    EXPECT_EQ(editor.statusText, "MIDI  |  CHANNEL 5  |  PROGRAM CHANGE ON");
    auto m = menu();
    const auto* sub = vorl::karvelin::ui::findSubMenu(m, "LISTENS ON:  5");
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->lines.size(), 17u);
    for (int n = 0; n <= 16; ++n)
    {
        const auto& line = sub->lines[static_cast<std::size_t>(n)];
        EXPECT_EQ(line.id, 1000 + n);
        EXPECT_EQ(line.text, n == 0 ? juce::String("OMNI  (every channel)") : "CHANNEL " + juce::String(n));
        EXPECT_EQ(line.ticked, n == 5);
    }
    EXPECT_TRUE(vorl::karvelin::ui::findMenuItem(m, 1020)->ticked);

    // Id 1020 is a switch: program change was on, so choosing it turns it off.
    editor.midiLinkChosen(1020, {});
    editor.midiLinkChosen(1000, {});
    EXPECT_FALSE(processor.programChange.load());
    EXPECT_EQ(editor.statusText, "MIDI  |  CHANNEL OMNI  |  PROGRAM CHANGE OFF");
    m = menu();
    EXPECT_NE(vorl::karvelin::ui::findSubMenu(m, "LISTENS ON:  OMNI"), nullptr);
    EXPECT_FALSE(vorl::karvelin::ui::findMenuItem(m, 1020)->ticked);
}

TEST_F(EditorMidiLinks, PortsOpenTheDevicesOnlyInTheStandaloneApplication)
{
    auto m = menu();
    ASSERT_NE(vorl::karvelin::ui::findMenuItem(m, 1063), nullptr);
    // Without a function for the device settings the menu shows a disabled line under another id,
    // 1063. Once the function is set, 1041 takes its place and can be chosen.
    EXPECT_FALSE(vorl::karvelin::ui::findMenuItem(m, 1063)->enabled);
    EXPECT_EQ(vorl::karvelin::ui::findMenuItem(m, 1041), nullptr);

    int opened = 0;
    processor.showDeviceSettings = [&opened] { ++opened; };
    m = menu();
    ASSERT_NE(vorl::karvelin::ui::findMenuItem(m, 1041), nullptr);
    EXPECT_TRUE(vorl::karvelin::ui::findMenuItem(m, 1041)->enabled);
    EXPECT_EQ(vorl::karvelin::ui::findMenuItem(m, 1063), nullptr);
    editor.midiLinkChosen(1041, {});
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(editor.statusText, "MIDI  |  PORTS");
    // Cleared before the test ends, because the function refers to the local counter.
    processor.showDeviceSettings = nullptr;
}

TEST_F(EditorMidiLinks, TheMidiKeyCancelsAnArmedLearnInsteadOfOpeningTheMenu)
{
    map().learnTarget.store(param::cutoff);
    editor.midiKey.onClick();
    // -1 means that no learn is armed. The key's click is used up by the cancelling, so no menu
    // was shown.
    EXPECT_EQ(map().learnTarget.load(), -1);
    EXPECT_EQ(editor.statusText, "MIDI LEARN  |  CANCELLED");
    EXPECT_EQ(menusShown, 0);

    editor.showMidiLinks();
    EXPECT_EQ(menusShown, 1);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->target, &editor.midiKey);
    EXPECT_EQ(texts(shown->menu)[0], "# Right-click any knob, switch or fader > MIDI LEARN");
}

TEST_F(EditorMidiLinks, TheFolderOpenerGetsThePathAsOneArgumentWithNoShell)
{
    // A home whose path a shell would expand.
    const auto odd = home.folder.getChildFile("we\"ird $(touch pwned) `touch pwned2` 'q'");
    ASSERT_TRUE(odd.createDirectory().wasOk());
    ASSERT_EQ(::setenv("HOME", odd.getFullPathName().toRawUTF8(), 1), 0); // the home puts it back
    const auto folder = vorl::MidiMap::controllersFolder();
    // Confirms that the folder is looked up again from the changed HOME. Otherwise the odd
    // characters would not be in the path under test.
    ASSERT_TRUE(folder.getFullPathName().startsWith(odd.getFullPathName()));

    editor.midiLinkChosen(2002, {});
    EXPECT_TRUE(folder.isDirectory()) << "made when missing";
    ASSERT_EQ(started.size(), 1u);
    // The path is one list element with its quotes and blanks as they are. Escaping it or joining
    // it into a command line would change the comparison.
    const juce::StringArray expected{juce::String("xdg-open"), folder.getFullPathName()};
    EXPECT_EQ(started[0], expected);
    EXPECT_EQ(editor.statusText, "CONTROLLER  |  THE CONTROLLERS FOLDER");

    // The opener now reports failure. The folder is there all the same, and the status only gains
    // the words about opening.
    starts = false;
    editor.midiLinkChosen(2002, {});
    EXPECT_EQ(editor.statusText, "CONTROLLER  |  THE CONTROLLERS FOLDER  |  COULD NOT OPEN IT");
}

TEST_F(EditorMidiLinks, TheRealOpenerRunsTheProgramWithThePathUnchanged)
{
    // A stand-in opener on the PATH that writes the argument it was given.
    const auto bin = home.folder.getChildFile("bin");
    const auto said = home.folder.getChildFile("said.txt");
    const auto script = bin.getChildFile("xdg-open");
    // The script writes its first argument alone, so a path split at a blank would leave just its
    // first piece in the file.
    write(script, "#!/bin/sh\nprintf '%s' \"$1\" > '" + said.getFullPathName() + "'\n");
    ASSERT_EQ(::chmod(script.getFullPathName().toRawUTF8(), 0755), 0);
    const std::string oldPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    // The script's folder goes in front of the old PATH, so that it is found before any installed
    // opener, while the programs on the old PATH can still be found.
    ASSERT_EQ(::setenv("PATH", (bin.getFullPathName().toStdString() + ":" + oldPath).c_str(), 1), 0);

    const auto odd = home.folder.getChildFile("we\"ird $(touch pwned) `touch pwned2`");
    ASSERT_TRUE(odd.createDirectory().wasOk());
    ASSERT_TRUE(realStart({"xdg-open", odd.getFullPathName()}));
    // The program runs by itself after the start returns, so its file is waited for, 500 times 10
    // ms or about five seconds at most.
    for (int i = 0; i < 500 && !said.existsAsFile(); ++i)
        juce::Thread::sleep(10);
    // The shell creates the file before printf fills it, so an existing file may still be empty.
    // This allows about one more second for the text to arrive.
    for (int i = 0; i < 100 && said.loadFileAsString() != odd.getFullPathName(); ++i)
        juce::Thread::sleep(10);
    EXPECT_EQ(said.loadFileAsString(), odd.getFullPathName());
    // Had a shell expanded the path, its touch commands would have left these files in the working
    // directory.
    EXPECT_FALSE(juce::File::getCurrentWorkingDirectory().getChildFile("pwned").exists());
    EXPECT_FALSE(juce::File::getCurrentWorkingDirectory().getChildFile("pwned2").exists());

    // A program that is not there does not start.
    EXPECT_FALSE(realStart({"no-such-opener-for-karvelin", odd.getFullPathName()}));
    ASSERT_EQ(::setenv("PATH", oldPath.c_str(), 1), 0);
}

} // namespace
