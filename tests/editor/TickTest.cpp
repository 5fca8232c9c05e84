// The editor's tick without a display: the hint chain, the heard marks and
// their thresholds, the REC key, the FRONT controls enabled by the patch's
// roles, the wind record's copy under its lock, and the painting: two paints
// of one state are the same picture, and the wind pictures' geometry.

#include "engines/freskavi/ModuleSpec.h"
#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ParamIndex.h"
#include "engines/karvelin/Params.h"
#include "support/StdoutCapture.h"
#include "ui/editor/KarvelinEditor.h"
#include "ui/editor/WindPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{

namespace param = vorl::karvelin::param;
namespace fk = vorl::freskavi;
using Editor = VorlKarvelinEditor;

// The fixture pairs a real processor with an editor on it. Its helpers write the two sides that
// the heard marks compare: a parameter's own value through set(), and the value the last block
// used through blockValues. Tests call tick(), updateHint() or updateHeard() themselves, so each
// step happens at a known point.
class EditorTick : public ::testing::Test
{
protected:
    VorlKarvelinProcessor processor;
    // Declared after the processor because it refers to it: members are built in order and
    // destroyed in reverse, so the processor outlives the editor.
    Editor editor{processor};

    void set(int index, float plain) { processor.setParameterPlain(index, plain); }
    juce::RangedAudioParameter& p(int index) { return *processor.params[static_cast<size_t>(index)]; }
    // The block heard `normalised` for parameter `index`.
    void blockAt(int index, float normalised)
    {
        // blockValues holds plain units, as rawValues does, so a normalised position goes through
        // the parameter's own range first.
        processor.blockValues[static_cast<size_t>(index)].store(p(index).convertFrom0to1(normalised));
    }
    // For switches and choices, where the plain value (0, 1, a choice index) is the natural thing
    // to write.
    void blockPlain(int index, float plain)
    {
        processor.blockValues[static_cast<size_t>(index)].store(plain);
    }
    // The last block ran at a fixed stamp; `updateHeard` is asked `age` later.
    static constexpr juce::uint32 kStamp = 100000;
    void heardAfter(juce::uint32 age)
    {
        // Both the block's stamp and the "now" passed to updateHeard() are made up, so the age is
        // exact and no test depends on the real clock. An age of 399 gives 100000 against 100399.
        processor.blockValuesMs = kStamp;
        editor.updateHeard(kStamp + age);
    }
    // Every knob's and switch's block value as its own value: nothing differs.
    void blockAsRaw()
    {
        // Run first, this leaves the parameter a test changes afterwards as the only difference;
        // otherwise whatever blockValues started with would be compared too.
        for (int i = 0; i < vorl::karvelin::kNumParams; ++i)
            processor.blockValues[static_cast<size_t>(i)].store(
                processor.rawValues[static_cast<size_t>(i)]->load());
    }
};

// --- hint line ---

struct HintCase
{
    const char* what;
    // Applied to a newly built processor, so a case states everything that departs from the
    // defaults.
    std::function<void(VorlKarvelinProcessor&)> state;
    // The whole expected line, compared exactly; an empty string means there is nothing to say.
    const char* hint;
};

