// The MIDI map's stored form: the MIDI_MAP tree it writes, the tolerant
// reading of trees and of "MIDI Map.xml", the listing of its links and the
// text of a link's source. The map is the rig's (MidiMapRig.h), over
// parameters with the IDs "level", "power", "pair", "mode" and "other".

#include "MidiMapRig.h"
#include "TempHome.h"

#include "plugin/gate/TextGate.h"

#include <gtest/gtest.h>

#include <random>
#include <sys/stat.h>

namespace
{
using vorl::MidiMap;
using vorl::test::MapRig;
using vorl::test::settingsWord;
using vorl::test::TempHome;

// Text that does not parse comes back as an invalid tree. Attributes arrive as string properties,
// so the reading tests also cover the conversion of text to numbers and flags.
juce::ValueTree parse(const juce::String& xml)
{
    const auto element = juce::parseXML(xml);
    return element != nullptr ? juce::ValueTree::fromXml(*element) : juce::ValueTree();
}

// Joins the property names in the order the tree holds them, so a comparison with the result
// checks attribute order as well as which attributes were left out.
juce::String attributes(const juce::ValueTree& tree)
{
    juce::StringArray names;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        names.add(tree.getPropertyName(i).toString());
    return names.joinIntoString(" ");
}

// Compares in list order and compares min and max exactly, with no tolerance. That can hold across
// a round trip because the range ends are kept as steps of 1/4095: once rounded to a step, a value
// must come back as the same float.
bool sameLinks(const std::vector<MidiMap::Link>& a, const std::vector<MidiMap::Link>& b)
{
    // The sizes have to match before the loop, which indexes b by the length of a.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        const auto& x = a[i];
        const auto& y = b[i];
        if (x.channel != y.channel || x.number != y.number || x.target != y.target || x.source != y.source ||
            x.mode != y.mode || x.min != y.min || x.max != y.max || x.invert != y.invert ||
            x.pickup != y.pickup || x.fromControllerMap != y.fromControllerMap)
            return false;
    }
    return true;
}

TEST(MidiMapWriting, AnEmptyMapWritesOnlyItsVersion)
{
    MapRig rig;
    const auto tree = rig.map->toTree();
    EXPECT_EQ(tree.getType().toString(), "MIDI_MAP");
    EXPECT_EQ(attributes(tree), "version");
    EXPECT_EQ(static_cast<int>(tree["version"]), 2);
    EXPECT_EQ(tree.getNumChildren(), 0);

    // A controller map's name without any of its links is not written.
    rig.map->mapName = "Unused";
    // The argument is built before fromTree starts to change the map, so a map can be fed its own
    // tree.
    rig.map->fromTree(rig.map->toTree(), false);
    EXPECT_EQ(rig.map->toTree().getNumChildren(), 0);
}

TEST(MidiMapWriting, LinksWriteOnlyWhatDiffersFromTheDefaults)
{
    // Five CC links on one channel with rising numbers, so the children of the written tree can be
    // checked by index in the order they are made here.
    MapRig rig;
    MapRig::linkCc(rig.map->user, 3, 7, MapRig::kLevel);
    MapRig::linkCc(rig.map->user, 3, 8, MidiMap::kFirstAction + 4, 0); // word 0 reads as the defaults
    // Each of the five settings differs from its default here, so this is the link that shows the
    // full attribute list and its order.
    MapRig::linkCc(rig.map->user, 3, 9, MapRig::kOther,
                   settingsWord(MidiMap::relativeOffset, 0.25f, 0.75f, true, true));
    // The OR sets the mode field to 7, above the highest named mode, and leaves the default range
    // and flags as they are.
    MapRig::linkCc(rig.map->user, 3, 10, MapRig::kOther, static_cast<int>(MidiMap::kDefaultWord | 7u));
    MapRig::linkCc(rig.map->user, 3, 11, MapRig::kMissing); // no parameter: no target written

    const auto tree = rig.map->toTree();
    // An assertion rather than an expectation, because the checks below index the children.
    ASSERT_EQ(tree.getNumChildren(), 5);
    EXPECT_EQ(attributes(tree.getChild(0)), "channel cc param");
    EXPECT_EQ(tree.getChild(0)["param"].toString(), "level");
    EXPECT_EQ(attributes(tree.getChild(1)), "channel cc action");
    // Actions are stored as targets from kFirstAction up but written relative to it: kFirstAction
    // + 4 becomes action="4".
    EXPECT_EQ(static_cast<int>(tree.getChild(1)["action"]), 4);
    EXPECT_EQ(attributes(tree.getChild(2)), "channel cc param mode min max invert pickup");
    EXPECT_EQ(tree.getChild(2)["mode"].toString(), "relative-offset");
    EXPECT_EQ(tree.getChild(2)["invert"].toString(), "1");
    // A mode field above 4 is 14bit.
    EXPECT_EQ(tree.getChild(3)["mode"].toString(), "14bit");
    EXPECT_EQ(attributes(tree.getChild(4)), "channel cc");
}

