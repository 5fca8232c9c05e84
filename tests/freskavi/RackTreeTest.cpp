/*
 * Checks that racks survive being stored and that damaged stored racks are repaired or refused. A
 * rack goes through rackToTree() into a tree, optionally on into XML text, and back through
 * rackFromTree(); readXml() takes the text part of that path. Good racks must return equal,
 * hand-written bad ones are judged fixture by fixture, and mutated ones only have to satisfy
 * findRackFault(), which gives an empty text for a valid rack. Equality ignores each patch's next,
 * so the round trips compare it separately with expectSameNext().
 */
#include "engines/freskavi/RackTree.h"
#include "plugin/gate/TextGate.h"

#include "fuzz/RackInvariants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <tuple>

using namespace vorl::freskavi;

namespace
{

// Stored racks are read as every reader of outside text reads: through the gate.
Rack readXml(const juce::String& xml)
{
    const auto element = parseXmlSafely(xml);
    // Text that does not parse becomes an invalid tree instead of a test failure, and the reader
    // turns such a tree into the default rack.
    return rackFromTree(element != nullptr ? juce::ValueTree::fromXml(*element) : juce::ValueTree());
}

juce::String toXml(const juce::ValueTree& tree)
{
    return tree.toXmlString();
}

// A value a decimal with three digits names exactly, as a stored file would.
float decimal(double v)
{
    // Three decimals fit within the six that the writer prints, so a value made here returns as
    // the same float. Without the rounding, the exact comparisons after a round trip could fail on
    // the last bits.
    return static_cast<float>(std::round(v * 1000.0) / 1000.0);
}

void setKnobs(Module& m, int salt)
{
    const auto& spec = getModuleSpec(m.type);

    for (int k = 0; k < spec.numKnobs; ++k)
    {
        const auto& knob = spec.knobs[static_cast<size_t>(k)];
        // Picks one of eleven steps from 0.0 to 1.0, so both ends of a range can occur. For the
        // FILTER, salt 14 and knob 1 give 101 % 11 = 2, so CUTOFF becomes 20 + 19980 * 0.2 = 4016.
        const double frac = ((salt * 7 + k * 3) % 11) / 10.0;
        m.p[static_cast<size_t>(k)] = decimal(knob.min + (knob.max - knob.min) * frac);
    }
}

// Every module type, every cable kind, morph targets, odd sample paths.
Rack makeRichRack()
{
    // Layer 0 keeps the default patch. The others become a full patch, a patch with a single
    // module and one with nothing but a sample, so each takes a different path through writer and
    // reader.
    Rack rack = makeDefaultRack();

    auto& wide = rack.patches[1];
    wide = Patch{};

    for (int type = 0; type < kMaxModules; ++type)
    {
        // Types 0 to 8 get the roles in reverse, 8 down to 0, and the rest get none. No role may
        // occur twice, because the reader clears a repeated one and the rack would not come back
        // equal.
        const auto role = static_cast<Role>(type < kNumRoles ? (kNumRoles - 1 - type) : kRoleNone);
        // The largest x is 31 * 1.25 = 38.75, which stays below the 40 at which the reader clamps
        // positions.
        auto m = makeModule(wide, static_cast<ModuleType>(type), decimal(type * 1.25), decimal(type * 0.333),
                            role);
        setKnobs(m, type);
        wide.modules.push_back(m);
    }

    // The path holds a two-byte UTF-8 character and a space, so an encoding slip on the way
    // through XML would show.
    wide.sample = juce::String::fromUTF8("/tmp/m\xc3\xbcsica/Choir Pad.aif");
    // Sources and destinations chosen to span pins 0..3 of both ends.
    // Ids are type + 1 here.
    wide.cables.push_back({4, 3, 1, 3, 1.0f, false, -1});   // KEYBOARD PRESS -> OSC SHAPE
    wide.cables.push_back({14, 1, 19, 0, 0.25f, true, -1}); // STEPS GATE -> MIX 1, muted
    // A gain of 4 is the largest the reader accepts, so it must pass without being changed.
    wide.cables.push_back({15, 0, 15, 0, 4.0f, false, -1}); // FILTER into itself
    wide.cables.push_back({9, 0, 1, 0, -0.5f, false, 0});   // front owners 0..5
    // Owners 1 to 5 each get a cable from output 3 of module 9 to input 3 of modules 3 to 7. Owner
    // 2's is muted, so the flags for mute and front are also written together once.
    for (int owner = 1; owner <= 5; ++owner)
        wide.cables.push_back(
            {9, 3, 2 + owner, 3, 1.0f, owner == 2, owner}); // pins beyond: front cables keep them

    auto& last = rack.patches[2];
    last = Patch{};
    auto out = makeModule(last, kOut, 40.0f, 40.0f, kRoleOut);
    setKnobs(out, 3);
    last.modules.push_back(out);
    // The single module has id 1, so 57 is far above the least possible value. The reader must
    // keep it and not recompute it from the ids.
    last.next = 57;

    rack.patches[3] = Patch{};
    // The double space must survive as it stands. The patch has no modules, and that must not make
    // the reader put the default patch in its place.
    rack.patches[3].sample = "/samples/a b  c.wav";

    // Reaches the edges of the valid ranges: a range of 1 and -1, group 7, param 11 and module 32.
    // The first two aim at the same knob and differ in group, so they are separate targets.
    rack.morphs = {
        {0, 6, 1, 0, 1.0f},    {0, 6, 1, 1, -1.0f},  {1, 13, 10, 7, 0.25f},
        {2, 1, 0, 3, -0.125f}, {1, 32, 11, 2, 0.5f},
    };
    return rack;
}

void expectSameNext(const Rack& a, const Rack& b)
{
    // Patch equality leaves next out, so a reader that lost it would go unnoticed without this
    // check.
    for (size_t w = 0; w < a.patches.size(); ++w)
        EXPECT_EQ(a.patches[w].next, b.patches[w].next) << "wind " << w;
}

juce::StringArray attributeNames(const juce::XmlElement& e)
{
    juce::StringArray names;

    // Keeps the names in stored order, so a comparison of the joined list also fails when
    // attributes are only rearranged.
    for (int i = 0; i < e.getNumAttributes(); ++i)
        names.add(e.getAttributeName(i));

    return names;
}

} // namespace

