// Controller maps: the ".vorlmap" JSON read into the controller layer, the
// product score, the report, the bounded reading and search of map files, and
// forgetting a target's links. The map is the rig's (MidiMapRig.h) with the
// product's job list; each test keeps the files it writes in a temporary home.

#include "MidiMapRig.h"
#include "TempHome.h"

#include "plugin/gate/TextGate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <string>

namespace
{
using vorl::MidiMap;
using vorl::test::MapRig;
using vorl::test::TempHome;

// The first action is RANDOM, printed as target 100000 in the link texts below.
constexpr int kRandom = MidiMap::kFirstAction;

// JSON written with ' for " to keep the fixtures readable.
juce::var json(const char* text)
{
    // Every apostrophe becomes a double quote, so a fixture cannot hold an apostrophe inside a
    // name or any other text.
    return vorl::freskavi::parseJsonSafely(juce::String(text).replaceCharacter('\'', '"'));
}

struct ControllerRig : MapRig
{
    // Without the job list a map's 'job' and 'action' names, such as "MAIN 3" or "RANDOM", would
    // find no target.
    ControllerRig() { map->defineJobs(); }
    // "fallback" stands in for the file's name, which a map takes when it has no name of its own.
    MidiMap::LoadResult load(const juce::var& value) { return map->loadControllerMap(value, "fallback"); }
    MidiMap::LoadResult load(const char* text) { return load(json(text)); }

    // The controller layer as "CC 1:7>0 0-4095", "NOTE 1:60>3", "NRPN 2:300>5 0-4095 14bit i p".
    juce::String controllerLinks() const { return describe(true); }
    juce::String userLinks() const { return describe(false); }