// Only one reason is shown at a time, so the order of the chain matters. Several cases make two
// reasons true at once to pin that order: no notes beats MAROLA without shores, levels down beats
// OUT at its minimum, and LFO 1 beats LFO 3.
TEST_F(EditorTick, HintChainSaysTheFirstThingThatKeepsTheSoundFromBeingHeard)
{
    // Writing the engine's counter stands for a played note without sending MIDI or running a
    // block.
    const auto noted = [](VorlKarvelinProcessor& pr) { pr.mainEngine.noteOnCount.store(1); };
    const auto silent = [](VorlKarvelinProcessor& pr)
    {
        for (int i : {param::osc1Level, param::osc2Level, param::noise})
            pr.setParameterPlain(i, 0.0f);
    };
    const char* noNotes = "NO NOTES YET  |  PLAY ONE, OR DOUBLE-CLICK THE MELT (HOLD)";
    const char* noSources = "EVERY OSCILLATOR LEVEL IS DOWN  |  NOTHING GOES INTO THE FILTER";
    const HintCase cases[] = {
        {"nothing played yet", [](VorlKarvelinProcessor&) {}, noNotes},
        {"a note played: nothing to say", noted, ""},
        {"a wind note counts as played", [](VorlKarvelinProcessor& pr) { pr.windEngine.noteOns.store(1); },
         ""},
        {"HOLD sounds before any note",
         [](VorlKarvelinProcessor& pr) { pr.setParameterPlain(param::hold, 1.0f); }, ""},
        {"no notes wins over the rest",
         [&](VorlKarvelinProcessor& pr)
         {
             // Levels down and MAROLA without shores would each give a hint of their own, but with
             // no note counted the first link of the chain answers.
             silent(pr);
             pr.setParameterPlain(param::marolaOn, 1.0f);
         },
         noNotes},
        {"every level down, OUT at its minimum too",
         [&](VorlKarvelinProcessor& pr)
         {
             noted(pr);
             silent(pr);
             pr.setParameterPlain(param::output, -24.0f);
         },
         noSources},
        {"levels of exactly 0.01 are down",
         [&](VorlKarvelinProcessor& pr)
         {
             noted(pr);
             // The edge of the level check: 0.01 itself still counts as down, so a source must be
             // above it to count as sounding.
             for (int i : {param::osc1Level, param::osc2Level, param::noise})
                 pr.setParameterPlain(i, 0.01f);
         },
         noSources},
        {"WAVE levels do not count while WAVES is off",
         [&](VorlKarvelinProcessor& pr)
         {
             noted(pr);
             silent(pr);
             pr.setParameterPlain(param::wave3Level, 1.0f);
         },
         noSources},
        {"WAVE 4 sounds while WAVES is on",
         [&](VorlKarvelinProcessor& pr)
         {
             noted(pr);
             silent(pr);
             pr.setParameterPlain(param::wavesOn, 1.0f);
             // WAVE 3 is put to zero explicitly so that WAVE 4 alone has to satisfy the check,
             // with the three other sources silent.
             pr.setParameterPlain(param::wave3Level, 0.0f);
             pr.setParameterPlain(param::wave4Level, 0.5f);
         },
         ""},
        {"OUT all the way down",
         [&](VorlKarvelinProcessor& pr)
         {
             noted(pr);
             pr.setParameterPlain(param::output, -24.0f);
         },
         "OUT IS ALL THE WAY DOWN"},
        {"TRIG without SEQ",
         [&](VorlKarvelinProcessor& pr)
         {
             noted(pr);
             pr.setParameterPlain(param::seqOn, 0.0f);
             pr.setParameterPlain(param::trig, 1.0f);
         },
         "TRIG IS ON BUT SEQ IS OFF  |  NOTHING STRIKES"},
        {"TRIG with SEQ",
         [&](VorlKarvelinProcessor& pr)
         {
             noted(pr);
             pr.setParameterPlain(param::seqOn, 1.0f);
             pr.setParameterPlain(param::trig, 1.0f);
         },
         ""},
        {"recording a lane that goes nowhere",
         [&](VorlKarvelinProcessor& pr)
         {
             noted(pr);
             // Lanes are counted from 0 here and from 1 on screen: lane(0, ...) is lane 1, while a
             // recLane of 2 means lane 3 is recording. The hint still appears, because it looks at
             // the DEST of the lane on show.
             pr.setParameterPlain(param::lane(0, param::laneDest), 0.0f);
             pr.recLane = 2; // the shown lane (1) is the one asked about
         },
         "REC  |  THIS LANE GOES NOWHERE"},
        {"recording a lane with a DEST",
         [&](VorlKarvelinProcessor& pr)
         {
             noted(pr);
             pr.setParameterPlain(param::lane(0, param::laneDest), 18.0f);
             pr.recLane = 0;
         },
         ""},
        {"MAROLA with no shores",
         [&](VorlKarvelinProcessor& pr)
         {
             noted(pr);
             pr.setParameterPlain(param::marolaOn, 1.0f);
         },
         "MAROLA ON, NO SHORES YET  |  CLICK B TO TAKE A PRESET"},
        {"MAROLA with shore H",
         [&](VorlKarvelinProcessor& pr)
         {
             noted(pr);
             pr.setParameterPlain(param::marolaOn, 1.0f);
             // Index 7 is H, the shore furthest from A, so one filled shore anywhere in that range
             // has to be enough; looking at the first one only would leave the hint up.
             pr.shores[7] = VorlKarvelinProcessor::Shore{"H", {}};
         },
         ""},
        {"LFO 1 on SPACE with SPACE off wins over LFO 3 on HEAT",
         [&](VorlKarvelinProcessor& pr)
         {
             noted(pr);
             // Both LFOs aim at sections whose switches are off by default, so each alone would
             // give a hint. The lower number is reported, and index 0 reads as LFO 1.
             pr.setParameterPlain(param::lfo(0, param::lfoOn), 1.0f);
             pr.setParameterPlain(param::lfo(0, param::lfoTarget), 28.0f); // SPACE LEVEL
             pr.setParameterPlain(param::lfo(2, param::lfoOn), 1.0f);
             pr.setParameterPlain(param::lfo(2, param::lfoTarget), 17.0f); // HEAT
         },
         "LFO 1 MOVES SPACE LEVEL  |  SPACE IS OFF, SO NOTHING IS HEARD"},
        {"LFO 3 alone on HEAT with HEAT off",
         [&](VorlKarvelinProcessor& pr)
         {
             noted(pr);
             pr.setParameterPlain(param::lfo(2, param::lfoOn), 1.0f);
             pr.setParameterPlain(param::lfo(2, param::lfoTarget), 17.0f);
         },
         "LFO 3 MOVES HEAT AMOUNT  |  HEAT IS OFF, SO NOTHING IS HEARD"},
        {"an LFO on a section without a switch",
         [&](VorlKarvelinProcessor& pr)
         {
             noted(pr);
             pr.setParameterPlain(param::lfo(0, param::lfoOn), 1.0f);
             pr.setParameterPlain(param::lfo(0, param::lfoTarget), 0.0f); // CUTOFF
         },
         ""},
    };
    for (const auto& c : cases)
    {
        // A new processor and editor for each case keep one case's state out of the next. The
        // fixture's own pair is not used here.
        VorlKarvelinProcessor fresh;
        Editor shown(fresh);
        c.state(fresh);
        shown.updateHint();
        EXPECT_EQ(shown.hintText, juce::String(c.hint)) << c.what;
    }
}