TEST(MidiMapWriting, TheFileHasTheDeclarationWrappedLinesAndCrLf)
{
    // Declared before the rig, so the rig is destroyed first. The map's default file lies under
    // this object's music folder, as the first check below confirms.
    TempHome home;
    MapRig rig;
    EXPECT_EQ(rig.map->defaultFile(), home.music().getChildFile("Keloran Works/VORL KARVELIN/MIDI Map.xml"));
    EXPECT_EQ(MidiMap::controllersFolder(), home.music().getChildFile("Keloran Works/Controllers"));

    // The range ends are rounded to steps of 1/4095: 0.5 is 2047.5 steps, kept as 2048, and
    // 2048/4095 is 0.500122. That is why the text searched for below starts with 0.50012 and not
    // with 0.5.
    MapRig::linkCc(rig.map->user, 1, 7, MapRig::kLevel, settingsWord(MidiMap::fourteenBit, 0.125f, 0.5f));
    rig.map->saveDefault();
    const juce::String text = rig.map->defaultFile().loadFileAsString();

    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<MIDI_MAP version=\"2\">"))
        << text;
    // With the CR LF pairs taken out, a line feed that is left over must have been written without
    // its carriage return.
    EXPECT_FALSE(text.replace("\r\n", "").containsChar('\n'));
    // The LINK's attributes run past 60 characters, so they wrap.
    EXPECT_TRUE(text.contains("\"\r\n        max=\"0.50012")) << text;

    // A second map reads the file, so the links compared come from the disk and not from the map
    // that wrote them.
    MapRig other;
    other.map->loadDefault();
    EXPECT_TRUE(sameLinks(other.map->getLinks(), rig.map->getLinks()));
}

TEST(MidiMapWriting, AFolderThatCannotBeMadeIsSkipped)
{
    TempHome home;
    // The music folder has to exist first, or the blocking file below could not be created in it.
    ASSERT_TRUE(home.music().createDirectory());
    // A plain file under the folder's name makes creating the folder fail. saveDefault must then
    // give up without creating the map file.
    home.music().getChildFile("Keloran Works").replaceWithText("a file where the folder goes");
    MapRig rig;
    MapRig::linkCc(rig.map->user, 1, 7, MapRig::kLevel);
    rig.map->saveDefault();
    EXPECT_FALSE(rig.map->defaultFile().exists());
}

// One row of the reading table: the document to read and the text that listed() must give for the
// map afterwards. The label goes into the failure trace, since the rows share the same check
// lines.
struct ReadCase
{
    const char* what;
    const char* xml;
    const char* expected; // the links as listed, described; "" for none
};

// Puts the links in one line of text, in getLinks order, so a table row can state a whole map. The
// range is printed in steps of 1/4095, rounded to hide float error: 1365/4095 prints as 1365.
// Targets print as raw numbers, where 0 is "level", 1 is "power", 5 is "other", and actions count
// from 100000.
juce::String listed(MidiMap& map)
{
    juce::StringArray rows;
    for (const auto& l : map.getLinks())
        rows.add(juce::String(l.fromControllerMap ? "map " : "") + MidiMap::describeControl(l) + " -> " +
                 juce::String(l.target) + " mode " + juce::String(l.mode) + " " +
                 juce::String(juce::roundToInt(l.min * 4095.0f)) + ".." +
                 juce::String(juce::roundToInt(l.max * 4095.0f)) + (l.invert ? " inv" : "") +
                 (l.pickup ? " pick" : ""));
    return rows.joinIntoString(" | ");
}