    // Turns one layer into a single line of text, so that a test can compare all its links at
    // once. The targets are the plain ones from getLinks(), without the plus one of the tables.
    juce::String describe(bool fromMap) const
    {
        // Ranges are printed in steps of 1/4095 so that they compare as whole numbers. 0.25 gives
        // 1023.75 and prints as 1024; 0.5 gives 2047.5 and prints as 2048.
        const auto field = [](float x) { return juce::String(static_cast<int>(std::lrint(x * 4095.0f))); };
        juce::StringArray out;
        for (const auto& l : map->getLinks())
        {
            if (l.fromControllerMap != fromMap)
                continue;
            juce::String s = l.source == MidiMap::Source::note   ? "NOTE "
                             : l.source == MidiMap::Source::nrpn ? "NRPN "
                                                                 : "CC ";
            s << l.channel << ":" << l.number << ">" << l.target;
            // A note link is printed without range, mode or flags.
            if (l.source != MidiMap::Source::note)
            {
                s << " " << field(l.min) << "-" << field(l.max);
                // The default mode is left out and others print as their number: in the fixtures
                // relative shows as m1, signed as m3 and 14bit as m4.
                if (l.mode != MidiMap::absolute)
                    s << " m" << l.mode;
                if (l.invert)
                    s << " i";
                if (l.pickup)
                    s << " p";
            }
            out.add(s);
        }
        return out.joinIntoString(", ");
    }
};

// A controller with one control of each kind, and a template for the rest.
#define CONTROLS                                                                                             \
    "'controller': {'controls': [{'id': 'k1', 'cc': 7}, {'id': 'k2', 'cc': 8, 'channel': 3},"                \
    " {'id': 'pad', 'note': 60}, {'id': 'fine', 'nrpn': 300, 'channel': 2}]}"

// One map text and all that loading it must give. The fields from ok to message are compared with
// the LoadResult, and name also with the map name kept afterwards when the load succeeds.
struct Case
{
    const char* what;
    const char* map;
    bool ok;
    int linked;
    int skipped;
    const char* name;
    const char* message;
    const char* links; // the controller layer afterwards
};

// The links come out by source, first CC, then notes, then NRPN, whatever order the map assigns
// them in. A control without a channel takes the controller's, else 1, and channel 40 is held to
// 16. With several sources on one control, a note wins over a CC and so does an NRPN, while a null
// note counts as absent. Numbers written as strings are not read: 'cc': '7' leaves a control
// without a source, and 'channel': '5' falls back to channel 1.
const Case kCases[] = {
    {"no vorlmap", "{'templates': [{}]}", false, 0, 0, "", "NOT A VORL MAP", ""},
    {"vorlmap 0", "{'vorlmap': 0, 'templates': [{}]}", false, 0, 0, "", "NOT A VORL MAP", ""},
    {"not an object", "[{'vorlmap': 1}]", false, 0, 0, "", "NOT A VORL MAP", ""},
    {"version as a string", "{'vorlmap': '1', 'templates': [{}]}", false, 0, 0, "", "NOT A VORL MAP", ""},
    {"version 2", "{'vorlmap': 2, 'templates': [{}]}", false, 0, 0, "",
     "MADE FOR A NEWER VORL: UPDATE THIS PRODUCT", ""},
    {"another product only",
     "{'vorlmap': 1, " CONTROLS ", 'templates': [{'product': 'VORL OTHER',"
     " 'assign': [{'control': 'k1', 'param': 'level'}]}]}",
     false, 0, 0, "", "NOTHING IN THIS MAP FOR VORL KARVELIN", ""},
    {"no templates", "{'vorlmap': 1, " CONTROLS "}", false, 0, 0, "", "NOTHING IN THIS MAP FOR VORL KARVELIN",
     ""},

    {"one of each source",
     "{'vorlmap': 1, 'name': 'My Faders', " CONTROLS ", 'templates': [{'assign': ["
     "{'control': 'k1', 'param': 'level'}, {'control': 'k2', 'param': 'other'},"
     "{'control': 'pad', 'param': 'power'}, {'control': 'fine', 'param': 'mode'}]}]}",
     true, 4, 0, "My Faders", "MY FADERS  |  4 CONTROLS",
     "CC 1:7>0 0-4095, CC 3:8>5 0-4095, NOTE 1:60>1, NRPN 2:300>3 0-4095"},
    {"name from the file",
     "{'vorlmap': 1, " CONTROLS ", 'templates': [{'assign': [{'control': 'k1', 'param': 'level'}]}]}", true,
     1, 0, "fallback", "FALLBACK  |  1 CONTROLS", "CC 1:7>0 0-4095"},
    {"skipped assignments",
     "{'vorlmap': 1, 'name': 'm', " CONTROLS ", 'templates': [{'assign': ["
     "{'control': 'k1', 'param': 'level'}, {'control': 'nope', 'param': 'level'},"
     "{'control': 'k2', 'param': 'nope'}, {'control': 'k2', 'job': 'MAIN 99'}, {'control': 'k2'},"
     "{'control': 'k2', 'param': null, 'action': 'TIDE'}]}]}",
     true, 2, 4, "m", "M  |  2 CONTROLS  (4 NOT IN VORL KARVELIN)", "CC 1:7>0 0-4095, CC 3:8>100004 0-4095"},
    {"product template wins over a generic one",
     "{'vorlmap': 1, 'name': 'm', " CONTROLS ", 'templates': ["
     "{'product': 'vorl karvelin', 'assign': [{'control': 'k1', 'param': 'other'}]},"
     "{'assign': [{'control': 'k1', 'param': 'level'}, {'control': 'k2', 'param': 'level'}]}]}",
     true, 2, 0, "m", "M  |  2 CONTROLS", "CC 1:7>5 0-4095, CC 3:8>0 0-4095"},
    {"a product among others",
     "{'vorlmap': 1, 'name': 'm', " CONTROLS ", 'templates': [{'product': ['VORL OTHER', [' Karvelin ']],"
     " 'assign': [{'control': 'k1', 'param': 'level'}]}, {'product': 'OTHER', 'assign': [{'control': 'k2', "
     "'param': 'level'}]}]}",
     true, 1, 0, "m", "M  |  1 CONTROLS", "CC 1:7>0 0-4095"},
    {"source precedence",
     "{'vorlmap': 1, 'name': 'm', 'controller': {'channel': 4, 'controls': ["
     "{'id': 'a', 'note': 60, 'cc': 7}, {'id': 'b', 'note': null, 'cc': 7}, {'id': 'c', 'nrpn': 5, 'cc': 9},"
     "{'id': 'd', 'cc': 10, 'channel': 40}]},"
     " 'templates': [{'assign': [{'control': 'a', 'param': 'power'}, {'control': 'b', 'param': 'level'},"
     "{'control': 'c', 'param': 'other'}, {'control': 'd', 'param': 'pair'}]}]}",
     true, 4, 0, "m", "M  |  4 CONTROLS",
     "CC 4:7>0 0-4095, CC 16:10>2 0-4095, NOTE 4:60>1, NRPN 4:5>5 0-4095"},
    {"controls out of range or without an id",
     "{'vorlmap': 1, 'name': 'm', 'controller': {'controls': ["
     "{'id': 'a', 'cc': 128}, {'id': 'b', 'note': -1}, {'id': 'c', 'nrpn': 16384}, {'id': 'd'},"
     "{'id': '', 'cc': 1}, {'cc': 2}, {'id': 'e', 'cc': 1e300}]},"
     " 'templates': [{'assign': [{'control': 'a', 'param': 'level'}, {'control': 'b', 'param': 'level'},"
     "{'control': 'c', 'param': 'level'}, {'control': 'd', 'param': 'level'}, {'control': '', 'param': "
     "'level'},"
     "{'control': 'e', 'param': 'level'}]}]}",
     false, 0, 6, "m", "NOTHING IN THIS MAP FOR VORL KARVELIN", ""},
    {"the later of two controls with one id",
     "{'vorlmap': 1, 'name': 'm', 'controller': {'controls': [{'id': 'a', 'cc': 1}, {'id': 'a', 'cc': 2}]},"
     " 'templates': [{'assign': [{'control': 'a', 'param': 'level'}]}]}",
     true, 1, 0, "m", "M  |  1 CONTROLS", "CC 1:2>0 0-4095"},
    {"range, flags and modes",
     "{'vorlmap': 1, 'name': 'm', 'controller': {'controls': [{'id': 'a', 'cc': 1, 'mode': 'relative'},"
     " {'id': 'b', 'cc': 2, 'mode': 'relative'}, {'id': 'c', 'cc': 3}, {'id': 'd', 'nrpn': 4}]},"
     " 'templates': [{'assign': [{'control': 'a', 'param': 'level', 'min': 1.5, 'max': -1, 'invert': true},"
     "{'control': 'b', 'param': 'other', 'mode': ' 14BIT ', 'min': 0.5, 'pickup': 2},"
     "{'control': 'c', 'param': 'pair', 'mode': null, 'invert': 0, 'pickup': 'true', 'max': 0.25},"
     "{'control': 'd', 'param': 'mode', 'mode': 'signed', 'invert': 1}]}]}",
     true, 4, 0, "m", "M  |  4 CONTROLS",
     "CC 1:1>0 4095-0 m1 i, CC 1:2>5 2048-4095 m4 p, CC 1:3>2 0-1024, NRPN 1:4>3 0-4095 m3 i"},
    {"jobs and actions by name",
     "{'vorlmap': 1, 'name': 'm', " CONTROLS ", 'templates': [{'assign': ["
     "{'control': 'k1', 'job': ' main 3 '}, {'control': 'k2', 'action': '  random '},"
     "{'control': 'pad', 'job': 'freeze'}]}]}",
     true, 3, 0, "m", "M  |  3 CONTROLS", "CC 1:7>318 0-4095, CC 3:8>100000 0-4095, NOTE 1:60>100003"},
    {"numbers as strings",
     "{'vorlmap': 1, 'name': 'm', 'controller': {'channel': '3', 'controls': [{'id': 'a', 'cc': '7'},"
     " {'id': 'b', 'cc': 8, 'channel': '5'}, {'id': 'c', 'note': true}]},"
     " 'templates': [{'assign': [{'control': 'a', 'param': 'level'}, {'control': 'c', 'param': 'level'},"
     "{'control': 'b', 'param': 'other', 'min': '0.5', 'max': '0.5', 'invert': 'true'}]}]}",
     true, 1, 2, "m", "M  |  1 CONTROLS  (2 NOT IN VORL KARVELIN)", "CC 1:8>5 0-4095"},
};

// A generic template fills in what the product's own leaves open: k1 goes to target 5 from the
// product's template, and k2, missing there, to 0 from the generic one. An assignment is skipped
// when its control or its target cannot be found; a null param falls through to the action beside
// it.
TEST(ControllerMapLoading, FixturesGiveTheirResultAndLinks)
{
    TempHome home;
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        // A new rig for each row, since a loaded layer and its name would otherwise carry over
        // into the next.
        ControllerRig rig;
        // A typing slip in a fixture would give no JSON at all, and a row that expects a refusal
        // could then pass for the wrong reason.
        ASSERT_FALSE(json(c.map).isVoid());
        const auto result = rig.load(c.map);
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.linked, c.linked);
        EXPECT_EQ(result.skipped, c.skipped);
        EXPECT_EQ(result.name, c.name);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(rig.controllerLinks(), c.links);
        // The result names the map even when nothing could be linked, but the map keeps a name
        // only for a layer that was loaded.
        EXPECT_EQ(rig.map->mapName, c.ok ? juce::String(c.name) : juce::String());
    }
}

