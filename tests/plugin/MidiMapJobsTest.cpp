// The processor's MIDI map at start-up: the map file it reads, the 42
// controller jobs, the product description it writes only when its text
// changed, and the texts of the targets. Every case starts processors in a
// fresh home.

#include "TempHome.h"

#include "engines/karvelin/Params.h"
#include "plugin/PluginProcessor.h"

#include "engines/karvelin/ParamIndex.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using vorl::MidiMap;
using vorl::test::TempHome;

// Targets share one number range: a parameter's target is its index in `params`, and an action's
// is `kFirstAction` plus the action's number. So `kAction + 3` is action 3, which the map file and
// the product description write as a plain 3.
constexpr int kAction = MidiMap::kFirstAction;

TEST(MidiMapJobs, TheFortyTwoJobsReachTheirParametersAndActions)
{
    // The home comes before the processor because the constructor already reads and writes files
    // under it. Destruction runs in reverse, so the processor is gone before the home is.
    TempHome home;
    VorlKarvelinProcessor processor;
    const auto& map = *processor.midiMap;

    struct Expected
    {
        const char* name;
        int target;
        const char* id; // nullptr for an action
    };
    // Row order matters, since rows are compared with the jobs by position. Jobs can share a
    // target: MAIN 16 and LEVEL both reach 376, MAROLA is listed twice, and HIELO, FREEZE and HOLD
    // are three names for action 3.
    const Expected expected[] = {
        {"MAIN 1", 314, "cutoff"},
        {"MAIN 2", 315, "resonance"},
        {"MAIN 3", 318, "envAmount"},
        {"MAIN 4", 317, "filterDrive"},
        {"MAIN 5", 328, "heat"},
        {"MAIN 6", 333, "env1Decay"},
        {"MAIN 7", 339, "env2Release"},
        {"MAIN 8", 350, "glide"},
        {"MAIN 9", 293, "osc1Level"},
        {"MAIN 10", 298, "osc2Level"},
        {"MAIN 11", 295, "osc2Fine"},
        {"MAIN 12", 301, "noise"},
        {"MAIN 13", 368, "echoLevel"},
        {"MAIN 14", 373, "spaceLevel"},
        {"MAIN 15", 375, "width"},
        {"MAIN 16", 376, "output"},
        {"SWITCH 1", 327, "heatOn"},
        {"SWITCH 2", 302, "wavesOn"},
        {"SWITCH 3", 323, "fbOn"},
        {"SWITCH 4", 0, "seqOn"},
        {"SWITCH 5", 355, "tapsOn"},
        {"SWITCH 6", 364, "echoOn"},
        {"SWITCH 7", 369, "spaceOn"},
        {"SWITCH 8", 378, "marolaOn"},
        {"PAD X", 619, "padX"},
        {"PAD Y", 620, "padY"},
        {"PAD Z", 621, "padZ"},
        {"PAD W", 622, "padW"},
        {"LEVEL", 376, "output"},
        {"MAROLA", 379, "marolaPos"},
        {"MAROLA", 379, "marolaPos"},
        {"RANDOM", kAction, nullptr},
        {"NEXT PRESET", kAction + 1, nullptr},
        {"PREVIOUS PRESET", kAction + 2, nullptr},
        {"HIELO", kAction + 3, nullptr},
        {"FREEZE", kAction + 3, nullptr},
        {"HOLD", kAction + 3, nullptr},
        {"TIDE", kAction + 4, nullptr},
        {"NEXT VARIATION", kAction + 5, nullptr},
        {"PREVIOUS VARIATION", kAction + 6, nullptr},
        {"UNDO", kAction + 7, nullptr},
        {"REDO", kAction + 8, nullptr},
    };
    // Stops the case on a size mismatch, because the loop indexes both tables with the same `i`.
    ASSERT_EQ(map.jobs.size(), std::size(expected));
    for (std::size_t i = 0; i < map.jobs.size(); ++i)
    {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(map.jobs[i].name, juce::String(expected[i].name));
        EXPECT_EQ(map.jobs[i].target, expected[i].target);
        // Only a parameter's target may index `params`. Checking the id as well as the number
        // catches a parameter that has moved to another index while the job kept its old one.
        if (expected[i].id != nullptr)
        {
            EXPECT_EQ(map.params[static_cast<std::size_t>(expected[i].target)]->getParameterID(),
                      juce::String(expected[i].id));
        }
    }

    // A job answers to its name in any letter case, with blanks around it.
    EXPECT_EQ(map.jobTarget("  main 3 "), 318);
    EXPECT_EQ(map.jobTarget("Marola"), 379);
    for (const char* alias : {"freeze", "HIELO", " Hold"})
        EXPECT_EQ(map.jobTarget(alias), kAction + 3) << alias;
    // An unknown name gives -1. Only the outer blanks are ignored, so "MAIN3" without its inner
    // blank is unknown too.
    EXPECT_EQ(map.jobTarget("MAIN 17"), -1);
    EXPECT_EQ(map.jobTarget("MAIN3"), -1);
}

