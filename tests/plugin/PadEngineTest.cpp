// The pad engine's configuration: the PAD node, applying templates with and
// without undo, target resolution, the user's template file and value texts.

#include "PadRig.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace
{
using vorl::pad::Template;
using vorl::test::PadRig;

// Exercises the pad engine's configuration through a PadRig, whose timer is stopped, so ticks
// happen only where a test asks for them. The configuration lives as properties of the PAD child
// of the parameter tree. Tests write it either through the engine or straight into that node,
// bypassing undo as a loaded state does, and read it back through the engine's getters. The file
// tests put text at a path inside a temporary home and let the engine parse it again on each call.
// The node is looked up afresh here because a ValueTree held from earlier can refer to a node that
// has since been detached.
juce::ValueTree padNode(PadRig& rig)
{
    return rig.state.state.getChildWithName("PAD");
}

TEST(PadState, NewEngineHoldsTheFirstTemplateWithoutAnUndoStep)
{
    PadRig rig;
    const auto pad = padNode(rig);
    ASSERT_TRUE(pad.isValid());
    EXPECT_FALSE(rig.undo.canUndo());
    EXPECT_EQ(pad["template"].toString(), "THE MELT");
    EXPECT_FALSE(rig.engine->isCorners());
    for (int i = 0; i < 4; ++i)
    {
        // The first template names cutoff, resonance, filterDrive and envAmount, which sit at
        // target positions 0 to 3, so axis i lands on position i. Its corners have no ids and give
        // -1.
        EXPECT_EQ(rig.engine->axisTarget(i), i);
        EXPECT_EQ(rig.engine->cornerTarget(i), -1);
        EXPECT_FALSE(rig.engine->cornerDown(i));
    }
    // Defaults of what the template leaves alone.
    EXPECT_TRUE(rig.engine->isOn());
    EXPECT_FALSE(rig.engine->isDriveOn());
    EXPECT_FALSE(rig.engine->isHold());
    EXPECT_EQ(rig.engine->driveShape(), 0);
    EXPECT_EQ(rig.engine->driveRate(), 2);
    EXPECT_FLOAT_EQ(rig.engine->driveSize(), 0.7f);
}

TEST(PadState, EnsureSetupKeepsACornerOnlyNodeAndRefillsAnEmptyOne)
{
    PadRig rig;
    auto pad = padNode(rig);
    pad.removeAllProperties(nullptr);
    // One corner id is enough for the tick to leave the node alone; filling in the template would
    // have written t0 as well.
    pad.setProperty("c0", "heat", nullptr);
    pad.setProperty("corners", true, nullptr);
    rig.tick();
    EXPECT_EQ(rig.engine->target(0), PadRig::heat);
    EXPECT_FALSE(pad.hasProperty("t0"));

    // A loaded state without a PAD node: the next tick brings the first
    // template back, again without history.
    rig.state.state.removeChild(pad, nullptr);
    // Starting from an empty history makes the last check speak of the refill alone.
    rig.undo.clearUndoHistory();
    rig.tick();
    // The local `pad` still refers to the removed node, so the new one has to be fetched from the
    // tree.
    EXPECT_EQ(padNode(rig)["template"].toString(), "THE MELT");
    EXPECT_FALSE(rig.undo.canUndo());
}

TEST(PadState, UndoableTemplateIsOneTransactionAndTheOtherAddsNoHistory)
{
    PadRig rig;
    rig.undo.beginNewTransaction("PAD");
    rig.engine->applyTemplate(PadRig::cornerMelt(), true);
    EXPECT_TRUE(rig.engine->isCorners());
    EXPECT_EQ(rig.engine->cornerTarget(1), PadRig::filterDrive);
    // Applying a template takes several property changes. They must share the transaction opened
    // above, or the single undo below would bring back only part of the old setup.
    EXPECT_GT(rig.undo.getNumActionsInCurrentTransaction(), 1);

    ASSERT_TRUE(rig.undo.undo());
    // With nothing left to undo, no part of the template slipped into a transaction of its own.
    EXPECT_FALSE(rig.undo.canUndo());
    EXPECT_FALSE(rig.engine->isCorners());
    EXPECT_EQ(rig.engine->templateName(), "THE MELT");
    EXPECT_EQ(rig.engine->cornerTarget(1), -1);
    EXPECT_EQ(rig.engine->axisTarget(1), PadRig::resonance);

    rig.undo.clearUndoHistory();
    rig.engine->applyTemplate(PadRig::cornerMelt(), false);
    EXPECT_TRUE(rig.engine->isCorners());
    EXPECT_FALSE(rig.undo.canUndo());
}

// `target` answers from the c ids or the t ids depending on the corners switch. Index 0 gives heat
// and then cutoff, index 3 gives env1Decay and then envAmount, so switching never copies one set
// over the other.
TEST(PadState, SwitchingCornersKeepsBothTargetSets)
{
    PadRig rig; // axis targets of THE MELT
    for (int i = 0; i < 4; ++i)
        rig.engine->set("c" + juce::String(i), i == 0 ? "heat" : "env1Decay");
    rig.engine->set("corners", true);
    EXPECT_EQ(rig.engine->target(0), PadRig::heat);
    EXPECT_EQ(rig.engine->target(3), PadRig::env1Decay);
    rig.engine->set("corners", false);
    EXPECT_EQ(rig.engine->target(0), PadRig::cutoff);
    EXPECT_EQ(rig.engine->target(3), PadRig::envAmount);
}

TEST(PadState, IdsOutsideTheTargetsResolveToNone)
{
    PadRig rig;
    const struct
    {
        const char* id;
        int position;
    } cases[] = {
        {"heat", PadRig::heat},
        {"l1On", -1},    // a toggle exists but is no target
        {"Cutoff", -1},  // ids match exactly
        {"nothing", -1}, // a mistyped id from a file
        {"", -1},
    };
    for (const auto& c : cases)
    {
        // The first case resolves to position 4, so the -1 results after it show that a changed id
        // is looked up anew.
        rig.engine->set("t2", juce::String(c.id));
        EXPECT_EQ(rig.engine->axisTarget(2), c.position) << c.id;
    }
    // Axes and corners are numbered 0 to 3; an index outside that range gives "none" or "not down"
    // and must not reach into the arrays.
    EXPECT_EQ(rig.engine->axisTarget(4), -1);
    EXPECT_EQ(rig.engine->cornerTarget(-1), -1);
    EXPECT_FALSE(rig.engine->cornerDown(7));
}

TEST(PadState, StoredValuesFromAStateReadLeniently)
{
    PadRig rig;
    auto pad = padNode(rig);
    // As a state block or preset file brings them back: every value a text.
    pad.setProperty("on", "0", nullptr);
    pad.setProperty("drive", "1", nullptr);
    pad.setProperty("shape", "9", nullptr);
    pad.setProperty("rate", "-3", nullptr);
    pad.setProperty("size", "1.5", nullptr);
    // "0" is a non-empty text but has to read as false, so a flag's value counts and not its mere
    // presence.
    EXPECT_FALSE(rig.engine->isOn());
    EXPECT_TRUE(rig.engine->isDriveOn());
    EXPECT_EQ(rig.engine->driveShape(), 9); // read as stored; the drive reads it as CIRCLE
    EXPECT_EQ(rig.engine->driveRate(), -3);
    EXPECT_FLOAT_EQ(rig.engine->driveSize(), 1.5f);
    // A finite size passes through even above 1, but one that is not a number falls back to the
    // default, since it would spread into positions computed from it.
    pad.setProperty("size", "nan", nullptr);
    EXPECT_FLOAT_EQ(rig.engine->driveSize(), 0.7f);
}

TEST(PadState, SetJoinsTheOpenTransactionAndCountsRevisions)
{
    PadRig rig;
    const int before = rig.engine->revision;
    // setHold opens no transaction itself; the caller does, and one undo then takes the change
    // back.
    rig.undo.beginNewTransaction("HOLD");
    rig.engine->setHold(true);
    EXPECT_TRUE(rig.engine->isHold());
    EXPECT_GT(rig.engine->revision, before);
    ASSERT_TRUE(rig.undo.undo());
    EXPECT_FALSE(rig.engine->isHold());
}

TEST(PadValueText, UnitOnceAndNothingOutsideTheTargets)
{
    PadRig rig;
    // valueText takes the normalised value, so 440 is converted first; the parameter's text
    // function rounds to whole hertz, which absorbs the error of converting there and back.
    const float cutoff440 = rig.param("cutoff").convertTo0to1(440.0f);
    EXPECT_EQ(rig.engine->valueText(PadRig::cutoff, cutoff440), "440 Hz"); // label "hz" already there
    // 0.125 of the range 0 to 100 is 12.5. The label " ms " is trimmed before it is joined with
    // one space.
    EXPECT_EQ(rig.engine->valueText(PadRig::env1Decay, 0.125f), "12.5 ms");
    EXPECT_EQ(rig.engine->valueText(PadRig::heat, 0.25f), "0.2500000"); // no label
    EXPECT_EQ(rig.engine->valueText(-1, 0.5f), "");
    // numTargets is 6, one past the last valid position.
    EXPECT_EQ(rig.engine->valueText(PadRig::numTargets, 0.5f), "");
}

// --- the user's template file ---

struct PadFile : ::testing::Test
{
    // Members are built in this order and destroyed in reverse: the path needs the folder, the rig
    // needs the path, and the rig is gone before the folder is.
    vorl::test::TempHome home;
    juce::File file = home.folder.getChildFile("Keloran Works")
                          .getChildFile("VORL KARVELIN")
                          .getChildFile("Pad Templates.xml");
    PadRig rig{file};

    std::vector<Template> read(const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText(text);
        return rig.engine->userTemplates();
    }
};

TEST_F(PadFile, RoundTripInTheFrameworksTextFormat)
{
    Template axis = PadRig::axisMelt();
    // Quotes, ampersand and angle brackets have to be escaped on writing and restored on reading,
    // or the name would break the XML.
    axis.name = "MY \"MELT\" & <MORE>";
    axis.axis[3] = "";
    Template corners = PadRig::cornerMelt();
    corners.down = {true, false, false, true};
    rig.engine->writeUserTemplates({axis, corners}); // the folder does not exist yet
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_EQ(rig.engine->userTemplates(), (std::vector<Template>{axis, corners}));

    const juce::String text = file.loadFileAsString();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_TRUE(text.contains("<PADTEMPLATES>\r\n"));
    // Once the CR LF pairs are removed no line feed may remain, so no line ends in a bare one.
    EXPECT_EQ(text.replace("\r\n", "").indexOfChar('\n'), -1);
    // Attributes in their order; a long element wraps at 60 characters.
    const juce::String order[] = {"name=", "corners=", "t0=", "c0=", "d0=", "t1=", "c1=",
                                  "d1=",   "t2=",      "c2=", "d2=", "t3=", "c3=", "d3="};
    int at = text.indexOf("<TEMPLATE ");
    for (const auto& attribute : order)
    {
        // Searching on from the last hit turns the list into an order check; a miss gives -1,
        // which the assertion catches.
        const int next = text.indexOf(at, attribute);
        ASSERT_GT(next, at) << attribute;
        at = next;
    }
    const int open = text.indexOf("<TEMPLATE ");
    // The substring ends at the element's own "/>", so a break found in it lies between attributes
    // and not between two elements.
    EXPECT_GT(text.substring(open, text.indexOf(open, "/>")).indexOf("\r\n"), 0);

    // An empty list must replace the two templates written before.
    rig.engine->writeUserTemplates({});
    EXPECT_TRUE(rig.engine->userTemplates().empty());
}

TEST_F(PadFile, ReadsLeniently)
{
    const auto list = read("<OTHER><ANY name=\"A\" corners=\" yes\" t0=\"cutoff\" c1=\"nothing\" d1=\" yes\""
                           " d2=\"no\" d3=\"0\"/><TEMPLATE/>text<X d0=\"T\" corners=\"true\"/></OTHER>");
    // Neither the root's name nor the elements' names matter, and the loose text between them is
    // no template: ANY, TEMPLATE and X make three.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "A");
    EXPECT_TRUE(list[0].corners);
    EXPECT_EQ(list[0].axis[0], "cutoff");
    EXPECT_EQ(list[0].corner[1], "nothing"); // kept: it resolves to no target when applied
    // Corner 0 has no flag and reads false, " yes" reads true despite its leading space, "no" and
    // "0" read false.
    EXPECT_EQ(list[0].down, (std::array<bool, 4>{false, true, false, false}));
    EXPECT_EQ(list[1], Template{}); // no attributes: no name, axis mode, no targets
    EXPECT_TRUE(list[2].corners);
    EXPECT_TRUE(list[2].down[0]);
}

// Each template is a menu line: a file gives its first kMaxUserTemplates, and
// no more are written. (A 4 MB file of empty elements held 150,000.)
TEST_F(PadFile, TheCountOfTemplatesIsBounded)
{
    std::string many = "<PADTEMPLATES>";
    for (int i = 0; i < 150000; ++i)
        many += "<T name=\"" + std::to_string(i) + "\"/>";
    const auto list = read(juce::String(many + "</PADTEMPLATES>"));
    ASSERT_EQ(list.size(), vorl::pad::kMaxUserTemplates);
    EXPECT_EQ(list.front().name, "0");
    EXPECT_EQ(list.back().name, juce::String(vorl::pad::kMaxUserTemplates - 1));

    // One more than the limit, each named by its index, so the comparison shows that the last one
    // is dropped and the order kept.
    std::vector<Template> written(vorl::pad::kMaxUserTemplates + 1);
    for (std::size_t i = 0; i < written.size(); ++i)
        written[i].name = juce::String(i);
    rig.engine->writeUserTemplates(written);
    written.pop_back();
    EXPECT_EQ(rig.engine->userTemplates(), written);
    // The reader has a limit too, so only counting the elements in the file itself shows that the
    // writer stopped in time.
    EXPECT_EQ(juce::XmlDocument::parse(file)->getNumChildElements(),
              static_cast<int>(vorl::pad::kMaxUserTemplates));
}

TEST_F(PadFile, UnreadableFilesGiveNoTemplates)
{
    EXPECT_TRUE(rig.engine->userTemplates().empty()); // no file

    // A file cut off after an opening tag gives nothing at all, not even the template A whose
    // attributes were complete.
    const char* texts[] = {"", "not xml at all", "<PADTEMPLATES><TEMPLATE name=\"A\">", "<A>\xff</A>",
                           "<!DOCTYPE x><PADTEMPLATES/>"};
    for (const char* text : texts)
        EXPECT_TRUE(read(text).empty()) << text;

    // Too large: not even parsed.
    std::string big = "<PADTEMPLATES>";
    const std::string one = "<TEMPLATE name=\"" + std::string(1000, 'X') + "\"/>";
    // An element is 1019 bytes, so the loop stops after 5146 of them, just above 5,242,880 bytes.
    // The finished text is well-formed.
    while (big.size() <= (5u << 20))
        big += one;
    EXPECT_TRUE(
        read(juce::String::fromUTF8(big.data(), static_cast<int>(big.size())) + "</PADTEMPLATES>").empty());

    // A folder in the file's place.
    file.deleteFile();
    // The path now exists but cannot be read as a file.
    file.createDirectory();
    EXPECT_TRUE(rig.engine->userTemplates().empty());
}

TEST_F(PadFile, MutatedFilesNeverBreakTheReader)
{
    rig.engine->writeUserTemplates({PadRig::axisMelt(), PadRig::cornerMelt(), Template{}});
    juce::MemoryBlock seed;
    ASSERT_TRUE(file.loadFileAsData(seed));
    const std::string original(static_cast<const char*>(seed.getData()), seed.getSize());

    // A fixed seed repeats the same edits on each run of a build, so a failing round can be
    // reproduced.
    std::mt19937 random(32);
    const char pieces[] = "<>/=\"' &;#x\xff\x80\0!?-[]";
    for (int round = 0; round < 1500; ++round)
    {
        std::string text = original;
        const int edits = 1 + static_cast<int>(random() % 8);
        // An erase can leave the text empty, and the modulo by its size below would then divide by
        // zero.
        for (int e = 0; e < edits && !text.empty(); ++e)
        {
            const std::size_t at = random() % text.size();
            switch (random() % 4)
            {
            case 0:
                // Subtracting one leaves out only the literal's closing zero; the zero byte in its
                // middle can still be picked.
                text[at] = pieces[random() % (sizeof(pieces) - 1)];
                break;
            case 1:
                text.erase(at, 1 + random() % 16);
                break;
            case 2:
                text.insert(at, text.substr(random() % text.size(), 1 + random() % 64));
                break;
            default:
                text[at] = static_cast<char>(random());
                break;
            }
        }
        // Written as raw bytes, because a conversion to text could stop at a zero byte or alter
        // invalid UTF-8.
        ASSERT_TRUE(file.replaceWithData(text.data(), text.size()));
        const auto list = rig.engine->userTemplates();
        // What a damaged file yields is left open; the reader only has to return, with a bounded
        // list.
        EXPECT_LE(list.size(), 64u);
    }
}

} // namespace