// 0 means the template is for something else, 1 that it is generic and 2 that it names this
// product. A list scores as its best entry, also through nested lists. Case, outer spaces and a
// leading "VORL" do not matter, but the doubled inner space in 'vorl  karvelin' does.
TEST(ControllerMapLoading, ProductScores)
{
    ControllerRig rig;
    const struct
    {
        const char* product;
        int score;
    } cases[] = {
        {"''", 1},
        {"'*'", 1},
        {"' all '", 1},
        {"'VORL ALL'", 1},
        {"null", 1},
        {"'VORL KARVELIN'", 2},
        {"'karvelin'", 2},
        {"'vorl  karvelin'", 0},
        {"'VORL OTHER'", 0},
        {"'KARVELIN 2'", 0},
        {"[]", 0},
        {"[[], 'x']", 0},
        {"['x', '*']", 1},
        {"['*', ['x', ['KARVELIN']]]", 2},
        {"5", 0},
        {"{'a': 1}", 0},
    };
    for (const auto& c : cases)
    {
        // Each fixture is a bare value, so it is parsed as the member of an object and taken out
        // again.
        const juce::var wrapped = json((juce::String("{'p': ") + c.product + "}").toRawUTF8());
        EXPECT_EQ(rig.map->matchesProduct(wrapped["p"]), c.score) << c.product;
    }

    // fitsProduct looks at the version's lower bound only, and "*" is the
    // default product.
    EXPECT_TRUE(rig.map->fitsProduct(json("{'vorlmap': 2, 'templates': [{}]}")));
    EXPECT_TRUE(
        rig.map->fitsProduct(json("{'vorlmap': 1, 'templates': [{'product': 'OTHER'}, {'product': null}]}")));
    EXPECT_FALSE(rig.map->fitsProduct(json("{'vorlmap': 1, 'templates': [{'product': 'OTHER'}]}")));
    // An object where the list of templates belongs does not count as a list.
    EXPECT_FALSE(rig.map->fitsProduct(json("{'vorlmap': 1, 'templates': {}}")));
    EXPECT_FALSE(rig.map->fitsProduct(json("{'vorlmap': 0.9, 'templates': [{}]}")));
    EXPECT_FALSE(rig.map->fitsProduct(json("[1]")));

    // Nesting built in code is bounded: deep below the limit still counts,
    // beyond it nothing does, and nothing recurses without end.
    const auto nested = [](int depth)
    {
        // Each turn wraps the value in one more array, so depth 0 is the plain name and depth 100
        // has a hundred arrays around it.
        juce::var v("KARVELIN");
        for (int i = 0; i < depth; ++i)
            v = juce::var(juce::Array<juce::var>{v});
        return v;
    };
    EXPECT_EQ(rig.map->matchesProduct(nested(100)), 2);
    EXPECT_EQ(rig.map->matchesProduct(nested(3000)), 0);
}