TEST(RackTree, RichRackComesBackEqualThroughTreeAndXml)
{
    const Rack rack = makeRichRack();
    // The reader repairs faulty racks, so a fault in the test data would look like a broken round
    // trip. Ruling it out first keeps the two apart.
    ASSERT_EQ(vorl::test::findRackFault(rack), "");

    const Rack direct = rackFromTree(rackToTree(rack));
    EXPECT_TRUE(direct == rack);
    expectSameNext(direct, rack);

    // The direct trip hands typed values back, while this one turns each value into text first.
    // Number formatting and parsing are therefore tested only here.
    const Rack viaXml = readXml(toXml(rackToTree(rack)));
    EXPECT_TRUE(viaXml == rack);
    expectSameNext(viaXml, rack);
    EXPECT_EQ(viaXml.patches[1].sample, rack.patches[1].sample);

    const Rack defaults = makeDefaultRack();
    EXPECT_TRUE(readXml(toXml(rackToTree(defaults))) == defaults);
}

TEST(RackTree, KnobsBeyondTheTypesCountComeBackAsZero)
{
    Rack rack = makeDefaultRack();
    // Equality compares all twelve slots, but the writer stores only as many as the type has. A
    // rack with values in the unused slots therefore does not come back equal, which is why this
    // case stands apart.
    rack.patches[0].modules[0].p[3] = 7.0f;  // KEYBOARD has no knobs
    rack.patches[0].modules[3].p[11] = 0.5f; // NOISE has two

    const Rack back = rackFromTree(rackToTree(rack));
    EXPECT_EQ(back.patches[0].modules[0].p[3], 0.0f);
    EXPECT_EQ(back.patches[0].modules[3].p[11], 0.0f);
}

TEST(RackTree, WritesTheStatedLayoutAndNumberFormat)
{
    Rack rack = makeDefaultRack();
    rack.patches[0].modules[2].p[2] = -24.0f;      // OSC PITCH
    rack.patches[0].modules[2].p[4] = 2.0f / 3.0f; // OSC SHAPE, rounded at the sixth digit
    rack.patches[0].cables[0].muted = true;
    rack.morphs.push_back({0, 3, 4, 2, 0.5f});

    const auto xml = rackToTree(rack).createXml();
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "RACK");
    EXPECT_EQ(attributeNames(*xml).joinIntoString(","), "version");
    // Four patches come first, followed by the one morph target.
    ASSERT_EQ(xml->getNumChildElements(), 5);

    const auto* patch = xml->getChildElement(0);
    EXPECT_EQ(patch->getTagName(), "PATCH");
    EXPECT_EQ(attributeNames(*patch).joinIntoString(","), "layer,next,sample");
    EXPECT_EQ(patch->getIntAttribute("next"), 10);
    // Within a patch, the nine modules precede the twelve cables, and the child indexes below rely
    // on that.
    ASSERT_EQ(patch->getNumChildElements(), 9 + 12);

    const auto* keyboard = patch->getChildElement(0);
    EXPECT_EQ(attributeNames(*keyboard).joinIntoString(","), "id,type,x,y,role,p");
    // A module without knobs still writes the attribute, with an empty text.
    EXPECT_EQ(keyboard->getStringAttribute("p"), "");
    EXPECT_EQ(patch->getChildElement(2)->getStringAttribute("p"),
              "0.000000 0.000000 -24.000000 0.000000 0.666667 0.000000 0.000000 0.800000");
    EXPECT_EQ(patch->getChildElement(5)->getStringAttribute("p"),
              "1.000000 2400.000000 0.200000 0.000000 0.300000 0.500000 0.200000");
    EXPECT_EQ(patch->getChildElement(6)->getStringAttribute("p"),
              "3.000000 600.000000 0.800000 350.000000 0.400000");

    // Child 9 is the first cable, muted above. Child 10 is a plain one, and child 16 is cable 7,
    // the first with a front owner. The names show that muted and front are written only when they
    // are set.
    const auto* mutedCable = patch->getChildElement(9);
    EXPECT_EQ(mutedCable->getTagName(), "C");
    EXPECT_EQ(attributeNames(*mutedCable).joinIntoString(","), "a,ap,b,bp,amount,muted");
    EXPECT_EQ(attributeNames(*patch->getChildElement(10)).joinIntoString(","), "a,ap,b,bp,amount");
    EXPECT_EQ(attributeNames(*patch->getChildElement(16)).joinIntoString(","), "a,ap,b,bp,amount,front");

    const auto* morph = xml->getChildElement(4);
    EXPECT_EQ(morph->getTagName(), "MORPH");
    EXPECT_EQ(attributeNames(*morph).joinIntoString(","), "layer,module,param,group,range");
}