TEST(MidiMapJobs, TheProductDescriptionListsTargetsAndJobs)
{
    TempHome home;
    VorlKarvelinProcessor processor;
    const juce::File file =
        home.music().getChildFile("Keloran Works/Controllers/Products/VORL KARVELIN.json");
    ASSERT_EQ(processor.midiMap->productDescriptionFile(), file);
    ASSERT_TRUE(file.existsAsFile());

    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    const juce::String text = bytes.toString();
    // With each CR LF pair removed, a line feed that remains had no carriage return before it.
    // Text without line breaks would pass this as well, hence the next check.
    EXPECT_FALSE(text.replace("\r\n", "").containsChar('\n'));
    EXPECT_TRUE(text.contains("\r\n"));

    const juce::var json = juce::JSON::parse(text);
    ASSERT_TRUE(json.isObject());
    const auto& props = json.getDynamicObject()->getProperties();
    ASSERT_EQ(props.size(), 4);
    EXPECT_EQ(props.getName(0).toString(), "vorlproduct");
    EXPECT_EQ(props.getName(1).toString(), "product");
    EXPECT_EQ(props.getName(2).toString(), "params");
    EXPECT_EQ(props.getName(3).toString(), "frontPanel");
    // The type is checked apart from the value because the cast would also turn a string "1" into
    // 1.
    EXPECT_TRUE(props.getValueAt(0).isInt());
    EXPECT_EQ(static_cast<int>(props.getValueAt(0)), 1);
    EXPECT_EQ(json["product"].toString(), "VORL KARVELIN");

    const auto* params = json["params"].getArray();
    ASSERT_NE(params, nullptr);
    ASSERT_EQ(params->size(), VorlKarvelinProcessor::kNumHostParams);
    const auto entry = [&](int i) { return (*params)[i]; };
    // Looks an entry up by id instead of index. An absent id yields "missing", which matches no
    // kind and so fails the comparison with a readable message.
    const auto kindOf = [&](const char* id)
    {
        for (const auto& p : *params)
            if (p["id"].toString() == id)
                return p["kind"].toString();
        return juce::String("missing");
    };
    EXPECT_EQ(entry(314)["id"].toString(), "cutoff");
    EXPECT_EQ(entry(314)["name"].toString(), processor.params[314]->getName(64));
    // Walks the axes by index, which relies on the four pad constants being consecutive from
    // `padX` to `padW`.
    for (int axis = vorl::karvelin::param::padX; axis <= vorl::karvelin::param::padW; ++axis)
        EXPECT_EQ(entry(axis)["kind"].toString(), "knob");
    EXPECT_EQ(entry(622)["id"].toString(), "padW");
    EXPECT_EQ(kindOf("cutoff"), "knob");
    for (const char* on : {"heatOn", "wavesOn", "fbOn", "seqOn", "tapsOn", "echoOn", "spaceOn", "marolaOn"})
        EXPECT_EQ(kindOf(on), "switch") << on;
    // A choice of more than two steps.
    for (int i = 0; i < VorlKarvelinProcessor::kNumParams; ++i)
    {
        const auto& spec = vorl::karvelin::getParamSpec(i);
        if (spec.kind == vorl::karvelin::kKindChoice && spec.choices.size() > 2)
        {
            EXPECT_EQ(entry(i)["kind"].toString(), "steps") << spec.id;
            break;
        }
    }

    const auto* panel = json["frontPanel"].getArray();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->size(), 42);
    // The panel keeps the order of the job table: 16 MAIN and 8 SWITCH entries fill 0 to 23, so
    // PAD X is at 24. Four pads, LEVEL and two MAROLA entries follow, which puts RANDOM at 31 and
    // HOLD at 36.
    const auto padX = (*panel)[24];
    EXPECT_EQ(padX["job"].toString(), "PAD X");
    EXPECT_EQ(padX["param"].toString(), "padX");
    EXPECT_FALSE(padX.hasProperty("action"));
    const auto random = (*panel)[31];
    EXPECT_EQ(random["job"].toString(), "RANDOM");
    // An absent property would also cast to 0, RANDOM's own number, so the type check proves that
    // the action is really there.
    EXPECT_TRUE(random["action"].isInt());
    EXPECT_EQ(static_cast<int>(random["action"]), 0);
    EXPECT_FALSE(random.hasProperty("param"));
    EXPECT_EQ(static_cast<int>((*panel)[36]["action"]), 3); // HOLD
}