// JSON text cannot express NaN or infinity, so the fixture is parsed first and the values are set
// on its objects afterwards.
TEST(ControllerMapLoading, NonFiniteNumbersReadAsAbsent)
{
    TempHome home;
    ControllerRig rig;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    juce::var map =
        json("{'name': 'm', 'controller': {'controls': [{'id': 'a', 'cc': 1}, {'id': 'b', 'cc': 2},"
             " {'id': 'c'}]}, 'templates': [{'assign': [{'control': 'a', 'param': 'level'},"
             " {'control': 'b', 'param': 'other'}, {'control': 'c', 'param': 'pair'}]}]}");
    // These point into objects that map holds, so setting a property changes map itself and the
    // next load sees it.
    auto* controller = map["controller"].getDynamicObject();
    auto& controls = *map["controller"]["controls"].getArray();
    auto& assign = *map["templates"][0]["assign"].getArray();

    map.getDynamicObject()->setProperty("vorlmap", nan);
    EXPECT_EQ(rig.load(map).message, "NOT A VORL MAP");
    map.getDynamicObject()->setProperty("vorlmap", inf);
    EXPECT_EQ(rig.load(map).message, "NOT A VORL MAP");

    // A finite fraction is a usable version: 1.75 reads as 1, the one version that loads.
    map.getDynamicObject()->setProperty("vorlmap", 1.75); // truncated
    controller->setProperty("channel", nan);
    controls[1].getDynamicObject()->setProperty("channel", -inf);
    // With its only source unreadable, control c has none, and its assignment is the one skipped
    // below.
    controls[2].getDynamicObject()->setProperty("cc", nan);
    assign[0].getDynamicObject()->setProperty("min", nan);
    assign[0].getDynamicObject()->setProperty("max", -inf);
    assign[1].getDynamicObject()->setProperty("invert", nan);
    assign[1].getDynamicObject()->setProperty("pickup", inf);
    const auto result = rig.load(map);
    EXPECT_EQ(result.message, "M  |  2 CONTROLS  (1 NOT IN VORL KARVELIN)");
    // Each unreadable value fell back to its default: channel 1, the full range from 0 to 4095,
    // and neither invert nor pickup.
    EXPECT_EQ(rig.controllerLinks(), "CC 1:1>0 0-4095, CC 1:2>5 0-4095");
}

TEST(ControllerMapLoading, NrpnLinksFillTheSlotsAndTheRestIsDropped)
{
    TempHome home;
    ControllerRig rig;
    juce::Array<juce::var> controls;
    juce::Array<juce::var> assign;
    // One control more than there are slots: the numbers run from 1000 to 1128 and the 128 slots
    // end at 1127.
    for (int n = 0; n < 129; ++n)
    {
        // The var made from this pointer takes a counted reference and frees the object, so there
        // is no delete here.
        auto* control = new juce::DynamicObject();
        control->setProperty("id", "n" + juce::String(n));
        control->setProperty("nrpn", 1000 + n);
        controls.add(juce::var(control));
        auto* a = new juce::DynamicObject();
        a->setProperty("control", "n" + juce::String(n));
        a->setProperty("param", n % 2 == 0 ? "level" : "other");
        assign.add(juce::var(a));
    }
    // The same NRPN again takes its own slot back, not a new one.
    assign.add(assign[0]);

    auto* controller = new juce::DynamicObject();
    controller->setProperty("controls", controls);
    auto* templ = new juce::DynamicObject();
    templ->setProperty("assign", assign);
    auto* root = new juce::DynamicObject();
    root->setProperty("vorlmap", 1);
    root->setProperty("name", "Wide");
    root->setProperty("controller", juce::var(controller));
    root->setProperty("templates", juce::Array<juce::var>{juce::var(templ)});

    const auto result = rig.load(juce::var(root));
    EXPECT_TRUE(result.ok);
    // Of 130 assignments, 128 are left as links. The repeated first one reuses its slot, and
    // number 1128 finds none free.
    EXPECT_EQ(result.linked, 128);
    // An NRPN dropped for want of a slot is not reported as skipped; that count is for controls or
    // targets that could not be found.
    EXPECT_EQ(result.skipped, 0);
    EXPECT_EQ(result.message, "WIDE  |  128 CONTROLS");
    EXPECT_EQ(rig.map->nrpnCount.load(), 128);
    const auto links = rig.map->getLinks();
    ASSERT_EQ(links.size(), 128u);
    EXPECT_EQ(links.front().number, 1000);
    EXPECT_EQ(links.back().number, 1127);
}