// Numbers outside their range are clamped to the nearest end, while a link without a usable target
// is dropped. The limit for cc depends on the source: 200 becomes 127 for a controller but stays
// 200 for an NRPN, whose top is 16383. A NaN range end falls back to that end's default, 0 for min
// and 1 for max, and huge values clamp. A min above max is kept as it is, which gives the range
// 4095..0.
TEST(MidiMapReading, ClampsOverridesAndDrops)
{
    // The action rows turn on the sum 100000 + action. 2147383646 gives 2147483646 and is kept;
    // 2147483647 would overflow an int and is dropped. -100001 gives -1 and is dropped, while
    // -100000 gives 0, the target of "level". "1e30" is read as an integer, which stops at the "e"
    // and gives action 1. In the range row, 0.3333 * 4095 is 1364.9, so the field is 1365. Mode
    // words are matched without regard to case or surrounding spaces, and an unknown word gives
    // mode 0.
    const ReadCase cases[] = {
        {"channel 0 reads as 1", R"(<MIDI_MAP><LINK channel="0" cc="7" param="level"/></MIDI_MAP>)",
         "CC 7  ch 1 -> 0 mode 0 0..4095"},
        {"channel 99 reads as 16", R"(<MIDI_MAP><LINK channel="99" cc="7" param="level"/></MIDI_MAP>)",
         "CC 7  ch 16 -> 0 mode 0 0..4095"},
        {"no channel, no cc", R"(<MIDI_MAP><LINK param="level"/></MIDI_MAP>)",
         "CC 0  ch 1 -> 0 mode 0 0..4095"},
        {"cc 200 of a controller", R"(<MIDI_MAP><LINK channel="2" cc="200" param="level"/></MIDI_MAP>)",
         "CC 127  ch 2 -> 0 mode 0 0..4095"},
        {"cc 200 of an NRPN",
         R"(<MIDI_MAP><NRPNS><LINK channel="2" cc="200" param="level"/></NRPNS></MIDI_MAP>)",
         "NRPN 200  ch 2 -> 0 mode 0 0..4095"},
        {"NRPN number clamped", R"(<MIDI_MAP><NRPNS><LINK cc="99999" param="level"/></NRPNS></MIDI_MAP>)",
         "NRPN 16383  ch 1 -> 0 mode 0 0..4095"},
        {"min 0.3333 is a field of 1365",
         R"(<MIDI_MAP><LINK cc="1" param="level" min="0.3333" max="0.5"/></MIDI_MAP>)",
         "CC 1  ch 1 -> 0 mode 0 1365..2048"},
        {"mode words",
         R"(<MIDI_MAP><LINK cc="1" param="level" mode=" Twos "/><LINK cc="2" param="level" mode="FINE"/>
          <LINK cc="3" param="level" mode="signed"/><LINK cc="4" param="level" mode="binoffset"/>
          <LINK cc="5" param="level" mode="sideways"/></MIDI_MAP>)",
         "CC 1  ch 1  ENDLESS -> 0 mode 1 0..4095 | CC 2  ch 1  14-BIT -> 0 mode 4 0..4095 | "
         "CC 3  ch 1  ENDLESS -> 0 mode 3 0..4095 | CC 4  ch 1  ENDLESS -> 0 mode 2 0..4095 | "
         "CC 5  ch 1 -> 0 mode 0 0..4095"},
        {"invert and pickup as texts",
         R"(<MIDI_MAP><LINK cc="1" param="level" invert="true" pickup="1"/><LINK cc="2" param="level" invert="0"/></MIDI_MAP>)",
         "CC 1  ch 1 -> 0 mode 0 0..4095 inv pick | CC 2  ch 1 -> 0 mode 0 0..4095"},
        {"a root-level note link",
         R"(<MIDI_MAP><LINK source="note" channel="1" cc="60" param="power"/></MIDI_MAP>)",
         "NOTE C3  ch 1 -> 1 mode 0 0..4095"},
        {"note links keep no settings",
         R"(<MIDI_MAP><NOTES><LINK cc="0" param="power" mode="twos" min="0.5" invert="1"/></NOTES></MIDI_MAP>)",
         "NOTE C-2  ch 1 -> 1 mode 0 0..4095"},
        {"a controller map whose links all drop",
         R"(<MIDI_MAP><CONTROLLER_MAP name="Box"><LINK cc="1" param="nothing"/><LINK cc="2"/></CONTROLLER_MAP></MIDI_MAP>)",
         ""},
        {"a controller map's sources",
         R"(<MIDI_MAP><CONTROLLER_MAP name="Box"><LINK cc="1" param="level"/><LINK cc="61" source="note" param="power"/>
          <LINK cc="300" source="nrpn" param="other"/></CONTROLLER_MAP></MIDI_MAP>)",
         "map CC 1  ch 1 -> 0 mode 0 0..4095 | map NOTE C#3  ch 1 -> 1 mode 0 0..4095 | "
         "map NRPN 300  ch 1 -> 5 mode 0 0..4095"},
        {"NaN and 1e30 in the range",
         R"(<MIDI_MAP><LINK cc="1" param="level" min="nan" max="1e30"/><LINK cc="2" param="level" min="-1e30" max="NaN"/>
          <LINK cc="3" param="level" min="1e999999999999" max="-inf"/></MIDI_MAP>)",
         "CC 1  ch 1 -> 0 mode 0 0..4095 | CC 2  ch 1 -> 0 mode 0 0..4095 | CC 3  ch 1 -> 0 mode 0 4095..0"},
        {"huge and negative actions",
         R"(<MIDI_MAP><LINK cc="1" action="2147483647"/><LINK cc="2" action="2147383646"/><LINK cc="3" action="-100001"/>
          <LINK cc="4" action="-100000"/><LINK cc="5" action="1e30"/><LINK cc="6" action="3"/></MIDI_MAP>)",
         "CC 2  ch 1 -> 2147483646 mode 0 0..4095 | CC 4  ch 1 -> 0 mode 0 0..4095 | "
         "CC 5  ch 1 -> 100001 mode 0 0..4095 | CC 6  ch 1 -> 100003 mode 0 0..4095"},
        {"an unknown or inexact parameter ID drops the link",
         R"(<MIDI_MAP><LINK cc="1" param="LEVEL"/><LINK cc="2" param=" level"/><LINK cc="3" param="level"/></MIDI_MAP>)",
         "CC 3  ch 1 -> 0 mode 0 0..4095"},
        {"action wins over param", R"(<MIDI_MAP><LINK cc="1" action="0" param="level"/></MIDI_MAP>)",
         "CC 1  ch 1 -> 100000 mode 0 0..4095"},
        {"a later link on the same control replaces the earlier",
         R"(<MIDI_MAP><LINK cc="1" param="level"/><LINK cc="1" param="other"/><LINK cc="2" param="other"/></MIDI_MAP>)",
         "CC 1  ch 1 -> 5 mode 0 0..4095 | CC 2  ch 1 -> 5 mode 0 0..4095"},
        {"other elements are ignored",
         R"(<MIDI_MAP><THING/><NOTES><NOTE cc="1" param="power"/></NOTES></MIDI_MAP>)", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new map for each row, so links from an earlier row cannot show up in this one's list.
        MapRig rig;
        const int generation = rig.map->generation.load();
        rig.map->fromTree(parse(c.xml), false);
        EXPECT_EQ(listed(*rig.map), juce::String(c.expected));
        // One reading raises the generation by exactly one, however many links it held. The rows
        // that expect an empty list show that this also holds when no link was kept.
        EXPECT_EQ(rig.map->generation.load(), generation + 1);
    }
}

