// The key strip: which presses answer, which end of a bar a press grabs,
// what a drag writes and says, the one named undo step per press, and the
// geometry of its bars and piano.

#include "Rig.h"

#include "plugin/UndoNames.h"
#include "support/Recorder.h"
#include "ui/controls/KeysStrip.h"
#include "ui/kit/Legible.h"
#include "ui/kit/Skin.h"

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ParamIndex.h"

#include <gtest/gtest.h>

namespace
{

using namespace vorl::karvelin;
using vorl::karvelin::ui::KeysStrip;
using vorl::test::Canvas;
using vorl::test::Mark;
using vorl::test::mouseAt;

constexpr int kWidth = 72 + 4 * 128; // four pixels a note
constexpr int kHeight = 66;
constexpr int kSurLow = vorl::karvelin::param::wind(1, vorl::freskavi::slotKeyLow),
              kSurHigh = vorl::karvelin::param::wind(1, vorl::freskavi::slotKeyHigh);

float noteX(float n)
{
    return 72.0f + 4.0f * n;
}

class KeysStripTest : public ::testing::Test
{
protected:
    KeysStripTest()
    {
        strip.setSize(kWidth, kHeight);
        strip.onSay = [this](const juce::String& s) { said.add(s); };
        rig.set(kSurLow, 48.0f);
        rig.set(kSurHigh, 59.0f);
        rig.freshHistory();
    }

    void press(juce::Point<float> p) { strip.mouseDown(mouseAt(strip, p)); }
    void drag(juce::Point<float> p) { strip.mouseDrag(mouseAt(strip, p)); }
    void release(juce::Point<float> p) { strip.mouseUp(mouseAt(strip, p)); }