TEST(ControllerMapLoading, HugeArraysLoadInFull)
{
    TempHome home;
    ControllerRig rig;
    // Many controls and assignments, most of them naming nothing.
    std::string text = "{'vorlmap': 1, 'name': 'big', 'controller': {'controls': [";
    for (int i = 0; i < 20000; ++i)
    {
        // The comma goes before every entry but the first, since a trailing one would not be valid
        // JSON.
        text += i > 0 ? ",{'id': 'c" : "{'id': 'c";
        // Channels run from 0 to 19, past both ends of the valid 1 to 16, and many controls share
        // the same channel and CC.
        text += std::to_string(i) + "', 'cc': " + std::to_string(i % 128) +
                ", 'channel': " + std::to_string(i % 20) + "}";
    }
    text += "]}, 'templates': [{'assign': [";
    for (int i = 0; i < 20000; ++i)
    {
        text += i > 0 ? ",{'control': 'c" : "{'control': 'c";
        // The ids run up to c29999 while the controls end at c19999, so some name no control. Only
        // every third assignment names a real parameter.
        text += std::to_string((i * 7) % 30000) + "', 'param': '" + (i % 3 == 0 ? "level" : "nope") + "'}";
    }
    text += "]}]}";
    const auto map = json(text.c_str());
    ASSERT_TRUE(map.isObject());
    const auto result = rig.load(map);
    EXPECT_TRUE(result.ok);
    // Less than or equal, because several assignments can land on one CC. The later one replaces
    // the earlier and the pair counts as one link.
    EXPECT_LE(result.linked + result.skipped, 20000);
    EXPECT_EQ(result.linked, MidiMap::countLinks(rig.map->controllerMap));
    // Only CCs are used here, and there are 16 channels of 128 of them, which makes 2048 places at
    // most.
    EXPECT_LE(result.linked, 2048);
}

TEST(ControllerMapLoading, ReplacesOnlyTheControllerLayerAndRefusalsChangeNothing)
{
    TempHome home;
    ControllerRig rig;
    // The user layer links the same CC as the map's k1 does, to another target. Both links must
    // stay, each in its own layer.
    MapRig::linkCc(rig.map->user, 1, 7, MapRig::kPower);
    rig.linkNrpn(rig.map->user, 0, 1, 5, MapRig::kMode);

    const char* first = "{'vorlmap': 1, 'name': 'First', " CONTROLS ", 'templates': [{'assign': ["
                        "{'control': 'k1', 'param': 'level'}, {'control': 'fine', 'param': 'other'}]}]}";
    const int generation = rig.map->generation.load();
    ASSERT_TRUE(rig.load(first).ok);
    // A load raises the generation by one, and the refusals below must leave it there.
    EXPECT_EQ(rig.map->generation.load(), generation + 1);
    // The count covers both layers: one NRPN from the user layer and the map's 'fine'.
    EXPECT_EQ(rig.map->nrpnCount.load(), 2);
    EXPECT_EQ(rig.userLinks(), "CC 1:7>1 0-4095, NRPN 1:5>3 0-4095");
    // The snapshot holds the links from before the load.
    EXPECT_FALSE(rig.map->undoSnapshot.getChildWithName("CONTROLLER_MAP").isValid());
    // The two children are the two user links made above.
    EXPECT_EQ(rig.map->undoSnapshot.getNumChildren(), 2);

    const juce::File file = rig.map->defaultFile();
    const juce::String written = file.loadFileAsString();
    EXPECT_TRUE(written.contains("<CONTROLLER_MAP name=\"First\">")) << written;
    // A ValueTree copy refers to the same tree and == compares that identity. The check below
    // therefore fails even if a refused load only replaces the snapshot with an equal one.
    const juce::ValueTree snapshot = rig.map->undoSnapshot;
    const juce::String links = rig.controllerLinks();

    // One refusal of each kind: not a map, a newer version, and a map without a template for this
    // product.
    for (const char* refused : {"{'vorlmap': 0}", "{'vorlmap': 3, 'templates': [{}]}",
                                "{'vorlmap': 1, " CONTROLS ", 'templates': [{'product': 'VORL OTHER',"
                                " 'assign': [{'control': 'k2', 'param': 'level'}]}]}"})
    {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(rig.load(refused).ok);
        EXPECT_EQ(rig.controllerLinks(), links);
        EXPECT_EQ(rig.map->mapName, "First");
        EXPECT_TRUE(rig.map->undoSnapshot == snapshot);
        EXPECT_EQ(rig.map->generation.load(), generation + 1);
        EXPECT_EQ(file.loadFileAsString(), written);
    }

    // A fitting map that links nothing unloads the one before.
    const auto empty = rig.load("{'vorlmap': 1, 'name': 'Empty', " CONTROLS ", 'templates': [{'assign': ["
                                "{'control': 'k1', 'param': 'nope'}]}]}");
    // ok is false here as it is for a refusal, yet the layer did change. The name tells the two
    // apart: a refusal leaves it empty.
    EXPECT_FALSE(empty.ok);
    EXPECT_EQ(empty.name, "Empty");
    EXPECT_EQ(empty.skipped, 1);
    EXPECT_EQ(empty.message, "NOTHING IN THIS MAP FOR VORL KARVELIN");
    EXPECT_EQ(rig.controllerLinks(), "");
    EXPECT_EQ(rig.map->mapName, "");
    // The unloaded map's NRPN is gone from the count, which leaves the one in the user layer.
    EXPECT_EQ(rig.map->nrpnCount.load(), 1);
    EXPECT_EQ(rig.userLinks(), "CC 1:7>1 0-4095, NRPN 1:5>3 0-4095");
    EXPECT_FALSE(file.loadFileAsString().contains("CONTROLLER_MAP"));
}