// Uses one editor throughout, unlike the table above: the line must appear, clear and be replaced
// as the state changes, so each tick has to work it out again and not just add to it.
TEST_F(EditorTick, HintLineFollowsTheSoundFromTickToTick)
{
    editor.tick();
    EXPECT_TRUE(editor.hintText.startsWith("NO NOTES YET"));
    processor.mainEngine.noteOnCount.store(1);
    editor.tick();
    EXPECT_TRUE(editor.hintText.isEmpty());
    set(param::output, -24.0f);
    editor.tick();
    EXPECT_EQ(editor.hintText, "OUT IS ALL THE WAY DOWN");
}

// --- heard marks ---

TEST_F(EditorTick, AKnobIsHeardOnlyBeyondItsThresholdsWhileTheBlockIsFresh)
{
    auto& cutoff = editor.cutoffKnob;
    // Normalised and read once. The parameter itself does not move in this test, so the offsets
    // below are distances between what was heard and this value.
    const float own = p(param::cutoff).getValue();
    // Reads the property anew on each call. A void result means the knob carries no mark, which
    // differs from a mark at 0.
    const auto heardMark = [&]() -> juce::var { return cutoff.getProperties()["heard"]; };
    blockAsRaw();

    blockAt(param::cutoff, own + 0.003f);
    heardAfter(0);
    EXPECT_TRUE(heardMark().isVoid()) << "0.003 of travel is not heard as different";

    // The mark stores the normalised position heard, not a plain cutoff value. The tolerance of
    // 1.0e-5 allows for the trip through plain units and is still far below the 0.001 step tested
    // next.
    blockAt(param::cutoff, own + 0.02f);
    heardAfter(399);
    ASSERT_FALSE(heardMark().isVoid()) << "399 ms old is still fresh";
    EXPECT_NEAR(static_cast<float>(heardMark()), own + 0.02f, 1.0e-5f);

    // A small change leaves an existing mark alone, which avoids rewriting it for tiny movements.
    // The heard position is now 0.021 from the knob but the mark stays at 0.02.
    blockAt(param::cutoff, own + 0.021f);
    heardAfter(10);
    EXPECT_NEAR(static_cast<float>(heardMark()), own + 0.02f, 1.0e-5f) << "a move of 0.001 keeps the mark";

    // The distance counts from the stored mark: 0.0225 less 0.02 is 0.0025, enough to rewrite it,
    // though the previous block's value was only 0.0015 away.
    blockAt(param::cutoff, own + 0.0225f);
    heardAfter(10);
    EXPECT_NEAR(static_cast<float>(heardMark()), own + 0.0225f, 1.0e-5f) << "a move of 0.0025 rewrites it";

    // The block value still differs from the knob by 0.0225, so the age alone takes the mark away:
    // 399 ms is fresh, 400 ms is not.
    heardAfter(400);
    EXPECT_TRUE(heardMark().isVoid()) << "audio stopped: the mark goes within one tick";

    // A knob that is not shown keeps what it has: lane 2's AMOUNT is hidden.
    blockAt(param::lane(1, param::laneAmount), 1.0f);
    // The block is fresh and lane 2's value was set to the top of its range, so being hidden is
    // what keeps the mark off.
    heardAfter(0);
    EXPECT_TRUE(editor.laneAmount[1].getProperties()["heard"].isVoid());
}

TEST_F(EditorTick, SwitchesAndChoiceBoxesShowWhatTheBlockPlayed)
{
    blockAsRaw();
    // Takes the text from the label inside the box, which is what the user sees, and not from the
    // parameter. If there were no label the empty result would fail the comparisons with the
    // choice names.
    const auto poles = [&]
    {
        for (auto* child : editor.polesBox.getChildren())
            if (auto* label = dynamic_cast<juce::Label*>(child))
                return label->getText();
        return juce::String();
    };
    const auto& spec = vorl::karvelin::getParamSpec(param::poles);
    set(param::poles, 0.0f);
    set(param::fbOn, 0.0f);

    blockPlain(param::fbOn, 1.0f);
    blockPlain(param::poles, 1.0f);
    // Both parameters are 0 and the block used 1, so the key and the box should show the block's
    // side while it is 399 ms old.
    heardAfter(399);
    EXPECT_TRUE(static_cast<bool>(editor.feedbackKey.getProperties()["heard"]));
    EXPECT_TRUE(static_cast<bool>(editor.polesBox.getProperties()["heard"]));
    EXPECT_EQ(poles(), spec.choices[1]);
    // Showing the heard choice must change the label only. Writing it to the parameter would
    // overwrite the user's setting with an older one.
    EXPECT_EQ(p(param::poles).getValue(), 0.0f) << "the parameter is not touched";

    heardAfter(400);
    // The key's property has to be removed altogether, while the box may either drop its property
    // or hold false: the cast reads both as false.
    EXPECT_FALSE(editor.feedbackKey.getProperties().contains("heard"));
    EXPECT_FALSE(static_cast<bool>(editor.polesBox.getProperties()["heard"]));
    EXPECT_EQ(poles(), spec.choices[0]) << "stopped audio: the box shows its own value again";
}

