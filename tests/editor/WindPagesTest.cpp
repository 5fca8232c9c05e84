// The layer chips and the wind pages without a display: every control of a
// wind's 48 slots and its TO FILTER switch, for all four winds, on its row
// with its caption, look and role; the knobs a MORPH group can reach; which
// components each page list holds; and what the chips, tabs and hooks do.

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ParamIndex.h"
#include "ui/editor/KarvelinEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace
{

namespace param = vorl::karvelin::param;
namespace fk = vorl::freskavi;
using Editor = VorlKarvelinEditor;

// Indexed by wind number 0 .. 3. The tests join these names to the tooltips in kSlots that begin
// with a blank, so their order must match that of windCards, fronts and the wind rows.
const char* const kWindNames[] = {"NORTE", "SUR", "ORIENTE", "PONIENTE"};

// Chooses the binding list a control is looked up in and the way the test moves it: a slider to a
// value, a box to another item, a button to its other state.
enum class Kind
{
    knob,
    choice,
    toggle
};

using Get = juce::Component& (*)(Editor&, size_t w);

// One expected control of a wind. The same row serves all four winds: control takes the wind
// number, and the row index is worked out from slot and that number at test time.
struct SlotCase
{
    // With -1 the row index comes from param::toFilter instead of param::wind, and the look-up in
    // fk::kBindings is skipped.
    int slot; // -1: TO FILTER
    // A plain function pointer, which the lambdas of the macros below can become because they
    // capture nothing. It finds the control in the editor it is handed, so the table can exist
    // before any editor does.
    Get control;
    Kind kind;
    const char* caption; // "" for none
    bool bipolar;
    const char* tooltip; // the whole tooltip; a leading blank means the wind's name comes first
};

// clang-format off
#define CHIP(m) [](Editor& e, size_t w) -> juce::Component& { return e.layerChips[w + 1].m; }
// Cards and FRONT panels are indexed by the wind itself, while CHIP adds one because layerChips[0]
// belongs to THE KARVELIN. NORTE, wind 0, so has chip 1, card 0 and front 0.
#define CARD(m) [](Editor& e, size_t w) -> juce::Component& { return e.windCards[w].m; }
#define FRONT(m) [](Editor& e, size_t w) -> juce::Component& { return e.fronts[w].m; }
// 49 entries: two on the chip, five on the card (TO FILTER among them) and 42 on the FRONT. A new
// slot needs an entry here, and the counts of 49 and 44 in the tests below change with it.
const SlotCase kSlots[] = {
    {fk::slotOn, CHIP(onKey), Kind::toggle, "", false, " ON: the layer plays (off keeps every setting and its patch)"},
    {fk::slotLevel, CHIP(level), Kind::knob, "", false, " LEVEL"},
    {fk::slotPan, CARD(pan), Kind::knob, "PAN", true, " PAN"},
    {fk::slotOctave, CARD(oct), Kind::knob, "OCT", true, " OCTAVE: the whole layer up or down (-3 .. +3)"},
    {fk::slotKeyLow, CARD(low), Kind::knob, "LOW", false, " KEY LOW: the lowest key the wind takes (THE KEYS below shows every layer's)"},
    {fk::slotKeyHigh, CARD(high), Kind::knob, "HIGH", false, " KEY HIGH: the highest key the wind takes"},
    {fk::slotVoiceMode, FRONT(voice), Kind::choice, "", false, "VOICE: POLY (every voice a whole patch), MONO (the newest note; a held key comes back), LEGATO (notes over each other slide)"},
    {fk::slotVoices, FRONT(voices), Kind::knob, "VOICES", false, "VOICES: how many notes at once in POLY (1 .. 16); the oldest is stolen"},
    {fk::slotUnison, FRONT(unison), Kind::knob, "UNISON", false, "UNISON: 1 .. 4 voices on every note"},
    {fk::slotUniDetune, FRONT(spread), Kind::knob, "SPREAD", false, "SPREAD: how far the UNISON voices drift in pitch and across left and right"},
    {fk::slotGlide, FRONT(glide), Kind::knob, "GLIDE", false, "GLIDE: the pitch slides to each new note (0 .. 2 s)"},
    {fk::slotBend, FRONT(bend), Kind::knob, "BEND", false, "BEND: the pitch wheel's reach (0 .. 24 semitones)"},
    {fk::slotOscMode, FRONT(oscMode), Kind::choice, "", false, "OSC MODE: ANALOG (saw, pulse, triangle, sine, MORPH, x2, SUPER), TABLE (the eight home-made tables), SAMPLE (a sound you load, or the built-in snow), FM (two operators; no preset uses it)"},
    {fk::slotOscWave, FRONT(wave), Kind::choice, "", false, "WAVE: in ANALOG the wave, in TABLE the table, in SAMPLE how it loops, in FM the ratio"},
    {fk::slotOscPitch, FRONT(pitch), Kind::knob, "PITCH", true, "OSC PITCH: in semitones (-36 .. +36)"},
    {fk::slotOscFine, FRONT(fine), Kind::knob, "FINE", true, "OSC FINE: in cents"},
    {fk::slotOscShape, FRONT(shape), Kind::knob, "SHAPE", false, "SHAPE: ANALOG the pulse width or the morph (the middle is the plain wave); TABLE the scan; SAMPLE where it starts; FM the modulator's feedback"},
    {fk::slotOscDetune, FRONT(detune), Kind::knob, "DETUNE", false, "DETUNE: a second copy, detuned (in FM: the modulator beats against the carrier)"},
    {fk::slotOscMod, FRONT(mod), Kind::knob, "SYNC", false, "MOD: ANALOG hard SYNC; TABLE WARP; SAMPLE the loop's LENGTH; FM the DEPTH"},
    {fk::slotOscLevel, FRONT(level), Kind::knob, "LEVEL", false, "OSC LEVEL: into the filter"},
    {fk::slotNoiseColour, FRONT(colour), Kind::knob, "COLOUR", false, "NOISE COLOUR: white to dark"},
    {fk::slotNoiseLevel, FRONT(noise), Kind::knob, "NOISE", false, "NOISE: into the filter with the OSC"},
    {fk::slotFltType, FRONT(filterType), Kind::choice, "", false, "FILTER TYPE: LP 12 (open), LP 24 (round), LADDER (driven, it sings by itself near 100 %), BP, HP, NOTCH"},
    {fk::slotCutoff, FRONT(cutoff), Kind::knob, "CUTOFF", false, "CUTOFF (the sun in LA FRESKAVI)"},
    {fk::slotRes, FRONT(res), Kind::knob, "RES", false, "RESONANCE: how the filter rings at the cut"},
    {fk::slotFltDrive, FRONT(drive), Kind::knob, "DRIVE", false, "DRIVE: pushed into the filter: it saturates before it rings"},
    {fk::slotFltEnv, FRONT(env), Kind::knob, "ENV", true, "ENV: how far the FILTER ENV opens it (below 0: closes it), up to eight octaves"},
    {fk::slotFltKey, FRONT(key), Kind::knob, "KEY", false, "KEY: the filter follows the keys (100 % = an octave per octave)"},
    {fk::slotFltVel, FRONT(vel), Kind::knob, "VEL", false, "VEL: how much how hard you play opens the ENV"},
    {fk::slotFA, FRONT(filterEnv[0]), Kind::knob, "A", false, "FILTER ENV ATTACK"},
    {fk::slotFD, FRONT(filterEnv[1]), Kind::knob, "D", false, "FILTER ENV DECAY"},
    {fk::slotFS, FRONT(filterEnv[2]), Kind::knob, "S", false, "FILTER ENV SUSTAIN"},
    {fk::slotFR, FRONT(filterEnv[3]), Kind::knob, "R", false, "FILTER ENV RELEASE"},
    {fk::slotAA, FRONT(ampEnv[0]), Kind::knob, "A", false, "AMP ENV ATTACK"},
    {fk::slotAD, FRONT(ampEnv[1]), Kind::knob, "D", false, "AMP ENV DECAY"},
    {fk::slotAS, FRONT(ampEnv[2]), Kind::knob, "S", false, "AMP ENV SUSTAIN"},
    {fk::slotAR, FRONT(ampEnv[3]), Kind::knob, "R", false, "AMP ENV RELEASE"},
    {fk::slotAVel, FRONT(ampVel), Kind::knob, "VEL", false, "AMP VEL: how much how hard you play sets how loud"},
    {fk::slotLfoWave, FRONT(lfoWave), Kind::choice, "", false, "LFO WAVE: SINE, TRIANGLE, SAW, RAMP, SQUARE, S&H (held), DRIFT (wandered between)"},
    {fk::slotLfoRate, FRONT(rate), Kind::knob, "RATE", false, "LFO RATE (FREE)"},
    {fk::slotLfoSync, FRONT(lfoSync), Kind::choice, "", false, "LFO SYNC: FREE (RATE in Hz) or in time with the song (4 BAR .. 1/32, T = triplet)"},
    {fk::slotLfoDest, FRONT(lfoDest), Kind::choice, "", false, "LFO DEST: where it goes: PITCH, CUTOFF, SHAPE, AMP, PAN (in ZE ZIDUZ: the dashed cables)"},
    {fk::slotLfoAmount, FRONT(amount), Kind::knob, "AMOUNT", false, "LFO AMOUNT: how far it reaches its DEST"},
    {fk::slotArpOn, FRONT(arp), Kind::toggle, "", false, "ARP: the wind's keys become a pattern in time with the song (off keeps every setting)"},
    {fk::slotArpMode, FRONT(arpMode), Kind::choice, "", false, "ARP MODE: UP, DOWN, UP DOWN, RANDOM, AS PLAYED"},
    {fk::slotArpRate, FRONT(arpRate), Kind::choice, "", false, "ARP RATE: 1/4 .. 1/32, T = triplet"},
    {fk::slotArpOct, FRONT(octaves), Kind::knob, "OCTAVES", false, "ARP OCTAVES: 1 .. 4"},
    {fk::slotArpGate, FRONT(gate), Kind::knob, "GATE", false, "ARP GATE: how long each step sounds"},
    {-1, CARD(toFilter), Kind::toggle, "", false, " TO FILTER: the wind also goes through THE KARVELIN's FILTER (04: CUTOFF, RES, POLES, DRIVE, SPLIT, and the lanes and LFOs on them), after its own. Off keeps it as it was"},
};
#undef CHIP
#undef CARD
#undef FRONT
// clang-format on

class WindPages : public ::testing::Test
{
protected:
    // Must stay declared before the editor, which is built from it: members are constructed in
    // this order and destroyed in reverse, so the processor is there for the editor's whole life.
    VorlKarvelinProcessor processor;
    // GoogleTest builds a new fixture for each TEST_F, so the knobs, pages and flags one test
    // changes do not reach the next one.
    Editor editor{processor};

    // The row's value in its own units, not the 0 .. 1 of the host: the tests compare it directly
    // with a slider's value or a box's item index.
    float raw(int index) const { return processor.rawValues[static_cast<size_t>(index)]->load(); }

    // Walks the whole list instead of stopping at the first match, so that it can count. A control
    // missing from the list also gives -2, which equals no row index, so a comparison with the
    // expected row fails in both cases.
    template <typename Pairs> static int boundIndex(const Pairs& list, const juce::Component* c)
    {
        int found = -1, n = 0;
        for (const auto& [control, index] : list)
            if (control == c)
            {
                found = index;
                ++n;
            }
        return n == 1 ? found : -2; // -2: bound twice
    }

    // The text of the first entry for this slider. A slider without an entry gives an empty
    // string, which is how the "" captions of kSlots and the captionless LEVEL faders match.
    juce::String caption(const juce::Slider* s) const
    {
        for (const auto& [slider, text] : editor.knobCaptions)
            if (slider == s)
                return text;
        return {};
    }

    // Compares addresses only, so it can be asked about any component. A choice box is then simply
    // not found, which is what the test expects of it.
    bool reaches(const juce::Component* c) const
    {
        return std::any_of(editor.reachKnobs.begin(), editor.reachKnobs.end(),
                           [c](const auto& pair) { return pair.first == c; });
    }
};

// Every control of the four winds' slots and TO FILTER: its row (bound in
// the list of its kind, with its "midiTarget", and moving that very row
// when the control moves), caption, tooltip, look and whether MORPH reaches it.
TEST_F(WindPages, EveryWindSlotHasItsControlOnItsRow)
{
    // The two counts work together: 49 entries and 49 different slot values mean that no slot is
    // entered twice. A slot copied by mistake would leave the set at 48.
    EXPECT_EQ(std::size(kSlots), 49u);
    std::set<int> slots;
    for (const auto& c : kSlots)
        slots.insert(c.slot);
    EXPECT_EQ(slots.size(), 49u);

    for (size_t w = 0; w < 4; ++w)
        for (const auto& c : kSlots)
        {
            const int wind = static_cast<int>(w);
            // Both calls give an index into the same parameter rows, so everything below treats TO
            // FILTER like any other slot.
            const int index = c.slot < 0 ? param::toFilter(wind) : param::wind(wind, c.slot);
            auto& control = c.control(editor, w);
            const auto where = juce::String(kWindNames[w]) + " slot " + juce::String(c.slot);
            SCOPED_TRACE(where.toStdString());

            // The controls of all pages are direct children of the one content component, whatever
            // page they belong to. The child scans in the other tests rely on this.
            EXPECT_EQ(control.getParentComponent(), &editor.content);
            // A property that was not set reads as 0 when cast to int, so a control without its
            // "midiTarget" fails here too: the wind rows lie far above 0.
            EXPECT_EQ(static_cast<int>(control.getProperties()["midiTarget"]), index);
            // A leading blank asks for the wind's name: " LEVEL" becomes "SUR LEVEL" for wind 1.
            // The text is made a juce::String first because two plain char pointers cannot be
            // added.
            const juce::String tip =
                c.tooltip[0] == ' ' ? kWindNames[w] + juce::String(c.tooltip) : juce::String(c.tooltip);
            // A cast to a reference throws when the type is wrong, so a control of an unexpected
            // class fails the test instead of giving a null pointer to use.
            EXPECT_EQ(dynamic_cast<juce::SettableTooltipClient&>(control).getTooltip(), tip);
            // A missing property casts to false, so a control that is not bipolar need not carry
            // the property at all.
            EXPECT_EQ(static_cast<bool>(control.getProperties()["bipolar"]), c.bipolar);

            // The slot test has to come first: -1 cast to size_t would index far outside
            // kBindings. A slot with a role is one tied to a module of the wind's patch, and among
            // the knobs exactly these must be in reachKnobs.
            const bool bound =
                c.slot >= 0 && fk::kBindings[static_cast<size_t>(c.slot)].role != fk::kRoleNone;
            switch (c.kind)
            {
            case Kind::knob:
            {
                // The reference cast doubles as the check that an entry marked knob really is a
                // slider. The other two cases do the same for boxes and buttons.
                auto& slider = dynamic_cast<juce::Slider&>(control);
                EXPECT_EQ(boundIndex(editor.boundKnobs, &slider), index);
                EXPECT_EQ(caption(&slider), c.caption);
                EXPECT_EQ(control.getProperties()["side"].toString(), "text");
                EXPECT_EQ(reaches(&slider), bound);
                // Moving the knob moves its row.
                const double target =
                    slider.getMinimum() + 0.37 * (slider.getMaximum() - slider.getMinimum());
                // The synchronous notification runs the slider's listeners before the call
                // returns, so the row can be read on the next line without a message loop. For OSC
                // PITCH, -36 .. +36, the target is -36 + 0.37 * 72 = -9.36.
                slider.setValue(target, juce::sendNotificationSync);
                // Compared with what the slider reports, not with target, because a slider may
                // snap to its step. The tolerance grows with the value, to allow for the row being
                // a float: 0.0002 at 1, about 0.001 at 9.
                EXPECT_NEAR(raw(index), slider.getValue(), 1.0e-4 * (1.0 + std::abs(slider.getValue())));
                break;
            }
            case Kind::choice:
            {
                auto& box = dynamic_cast<juce::ComboBox&>(control);
                EXPECT_EQ(boundIndex(editor.boundChoices, &box), index);
                EXPECT_FALSE(reaches(&box));
                // Selecting item 1 below needs at least two items. ASSERT leaves the whole test
                // here, while an EXPECT would let it go on with an index that is not there.
                ASSERT_GE(box.getNumItems(), 2);
                // Has to differ from the present choice, because a box sends no change when its
                // own item is selected again. Item 1 gives 0, and any other item gives 1.
                const int pick = box.getSelectedItemIndex() == 1 ? 0 : 1;
                box.setSelectedItemIndex(pick, juce::sendNotificationSync);
                // The row holds the item's index counted from 0, not the box's item id, which
                // starts at 1.
                EXPECT_EQ(juce::roundToInt(raw(index)), pick);
                break;
            }
            case Kind::toggle:
            {
                auto& button = dynamic_cast<juce::Button&>(control);
                EXPECT_EQ(boundIndex(editor.boundToggles, &button), index);
                EXPECT_EQ(control.getProperties()["style"].toString(), "light");
                EXPECT_TRUE(button.getClickingTogglesState());
                // On and off are read from the float row with 0.5 as the border. Starting from the
                // present state makes the test independent of the row's default.
                const bool was = raw(index) > 0.5f;
                button.setToggleState(!was, juce::sendNotificationSync);
                EXPECT_EQ(raw(index) > 0.5f, !was);
                break;
            }
            }
        }
}

TEST_F(WindPages, EachLayerRowHasOneControlAndLoadAndSnowHaveNone)
{
    // Counts the children that name each row. Looking up a row nobody named creates a 0 in the
    // map, so a row without a control shows up as a count of 0 in the loop below.
    std::map<int, int> count;
    // The contains() test is needed because a child without the property would read as 0 and be
    // counted for row 0.
    for (auto* child : editor.content.getChildren())
        if (child->getProperties().contains("midiTarget"))
            ++count[static_cast<int>(child->getProperties()["midiTarget"])];
    // 409 .. 618 but THE KARVELIN's key range, which the key strip edits.
    for (int i = param::karvelinOn; i < vorl::karvelin::kNumParams; ++i)
    {
        // A 0 for the two key range rows is a demand as well: a knob added for them would fail
        // here. For the other rows, 2 fails just like 0, so two controls cannot claim one row.
        const int want = i == param::karvelinKeyLow || i == param::karvelinKeyHigh ? 0 : 1;
        EXPECT_EQ(count[i], want) << "row " << i;
    }
    // LOAD and SNOW are actions on a wind's sample, not parameters, so they must not look like
    // MIDI targets. They are still children of the content and belong to the FRONT's list.
    for (auto& front : editor.fronts)
        for (juce::TextButton* key : {&front.load, &front.snow})
        {
            EXPECT_FALSE(key->getProperties().contains("midiTarget"));
            EXPECT_EQ(key->getProperties()["style"].toString(), "pill");
            EXPECT_EQ(key->getParentComponent(), &editor.content);
        }
    EXPECT_EQ(
        editor.fronts[2].load.getTooltip(),
        "LOAD: a sound of yours for SAMPLE (WAV, AIFF, FLAC). It is played from middle C. One undo step");
    EXPECT_EQ(editor.fronts[2].snow.getTooltip(), "SNOW: back to the built-in snow (a breathed tone)");

    // OSC WAVE is a number 0..7 without choice names of its own: its box
    // still has the eight waves, and follows the row.
    for (size_t w = 0; w < 4; ++w)
    {
        // The box's ids are the row's values plus one: value 7 shows as id 8, and id 3 writes the
        // value 2. Both directions are tried, the row moving the box and the box moving the row.
        auto& wave = editor.fronts[w].wave;
        ASSERT_EQ(wave.getNumItems(), 8);
        auto* row = processor.params[static_cast<size_t>(param::wind(static_cast<int>(w), fk::slotOscWave))];
        // setValueNotifyingHost takes the normalised 0 .. 1 value, so the 7 is converted first.
        // The next line reads the box at once, so it has to follow without waiting for a message
        // loop.
        row->setValueNotifyingHost(row->convertTo0to1(7.0f));
        EXPECT_EQ(wave.getSelectedId(), 8);
        wave.setSelectedId(3, juce::sendNotificationSync);
        EXPECT_EQ(row->convertFrom0to1(row->getValue()), 2.0f);
    }

    // The panels' own lists: five on a card, 44 on a FRONT, each once.
    for (size_t w = 0; w < 4; ++w)
    {
        const auto& card = editor.windCards[w];
        // A comparison of whole vectors, so the order counts as well as the members: PAN, OCT,
        // LOW, HIGH, TO FILTER.
        EXPECT_EQ(card.components,
                  (std::vector<juce::Component*>{&editor.windCards[w].pan, &editor.windCards[w].oct,
                                                 &editor.windCards[w].low, &editor.windCards[w].high,
                                                 &editor.windCards[w].toFilter}));
        const auto& front = editor.fronts[w].components;
        // 42 slots of kSlots lie on the FRONT, and LOAD and SNOW make 44. The set on the next line
        // would shrink if one component were listed twice.
        EXPECT_EQ(front.size(), 44u);
        EXPECT_EQ(std::set<juce::Component*>(front.begin(), front.end()).size(), 44u);
        EXPECT_EQ(front.front(), &editor.fronts[w].oscMode);
        EXPECT_EQ(front.back(), &editor.fronts[w].snow);
    }
}

TEST_F(WindPages, MorphReachesTwentyFiveKnobsOfEachWind)
{
    // Four winds of 25 knobs. The later comparison with want is by sets, which hide repeats;
    // together with this total it also shows that no row is listed twice.
    ASSERT_EQ(editor.reachKnobs.size(), 100u);
    std::set<int> want;
    // Relies on the slot numbers running in the order of kSlots: PITCH to NOISE is 8 slots and
    // CUTOFF to AMP VEL is 15. RATE and AMOUNT are added singly because the choices SYNC and DEST
    // come between them, which gives 25.
    for (int slot = fk::slotOscPitch; slot <= fk::slotNoiseLevel; ++slot)
        want.insert(slot);
    for (int slot = fk::slotCutoff; slot <= fk::slotAVel; ++slot)
        want.insert(slot);
    want.insert(fk::slotLfoRate);
    want.insert(fk::slotLfoAmount);
    ASSERT_EQ(want.size(), 25u);

    std::map<int, std::set<int>> byWind;
    int lastWind = 0;
    for (const auto& [slider, index] : editor.reachKnobs)
    {
        // Undoes param::wind: the quotient by kWindRows is the wind and the remainder the slot. An
        // index 2 * kWindRows + 5 above the first wind row is slot 5 of wind 2.
        const int wind = (index - param::wind(0, 0)) / param::kWindRows;
        ASSERT_TRUE(wind >= 0 && wind < 4) << index;
        // Winds may repeat but not go back, so all of NORTE's knobs come before SUR's. The two
        // checks after the loop pin the ends of the list: PITCH of the first wind and AMOUNT of
        // the last.
        EXPECT_GE(wind, lastWind) << "the list keeps the binding order, wind by wind";
        lastWind = wind;
        byWind[wind].insert((index - param::wind(0, 0)) % param::kWindRows);
        EXPECT_EQ(static_cast<int>(slider->getProperties()["midiTarget"]), index);
    }
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ(byWind[w], want) << kWindNames[w];
    EXPECT_EQ(editor.reachKnobs.front().first, &editor.fronts[0].pitch);
    EXPECT_EQ(editor.reachKnobs.back().first, &editor.fronts[3].amount);
}

TEST_F(WindPages, PageListsHoldEachPagesOwnComponents)
{
    // Sets make the many membership questions below simple, and comparing their sizes with the
    // vectors shows that neither list holds a component twice.
    const std::set<juce::Component*> karvelin(editor.karvelinPageComponents.begin(),
                                              editor.karvelinPageComponents.end());
    const std::set<juce::Component*> winds(editor.windPageComponents.begin(),
                                           editor.windPageComponents.end());
    EXPECT_EQ(karvelin.size(), editor.karvelinPageComponents.size());
    EXPECT_EQ(winds.size(), editor.windPageComponents.size());

    // Both lists are in the Content's child order.
    const auto& children = editor.content.getChildren();
    // True if the positions rise strictly. A component that is not a child has position -1, which
    // is not above the starting value of last, so it makes the answer false even as the first
    // entry.
    const auto inChildOrder = [&children](const std::vector<juce::Component*>& list)
    {
        int last = -1;
        for (auto* c : list)
        {
            const int at = children.indexOf(c);
            if (at <= last)
                return false;
            last = at;
        }
        return true;
    };
    EXPECT_TRUE(inChildOrder(editor.karvelinPageComponents));
    EXPECT_TRUE(inChildOrder(editor.windPageComponents));

    // In neither list: the chips, the top bar and what every page shares.
    std::vector<const juce::Component*> neither{
        &editor.thanksSpot,  &editor.prevPresetKey,  &editor.nextPresetKey, &editor.presetKey,
        &editor.saveKey,     &editor.midiKey,        &editor.skinKey,       &editor.randomKey,
        &editor.undoKey,     &editor.redoKey,        &editor.historyKey,    &editor.resetKey,
        &editor.padKey,      &editor.keepKey,        &editor.marolaStrip,   &editor.echoKey,
        &editor.echoTimeBox, &editor.spaceLevelKnob, &editor.outKnob,       &editor.mixLockKey,
        &editor.marolaKey,   &editor.routeBox,       &editor.tideShapeBox,  &editor.padXSlider,
        &editor.ferryKnob};
    // The three members have different types, so each is cast to the common base pointer for the
    // braced list to have one element type.
    for (const auto& chip : editor.layerChips)
        for (const juce::Component* c : {static_cast<const juce::Component*>(&chip.pageKey),
                                         static_cast<const juce::Component*>(&chip.onKey),
                                         static_cast<const juce::Component*>(&chip.level)})
            neither.push_back(c);
    for (const auto* c : neither)
    {
        // The sets hold non-const pointers, so the const has to come off for the look-up. Only the
        // address is used.
        EXPECT_EQ(karvelin.count(const_cast<juce::Component*>(c)), 0u) << c->getName();
        EXPECT_EQ(winds.count(const_cast<juce::Component*>(c)), 0u) << c->getName();
    }
    // Every row from ECHO to the crossing's pad stays on every page.
    for (auto* child : children)
    {
        // A child without the property gives a void var, for which isInt() is false, so untagged
        // children are passed over and not taken for row 0.
        const auto& target = child->getProperties()["midiTarget"];
        if (target.isInt() && static_cast<int>(target) >= param::echoOn &&
            static_cast<int>(target) <= param::marolaPadY)
        {
            EXPECT_TRUE(karvelin.count(child) == 0 && winds.count(child) == 0) << static_cast<int>(target);
        }
    }

    // THE KARVELIN's own page.
    for (juce::Component* c :
         {static_cast<juce::Component*>(&editor.karvelinView),
          static_cast<juce::Component*>(&editor.stepKeys), static_cast<juce::Component*>(&editor.recKey),
          static_cast<juce::Component*>(&editor.holdKey), static_cast<juce::Component*>(&editor.tempoKnob),
          static_cast<juce::Component*>(&editor.lfoScopes[3]),
          static_cast<juce::Component*>(&editor.laneDest[2])})
        EXPECT_EQ(karvelin.count(c), 1u);

    // The wind pages': tabs, viewport, views, cards, FRONT panels, MORPH,
    // macros and variations.
    std::vector<juce::Component*> wind{&editor.frontTab,      &editor.rackTab,    &editor.rackViewport,
                                       &editor.freskaviView,  &editor.keysStrip,  &editor.morphEditKey,
                                       &editor.morphClearKey, &editor.macro1Knob, &editor.macro2Knob};
    // With the nine components above, these 24 and the 4 * (5 + 44) = 196 of the cards and FRONT
    // panels, the expected list comes to 229.
    for (size_t i = 0; i < 8; ++i)
    {
        wind.push_back(&editor.morphKeys[i]);
        wind.push_back(&editor.morphSources[i]);
        wind.push_back(&editor.variationKeys[i]);
    }
    for (size_t w = 0; w < 4; ++w)
    {
        wind.insert(wind.end(), editor.windCards[w].components.begin(), editor.windCards[w].components.end());
        wind.insert(wind.end(), editor.fronts[w].components.begin(), editor.fronts[w].components.end());
    }
    for (auto* c : wind)
        EXPECT_EQ(winds.count(c), 1u) << c->getName();
    // All expected components were found above, so an equal count means that the list has nothing
    // more. A component newly given to the wind pages must be added to the vector here.
    EXPECT_EQ(winds.size(), wind.size()) << "nothing else is a wind page's own";

    // Every child of the Content is in one list, or shared.
    for (auto* child : children)
    {
        // A child in neither list is allowed, since that is how the shared controls look. Being in
        // both is not: one component would then belong to two pages.
        const bool inBoth = karvelin.count(child) != 0 && winds.count(child) != 0;
        EXPECT_FALSE(inBoth);
    }
    // The rack view itself is not among the expected components: it sits inside the viewport,
    // which is in the list and carries it.
    EXPECT_EQ(editor.rackViewport.getViewedComponent(), &editor.rackView);
}

TEST_F(WindPages, ChipsTabsAndHooksActOnThePages)
{
    // The chips: THE KARVELIN's, then the winds', each a tab that the pages
    // light; the LEVEL is a fader, every other knob built here is rotary.
    const char* names[] = {"THE KARVELIN", "NORTE", "SUR", "ORIENTE", "PONIENTE"};
    // Chip j opens page j - 1, so THE KARVELIN is page -1 and the winds are pages 0 .. 3. Keep
    // this shift in mind wherever a chip number and a wind number meet.
    for (int j = 0; j < 5; ++j)
    {
        auto& chip = editor.layerChips[static_cast<size_t>(j)];
        EXPECT_EQ(chip.pageKey.getButtonText(), names[j]);
        EXPECT_EQ(chip.pageKey.getProperties()["style"].toString(), "tab");
        // A click must not flip the key's own light, because the light follows the page: a second
        // click on the open page would otherwise switch it off.
        EXPECT_FALSE(chip.pageKey.getClickingTogglesState());
        EXPECT_EQ(chip.onKey.getButtonText(), "ON");
        EXPECT_EQ(chip.level.getSliderStyle(), juce::Slider::LinearHorizontal);
        EXPECT_TRUE(caption(&chip.level).isEmpty());
        // Calls the handler directly, so neither a mouse nor a message loop is needed. Page and
        // processor.shownPage must both have changed by the time it returns.
        chip.pageKey.onClick();
        EXPECT_EQ(editor.page, j - 1) << names[j];
        EXPECT_EQ(processor.shownPage, j - 1);
    }
    EXPECT_EQ(editor.layerChips[0].onKey.getTooltip(),
              "THE KARVELIN ON: the layer plays (off keeps every setting)");
    // kSlots covers the chips of the four winds. The first chip's ON and LEVEL are tied to THE
    // KARVELIN's own rows and are checked here.
    EXPECT_EQ(boundIndex(editor.boundToggles, &editor.layerChips[0].onKey), param::karvelinOn);
    EXPECT_EQ(boundIndex(editor.boundKnobs, &editor.layerChips[0].level), param::karvelinLevel);
    EXPECT_EQ(static_cast<int>(editor.layerChips[0].onKey.getProperties()["midiTarget"]), param::karvelinOn);
    EXPECT_EQ(static_cast<int>(editor.layerChips[0].level.getProperties()["midiTarget"]),
              param::karvelinLevel);
    EXPECT_TRUE(editor.layerChips[0].pageKey.getTooltip().endsWith("Click: its page. cmd-0"));
    // Chip 3 is wind 2, ORIENTE. The lines after it show that windTip clamps its argument: -4
    // reads as 0 and 9 as 3.
    EXPECT_EQ(editor.layerChips[3].pageKey.getTooltip(), Editor::windTip(2));
    EXPECT_EQ(Editor::windTip(-4), Editor::windTip(0));
    EXPECT_EQ(Editor::windTip(9), Editor::windTip(3));
    EXPECT_EQ(Editor::windTip(0), "NORTE: the north wind. Click: its page (FRONT, ZE ZIDUZ). cmd-1");
    EXPECT_EQ(Editor::windTip(3), "PONIENTE: the west wind. Click: its page. cmd-4");
    for (const auto& [slider, index] : editor.boundKnobs)
    {
        // The slider is captured as s = slider because a name from a structured binding cannot be
        // captured directly by a lambda in C++17.
        const bool chipLevel = std::any_of(editor.layerChips.begin(), editor.layerChips.end(),
                                           [s = slider](const auto& chip) { return &chip.level == s; });
        if (!chipLevel && index >= param::karvelinOn)
        {
            EXPECT_EQ(slider->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag) << index;
        }
    }

    // ZE ZIDUZ and FRONT on a wind page; the ice's crack opens ZE ZIDUZ.
    editor.layerChips[2].pageKey.onClick();
    // Empties the status line, so that the text found after the click can come only from the tab.
    // The same is done before FRONT, which must leave the line empty.
    editor.say({});
    editor.rackTab.onClick();
    EXPECT_TRUE(editor.rackShown);
    EXPECT_TRUE(editor.statusText.startsWith("ZE ZIDUZ  |  SUR  |  "));
    editor.say({});
    editor.frontTab.onClick();
    EXPECT_FALSE(editor.rackShown);
    EXPECT_EQ(editor.page, 1);
    EXPECT_TRUE(editor.statusText.isEmpty());
    // An empty std::function throws when called, so the hook is tested first. FRONT has just set
    // rackShown to false, so the true found afterwards is the hook's work.
    ASSERT_TRUE(editor.freskaviView.onIce);
    editor.freskaviView.onIce();
    EXPECT_TRUE(editor.rackShown);

    // The views' status texts reach the status line.
    for (auto* hook : {&editor.freskaviView.onSay, &editor.rackView.onSay, &editor.keysStrip.onSay})
    {
        ASSERT_TRUE(*hook);
        (*hook)("A TEXT");
        EXPECT_EQ(editor.statusText, "A TEXT");
        // Clears the line before the next hook, which would otherwise pass on the text its
        // forerunner left.
        editor.say({});
    }
    EXPECT_TRUE(editor.freskaviView.onMidiMenu);

    // The rack view's knob gestures set a reach only while EDIT is on.
    ASSERT_TRUE(editor.rackView.morphGroup);
    // Set directly, without the keys, to test the callback alone. It must read both fields at the
    // time of each call, since they change between the calls: -1 with EDIT off, 5 with EDIT on.
    editor.morphGroup = 5;
    editor.morphEdit = false;
    EXPECT_EQ(editor.rackView.morphGroup(), -1);
    editor.morphEdit = true;
    EXPECT_EQ(editor.rackView.morphGroup(), 5);
    editor.morphEdit = false;
    EXPECT_TRUE(processor.onRepaint);
}

TEST_F(WindPages, MorphBoxMacrosAndVariationKeys)
{
    for (size_t g = 0; g < 8; ++g)
    {
        // Labels and tooltips count from 1 and indices from 0: morphKeys[6] is the key marked 7
        // and picks group 6.
        const juce::String n(static_cast<int>(g) + 1);
        auto& key = editor.morphKeys[g];
        EXPECT_EQ(key.getButtonText(), n);
        EXPECT_EQ(key.getProperties()["style"].toString(), "light");
        EXPECT_FALSE(key.getClickingTogglesState());
        EXPECT_TRUE(key.getTooltip().startsWith("MORPH " + n + ": pick this group."));
        // The picked group is a state of the editor and not a parameter row, so its key offers no
        // MIDI target. The group's SOURCE box does have a row, one per group, counted up from
        // kFirstMorphSource.
        EXPECT_FALSE(key.getProperties().contains("midiTarget"));

        auto& box = editor.morphSources[g];
        EXPECT_EQ(static_cast<int>(box.getProperties()["midiTarget"]),
                  param::kFirstMorphSource + static_cast<int>(g));
        EXPECT_EQ(box.getNumItems(), 8);
        EXPECT_EQ(box.getItemText(4), "MACRO 1");
        EXPECT_TRUE(box.getTooltip().startsWith("MORPH " + n + " SOURCE: what moves the group"));

        auto& v = editor.variationKeys[g];
        EXPECT_EQ(v.getButtonText(), n);
        EXPECT_EQ(v.getProperties()["style"].toString(), "light");
        EXPECT_FALSE(v.getClickingTogglesState());
        // The target does not depend on g: all eight variation keys share one MIDI action.
        EXPECT_EQ(static_cast<int>(v.getProperties()["midiTarget"]), param::kFirstMidiAction + 5);
        EXPECT_TRUE(v.getTooltip().startsWith("VARIATION " + n + ": the winds' knobs and patches"));
    }
    EXPECT_EQ(editor.morphEditKey.getButtonText(), "EDIT");
    // EDIT keeps its own on and off state, unlike the group and variation keys above, whose clicks
    // do not toggle them.
    EXPECT_TRUE(editor.morphEditKey.getClickingTogglesState());
    EXPECT_EQ(editor.morphEditKey.getProperties()["style"].toString(), "light");
    EXPECT_EQ(editor.morphClearKey.getButtonText(), "CLEAR");
    EXPECT_EQ(editor.morphClearKey.getProperties()["style"].toString(), "pill");
    EXPECT_FALSE(editor.morphEditKey.getProperties().contains("midiTarget"));

    // Picking a group and lighting EDIT reach the rack view's question.
    editor.morphKeys[6].onClick();
    EXPECT_EQ(editor.morphGroup, 6);
    // The notification has to carry the key's new state into editor.morphEdit before the call
    // returns. The rack view's callback then answers with group 6, picked just above.
    editor.morphEditKey.setToggleState(true, juce::sendNotificationSync);
    EXPECT_TRUE(editor.morphEdit);
    EXPECT_EQ(editor.rackView.morphGroup(), 6);
    editor.morphEditKey.setToggleState(false, juce::sendNotificationSync);
    EXPECT_FALSE(editor.morphEdit);

    EXPECT_EQ(boundIndex(editor.boundKnobs, &editor.macro1Knob), param::macro1);
    EXPECT_EQ(boundIndex(editor.boundKnobs, &editor.macro2Knob), param::macro2);
    EXPECT_EQ(caption(&editor.macro1Knob), "MACRO 1");
    EXPECT_EQ(caption(&editor.macro2Knob), "MACRO 2");
    EXPECT_EQ(editor.macro2Knob.getTooltip(), "MACRO 2: a second hand");
    // A macro moves groups, being one of the items in the SOURCE boxes, and is not itself a knob
    // that a group can reach.
    EXPECT_FALSE(reaches(&editor.macro1Knob));
}

// The editor goes before the processor and the processor outlives it: no
// callback of the wind pages is left behind, and the viewport has let go of
// the rack view.
TEST(WindPagesLifetime, TheEditorLeavesNothingBehind)
{
    // Built by hand and not through the fixture, because there both objects live to the end of the
    // test. The inner block destroys the editor while the processor can still be looked at.
    VorlKarvelinProcessor processor;
    {
        Editor editor(processor);
        ASSERT_TRUE(processor.onRepaint);
        // Uses a wind knob once, so the editor goes away after its bindings have done some work
        // and not fresh from construction.
        editor.fronts[1].cutoff.setValue(0.5, juce::sendNotificationSync);
    }
    // The callback belongs to the destroyed editor. If it were still set, the processor's next
    // repaint request would call into freed memory.
    EXPECT_FALSE(processor.onRepaint);
    // The parameter tree still takes changes with no editor listening.
    processor.params[static_cast<size_t>(param::wind(1, fk::slotCutoff))]->setValueNotifyingHost(0.25f);
}

} // namespace