TEST(MidiMapReading, WritesBackWhatItRead)
{
    MapRig rig;
    rig.map->fromTree(parse(R"(<MIDI_MAP><LINK source="note" cc="60" param="power"/>
        <LINK cc="1" param="level" min="0.3333"/><CONTROLLER_MAP name="Box"><LINK cc="9" param="nothing"/></CONTROLLER_MAP>
        </MIDI_MAP>)"),
                      false);
    const auto tree = rig.map->toTree();
    // The controller link is written directly under the root and ahead of NOTES, so the two
    // children stand in the opposite order to the text that was read.
    ASSERT_EQ(tree.getNumChildren(), 2);
    // The note moves under NOTES without its source; the controller map
    // without links is gone.
    EXPECT_TRUE(tree.getChild(0).hasType("LINK"));
    // The text said 0.3333, but what is written is the stored step, 1365/4095. The value is taken
    // as a double and then narrowed, so that it can equal the float quotient exactly.
    EXPECT_EQ(static_cast<float>(static_cast<double>(tree.getChild(0)["min"])), 1365.0f / 4095.0f);
    EXPECT_TRUE(rig.map->mapName.isEmpty());
    const auto notes = tree.getChild(1);
    EXPECT_TRUE(notes.hasType("NOTES"));
    ASSERT_EQ(notes.getNumChildren(), 1);
    EXPECT_EQ(attributes(notes.getChild(0)), "channel cc param");
}