// --- REC ---

TEST_F(EditorTick, RecKeyReadsTheRecordingLane)
{
    EXPECT_EQ(Editor::recText(-1), "REC");
    struct
    {
        int lane;
        const char* text;
        // The rows run in order on one editor. The last one comes after two lit states, so the
        // tick must also unlight the key and restore the bare text.
        bool on;
    } const steps[] = {{2, "REC 3", true}, {0, "REC 1", true}, {-1, "REC", false}};
    for (const auto& s : steps)
    {
        processor.recLane = s.lane;
        editor.tick();
        EXPECT_EQ(editor.recKey.getButtonText(), s.text);
        EXPECT_EQ(editor.recKey.getToggleState(), s.on);
    }
}

// --- FRONT roles ---

TEST(EditorFront, ControlsFollowTheRolesOfTheWindsPatch)
{
    // One control per slot of SUR, plus a key without a parameter.
    constexpr int wind = 1;
    // Owns the components for the whole test; controls holds plain pointers into it, in slot
    // order, so that controls[k] is slot k.
    std::vector<std::unique_ptr<juce::Component>> owned;
    std::vector<juce::Component*> controls;
    for (int k = 0; k < fk::kSlotsPerWind; ++k)
    {
        owned.push_back(std::make_unique<juce::Component>());
        // These are bare components, so this property is the only thing that tells
        // enableFrontByRoles() which slot a control stands for. The key added below has no such
        // property and must be left enabled.
        owned.back()->getProperties().set("midiTarget", param::wind(wind, k));
        controls.push_back(owned.back().get());
    }
    juce::Component load;
    controls.push_back(&load);

    const auto patchWith = [](std::initializer_list<fk::Role> roles)
    {
        fk::Patch patch;
        int id = 1;
        for (auto r : roles)
        {
            fk::Module m;
            m.id = id++;
            m.role = r;
            patch.modules.push_back(m);
        }
        return patch;
    };
    // Checks every slot in both directions: a control switched off without cause fails just as one
    // left on does.
    const auto expectEnabled = [&](const char* what, std::initializer_list<int> offSlots)
    {
        for (int k = 0; k < fk::kSlotsPerWind; ++k)
        {
            const bool off = std::find(offSlots.begin(), offSlots.end(), k) != offSlots.end();
            EXPECT_EQ(controls[static_cast<size_t>(k)]->isEnabled(), !off) << what << ", slot " << k;
        }
        EXPECT_TRUE(load.isEnabled()) << what;
    };

    using S = fk::WindSlot;
    const auto full =
        patchWith({fk::kRoleKeyboard, fk::kRoleOsc, fk::kRoleNoise, fk::kRoleFilter, fk::kRoleFilterEnv,
                   fk::kRoleAmpEnv, fk::kRoleVca, fk::kRoleLfo, fk::kRoleOut});
    Editor::enableFrontByRoles(controls, full);
    expectEnabled("every role", {});

    Editor::enableFrontByRoles(controls, patchWith({fk::kRoleOsc, fk::kRoleNoise, fk::kRoleFilterEnv,
                                                    fk::kRoleAmpEnv, fk::kRoleLfo}));
    // This patch also lacks the KEYBOARD, VCA and OUT roles, yet only the seven filter slots go
    // off. So those three roles have no controls that depend on them.
    expectEnabled("no FILTER", {S::slotFltType, S::slotCutoff, S::slotRes, S::slotFltDrive, S::slotFltEnv,
                                S::slotFltKey, S::slotFltVel});

    Editor::enableFrontByRoles(controls, patchWith({}));
    for (int k = 0; k < fk::kSlotsPerWind; ++k)
    {
        // The slots tied to a role form one unbroken run from slotOscMode to slotLfoAmount. A slot
        // added inside that run which needs no module would break this check.
        const bool hasRole = k >= S::slotOscMode && k <= S::slotLfoAmount;
        EXPECT_EQ(controls[static_cast<size_t>(k)]->isEnabled(), !hasRole)
            << "an empty patch: only the voice and ARP controls stay, slot " << k;
    }

    // The same controls were just disabled by the empty patch, so the call must enable as well as
    // disable.
    Editor::enableFrontByRoles(controls, full);
    expectEnabled("the modules back", {});
}

// --- wind record ---