// Adversarial stored racks: each must be repaired or refused as stated.
TEST(RackTree, RepairsOrRefusesEveryBadFixture)
{
    const Rack defaults = makeDefaultRack();
    const auto& def = defaults.patches[0];
    // Takes the position of a module in its patch, not its id. The checks therefore depend on how
    // many earlier modules were refused, and the knob fixture keeps all of its modules.
    const auto knob = [](const Rack& r, int wind, int module, int k)
    {
        return r.patches[static_cast<size_t>(wind)]
            .modules[static_cast<size_t>(module)]
            .p[static_cast<size_t>(k)];
    };
    const auto wind = [](const Rack& r, int w) -> const Patch& { return r.patches[static_cast<size_t>(w)]; };

    // Each fixture pairs a stored text with the checks for its own case. That the result is valid
    // at all is tested once for all of them in the loop below.
    struct Fixture
    {
        const char* name;
        const char* xml;
        std::function<void(const Rack&)> check;
    };

    const auto isDefault = [&defaults](const Rack& r) { EXPECT_TRUE(r == defaults); };

    const Fixture fixtures[] = {
        {"foreign root", R"(<STATE><PATCH layer="0"/></STATE>)", isDefault},
        {"not XML at all", "RACK PATCH M", isDefault},
        {"rack without children", "<RACK/>", isDefault},
        {"one empty patch", R"(<RACK><PATCH layer="2"/></RACK>)",
         [&](const Rack& r)
         {
             // A layer without a PATCH keeps the default patch, while one with an empty PATCH
             // really becomes empty.
             EXPECT_TRUE(wind(r, 0) == def && wind(r, 1) == def && wind(r, 3) == def);
             EXPECT_TRUE(wind(r, 2).modules.empty() && wind(r, 2).cables.empty());
             EXPECT_EQ(wind(r, 2).next, 1);
         }},
        {"layers outside 0..3 and missing",
         R"(<RACK><PATCH layer="4"/><PATCH layer="-1"/><PATCH/><PATCH layer="4294967296"/></RACK>)",
         [&](const Rack& r)
         {
             EXPECT_TRUE(wind(r, 0).modules.empty()); /* 2^32 wraps to 0 as JUCE reads it */
             EXPECT_TRUE(wind(r, 1) == def && wind(r, 2) == def && wind(r, 3) == def);
         }},
        {"the later patch of a layer wins",
         R"(<RACK><PATCH layer="1"><M id="5" type="3"/></PATCH><PATCH layer="1" sample="/x.wav"><M id="6" type="1"/></PATCH></RACK>)",
         [&](const Rack& r)
         {
             // The second PATCH replaces the first as a whole. The modules are not merged, so id 5
             // is gone.
             ASSERT_EQ(wind(r, 1).modules.size(), 1u);
             EXPECT_EQ(wind(r, 1).modules[0].id, 6);
             EXPECT_EQ(wind(r, 1).sample, "/x.wav");
         }},
        {"bad types and ids",
         R"(<RACK><PATCH layer="0"><M id="1" type="33"/><M id="2" type="-1"/><M id="0" type="1"/><M id="-4" type="1"/>
             <M id="3"/><M type="1"/><M id="2147483647" type="1"/><M id="7" type="1"/><M id="7" type="2"/>
             <M id="abc" type="1"/></PATCH></RACK>)",
         [&](const Rack& r)
         {
             // Refused are types outside the table, ids that are zero, negative or unreadable, and
             // modules lacking an id or a type. An id of 2147483647 goes too, as it leaves no
             // larger int for next. Of the two modules with id 7 the first stays, so the type is
             // NOISE and next is 8.
             ASSERT_EQ(wind(r, 0).modules.size(), 1u);
             EXPECT_EQ(wind(r, 0).modules[0].type, kNoise);
             EXPECT_EQ(wind(r, 0).next, 8);
         }},
        {"positions clamped, infinite ones too, NaN at 0",
         R"(<RACK><PATCH layer="0"><M id="1" type="1" x="-3" y="55"/><M id="2" type="1" x="nan" y="inf"/>
             <M id="3" type="1" x="1e300" y="-inf"/><M id="4" type="1" x="12.5" y="word"/>
             <M id="5" type="1" x="2.5e00000000001" y="1e40620001700"/></PATCH></RACK>)",
         [&](const Rack& r)
         {
             const auto& m = wind(r, 0).modules;
             // A bad position never costs the module itself; all five stay and only the
             // coordinates are repaired.
             ASSERT_EQ(m.size(), 5u);
             EXPECT_EQ(m[0].x, 0.0f);
             EXPECT_EQ(m[0].y, 40.0f);
             EXPECT_EQ(m[1].x, 0.0f);
             EXPECT_EQ(m[1].y, 40.0f);
             EXPECT_EQ(m[2].x, 40.0f); // 1e300 is no float: infinite, clamped
             EXPECT_EQ(m[2].y, 0.0f);
             EXPECT_EQ(m[3].x, 12.5f);
             EXPECT_EQ(m[3].y, 0.0f);
             EXPECT_EQ(m[4].x, 25.0f); // leading zeros of an exponent count for nothing
             EXPECT_EQ(m[4].y, 40.0f); // an exponent too long for an int is infinite
         }},
        {"repeated and unknown roles",
         R"(<RACK><PATCH layer="0"><M id="1" type="0" role="1"/><M id="2" type="0" role="1"/><M id="3" type="0" role="9"/>
             <M id="4" type="0" role="-7"/><M id="5" type="0" role="8"/></PATCH></RACK>)",
         [&](const Rack& r)
         {
             // The first module to claim a role keeps it. The second claim and the numbers outside
             // 0 to 8 fall back to no role, but the modules stay.
             const auto& m = wind(r, 0).modules;
             ASSERT_EQ(m.size(), 5u);
             EXPECT_EQ(m[0].role, kRoleOsc);
             EXPECT_EQ(m[1].role, kRoleNone);
             EXPECT_EQ(m[2].role, kRoleNone);
             EXPECT_EQ(m[3].role, kRoleNone);
             EXPECT_EQ(m[4].role, kRoleOut);
         }},
        {"knob tokens",
         // FILTER: TYPE, CUTOFF (20..20000), RES, DRIVE, ENV (-1..1), KEY, VEL
         R"(<RACK><PATCH layer="0"><M id="1" type="14" p="inf nan 1e40 1e9 word"/><M id="2" type="14" p="3  -0.5"/>
             <M id="3" type="14" p="0 100 0.1 0.2 0.3 0.4 0.5 9 9 9 9 9 9"/><M id="4" type="14" p="-inf 1e-50 -1e9"/></PATCH></RACK>)",
         [&](const Rack& r)
         {
             // A value that is not finite as a float tells nothing about the wanted setting, so
             // the default is used. A finite one is clamped: 1e9 fits a float and becomes the
             // maximum, while 1e40 does not fit.
             EXPECT_EQ(knob(r, 0, 0, 0), 1.0f);    // inf: default
             EXPECT_EQ(knob(r, 0, 0, 1), 2400.0f); // nan: default
             EXPECT_EQ(knob(r, 0, 0, 2), 0.2f);    // 1e40 is no float: default
             EXPECT_EQ(knob(r, 0, 0, 3), 1.0f);    // 1e9: the maximum
             EXPECT_EQ(knob(r, 0, 0, 4), 0.0f);    // a word reads 0
             EXPECT_EQ(knob(r, 0, 0, 5), 0.5f);    // no token: default
             EXPECT_EQ(knob(r, 0, 1, 0), 3.0f);
             EXPECT_EQ(knob(r, 0, 1, 1), 20.0f); // the empty token between two blanks: 0, clamped
             EXPECT_EQ(knob(r, 0, 1, 2), 0.0f);  // -0.5 clamped
             // Thirteen tokens are given for seven knobs. The seventh, 0.5, is still read and the
             // six after it are dropped.
             EXPECT_EQ(knob(r, 0, 2, 6), 0.5f);
             EXPECT_EQ(knob(r, 0, 2, 7), 0.0f); // tokens beyond the knobs are ignored
             // For knobs a negative infinity also means the default. 1e-50 is merely tiny and is
             // clamped up to the CUTOFF minimum of 20.
             EXPECT_EQ(knob(r, 0, 3, 0), 1.0f);
             EXPECT_EQ(knob(r, 0, 3, 1), 20.0f);
             EXPECT_EQ(knob(r, 0, 3, 2), 0.0f);
         }},
        {"ordinary cables checked, front cables only for their ends",
         R"(<RACK><PATCH layer="0"><M id="1" type="3"/><M id="2" type="0"/>
             <C a="1" ap="0" b="2" bp="0"/><C a="1" ap="0" b="2" bp="0" amount="0.5"/><C a="1" ap="4" b="2" bp="0"/>
             <C a="1" ap="-1" b="2" bp="0"/><C a="1" ap="0" b="2" bp="4"/><C a="1" ap="0" b="9" bp="0"/><C/>
             <C a="2" ap="3" b="2" bp="7" front="2"/><C a="1" ap="0" b="9" bp="0" front="1"/>
             <C a="1" ap="0" b="2" bp="0" front="1000"/><C a="1" ap="0" b="2" bp="0" front="6"/>
             <C a="1" ap="0" b="2" bp="0" front="5"/><C a="1" ap="0" b="2" bp="0" front="-9"/>
             <C a="1" ap="0" b="2" bp="0" front="5" amount="0.5" muted="1"/><C a="1" ap="0" b="2" bp="1" front="5"/>
             <C a="2" ap="3" b="2" bp="7" front="3"/></PATCH></RACK>)",
         [&](const Rack& r)
         {
             // A front cable repeating an earlier one is dropped whatever its
             // gain; another pin or another owner makes a new cable.
             const auto& c = wind(r, 0).cables;
             // Five of the sixteen cables stay. The ordinary ones need existing modules and pins
             // and may not repeat, which leaves the first. A front cable needs existing modules
             // and an owner from 0 to 5, but its pins may lie beyond the type's count, as 3 and 7
             // do on the OSC here.
             ASSERT_EQ(c.size(), 5u);
             EXPECT_EQ(c[0].amount, 1.0f);
             EXPECT_EQ(c[0].front, -1);
             EXPECT_EQ(c[1].front, 2);
             EXPECT_EQ(c[1].ap, 3);
             EXPECT_EQ(c[1].bp, 7);
             EXPECT_EQ(c[2].front, 5);
             EXPECT_EQ(c[2].amount, 1.0f);
             EXPECT_EQ(c[3].bp, 1);
             // Has the same ends and pins as the cable of owner 2 and stays because the owner
             // differs.
             EXPECT_EQ(c[4].front, 3);
         }},
        {"cable gains and flags",
         R"(<RACK><PATCH layer="0"><M id="1" type="5"/>
             <C a="1" b="1" bp="0" front="0" amount="9"/><C a="1" b="1" front="1" amount="-9"/><C a="1" b="1" front="2" amount="nan"/>
             <C a="1" b="1" front="3" amount="-inf"/><C a="1" b="1" front="4" muted="true"/><C a="1" b="1" front="5" muted="0"/>
             <C a="1" b="1" bp="1" front="3" muted="yes"/><C a="1" b="1" bp="2" front="3" amount="0.125" muted="7"/></PATCH></RACK>)",
         [&](const Rack& r)
         {
             const auto& c = wind(r, 0).cables;
             ASSERT_EQ(c.size(), 8u);
             // Gains are held between -4 and 4, and a missing one counts as 1. NaN gives 1 as
             // well, but an infinite gain is clamped, unlike an infinite knob value, which takes
             // the default.
             EXPECT_EQ(c[0].amount, 4.0f);
             EXPECT_EQ(c[1].amount, -4.0f);
             EXPECT_EQ(c[2].amount, 1.0f);
             EXPECT_EQ(c[3].amount, -4.0f); // -inf clamps
             EXPECT_EQ(c[4].amount, 1.0f);
             // The words true and yes and any nonzero number set the flag; 0 leaves it clear.
             EXPECT_TRUE(c[4].muted);
             EXPECT_FALSE(c[5].muted);
             EXPECT_TRUE(c[6].muted);
             EXPECT_TRUE(c[7].muted);
             EXPECT_EQ(c[7].amount, 0.125f);
         }},
        {"next follows the largest id",
         R"(<RACK><PATCH layer="0" next="2"><M id="3" type="1"/><M id="7" type="1"/></PATCH>
             <PATCH layer="1"><M id="3" type="1"/><M id="7" type="1"/></PATCH>
             <PATCH layer="2" next="40"><M id="3" type="1"/></PATCH><PATCH layer="3" next="-5"/></RACK>)",
         [&](const Rack& r)
         {
             // next becomes the larger of the stored value and the highest id plus one. A stored 2
             // under a highest id of 7 gives 8, a stored 40 is kept, and -5 without modules gives
             // 1.
             EXPECT_EQ(wind(r, 0).next, 8);
             EXPECT_EQ(wind(r, 1).next, 8);
             EXPECT_EQ(wind(r, 2).next, 40);
             EXPECT_EQ(wind(r, 3).next, 1);
         }},
        {"morph targets",
         R"(<RACK><PATCH layer="1"><M id="2" type="14"/></PATCH>
             <MORPH layer="1" module="2" param="1" group="0" range="0"/><MORPH layer="1" module="2" param="1" group="0" range="3"/>
             <MORPH layer="1" module="2" param="1" group="0" range="-0.5"/><MORPH layer="1" module="2" param="1" group="8" range="1"/>
             <MORPH layer="1" module="2" param="12" group="0" range="1"/><MORPH layer="1" module="3" param="1" group="0" range="1"/>
             <MORPH layer="0" module="4" param="11" group="7" range="-0.25"/><MORPH layer="4" module="4" range="1"/>
             <MORPH layer="1" module="2" param="2" range="nan"/><MORPH layer="1" module="2" param="3" range="-inf"/>
             <MORPH layer="1" module="2" param="4"/><MORPH layer="-1" module="2" range="1"/></RACK>)",
         [&](const Rack& r)
         {
             // A zero range is dropped before it can occupy its address, so the following target
             // for the same knob and group is kept, with 3 clamped to 1. The -0.5 after it is then
             // a repeat. Layer 0 has no PATCH here, so its target finds module 4 in the default
             // patch. Param 11 passes on a NOISE: the reader checks only the range of slots, not
             // the type's knob count.
             ASSERT_EQ(r.morphs.size(), 3u);
             EXPECT_TRUE((r.morphs[0] == MorphTarget{1, 2, 1, 0, 1.0f}));
             EXPECT_TRUE((r.morphs[1] == MorphTarget{0, 4, 11, 7, -0.25f}));
             EXPECT_TRUE((r.morphs[2] == MorphTarget{1, 2, 3, 0, -1.0f})); // -inf clamps; nan is dropped
         }},
        {"numbers far outside int",
         R"(<RACK><PATCH layer="0" next="99999999999999999999"><M id="4294967297" type="4294967297" x="1e308"/>
             <M id="2147483646" type="-4294967295" p="1e-9999 -1e9999"/><C a="1" ap="-2147483648" b="1" bp="4294967296"/>
             </PATCH><MORPH layer="0" module="1" param="-4294967296" group="4294967296" range="1"/></RACK>)",
         [&](const Rack& r)
         {
             const auto& m = wind(r, 0).modules;
             ASSERT_EQ(m.size(), 2u); // both wrap, as JUCE reads them, into ids 1 and 2147483646 of type 1
             EXPECT_EQ(m[1].id, 2147483646);
             // The highest id is 2147483646, and adding one gives exactly the largest int without
             // overflow.
             EXPECT_EQ(wind(r, 0).next, 2147483647);
             // Its output pin is far below zero, so the cable goes although its input pin wraps to
             // a valid 0.
             EXPECT_TRUE(wind(r, 0).cables.empty());
             ASSERT_EQ(r.morphs.size(), 1u); // param and group wrap to 0
         }},
        {"children of other types and stray properties",
         R"(<RACK version="99" colour="red"><FOO/><PATCH layer="0" extra="1"><M id="1" type="1" z="4"><M id="2" type="1"/></M>
             <BAR/></PATCH>text<MORPH layer="0" module="1" param="0" range="1"><PATCH layer="1"/></MORPH></RACK>)",
         [&](const Rack& r)
         {
             ASSERT_EQ(wind(r, 0).modules.size(), 1u); // nested M nodes are not looked at
             // The PATCH for layer 1 lies inside a MORPH, and only direct children of the root are
             // read.
             EXPECT_TRUE(wind(r, 1) == def);
             EXPECT_EQ(r.morphs.size(), 1u);
         }},
    };

    for (const auto& f : fixtures)
    {
        SCOPED_TRACE(f.name);
        const Rack rack = readXml(f.xml);
        // Runs before the fixture's own checks, so a repair that yields an invalid rack is
        // reported even where those checks look elsewhere.
        EXPECT_EQ(vorl::test::findRackFault(rack), "");
        f.check(rack);
    }

    EXPECT_TRUE(rackFromTree(juce::ValueTree()) == defaults);
}