// Two trees are refused: one with a foreign root that holds a valid LINK, and an invalid one. The
// link made beforehand must survive, so the type has to be checked before the map is cleared, and
// the generation must stay put.
TEST(MidiMapReading, ATreeOfAnotherTypeChangesNothing)
{
    MapRig rig;
    MapRig::linkCc(rig.map->user, 1, 7, MapRig::kLevel);
    const int generation = rig.map->generation.load();
    rig.map->fromTree(parse(R"(<VORL_KARVELIN><LINK cc="1" param="other"/></VORL_KARVELIN>)"), true);
    rig.map->fromTree(juce::ValueTree(), true);
    EXPECT_EQ(listed(*rig.map), "CC 7  ch 1 -> 0 mode 0 0..4095");
    EXPECT_EQ(rig.map->generation.load(), generation);
}

// What decides whether a controller map is kept is its links and not its name: a nameless one with
// a link is written back, whereas a named one without links is dropped.
TEST(MidiMapReading, AControllerMapWithoutANameKeepsItsLinks)
{
    MapRig rig;
    rig.map->fromTree(
        parse(R"(<MIDI_MAP><CONTROLLER_MAP><LINK cc="1" param="level"/></CONTROLLER_MAP></MIDI_MAP>)"),
        false);
    EXPECT_TRUE(rig.map->mapName.isEmpty());
    const auto tree = rig.map->toTree();
    ASSERT_EQ(tree.getNumChildren(), 1);
    EXPECT_EQ(tree.getChild(0).getType().toString(), "CONTROLLER_MAP");
    EXPECT_EQ(tree.getChild(0).getNumChildren(), 1);
}

TEST(MidiMapReading, NrpnLinksFillTheSlotsAndCountThem)
{
    MapRig rig;
    juce::String xml = "<MIDI_MAP><NRPNS>";
    // NRPN links have 128 slots rather than one place per number. Numbers 0 to 127 fill them in
    // order, and 128 and 129 come too late.
    for (int n = 0; n < 130; ++n)
        xml << "<LINK cc=\"" << n << "\" param=\"level\"/>";
    // NRPN 5 appears again although the slots are full. It must be matched to the slot that
    // already holds it before a free one is looked for, or it would be dropped like the last two.
    xml << "<LINK cc=\"5\" param=\"other\"/></NRPNS><CONTROLLER_MAP name=\"Box\"><LINK source=\"nrpn\" "
           "cc=\"5\" "
           "param=\"other\"/></CONTROLLER_MAP></MIDI_MAP>";
    rig.map->fromTree(parse(xml), false);
    // 128 user slots (the last two links find none; NRPN 5 takes its own slot
    // again), one of the controller map's.
    EXPECT_EQ(rig.map->nrpnCount.load(), 129);
    // The slot holds the target plus one, so code that reads slots directly has to allow for that
    // offset. Slot 5 belongs to NRPN 5 because the numbers were read in order from 0.
    EXPECT_EQ(rig.map->user.nrpn[5].target.load(), MapRig::kOther + 1);
    EXPECT_EQ(rig.map->mapName, "Box");

    // The slot acts.
    rig.nrpn(1, 5, 127, 127);
    EXPECT_FLOAT_EQ(rig.value(MapRig::kOther), 1.0f);
}