TEST_F(EditorTick, WindRecordIsCopiedOnlyUnderItsLockAndABusyLockKeepsThePreviousCopy)
{
    auto& engine = processor.windEngine;
    engine.view.voices[0] = 3;
    engine.view.peaks[2] = 0.25f;
    editor.tick();
    EXPECT_EQ(editor.windViewCopy.voices[0], 3);
    EXPECT_EQ(editor.windViewCopy.peaks[2], 0.25f);

    // Taken on the test's own thread, which works only because a thread holding this lock cannot
    // take it a second time. A re-entrant lock would let the copy below through.
    engine.viewLock.enter(); // the audio thread writing its record
    engine.view.voices[0] = 5;
    // The result tells whether the copy was made. On a busy lock it is false and windViewCopy
    // stays as it was.
    EXPECT_FALSE(editor.copyWindView(false));
    // If the tick blocked on the lock, the test would hang here, since the same thread releases it
    // two lines later.
    editor.tick(); // returns: the tick never waits on the audio thread
    EXPECT_EQ(editor.windViewCopy.voices[0], 3);
    engine.viewLock.exit();

    // Nothing has to be asked for again: the next tick after the release picks up the 5 that was
    // skipped.
    editor.tick();
    EXPECT_EQ(editor.windViewCopy.voices[0], 5);
}

// --- painting ---

juce::Image paintContent(Editor& editor)
{
    // The image starts cleared, so areas the content leaves unpainted compare equal between two
    // calls.
    juce::Image image(juce::Image::ARGB, Editor::kWidth, Editor::kHeight, true);
    juce::Graphics g(image);
    editor.content.paintEntireComponent(g, true);
    return image;
}