TEST(ControllerMapLoading, TheLoadedLayerDrivesParameters)
{
    TempHome home;
    ControllerRig rig;
    ASSERT_TRUE(rig.load("{'vorlmap': 1, " CONTROLS ", 'templates': [{'assign': ["
                         "{'control': 'k2', 'param': 'level', 'min': 1, 'max': 0}, {'control': 'pad', "
                         "'param': 'power'}]}]}")
                    .ok);
    // The range is reversed, with min 1 and max 0, so the top of the controller gives 0 and the
    // bottom gives 1.
    rig.cc(3, 8, 127);
    EXPECT_NEAR(rig.value(MapRig::kLevel), 0.0f, 1e-6f);
    rig.cc(3, 8, 0);
    EXPECT_NEAR(rig.value(MapRig::kLevel), 1.0f, 1e-6f);
    rig.note(1, 60);
    EXPECT_EQ(rig.value(MapRig::kPower), 1.0f);
}

// Each layer gets links to the level as well as links to something else, so a forget that clears
// too much shows up as clearly as one that clears too little.
TEST(ControllerMapForget, RemovesATargetFromBothLayersAndKeepsTheRest)
{
    TempHome home;
    ControllerRig rig;
    auto& m = *rig.map;
    MapRig::linkCc(m.user, 2, 7, MapRig::kLevel);
    MapRig::linkCc(m.user, 2, 8, MapRig::kOther);
    MapRig::linkNote(m.user, 2, 60, MapRig::kLevel);
    rig.linkNrpn(m.user, 0, 2, 300, MapRig::kLevel);
    rig.linkNrpn(m.user, 1, 2, 301, MapRig::kOther);
    MapRig::linkCc(m.controllerMap, 2, 9, MapRig::kLevel);
    MapRig::linkCc(m.controllerMap, 2, 10, kRandom);
    MapRig::linkNote(m.controllerMap, 2, 61, kRandom);
    rig.linkNrpn(m.controllerMap, 0, 2, 302, MapRig::kLevel);
    m.mapName = "Pads";
    const int generation = m.generation.load();
    // Taken before the call, because the undo snapshot must hold the links as they were before the
    // forget.
    const juce::ValueTree before = m.toTree();

    m.forget(MapRig::kLevel);
    EXPECT_EQ(rig.userLinks(), "CC 2:8>5 0-4095, NRPN 2:301>5 0-4095");
    EXPECT_EQ(rig.controllerLinks(), "CC 2:10>100000 0-4095, NOTE 2:61>100000");
    // The settings word has to go with its link, otherwise a later link on this CC could start
    // with old settings.
    EXPECT_EQ(m.user.ccWord[static_cast<std::size_t>(MidiMap::entryIndex(2, 7))].load(), 0);
    // Of the three NRPN links, numbers 300 and 302 went to the level; only 301 is left.
    EXPECT_EQ(m.nrpnCount.load(), 1);
    // Unlike a load, forgetting a target does not raise the generation.
    EXPECT_EQ(m.generation.load(), generation);
    EXPECT_EQ(m.mapName, "Pads");
    // Compared by content, since the snapshot is another tree than the one taken above.
    EXPECT_TRUE(m.undoSnapshot.isEquivalentTo(before));
    EXPECT_FALSE(m.defaultFile().loadFileAsString().contains("param=\"level\""));

    // An action is forgotten like a parameter. Here that removes both of the map's remaining
    // links, a CC and a note, in one call.
    m.forget(kRandom);
    EXPECT_EQ(rig.controllerLinks(), "");
    EXPECT_EQ(rig.userLinks(), "CC 2:8>5 0-4095, NRPN 2:301>5 0-4095");
}

// --- Map files and the folder search.

TEST(ControllerMapFiles, OnlySmallRegularFilesAreRead)
{
    TempHome home;
    const juce::File folder = MidiMap::controllersFolder();
    ASSERT_TRUE(folder.createDirectory());
    juce::var value;

    const juce::File good = folder.getChildFile("a.vorlmap");
    ASSERT_TRUE(good.replaceWithText("{\"vorlmap\": 1}"));
    EXPECT_TRUE(MidiMap::readControllerMap(good, value).wasOk());
    EXPECT_EQ(value["vorlmap"], juce::var(1));

    const juce::File broken = folder.getChildFile("b.vorlmap");
    ASSERT_TRUE(broken.replaceWithText("{\"vorlmap\": 1,"));
    const auto error = MidiMap::readControllerMap(broken, value);
    EXPECT_TRUE(error.failed());
    EXPECT_TRUE(error.getErrorMessage().isNotEmpty());
    // The value still held the good map from the read before. A failed read must clear it, or a
    // caller could load the previous map by mistake.
    EXPECT_TRUE(value.isVoid());

    const juce::File big = folder.getChildFile("c.vorlmap");
    {
        // The inner block closes the stream, so the whole file is on disk before it is read.
        juce::FileOutputStream out(big);
        ASSERT_TRUE(out.openedOk());
        out << "{\"vorlmap\": 1, \"pad\": \"";
        const juce::String chunk = juce::String::repeatedString("x", 1 << 16);
        // Writes 64 KiB at a time until the text alone is longer than the limit. The JSON is
        // valid, so its size is the one reason to refuse it.
        for (juce::int64 n = 0; n <= MidiMap::kMaxFileBytes; n += 1 << 16)
            out << chunk;
        out << "\"}";
    }
    EXPECT_TRUE(MidiMap::readControllerMap(big, value).failed());

    const juce::File dir = folder.getChildFile("d.vorlmap");
    // The name has the right ending, but a directory is not a regular file.
    ASSERT_TRUE(dir.createDirectory());
    EXPECT_TRUE(MidiMap::readControllerMap(dir, value).failed());
    EXPECT_TRUE(MidiMap::readControllerMap(folder.getChildFile("none.vorlmap"), value).failed());
}