    vorl::test::Rig rig;
    KeysStrip strip{rig.processor};
    juce::StringArray said;
};

TEST_F(KeysStripTest, RowNamesParametersAndNoteNames)
{
    const struct
    {
        int row;
        const char* name;
        int on, low, high;
    } rows[] = {{0, "KARVELIN", 409, 411, 412},
                {1, "NORTE", 413, 417, 418},
                {2, "SUR", 461, 465, 466},
                {3, "ORIENTE", 509, 513, 514},
                {4, "PONIENTE", 557, 561, 562}};
    for (const auto& r : rows)
    {
        EXPECT_EQ(KeysStrip::rowName(r.row), r.name);
        EXPECT_EQ(KeysStrip::onParam(r.row), r.on);
        EXPECT_EQ(KeysStrip::lowParam(r.row), r.low);
        EXPECT_EQ(KeysStrip::highParam(r.row), r.high);
    }
    EXPECT_EQ(KeysStrip::rowName(-1), "");
    EXPECT_EQ(KeysStrip::rowName(5), "");

    EXPECT_EQ(KeysStrip::noteName(60), "C3");
    EXPECT_EQ(KeysStrip::noteName(61), "C#3");
    EXPECT_EQ(KeysStrip::noteName(0), "C-2");
    EXPECT_EQ(KeysStrip::noteName(11), "B-2");
    EXPECT_EQ(KeysStrip::noteName(127), "G8");
}

TEST_F(KeysStripTest, PressesOnThePianoOrTheLabelsDoNothing)
{
    for (const auto p :
         {juce::Point<float>(300, 55), juce::Point<float>(40, 25), juce::Point<float>(71.9f, 5)})
    {
        press(p);
        EXPECT_EQ(strip.row, -1);
        drag({500, 25});
        release({500, 25});
    }
    EXPECT_FLOAT_EQ(rig.raw(kSurLow), 48.0f);
    EXPECT_FLOAT_EQ(rig.raw(kSurHigh), 59.0f);
    EXPECT_TRUE(rig.begins.empty());
    EXPECT_TRUE(rig.ends.empty());
    EXPECT_TRUE(said.isEmpty());
    EXPECT_EQ(rig.steps().size(), 0);
}

// SUR's ends sit at x 264 (KEY LOW 48) and 312 (right of KEY HIGH 59): the
// middle, 288, takes KEY LOW; just right of it, KEY HIGH. The grabbed end
// jumps to the pointer at once.
TEST_F(KeysStripTest, APressGrabsTheNearerEndAndATieTakesKeyLow)
{
    press({288, 25});
    EXPECT_EQ(strip.row, 2);
    EXPECT_FALSE(strip.high);
    EXPECT_EQ(strip.param, kSurLow);
    EXPECT_FLOAT_EQ(rig.raw(kSurLow), 54.0f);
    release({288, 25});

    rig.set(kSurLow, 48.0f);
    press({288.5f, 25});
    EXPECT_TRUE(strip.high);
    EXPECT_EQ(strip.param, kSurHigh);
    EXPECT_FLOAT_EQ(rig.raw(kSurHigh), 54.0f);
    EXPECT_FLOAT_EQ(rig.raw(kSurLow), 48.0f);
    release({288.5f, 25});

    // Rows by height: y below 11 is row 0, 41 up to 50 row 4.
    const struct
    {
        float y;
        int row;
    } rows[] = {{0, 0}, {10.9f, 0}, {11, 1}, {20.9f, 1}, {21, 2}, {40.9f, 3}, {41, 4}, {50, 4}};
    for (const auto& r : rows)
    {
        press({kWidth - 1.0f, r.y});
        EXPECT_EQ(strip.row, r.row) << r.y;
        release({kWidth - 1.0f, r.y});
    }
}

TEST_F(KeysStripTest, ADragIsOneNamedUndoStepAndSaysTheNote)
{
    press({312, 25});
    drag({noteX(65) + 1, 25});
    drag({noteX(70) + 1, 60}); // below the rows: the drag still follows x
    drag({noteX(72) + 2, 25});
    release({noteX(72) + 2, 25});

    EXPECT_FLOAT_EQ(rig.raw(kSurHigh), 72.0f);
    EXPECT_EQ(said[said.size() - 1], "SUR  |  KEY HIGH C4");
    EXPECT_EQ(rig.begins[kSurHigh], 1);
    EXPECT_EQ(rig.ends[kSurHigh], 1);
    EXPECT_EQ(strip.row, -1);
    EXPECT_EQ(rig.steps(), juce::StringArray("SUR  KEY HIGH"));
    // A full undo-step name: label, separator, time.
    const auto name = rig.processor.undoManager.getUndoDescription();
    EXPECT_EQ(vorl::karvelin::ui::HistoryPanel::label(name), "SUR  KEY HIGH");
    EXPECT_TRUE(name.containsChar(static_cast<juce::juce_wchar>(0x1f)));

    rig.processor.undoManager.undo();
    EXPECT_FLOAT_EQ(rig.raw(kSurHigh), 59.0f);

    // A drag after the release writes nothing.
    drag({noteX(100), 25});
    EXPECT_FLOAT_EQ(rig.raw(kSurHigh), 59.0f);
}

TEST_F(KeysStripTest, DragsPastTheKeysStopAtTheEnds)
{
    press({264, 25});
    drag({-500, 25});
    EXPECT_FLOAT_EQ(rig.raw(kSurLow), 0.0f);
    EXPECT_EQ(said[said.size() - 1], "SUR  |  KEY LOW C-2");
    drag({5000, 25});
    EXPECT_FLOAT_EQ(rig.raw(kSurLow), 127.0f);
    EXPECT_EQ(said[said.size() - 1], "SUR  |  KEY LOW G8");
    release({5000, 25});

    // No keys area at all: every drag writes note 0.
    strip.setSize(72, kHeight);
    press({72, 25});
    drag({300, 25});
    EXPECT_FLOAT_EQ(rig.raw(kSurLow), 0.0f);
    release({300, 25});
    EXPECT_EQ(rig.begins[kSurLow], rig.ends[kSurLow]);
}

TEST_F(KeysStripTest, PianoGeometry)
{
    const auto& p = getPalette(static_cast<Skin>(currentSkin()));
    Canvas canvas(kWidth, kHeight);
    strip.paint(canvas.g);
    const auto& r = canvas.recorder;

    const auto bed = r.find(Mark::rect, p.text.withAlpha(static_cast<juce::uint8>(0xd9)));
    ASSERT_EQ(bed.size(), 1u);
    EXPECT_EQ(bed[0].bounds, juce::Rectangle<float>(72, 49, 512, 16));

    const auto black = r.find(Mark::rect, p.field);
    ASSERT_EQ(black.size(), 53u); // five an octave for ten octaves, then C#, D# and F# of the eleventh
    EXPECT_EQ(black[0].bounds, juce::Rectangle<float>(noteX(1), 49, 4, 10));
    EXPECT_EQ(black.back().bounds, juce::Rectangle<float>(noteX(126), 49, 4, 10));

    const auto cs = r.find(Mark::rect, p.field.withAlpha(static_cast<juce::uint8>(0x99)));
    ASSERT_EQ(cs.size(), 11u);
    EXPECT_EQ(cs[5].bounds, juce::Rectangle<float>(noteX(60), 49, 1, 16));
}

// A reversed range draws 2 px at its low end; a layer that is off keeps its
// bar, faint, and a label that still reads at contrast 3.
TEST_F(KeysStripTest, BarsOfReversedRangesAndOfLayersThatAreOff)
{
    const auto& p = getPalette(static_cast<Skin>(currentSkin()));
    for (int row = 0; row < KeysStrip::kRows; ++row)
        rig.set(KeysStrip::onParam(row), 1.0f);
    rig.set(vorl::karvelin::param::wind(0, vorl::freskavi::slotKeyLow),
            80.0f); // NORTE, KEY LOW above KEY HIGH
    rig.set(vorl::karvelin::param::wind(0, vorl::freskavi::slotKeyHigh), 40.0f);
    rig.set(KeysStrip::onParam(3), 0.0f); // ORIENTE off
    rig.set(vorl::karvelin::param::wind(2, vorl::freskavi::slotKeyLow), 10.0f);
    rig.set(vorl::karvelin::param::wind(2, vorl::freskavi::slotKeyHigh), 19.0f);

    Canvas canvas(kWidth, kHeight);
    strip.paint(canvas.g);
    const auto& r = canvas.recorder;

    const auto on = r.find(Mark::path, p.accent.withAlpha(static_cast<juce::uint8>(0xd9)));
    ASSERT_EQ(on.size(), 4u);
    EXPECT_EQ(on[1].bounds, juce::Rectangle<float>(noteX(80), 12, 2, 6));
    EXPECT_EQ(on[2].bounds, juce::Rectangle<float>(noteX(48), 22, 48, 6)); // SUR 48..59

    const auto off = r.find(Mark::path, p.accent.withAlpha(static_cast<juce::uint8>(0x33)));
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0].bounds, juce::Rectangle<float>(noteX(10), 32, 40, 6));

    const auto lit = vorl::legible::reach(p.dim, p.panel, 5.0f);
    const auto faded =
        vorl::legible::reach(p.dim.withAlpha(1.0f).interpolatedWith(p.panel, 0.35f), p.panel, 3.0f);
    EXPECT_NE(lit, faded);
    EXPECT_GE(vorl::legible::contrast(faded, p.panel), 3.0);
    int litGlyphs = 0, fadedGlyphs = 0;
    for (const auto c : r.glyphColours())
    {
        litGlyphs += c == lit ? 1 : 0;
        fadedGlyphs += c == faded ? 1 : 0;
    }
    EXPECT_EQ(fadedGlyphs, juce::String("ORIENTE").length());
    EXPECT_EQ(litGlyphs, juce::String("KARVELINNORTESURPONIENTE").length());
}

} // namespace