bool samePixels(const juce::Image& a, const juce::Image& b)
{
    // Equal sizes come first because the loop walks both images with the height and stride of the
    // first. Both must also share a pixel format, as the images from paintContent() do.
    if (a.getBounds() != b.getBounds())
        return false;
    const juce::Image::BitmapData da(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db(b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < da.height; ++y)
        if (std::memcmp(da.getLinePointer(y), db.getLinePointer(y), static_cast<size_t>(da.lineStride)) != 0)
            return false;
    return true;
}

TEST_F(EditorTick, TwoPaintsOfOneStateArePixelIdenticalOnEveryPageAndSkin)
{
    processor.mainEngine.noteOnCount.store(1);
    editor.say("A STATUS  |  TEXT");
    set(param::lfo(0, param::lfoOn), 1.0f);
    set(param::wind(1, fk::slotOn), 1.0f);
    set(param::wind(1, fk::slotLfoWave), 5.0f); // S&H: drawn from a seeded generator
    set(param::wind(1, fk::slotLfoDest), 2.0f);
    // The only tick: none runs between the two paints, so any difference must come from the
    // painting itself.
    editor.tick();
    for (int skin = 0; skin < 4; ++skin)
    {
        vorl::karvelin::currentSkin() = skin;
        // The colours have to be applied again after the skin index changes, before anything is
        // painted.
        editor.lookAndFeel.applyColours();
        for (int page : {-1, 1})
        {
            // Set directly, without showPage(). Page 1 is the wind whose LFO was set up above, so
            // its seeded S&H picture is part of the comparison.
            editor.page = page;
            const auto first = paintContent(editor);
            const auto second = paintContent(editor);
            EXPECT_TRUE(samePixels(first, second)) << "skin " << skin << ", page " << page;
        }
    }
    // The skin is shared beyond this editor, so it is put back for later tests. The loop uses
    // EXPECT and not ASSERT, which means a failed comparison still reaches this line.
    vorl::karvelin::currentSkin() = Editor::kDefaultSkin;
}

// --- the wind pictures' geometry ---

TEST(WindPictures, FilterCurveSpansTheFieldAndClampsItsDecibels)
{
    using vorl::freskavi::ui::filterCurve;
    using vorl::freskavi::ui::filterDb;
    // The curve's first point at a cutoff of 20 Hz lies on the cutoff.
    EXPECT_NEAR(filterDb(0, 20.0f, 0.0f, 20.0f), -6.02f, 0.05f);
    // In gain terms, -6.02 dB is one half and 8.79 dB is about 2.75, so resonance lifts the level
    // at the cutoff.
    EXPECT_NEAR(filterDb(0, 20.0f, 0.5f, 20.0f), 8.79f, 0.05f);

    struct
    {
        const char* what;
        int type;
        float cutoff, res;
        // Points 0 to 80 are spaced evenly in log frequency, so point i is at 20 * 1000^(i/80) Hz.
        // Point 40 is 632.4555 Hz, the middle, and point 43 is about 819 Hz, roughly four times
        // the 200 Hz cutoff of its row.
        int point;
        // The scale runs from -36 dB at y 100 to +18 dB at y 60, so y = 100 - 40 * (dB + 36) / 54.
        // A level of 0 dB lands at about 73.33.
        float y; // baseline 100, 40 units for 54 dB
    } const cases[] = {
        {"LP 12 passes 20 Hz at 0 dB", 0, 5000.0f, 0.0f, 0, 100.0f - 40.0f * 36.0f / 54.0f},
        {"LP 12 stops 20 kHz below -36 dB", 0, 200.0f, 0.0f, 80, 100.0f},
        {"LP 24 falls twice as fast: below -36 dB at four times the cutoff", 1, 200.0f, 0.0f, 43, 100.0f},
        {"HP stops 20 Hz", 4, 2000.0f, 0.0f, 0, 100.0f},
        {"a ringing peak is held at +18 dB", 0, 632.4555f, 1.0f, 40, 60.0f},
        {"an unknown type draws as LP 12", 9, 5000.0f, 0.0f, 0, 100.0f - 40.0f * 36.0f / 54.0f},
    };
    for (const auto& c : cases)
    {
        // The left edge is 10 and the width 160, hence the last point at x 170.
        const auto points = filterCurve(c.type, c.cutoff, c.res, 10.0f, 160.0f, 100.0f);
        EXPECT_FLOAT_EQ(points.front().x, 10.0f) << c.what;
        EXPECT_FLOAT_EQ(points.back().x, 170.0f) << c.what;
        EXPECT_NEAR(points[static_cast<size_t>(c.point)].y, c.y, 0.05f) << c.what;
        for (const auto& pt : points)
        {
            ASSERT_TRUE(std::isfinite(pt.y)) << c.what;
            EXPECT_GE(pt.y, 60.0f - 1.0e-3f) << c.what;
            EXPECT_LE(pt.y, 100.0f + 1.0e-3f) << c.what;
        }
    }

    // Values from a damaged sound draw a curve, never a NaN.
    for (float bad : {0.0f, -5.0f, std::nanf(""), INFINITY})
        for (const auto& pt : filterCurve(0, bad, bad, 0.0f, 100.0f, 50.0f))
            ASSERT_TRUE(std::isfinite(pt.x) && std::isfinite(pt.y));
}

TEST(WindPictures, LfoWaveDrawsTwoCyclesOfItsShape)
{
    using vorl::freskavi::ui::lfoWave;
    constexpr float middle = 100.0f;
    const auto sine = lfoWave(0, 1.0f, 20.0f, middle);
    EXPECT_FLOAT_EQ(sine[0].y, middle);
    // A cycle takes 48 points, so point 12 is a quarter, 36 three quarters and 60 a quarter into
    // the second. At full amount the swing is 38 units, and up on screen means a smaller y.
    EXPECT_NEAR(sine[12].y, middle - 38.0f, 1.0e-3f); // a quarter cycle
    EXPECT_NEAR(sine[36].y, middle + 38.0f, 1.0e-3f);
    EXPECT_NEAR(sine[60].y, middle - 38.0f, 1.0e-3f); // the second cycle
    EXPECT_FLOAT_EQ(sine[96].x, 20.0f + 108.0f);

    const auto square = lfoWave(4, 0.5f, 20.0f, middle);
    EXPECT_FLOAT_EQ(square[0].y, middle - 19.0f);
    // The square changes over half way through the cycle, at point 24, so point 30 is in the low
    // half. An amount of 0.5 gives 19 of the 38 units.
    EXPECT_FLOAT_EQ(square[30].y, middle + 19.0f);
    // The amount is held between 0.05 and 1. At 0 the wave still swings 1.9 units instead of
    // becoming a flat line, and at 7 it swings 38, not 266.
    EXPECT_FLOAT_EQ(lfoWave(2, 0.0f, 0.0f, middle)[0].y, middle - 38.0f * 0.05f) << "AMOUNT 0 still shows";
    EXPECT_FLOAT_EQ(lfoWave(3, 7.0f, 0.0f, middle)[0].y, middle + 38.0f) << "AMOUNT is at most 1";

    // S&H and DRIFT come from a seeded generator: the same on every paint,
    // S&H holding one value through each cycle.
    for (int wave : {5, 6})
    {
        const auto a = lfoWave(wave, 1.0f, 0.0f, middle);
        const auto b = lfoWave(wave, 1.0f, 0.0f, middle);
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ(a[i], b[i]) << "wave " << wave << ", point " << i;
    }
    const auto held = lfoWave(5, 1.0f, 0.0f, middle);
    // Points 1 to 47 lie inside the first cycle and 49 to 95 inside the second. The boundary at 48
    // is left out, and the last check needs the two held values to differ.
    EXPECT_EQ(held[1].y, held[47].y);
    EXPECT_EQ(held[49].y, held[95].y);
    EXPECT_NE(held[47].y, held[49].y);
}

TEST(WindPictures, EnvelopeSharesItsWidthByLogTimes)
{
    using vorl::freskavi::ui::envelope;
    // The drawing area is inset by 20 at the sides: 24 + 20 gives 44, and 240 - 40 gives 200. From
    // top to bottom it has 42 units, which is why a sustain of 0.5 stands 21 above the bottom.
    const juce::Rectangle<int> section{24, 504, 240, 180}; // px 44, width 200, top 613, bottom 655

    // Times of zero have no share, so attack and decay collapse onto the left edge and the
    // sustain's 0.35 is the entire sum.
    const auto zero = envelope(section, 0.0f, 0.0f, 0.5f, 0.0f);
    EXPECT_EQ(zero.start, juce::Point<float>(44.0f, 655.0f));
    EXPECT_FLOAT_EQ(zero.attackEnd.x, 44.0f);
    EXPECT_FLOAT_EQ(zero.decayEnd.x, 44.0f);
    EXPECT_FLOAT_EQ(zero.sustainEnd.x, 244.0f) << "the sustain takes the whole width";
    EXPECT_FLOAT_EQ(zero.decayEnd.y, 655.0f - 21.0f);
    EXPECT_EQ(zero.end, juce::Point<float>(244.0f, 655.0f));

    // 20 s each: every time segment has a share of 1 against the sustain's 0.35.
    const auto slow = envelope(section, 20000.0f, 20000.0f, 1.0f, 20000.0f);
    // Three shares of 1 plus 0.35 divide the 200 units, so one share is about 59.70. The attack
    // ends near x 103.70, the decay near 163.40 and the sustain near 184.30, leaving the last
    // share for the release.
    const float unit = 200.0f / 3.35f;
    EXPECT_NEAR(slow.attackEnd.x, 44.0f + unit, 1.0e-3f);
    EXPECT_NEAR(slow.decayEnd.x, 44.0f + 2.0f * unit, 1.0e-3f);
    EXPECT_NEAR(slow.sustainEnd.x, 44.0f + 2.35f * unit, 1.0e-3f);
    EXPECT_FLOAT_EQ(slow.attackEnd.y, 613.0f);
    EXPECT_FLOAT_EQ(slow.attackControl.x, 44.0f + 0.4f * (slow.attackEnd.x - 44.0f));
    EXPECT_FLOAT_EQ(slow.decayEnd.y, 613.0f) << "full sustain stays at the top";

    // Covers NaN, infinity and a negative time in one call; every point must still be finite,
    // though where the points land is left open.
    const auto bad = envelope(section, std::nanf(""), INFINITY, std::nanf(""), -1.0f);
    for (auto pt : {bad.attackEnd, bad.decayEnd, bad.sustainEnd, bad.end})
        EXPECT_TRUE(std::isfinite(pt.x) && std::isfinite(pt.y));
}

} // namespace