TEST(ControllerMapFiles, TheSearchListsFittingMapsByNameAndStaysBounded)
{
    namespace fs = std::filesystem;
    TempHome home;
    ControllerRig rig;
    const juce::File folder = MidiMap::controllersFolder();
    // The ASSERTs in here leave only this lambda, not the test, so after a failed write the test
    // goes on to the comparison at its end.
    const auto write = [&](const char* path, const char* text)
    {
        const juce::File f = folder.getChildFile(path);
        ASSERT_TRUE(f.getParentDirectory().createDirectory());
        ASSERT_TRUE(f.replaceWithText(juce::String(text).replaceCharacter('\'', '"')));
    };
    // Without a name of its own a map is listed by its file name, here "zeta". The next one is
    // listed as "Beta" from its JSON, not as "Alpha".
    write("zeta.vorlmap", "{'vorlmap': 1, 'templates': [{}]}");
    write("deep/er/Alpha.vorlmap", "{'vorlmap': 1, 'name': 'Beta', 'templates': [{'product': 'KARVELIN'}]}");
    write("sub/newer.vorlmap", "{'vorlmap': 2, 'name': 'Gamma', 'templates': [{}]}");
    write("sub/other.vorlmap", "{'vorlmap': 1, 'templates': [{'product': 'OTHER'}]}");
    write("sub/notes.txt", "{'vorlmap': 1, 'templates': [{}]}");
    write("sub/broken.vorlmap", "{'vorlmap'");
    write("Products/VORL KARVELIN.json", "{'vorlproduct': 1}");
    // Too deep to be searched.
    juce::String deep;
    // The loop includes the limit, so the file lies one folder deeper than the deepest one
    // allowed.
    for (int i = 0; i <= MidiMap::kMaxMapSearchDepth; ++i)
        deep << "d" << i << "/";
    write((deep + "hidden.vorlmap").toRawUTF8(), "{'vorlmap': 1, 'templates': [{}]}");

    // A link back up the tree and a link to a file.
    std::error_code error;
    const fs::path root(folder.getFullPathName().toStdString());
    // Following this link would lead back to the top of the folder and list the same maps again,
    // one level deeper each time.
    fs::create_directory_symlink(root, root / "sub" / "loop", error);
    ASSERT_FALSE(error);
    // A link to a file is followed and listed under the link's own name, next to its target.
    fs::create_symlink(root / "zeta.vorlmap", root / "sub" / "link.vorlmap", error);
    ASSERT_FALSE(error);

    const auto maps = rig.map->findControllerMaps();
    juce::StringArray names;
    for (const auto& m : maps)
        names.add(m.name + "=" + m.file.getRelativePathFrom(folder));
    // The list is in order of map name, not of path. The map for another product, the broken one,
    // the .txt, the .json and the one too deep are all absent.
    EXPECT_EQ(
        names.joinIntoString(", "),
        "Beta=deep/er/Alpha.vorlmap, Gamma=sub/newer.vorlmap, link=sub/link.vorlmap, zeta=zeta.vorlmap");
}

// The menu's search reads at most kMaxMapSearchBytes of map files (a file
// that does not fit in what is left is not read, smaller ones still are) and
// keeps a map's name to one menu line, as loading does.
TEST(ControllerMapFiles, TheSearchReadsBoundedBytesAndKeepsNamesToAMenuLine)
{
    TempHome home;
    ControllerRig rig;
    const juce::File folder = MidiMap::controllersFolder();
    ASSERT_TRUE(folder.createDirectory());
    const auto bigMap = [](int k)
    {
        // Just over three eighths of the search's bytes, nearly all of it name.
        const juce::String name =
            "Big " + juce::String(k) + " " +
            juce::String::repeatedString("x", static_cast<int>(MidiMap::kMaxMapSearchBytes * 3 / 8));
        return "{\"vorlmap\": 1, \"name\": \"" + name + "\", \"templates\": [{}]}";
    };
    // Two of these take a little over six eighths of the budget and leave less than two eighths,
    // so a third cannot fit, in whatever order they are found.
    for (int k = 1; k <= 3; ++k)
        ASSERT_TRUE(folder.getChildFile("big" + juce::String(k) + ".vorlmap").replaceWithText(bigMap(k)));
    // This map has no name, so its menu line is the file name cut to the limit. The file is tiny
    // and still fits in the bytes left after two big ones.
    const juce::String longFileName = juce::String::repeatedString("f", 200);
    ASSERT_TRUE(folder.getChildFile(longFileName + ".vorlmap")
                    .replaceWithText("{\"vorlmap\": 1, \"templates\": [{}]}"));

    const auto maps = rig.map->findControllerMaps();
    int big = 0;
    bool small = false;
    for (const auto& m : maps)
    {
        EXPECT_LE(m.name.length(), MidiMap::kMaxMapNameLength);
        if (m.name.startsWith("Big "))
        {
            ++big;
            // The names were far longer than the limit, so an exact match shows that they were cut
            // and not dropped.
            EXPECT_EQ(m.name.length(), MidiMap::kMaxMapNameLength);
        }
        small = small || m.name == longFileName.substring(0, MidiMap::kMaxMapNameLength);
    }
    EXPECT_EQ(big, 2); // the third does not fit in the bytes left
    EXPECT_TRUE(small);

    // Loading keeps the same menu line as the map's name and in its report.
    const juce::String loaded =
        juce::String("{'vorlmap': 1, 'name': '") + juce::String::repeatedString("n", 100000) +
        "', " CONTROLS ", 'templates': [{'assign': [{'control': 'k1', 'param': 'level'}]}]}";
    const auto result = rig.load(loaded.toRawUTF8());
    ASSERT_TRUE(result.ok) << result.message;
    // 100000 letters go in and the first kMaxMapNameLength come out, the same cut as in the
    // search.
    EXPECT_EQ(result.name, juce::String::repeatedString("n", MidiMap::kMaxMapNameLength));
    EXPECT_EQ(rig.map->mapName, result.name);
    EXPECT_EQ(result.message, result.name.toUpperCase() + "  |  1 CONTROLS");
}