TEST(MidiMapFile, RoundTripKeepsEveryKindOfLink)
{
    TempHome home;
    MapRig rig;
    // The user links take the outer values on purpose: channels 1 and 16, controllers 0 and 127,
    // notes 0 and 127, NRPNs 0 and 16383. An off-by-one in a clamp would change one of them.
    MapRig::linkCc(rig.map->user, 1, 0, MapRig::kLevel);
    // The range runs downwards, from 0.9 to 0.1, and must come back that way and not sorted.
    MapRig::linkCc(rig.map->user, 16, 127, MapRig::kOther,
                   settingsWord(MidiMap::relativeSignbit, 0.9f, 0.1f, true, true));
    MapRig::linkCc(rig.map->user, 2, 1, MidiMap::kFirstAction + 8,
                   settingsWord(MidiMap::fourteenBit, 0.3333f));
    MapRig::linkNote(rig.map->user, 5, 127, MapRig::kPower);
    MapRig::linkNote(rig.map->user, 5, 0, MidiMap::kFirstAction + 3);
    // The NRPN links sit in scattered slots. Reading fills slots from the front, so their slot
    // numbers may change, but sameLinks compares the list and not the slots.
    rig.linkNrpn(rig.map->user, 3, 16, 16383, MapRig::kMode, settingsWord(0, 0.5f, 0.75f, false, true));
    rig.linkNrpn(rig.map->user, 0, 1, 0, MidiMap::kFirstAction);
    MapRig::linkCc(rig.map->controllerMap, 4, 20, MapRig::kPair, settingsWord(MidiMap::relativeTwos));
    MapRig::linkNote(rig.map->controllerMap, 4, 64, MapRig::kPower);
    rig.linkNrpn(rig.map->controllerMap, 7, 9, 1000, MapRig::kLevel, settingsWord(0, 0.0f, 0.5f, true));
    // These characters have a meaning in XML, so the name survives the file only if it is escaped
    // on writing and unescaped on reading.
    rig.map->mapName = "Desk <&> \"One\"";
    const auto before = rig.map->getLinks();
    // Three controllers, two notes and two NRPNs of the user's, plus one of each kind in the
    // controller map. The count guards against a link that is missing from the list in the first
    // place, which the comparisons below would not notice.
    ASSERT_EQ(before.size(), 10u);

    // Through the tree, and through the file.
    MapRig fromTree;
    fromTree.map->fromTree(rig.map->toTree(), false);
    EXPECT_TRUE(sameLinks(fromTree.map->getLinks(), before));

    rig.map->saveDefault();
    MapRig fromFile;
    fromFile.map->loadDefault();
    EXPECT_TRUE(sameLinks(fromFile.map->getLinks(), before)) << listed(*fromFile.map);
    EXPECT_EQ(fromFile.map->mapName, rig.map->mapName);
    // Two user slots and one of the controller map's. The count is not stored in the file, so
    // loading has to work it out again.
    EXPECT_EQ(fromFile.map->nrpnCount.load(), 3);

    // fromTree with save writes the file.
    MapRig empty;
    // The file still holds the ten links from above. If this call did not save, they would turn up
    // in the map loaded next.
    empty.map->fromTree(MapRig().map->toTree(), true);
    MapRig afterSave;
    afterSave.map->loadDefault();
    EXPECT_TRUE(afterSave.map->getLinks().empty());
}