namespace
{

TEST_F(EditorTick, OnAWindsFrontTheTickFollowsItsPatchAndItsVariation)
{
    editor.showPage(0);
    ASSERT_EQ(editor.page, 0);
    auto& front = editor.fronts[0];

    // A copy: the processor's rack changes only when changeRack() is given the edited one, and
    // that step is what undo() takes back further down.
    auto rack = processor.rack;
    auto& modules = rack.patches[0].modules;
    modules.erase(std::remove_if(modules.begin(), modules.end(),
                                 [](const fk::Module& m) { return m.role == fk::kRoleFilter; }),
                  modules.end());
    processor.changeRack(rack, "NO FILTER");
    processor.currentVariation = 3;
    editor.tick();
    // The casts give the list a single element type, since the three controls are of different
    // classes.
    for (juce::Component* c :
         {static_cast<juce::Component*>(&front.filterType), static_cast<juce::Component*>(&front.cutoff),
          static_cast<juce::Component*>(&front.vel)})
        EXPECT_FALSE(c->isEnabled());
    EXPECT_TRUE(front.pitch.isEnabled());
    EXPECT_TRUE(front.voices.isEnabled()) << "the voice controls are never disabled";
    EXPECT_TRUE(editor.variationKeys[3].getToggleState());
    EXPECT_FALSE(editor.variationKeys[0].getToggleState());
    EXPECT_TRUE(editor.fronts[1].cutoff.isEnabled()) << "only the shown wind is touched";

    processor.undoManager.undo();
    editor.tick();
    EXPECT_TRUE(front.cutoff.isEnabled()) << "the module back: enabled on the next tick";

    // OSC WAVE has no names in the table: the box keeps the names of its mode.
    const int wave = juce::roundToInt(processor.rawValues[param::wind(0, fk::slotOscWave)]->load());
    const int mode = static_cast<int>(processor.rawValues[param::wind(0, fk::slotOscMode)]->load());
    EXPECT_EQ(front.wave.getText(), fk::getOscWaveNames(mode)[wave]);
    // Two empty texts would pass the comparison above, so this makes sure there is a real name.
    EXPECT_TRUE(front.wave.getText().isNotEmpty());
}

} // namespace