// A binary state or a damaged file may hold texts that are not UTF-8: broken
// sequences at the end of a text used to walk the knob reader past it.
TEST(RackTree, BrokenUtf8TextsAreReadSafely)
{
    // Puts the bytes straight into a property. The XML path is avoided, so the reader itself has
    // to cope with them.
    const auto raw = [](const char* bytes) { return juce::var(juce::String(juce::CharPointer_UTF8(bytes))); };

    juce::ValueTree tree("RACK");
    juce::ValueTree patch("PATCH");
    patch.setProperty("layer", 0, nullptr);
    // The byte f0 announces a sequence of four bytes, but only two are there.
    patch.setProperty("sample", raw("/samples/\xf0\x9f"), nullptr);

    // A lone lead byte, the same after good tokens, a sequence of three bytes cut short, a stray
    // continuation byte, and ff, which UTF-8 never uses. They become the knob texts of modules 1
    // to 5 in this order.
    const char* knobTexts[] = {"\xf0", "0.5 0.25 \xf0", "\xe2\x80", "\x80 1", "0.75\xff\xff 0.5"};
    int id = 1;

    for (const auto* text : knobTexts)
    {
        juce::ValueTree m("M");
        m.setProperty("id", id++, nullptr);
        m.setProperty("type", raw("1\xf0"), nullptr);
        m.setProperty("x", raw("\xf0\x80"), nullptr);
        m.setProperty("p", raw(text), nullptr);
        patch.appendChild(m, nullptr);
    }

    juce::ValueTree c("C");
    // No pins are given, so both read as 0.
    c.setProperty("a", 1, nullptr);
    c.setProperty("b", 2, nullptr);
    c.setProperty("front", 1, nullptr);
    c.setProperty("muted", raw(" \x80"), nullptr);
    patch.appendChild(c, nullptr);
    tree.appendChild(patch, nullptr);

    const Rack rack = rackFromTree(tree);
    EXPECT_EQ(vorl::test::findRackFault(rack), "");
    const auto& modules = rack.patches[0].modules;
    ASSERT_EQ(modules.size(), 5u);
    EXPECT_EQ(rack.patches[0].sample, ""); // no file can be named by it: the snow
    EXPECT_EQ(modules[1].p[0], 0.5f);
    EXPECT_EQ(modules[1].p[1], 0.25f);
    // The stray byte forms a token without a number and reads as 0.
    EXPECT_EQ(modules[3].p[0], 0.0f);
    EXPECT_EQ(modules[3].p[1], 1.0f); // the broken byte ends at the blank: "1" is a token of its own
    // Digits before the broken bytes still count, so the token reads as 0.75.
    EXPECT_EQ(modules[4].p[0], 0.75f);
    ASSERT_EQ(rack.patches[0].cables.size(), 1u);
    // The text holds a blank and a broken byte, neither of which sets the flag.
    EXPECT_FALSE(rack.patches[0].cables[0].muted);
}