TEST(MidiMapFile, FilesThatAreNotPlainSmallDocumentsAreLeftAlone)
{
    TempHome home;
    MapRig rig;
    const juce::File file = rig.map->defaultFile();
    // The folder does not exist yet in the new home, and the test writes the file itself instead
    // of going through saveDefault.
    file.getParentDirectory().createDirectory();
    const juce::String good = R"(<MIDI_MAP><LINK cc="1" param="level"/></MIDI_MAP>)";

    // Loads into a new, empty map on each call, so true means that this file's link was read and
    // false means that nothing was taken from it.
    const auto loads = [&]
    {
        MapRig reader;
        reader.map->loadDefault();
        return !reader.map->getLinks().empty();
    };

    // The plain document has to load first. Otherwise the refusals below could come from something
    // other than the change each one makes.
    file.replaceWithText(good);
    EXPECT_TRUE(loads());

    // Too large: a valid document padded past the cap.
    {
        // The stream opens an existing file at its end, so it is moved back to the start and the
        // old content cut off. The block closes the stream, which flushes it before the file is
        // read.
        juce::FileOutputStream out(file);
        out.setPosition(0);
        out.truncate();
        out << good << juce::String::repeatedString(" ", static_cast<int>(MidiMap::kMaxFileBytes));
    }
    // Trailing spaces leave the document well formed, so its size is the one thing left to refuse
    // it for.
    EXPECT_TRUE(juce::parseXML(file) != nullptr);
    EXPECT_FALSE(loads());

    // A document within the cap whose attribute holds 800,000 character
    // references, which the parser would copy the value for one by one.
    file.replaceWithText(R"(<MIDI_MAP a=")" + juce::String::repeatedString("&amp;", 800000) +
                         R"("><LINK cc="1" param="level"/></MIDI_MAP>)");
    // 800,000 references of five bytes are about 4 MB. This check makes sure the refusal is not
    // merely the size cap again.
    ASSERT_LT(file.getSize(), MidiMap::kMaxFileBytes);
    EXPECT_FALSE(loads());

    // A DOCTYPE.
    file.replaceWithText(
        R"(<?xml version="1.0"?><!DOCTYPE m [<!ENTITY a "b">]><MIDI_MAP><LINK cc="1" param="level"/></MIDI_MAP>)");
    EXPECT_FALSE(loads());
    // Not UTF-8.
    file.replaceWithData("<MIDI_MAP><LINK cc=\"1\" param=\"level\"/>\xff</MIDI_MAP>", 44);
    EXPECT_FALSE(loads());

    // A folder and a pipe in the file's place: nothing is read, nothing
    // waits.
    file.deleteFile();
    // The path now exists but is a folder, so a test for existence alone would not be enough
    // before reading.
    file.createDirectory();
    EXPECT_FALSE(loads());
    file.deleteRecursively();
    // The folder had to go first, since mkfifo fails on a path that exists. Opening a pipe for
    // reading blocks until a writer appears, and none does here, so a loader that opened it
    // without checking the kind of file would hang the test.
    ASSERT_EQ(::mkfifo(file.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE(loads());
}

// Mutated map files: whatever the text, reading never fails, every link it
// leaves is within range, and writing it out and reading it again gives the
// same links. Fixed seed, so a failure repeats.
TEST(MidiMapFile, MutatedFilesAlwaysReadValid)
{
    // The standard fixes the numbers this engine gives but not how a distribution maps them, so
    // the same texts are repeated only with the same standard library.
    std::mt19937 rng(20261226);
    // Gives an index from 0 to n - 1. n must be at least 1, because n - 1 would wrap round for 0.
    const auto pick = [&rng](std::size_t n)
    { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };

    // The seed has a controller, a note and an NRPN link of the user's and a named controller map
    // with two links, so small edits can strike several kinds of element.
    MapRig seedRig;
    MapRig::linkCc(seedRig.map->user, 3, 7, MapRig::kLevel,
                   settingsWord(MidiMap::fourteenBit, 0.2f, 0.7f, true));
    MapRig::linkNote(seedRig.map->user, 1, 60, MapRig::kPower);
    seedRig.linkNrpn(seedRig.map->user, 0, 2, 300, MapRig::kOther);
    MapRig::linkCc(seedRig.map->controllerMap, 1, 1, MidiMap::kFirstAction + 2);
    MapRig::linkNote(seedRig.map->controllerMap, 2, 61, MapRig::kPair);
    seedRig.map->mapName = "Box";
    const juce::String seed = seedRig.map->toTree().toXmlString();

    // Values to drop into the text: numbers on either side of the limits for channels,
    // controllers, NRPNs and 32-bit integers, special floats, and words the reader knows.
    const juce::StringArray tokens = {
        "-1",          "0",     "1",     "16",         "17",         "127",         "128",
        "16383",       "16384", "99999", "2147483647", "2147483648", "-2147483648", "4294967296",
        "99999999999", "nan",   "inf",   "-inf",       "1e30",       "1e999999999", "-0",
        "0.5",         "",      " ",     "x",          "note",       "nrpn",        "twos",
        "14bit",       "level", "power", "nothing",    "true"};
    // Whole elements, tags without their partner and bits of syntax. Many insertions break the
    // document, while others move links into another group or give them another source.
    const juce::StringArray pieces = {"<LINK cc=\"5\" param=\"level\"/>",
                                      "<NOTES>",
                                      "</NOTES>",
                                      "<NRPNS>",
                                      "</NRPNS>",
                                      "<CONTROLLER_MAP name=\"x\">",
                                      "</CONTROLLER_MAP>",
                                      " source=\"nrpn\"",
                                      " source=\"note\"",
                                      " action=\"",
                                      " min=\"",
                                      "\"",
                                      "<",
                                      ">",
                                      "/>",
                                      "&amp;",
                                      "<?pi x?>"};

    int read = 0;
    constexpr int kRounds = 3000;
    for (int round = 0; round < kRounds; ++round)
    {
        // Starts from the seed again, so a text carries at most three edits and keeps a fair
        // chance of still parsing.
        juce::String text = seed;
        for (std::size_t edits = 1 + pick(3); edits-- > 0;)
        {
            // The position can equal the length, which lets an edit append at the very end.
            const int at = static_cast<int>(pick(static_cast<std::size_t>(text.length()) + 1));
            // 0 to 47 characters. A span of 0 leaves the text as it was in the first two cases,
            // and one that runs past the end is cut off by substring.
            const int span = static_cast<int>(pick(48));
            switch (pick(4))
            {
            case 0:
                text = text.substring(0, at) + text.substring(at + span);
                break;
            // Repeats up to 188 characters in place, enough to double a whole LINK and so give two
            // links for the same control.
            case 1:
                text = text.substring(0, at) + text.substring(at, at + span * 4) + text.substring(at);
                break;
            case 2:
                text = text.substring(0, at) +
                       pieces[static_cast<int>(pick(static_cast<std::size_t>(pieces.size())))] +
                       text.substring(at);
                break;
            default:
                text = text.substring(0, at) +
                       tokens[static_cast<int>(pick(static_cast<std::size_t>(tokens.size())))] +
                       text.substring(at);
                break;
            }
        }

        MapRig rig;
        const auto xml = vorl::freskavi::parseXmlSafely(text);
        // A refused text is an acceptable outcome and ends the round. The checks below concern
        // documents that get as far as the map.
        if (xml == nullptr)
            continue;
        rig.map->fromTree(juce::ValueTree::fromXml(*xml), false);
        if (rig.map->toTree().getNumChildren() > 0)
            ++read;

        const auto links = rig.map->getLinks();
        for (const auto& l : links)
        {
            ASSERT_TRUE(l.channel >= 1 && l.channel <= 16) << text;
            ASSERT_TRUE(l.number >= 0 && l.number <= (l.source == MidiMap::Source::nrpn ? 16383 : 127))
                << text;
            // There is no upper limit to check, since large action numbers are kept as targets.
            ASSERT_GE(l.target, 0) << text;
            // A NaN fails these comparisons, so they rule it out together with values outside 0 to
            // 1.
            ASSERT_TRUE(l.min >= 0.0f && l.min <= 1.0f && l.max >= 0.0f && l.max <= 1.0f) << text;
        }
        // The first reading may clamp and drop, so its result can differ from the text. From then
        // on, writing and reading must change nothing.
        MapRig again;
        again.map->fromTree(rig.map->toTree(), false);
        ASSERT_TRUE(sameLinks(again.map->getLinks(), links)) << text;
    }
    RecordProperty("linksReadFromMutatedInputs", read);
    // With 3000 rounds, more than 300 must leave something to write. Without this floor the test
    // could pass with nearly every text refused by the parser.
    EXPECT_GT(read, kRounds / 10); // the mutations must still reach the reader
}

// Octaves count from -2 at note 0, so note 60 is 60 / 12 - 2 = 3, C3, and note 127 is seven
// semitones above C8, G8. Note 128 has no name, which leaves the gap in its text. The mode shows
// for controllers alone: the note with mode 4 and the NRPN with mode 1 get no suffix.
TEST(MidiMapTexts, Controls)
{
    struct Case
    {
        MidiMap::Source source;
        int channel;
        int number;
        int mode;
        const char* text;
    };
    const Case cases[] = {
        {MidiMap::Source::note, 1, 60, 0, "NOTE C3  ch 1"},
        {MidiMap::Source::note, 16, 0, 0, "NOTE C-2  ch 16"},
        {MidiMap::Source::note, 2, 13, 4, "NOTE C#-1  ch 2"},
        {MidiMap::Source::note, 2, 127, 0, "NOTE G8  ch 2"},
        {MidiMap::Source::note, 2, 128, 0, "NOTE   ch 2"},
        {MidiMap::Source::nrpn, 3, 16383, 1, "NRPN 16383  ch 3"},
        {MidiMap::Source::cc, 4, 7, 0, "CC 7  ch 4"},
        {MidiMap::Source::cc, 4, 7, 1, "CC 7  ch 4  ENDLESS"},
        {MidiMap::Source::cc, 4, 7, 3, "CC 7  ch 4  ENDLESS"},
        {MidiMap::Source::cc, 4, 7, 4, "CC 7  ch 4  14-BIT"},
    };
    for (const auto& c : cases)
    {
        // The fields not set here keep their defaults. The text depends on the source, channel,
        // number and mode.
        MidiMap::Link link;
        link.source = c.source;
        link.channel = c.channel;
        link.number = c.number;
        link.mode = c.mode;
        EXPECT_EQ(MidiMap::describeControl(link), juce::String(c.text));
    }
}

} // namespace