TEST(MidiMapJobs, TheDescriptionIsWrittenOnlyWhenItsTextChanged)
{
    TempHome home;
    VorlKarvelinProcessor first;
    const juce::File file = first.midiMap->productDescriptionFile();
    juce::MemoryBlock written;
    ASSERT_TRUE(file.loadFileAsData(written));

    // An old time stamp shows whether the next start touches the file.
    const juce::Time old(2001, 0, 1, 12, 0);
    ASSERT_TRUE(file.setLastModificationTime(old));
    {
        // Construction and destruction both end inside this block, so the time stamp read
        // afterwards covers a processor's whole life.
        VorlKarvelinProcessor second;
    }
    // Rewriting identical bytes would pass the content check below but would move the time stamp.
    EXPECT_EQ(file.getLastModificationTime(), old);
    juce::MemoryBlock again;
    ASSERT_TRUE(file.loadFileAsData(again));
    EXPECT_EQ(again, written);

    // Another text (one byte changed, then one byte more) is replaced.
    for (const bool longer : {false, true})
    {
        juce::MemoryBlock changed(written);
        // The two changes fail different shortcuts: the flipped bit keeps the size, so comparing
        // sizes would miss it, and the added blank keeps every earlier byte, so comparing only the
        // old length would miss that.
        if (longer)
            changed.append(" ", 1);
        else
            static_cast<char*>(changed.getData())[10] ^= 1;
        ASSERT_TRUE(file.replaceWithData(changed.getData(), changed.getSize()));
        VorlKarvelinProcessor next;
        juce::MemoryBlock now;
        ASSERT_TRUE(file.loadFileAsData(now));
        EXPECT_EQ(now, written);
    }

    // A folder in the file's place is left as it is; start-up goes on.
    ASSERT_TRUE(file.deleteFile());
    ASSERT_TRUE(file.createDirectory());
    // The folder gets a file inside, so a plain delete that removes only empty folders could not
    // clear the path.
    ASSERT_TRUE(file.getChildFile("inside").replaceWithText("x"));
    VorlKarvelinProcessor withFolder;
    EXPECT_TRUE(file.isDirectory());
    EXPECT_EQ(withFolder.midiMap->jobs.size(), 42u);
}

TEST(MidiMapJobs, TheProcessorReadsTheMapFileAtStartAndNeverWritesItThere)
{
    TempHome home;
    const juce::File file = home.music().getChildFile("Keloran Works/VORL KARVELIN/MIDI Map.xml");
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    const juce::String text =
        R"(<?xml version="1.0"?><MIDI_MAP version="2"><LINK channel="2" cc="74" param="cutoff"/>
        <NOTES><LINK cc="36" action="3"/></NOTES></MIDI_MAP>)";
    // The file must be in place before the processor is constructed, since that is when the map
    // reads it.
    ASSERT_TRUE(file.replaceWithData(text.toRawUTF8(), text.getNumBytesAsUTF8()));

    VorlKarvelinProcessor processor;
    const auto links = processor.midiMap->getLinks();
    // Controller links come before note links in the result, so index 0 is CC 74 and index 1 is
    // note 36.
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].target, vorl::karvelin::param::cutoff);
    EXPECT_EQ(MidiMap::describeControl(links[0]), "CC 74  ch 2");
    EXPECT_EQ(links[1].target, kAction + 3);
    EXPECT_EQ(file.loadFileAsString(), text); // read, not rewritten

    // The link acts on the processor's parameter.
    juce::MidiBuffer midi;
    // Controller value 127 is the top of the range and the link sets no limits of its own, so the
    // normalised value becomes 127 / 127 = 1.
    midi.addEvent(juce::MidiMessage::controllerEvent(2, 74, 127), 0);
    processor.midiMap->processMidi(midi);
    EXPECT_FLOAT_EQ(processor.params[314]->getValue(), 1.0f);
}

TEST(MidiMapTexts, Targets)
{
    TempHome home;
    VorlKarvelinProcessor processor;
    struct Case
    {
        int target;
        juce::String text;
    };
    // The cases include the edges of each range: `kAction + 8` is the last action and `kAction +
    // 9` has no text, just as 622 is the last pad axis and 623 has none. Action 3 reads HOLD
    // although three jobs name it.
    const Case cases[] = {
        {kAction, "RANDOM"},
        {kAction + 3, "HOLD"},
        {kAction + 6, "PREVIOUS VARIATION"},
        {kAction + 8, "REDO"},
        {kAction + 9, ""},
        {619, "WXYZ X"},
        {622, "WXYZ W"},
        {vorl::karvelin::param::cutoff,
         vorl::karvelin::getParamSpec(vorl::karvelin::param::cutoff).name.toUpperCase()},
        {0, vorl::karvelin::getParamSpec(0).name.toUpperCase()},
        {623, ""},
        {700, ""},
        {99999, ""},
        {-1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(processor.describeMidiTarget(c.target), c.text) << c.target;
    // The cutoff case compares against the parameter's own name, so two empty texts would agree
    // there. This rules that out.
    EXPECT_FALSE(processor.describeMidiTarget(vorl::karvelin::param::cutoff).isEmpty());
}

} // namespace