// A path longer than a path can be names no file: it plays the snow, and the
// rack written again stays small.
TEST(RackTree, SamplePathsLongerThanAPathCanBeReadAsNone)
{
    // Tests the limit itself, one byte more, and four mebibytes. The first must be kept, which
    // fixes the limit as inclusive.
    for (const std::size_t bytes : {kMaxSamplePathBytes, kMaxSamplePathBytes + 1, std::size_t(4) << 20})
    {
        // The slash counts as one byte, so the path is exactly as long as the loop value says. All
        // characters are ASCII, so bytes and characters agree.
        const std::string path = std::string("/").append(bytes - 1, 'a');
        juce::ValueTree tree("RACK");
        juce::ValueTree patch("PATCH");
        patch.setProperty("layer", 2, nullptr);
        patch.setProperty("sample", juce::String(path), nullptr);
        tree.appendChild(patch, nullptr);
        const juce::String kept = bytes <= kMaxSamplePathBytes ? juce::String(path) : juce::String();
        EXPECT_EQ(rackFromTree(tree).patches[2].sample, kept) << bytes << " bytes";
    }
}

// A tree built from binary data may hold any var where a text belongs: only a
// text names a sample file, anything else plays the snow.
TEST(RackTree, PropertiesThatAreNoTextReadSafely)
{
    juce::Array<juce::var> list;
    list.add(1);
    // Most of these convert readily to text, such as 5 to "5", and could then pass for a file
    // name. The reader has to look at the type of the value before its text.
    const juce::var values[] = {std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity(),
                                5,
                                juce::int64(1) << 40,
                                true,
                                juce::var(list)};

    for (const auto& value : values)
    {
        juce::ValueTree tree("RACK");
        juce::ValueTree patch("PATCH");
        patch.setProperty("layer", 1, nullptr);
        patch.setProperty("sample", value, nullptr);
        tree.appendChild(patch, nullptr);
        EXPECT_EQ(rackFromTree(tree).patches[1].sample, "") << juce::JSON::toString(value);
    }

    // A knob text that is a number reads as JUCE turns it into text, unless
    // the number is not finite: then every knob keeps its default.
    const std::pair<juce::var, float> knobs[] = {{0.5, 0.5f},
                                                 {9, 5.0f},
                                                 {std::numeric_limits<double>::quiet_NaN(), 1.0f},
                                                 {-std::numeric_limits<double>::infinity(), 1.0f}};

    for (const auto& [value, first] : knobs)
    {
        juce::ValueTree tree("RACK");
        juce::ValueTree patch("PATCH");
        juce::ValueTree filter("M");
        patch.setProperty("layer", 0, nullptr);
        filter.setProperty("id", 1, nullptr);
        filter.setProperty("type", 14, nullptr); // FILTER: TYPE 0..5, default 1
        filter.setProperty("p", value, nullptr);
        patch.appendChild(filter, nullptr);
        tree.appendChild(patch, nullptr);
        EXPECT_EQ(rackFromTree(tree).patches[0].modules[0].p[0], first) << static_cast<double>(value);
    }
}