// --- Mutated map files: never a crash, a hang or a read out of bounds (run
// under the sanitizers); whatever loads keeps the result and the layer in
// step.

TEST(ControllerMapFuzz, MutatedMapsLoadSafely)
{
    TempHome home;
    // One rig serves all rounds, so each map is loaded over whatever the rounds before it left.
    ControllerRig rig;
    // Between them the two seeds use the map's main parts: product lists, a generic template,
    // ranges and flags, jobs, actions, modes, and values at or past the end of their range.
    const char* seeds[] = {
        "{'vorlmap': 1, 'name': 'Seed', " CONTROLS
        ", 'templates': [{'product': ['x', 'KARVELIN'], 'assign': ["
        "{'control': 'k1', 'param': 'level', 'min': 0.25, 'max': 0.75, 'invert': true, 'pickup': 1},"
        "{'control': 'k2', 'job': 'main 3', 'mode': 'relative'}, {'control': 'pad', 'action': 'hold'},"
        "{'control': 'fine', 'param': 'other', 'mode': '14bit'}]}, {'product': '*', 'assign': ["
        "{'control': 'k1', 'param': 'other'}]}]}",
        "{'vorlmap': 1, 'controller': {'channel': 16, 'controls': [{'id': 'a', 'nrpn': 16383, 'cc': 1},"
        " {'id': 'b', 'note': 127, 'channel': -5}]}, 'templates': [{'product': null, 'assign': ["
        "{'control': 'a', 'param': 'mode'}, {'control': 'b', 'action': 'RANDOM'}]}]}",
    };
    // Mostly JSON punctuation, digits and the letters of true, false and null, so that many edits
    // still parse. The last two bytes are not valid UTF-8 on their own.
    const std::string alphabet = "{}[]:,\"'-.0123456789eE+ntrufals\\ \x80\xff";

    // The fixed seed gives the same texts on every run, so a failing round can be repeated.
    std::mt19937 random(31);
    for (int round = 0; round < 3000; ++round)
    {
        std::string text = juce::String(seeds[round % 2]).replaceCharacter('\'', '"').toStdString();
        const int edits = 1 + static_cast<int>(random() % 8);
        // An erase can empty the text, and the remainder by its size below would then divide by
        // zero.
        for (int e = 0; e < edits && !text.empty(); ++e)
        {
            const std::size_t at = random() % text.size();
            switch (random() % 5)
            {
            case 0:
                text[at] = alphabet[random() % alphabet.size()];
                break;
            case 1:
                text.insert(at, 1, alphabet[random() % alphabet.size()]);
                break;
            case 2:
                // The count may reach past the end; erase stops there.
                text.erase(at, 1 + random() % 12);
                break;
            case 3:
                // Doubles a piece of up to 40 characters in place, which can repeat keys, brackets
                // or whole entries.
                text.insert(at, text.substr(at, 1 + random() % 40));
                break;
            default:
                text[at] = static_cast<char>(random() % 256);
                break;
            }
        }

        juce::var value;
        // Passed with its length because an edit can put a zero byte into the text. Texts that do
        // not parse are passed over; the rest of the round is about loading.
        if (!vorl::freskavi::parseJsonSafely(text.data(), text.size(), value).wasOk())
            continue;
        (void)rig.map->fitsProduct(value);
        // Counted anew each round, since a refusal is measured against the layer that earlier
        // rounds left behind.
        const int before = MidiMap::countLinks(rig.map->controllerMap);
        const auto result = rig.map->loadControllerMap(value, "fuzz");
        SCOPED_TRACE(text);
        // A refusal leaves the layer as it was; a load leaves what it reports.
        const int after = MidiMap::countLinks(rig.map->controllerMap);
        // A name or a link in the result means the map was accepted, so its count must be exactly
        // what the layer now holds, even when that is 0.
        if (result.linked > 0 || result.name.isNotEmpty())
            ASSERT_EQ(result.linked, after);
        else
            ASSERT_TRUE(after == before || after == 0);
        ASSERT_EQ(result.ok, result.linked > 0);
        ASSERT_GE(result.skipped, 0);
        ASSERT_TRUE(result.message.isNotEmpty());
        for (const auto& link : rig.map->getLinks())
        {
            ASSERT_TRUE(link.channel >= 1 && link.channel <= 16);
            ASSERT_GE(link.target, 0);
            // Min and max are checked one by one and not against each other, because a reversed
            // range is allowed.
            ASSERT_TRUE(link.min >= 0.0f && link.min <= 1.0f && link.max >= 0.0f && link.max <= 1.0f);
        }
    }
}

} // namespace