namespace
{

TEST_F(EditorTick, InAHostTheTickLeavesTheWindowAloneAndPrintsNothing)
{
    ::setenv("VORL_WINDOW_CHECK", "1", 1);
    // The variable is set for both ticks, so the silence cannot be put down to the check not
    // having been asked for.
    vorl::test::StdoutCapture capture;
    editor.tick();
    editor.tick();
    const auto out = capture.text();
    ::unsetenv("VORL_WINDOW_CHECK");
    EXPECT_TRUE(out.isEmpty()) << out;
    // An assertion, because the next line goes through the pointer. A ratio of 0.0 would mean that
    // no fixed ratio is set.
    ASSERT_NE(editor.getConstrainer(), nullptr);
    EXPECT_NE(editor.getConstrainer()->getFixedAspectRatio(), 0.0);
}

TEST(EditorWindowPlacement, TheWindowIsPlacedInsideTheFreeAreaBelowItsTop32Units)
{
    // With the top 32 units kept free, windows may occupy y 32 to 800, a height of 768. A window
    // 800 wide that hangs over the right edge moves to x 1280 - 800 = 480, and one wider than the
    // area is cut to 1280 and starts at 0.
    const juce::Rectangle<int> area{0, 0, 1280, 800};
    struct
    {
        const char* what;
        juce::Rectangle<int> window, placed;
    } const cases[] = {
        {"fits: only pushed below the top strip", {100, 10, 800, 600}, {100, 32, 800, 600}},
        {"too tall: shrunk to the area less 32", {100, 100, 800, 900}, {100, 32, 800, 768}},
        {"off the right edge", {1000, 100, 800, 600}, {480, 100, 800, 600}},
        {"too wide and off the left", {-50, 100, 1400, 600}, {0, 100, 1280, 600}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Editor::placeInside(c.window, area), c.placed) << c.what;
    // An area 20 high has nothing left below a strip of 32, so there is no valid place to move to
    // and the rectangle comes back unchanged.
    EXPECT_EQ(Editor::placeInside({5, 5, 10, 10}, {0, 0, 100, 20}), juce::Rectangle<int>(5, 5, 10, 10))
        << "an area no taller than the strip leaves the window alone";
    EXPECT_EQ(Editor::fitLine({0, 0, 100, 100}, {10, 10, 80, 80}),
              "VORL FIT  window 0 0 100 100  editor 10 10 80 80  inside yes");
    // One unit decides it: 10 + 91 is 101, past the window's right edge at 100, while the line
    // above ends at 90.
    EXPECT_TRUE(Editor::fitLine({0, 0, 100, 100}, {10, 10, 91, 80}).endsWith("inside NO"));
}

} // namespace

namespace
{

TEST_F(EditorTick, SectionsLightByTheirSwitchesStrictlyAboveAHalf)
{
    struct
    {
        const char* what;
        // An index of -1 means that no parameter is set for the row. The others are set on the
        // same editor in turn, so earlier values stay in force for later rows.
        int index;
        float value;
        int section;
        bool lit;
    } const cases[] = {
        {"a section without a switch", -1, 0.0f, 4, true},
        {"WAVES off", param::wavesOn, 0.0f, 3, false},
        {"WAVES on", param::wavesOn, 1.0f, 3, true},
        {"SPACE alone lights ECHO · SPACE", param::spaceOn, 1.0f, 10, true},
        {"LFO 3 alone lights the LFOs", param::lfo(2, param::lfoOn), 1.0f, 13, true},
        {"STEPS follow SEQ", param::seqOn, 0.0f, 14, false},
    };
    for (const auto& c : cases)
    {
        if (c.index >= 0)
            set(c.index, c.value);
        EXPECT_EQ(editor.sectionLit(c.section), c.lit) << c.what;
    }
    // A raw value of exactly 0.5 (a host may send one) is not above a half.
    processor.rawValues[param::heatOn]->store(0.5f);
    // Written straight to the raw value, bypassing setParameterPlain(), so the exact 0.5 is what
    // sectionLit() reads. It stays dark at 0.5 and lights at 0.51.
    EXPECT_FALSE(editor.sectionLit(6));
    processor.rawValues[param::heatOn]->store(0.51f);
    EXPECT_TRUE(editor.sectionLit(6));
}

TEST_F(EditorTick, MarolasPadSwitchedByAutomationIsLaidOutOnTheNextTick)
{
    editor.tick();
    // A precondition: if the pad were already showing, the checks after the next tick would prove
    // nothing.
    ASSERT_FALSE(editor.padShown);
    set(param::marolaPad, 1.0f);
    editor.tick();
    EXPECT_TRUE(editor.padShown);
    EXPECT_TRUE(editor.padXSlider.isVisible());
    // The pad's slider and this knob take turns: showing the one must hide the other, which shows
    // that a new layout was made and not just a flag set.
    EXPECT_FALSE(editor.ferryKnob.isVisible());
}

} // namespace

namespace
{

TEST_F(EditorTick, AMidiRandomRequestOpensTheDockWhenClosedAndRollsEveryTime)
{
    ASSERT_EQ(editor.randomDock, nullptr);
    const auto before = processor.presentValues();
    processor.diceRequest = true;
    editor.tick();
    // The tick consumes the request by clearing the flag. If it stayed set, every later tick would
    // roll again.
    EXPECT_FALSE(processor.diceRequest);
    ASSERT_NE(editor.randomDock, nullptr);
    EXPECT_TRUE(processor.undoManager.getUndoDescription().startsWith("RANDOM")) << "one roll at once";
    EXPECT_NE(processor.presentValues(), before);

    // A new snapshot, because the second roll must differ from the first result and not merely
    // from the values before both.
    const auto rolled = processor.presentValues();
    processor.diceRequest = true;
    editor.tick();
    // The second request must not act as a toggle that closes the dock.
    EXPECT_NE(editor.randomDock, nullptr) << "an open dock stays open";
    EXPECT_NE(processor.presentValues(), rolled) << "and rolls again";
}

} // namespace