TEST(RackTree, HugeCountsStayBoundedAndValid)
{
    // Built with a stream: appending to one juce::String this often is quadratic.
    juce::MemoryOutputStream xml;
    xml << "<RACK><PATCH layer=\"0\">";

    // Forty modules exceed the bound of 32, so ids 33 to 40 must be dropped. Each also carries
    // 2000 knob tokens, far more than a type has knobs.
    for (int i = 1; i <= 40; ++i)
        xml << "<M id=\"" << i << "\" type=\"" << (i % 33) << "\" p=\""
            << juce::String::repeatedString("0.5 ", 2000) << "\"/>";

    // Per round: a repeated ordinary cable, a repeated front cable and a new
    // front cable (owner 6 has no route and is dropped).
    for (int i = 0; i < 20000; ++i)
        xml << "<C a=\"1\" ap=\"0\" b=\"2\" bp=\"0\"/><C a=\"1\" ap=\"0\" b=\"2\" bp=\"0\" front=\"1\"/>"
            << "<C a=\"1\" ap=\"" << (1 + i / 7) << "\" b=\"2\" bp=\"0\" front=\"" << (i % 7) << "\"/>";

    xml << "</PATCH>";

    // The modulus values run one or more steps past the valid ranges, so module 0, modules above
    // 32, param 12 and group 8 turn up regularly among good targets.
    for (int i = 0; i < 20000; ++i)
        xml << "<MORPH layer=\"0\" module=\"" << (i % 50) << "\" param=\"" << (i % 13) << "\" group=\""
            << (i % 9) << "\" range=\"0.5\"/>";

    xml << "</RACK>";

    const Rack rack = readXml(xml.toString());
    EXPECT_EQ(vorl::test::findRackFault(rack), "");
    EXPECT_EQ(rack.patches[0].modules.size(), 32u);
    EXPECT_EQ(rack.patches[0].modules[31].id, 32);

    // Each repeated cable once, then new front cables up to the bound.
    std::vector<Cable> expected = {{1, 0, 2, 0, 1.0f, false, -1}, {1, 0, 2, 0, 1.0f, false, 1}};

    // Follows the numbering of the input: the owner is i % 7 and the output pin 1 + i / 7. Rounds
    // 0 to 5 give pin 1 with owners 0 to 5, round 6 gives nothing, and round 7 starts pin 2. No
    // pair of pin and owner comes twice, so the reader can drop these cables only for the bound.
    for (int i = 0; expected.size() < static_cast<size_t>(kMaxCables); ++i)
        if (i % 7 <= 5)
            expected.push_back({1, 1 + i / 7, 2, 0, 1.0f, false, i % 7});

    EXPECT_TRUE(rack.patches[0].cables == expected);

    // Every distinct (module 1..32, param 0..11, group 0..7) once.
    std::set<std::tuple<int, int, int>> distinct;

    // 50, 13 and 9 share no factor, so all their combinations occur within 50 * 13 * 9 = 5850
    // rounds. That leaves 32 * 12 * 8 = 3072 valid targets, and the remaining rounds only repeat
    // them.
    for (int i = 0; i < 20000; ++i)
        if (i % 50 >= 1 && i % 50 <= 32 && i % 13 < 12 && i % 9 < 8)
            distinct.insert({i % 50, i % 13, i % 9});

    EXPECT_EQ(rack.morphs.size(), distinct.size());
}

// Mutated stored racks, text and tree alike: whatever the reader gets, its
// result keeps every invariant. Fixed seed, so a failure repeats.
TEST(RackTree, MutatedTreesAlwaysReadValid)
{
    std::mt19937 rng(20240611);
    // Returns an index from 0 to n - 1. n must not be zero, since n - 1 would wrap around to the
    // largest size; the callers add one or check for children first.
    const auto pick = [&rng](size_t n)
    { return static_cast<size_t>(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };

    const juce::StringArray seeds = {toXml(rackToTree(makeRichRack())), toXml(rackToTree(makeDefaultRack()))};
    // Holds the borders of the reader's ranges and the values just past them, along with words,
    // blanks and numbers outside int or float.
    const juce::StringArray tokens = {
        "-1",         "0",   "1",    "2",    "3",    "5",          "8",          "9",
        "12",         "31",  "32",   "33",   "40",   "1000",       "-4",         "4.5",
        "nan",        "inf", "-inf", "1e40", "1e9",  "2147483647", "2147483648", "-2147483648",
        "4294967296", "",    " ",    "  ",   "word", "0.5 0.5",    "true"};
    const juce::StringArray properties = {"layer", "next",  "sample", "id",    "type",  "x",     "y",
                                          "role",  "p",     "a",      "ap",    "b",     "bp",    "amount",
                                          "muted", "front", "module", "param", "group", "range", "version"};
    // Several pieces are deliberately incomplete. Some edits therefore break the XML, while others
    // only shift where elements begin and end.
    const juce::StringArray pieces = {"<M id=\"3\" type=\"0\"/>",
                                      "<C a=\"3\" b=\"6\"/>",
                                      "<PATCH layer=\"1\">",
                                      "</PATCH>",
                                      "<MORPH layer=\"0\" module=\"6\" range=\"1\"/>",
                                      "\"",
                                      "<",
                                      ">",
                                      "/>",
                                      " front=\"1000\"",
                                      " x=\"nan\"",
                                      " p=\"1e40 inf\"",
                                      "&amp;"};

    int parsed = 0;
    constexpr int kRounds = 4000;

    for (int round = 0; round < kRounds; ++round)
    {
        // Stays invalid when the mutated text does not parse. Such a round still goes through all
        // the checks below, with the default rack as its result.
        juce::ValueTree tree;

        if (round % 2 == 0)
        {
            // Text: cut, copy and splice pieces of a stored rack.
            juce::String text = seeds[static_cast<int>(pick(2))];

            // Makes one to six edits. The counter is compared before it is decremented, so the
            // body runs exactly that many times even though the type is unsigned.
            for (size_t edits = 1 + pick(6); edits-- > 0;)
            {
                const int length = text.length();
                const int at = static_cast<int>(pick(static_cast<size_t>(length) + 1));
                const int span = static_cast<int>(pick(64));

                switch (pick(4))
                {
                // Cuts up to 63 characters. A span that reaches past the end is cut off there by
                // substring(), so no bounds check is needed.
                case 0:
                    text = text.substring(0, at) + text.substring(at + span);
                    break;
                // Doubles a stretch of up to 504 characters, long enough to repeat whole elements
                // and so to create duplicate ids and cables.
                case 1:
                    text = text.substring(0, at) + text.substring(at, at + span * 8) + text.substring(at);
                    break;
                case 2:
                    text = text.substring(0, at) +
                           pieces[static_cast<int>(pick(static_cast<size_t>(pieces.size())))] +
                           text.substring(at);
                    break;
                default:
                    text = text.substring(0, at) +
                           tokens[static_cast<int>(pick(static_cast<size_t>(tokens.size())))] +
                           text.substring(at);
                    break;
                }
            }

            if (const auto element = parseXmlSafely(text))
            {
                tree = juce::ValueTree::fromXml(*element);
                ++parsed;
            }
        }
        else
        {
            // Tree: set properties to hostile values of every var type, move
            // and duplicate children.
            tree = rackToTree(round % 3 == 0 ? makeDefaultRack() : makeRichRack());

            for (size_t edits = 1 + pick(12); edits-- > 0;)
            {
                // A ValueTree is a handle to shared data, so edits made through node change tree
                // itself.
                juce::ValueTree node = tree;

                // Goes one level down with a chance of two in three and stops at a leaf, so the
                // edits reach the root, the patches, their children and the morph targets.
                while (node.getNumChildren() > 0 && pick(3) != 0)
                    node = node.getChild(static_cast<int>(pick(static_cast<size_t>(node.getNumChildren()))));

                const juce::Identifier name(
                    properties[static_cast<int>(pick(static_cast<size_t>(properties.size())))]);

                switch (pick(6))
                {
                case 0:
                    node.setProperty(name, tokens[static_cast<int>(pick(static_cast<size_t>(tokens.size())))],
                                     nullptr);
                    break;
                case 1:
                    node.setProperty(name, std::uniform_real_distribution<double>(-1e12, 1e12)(rng), nullptr);
                    break;
                case 2:
                    node.setProperty(name, std::numeric_limits<double>::quiet_NaN(), nullptr);
                    break;
                case 3:
                    // The shift makes the number a multiple of 2^20 and usually far too large for
                    // an int, which tests how the reader narrows integers.
                    node.setProperty(name, static_cast<juce::int64>(rng()) << 20, nullptr);
                    break;
                case 4:
                    // The root has no parent and is left alone. A copy is appended because a node
                    // can belong to only one parent at a time.
                    if (node.getParent().isValid())
                        node.getParent().appendChild(node.createCopy(), nullptr);
                    break;
                default:
                    if (node.getNumChildren() > 0)
                        node.removeChild(static_cast<int>(pick(static_cast<size_t>(node.getNumChildren()))),
                                         nullptr);
                    break;
                }
            }
        }

        const Rack rack = rackFromTree(tree);
        const auto fault = vorl::test::findRackFault(rack);
        // Prints the round and the mutated tree, so a failure can be turned into a fixture of its
        // own.
        ASSERT_EQ(fault, "") << "round " << round << "\n" << tree.toXmlString();

        // What was read is valid, so a second trip may only round knob values
        // to the six decimals they are written with.
        const auto withoutKnobs = [](Rack r)
        {
            // The rack is passed by value, so clearing the knobs here does not touch the one under
            // test.
            for (auto& patch : r.patches)
                for (auto& m : patch.modules)
                    m.p = {};

            return r;
        };
        ASSERT_TRUE(withoutKnobs(rackFromTree(rackToTree(rack))) == withoutKnobs(rack)) << "round " << round;
    }

    RecordProperty("mutatedInputs", kRounds);
    RecordProperty("parsedTextInputs", parsed);
    // Half of the rounds mutate text, that is 2000, and more than 200 of them must parse.
    // Otherwise those rounds would mostly test the default rack.
    EXPECT_GT(parsed, kRounds / 20); // the text mutations must still reach the reader
}
