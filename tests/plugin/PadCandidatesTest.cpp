// The pad's candidate list and its sections, and the undo-step names.

#include "plugin/PadCandidates.h"
#include "engines/karvelin/Params.h"
#include "plugin/UndoNames.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace vorl::karvelin;
using HistoryPanel = vorl::karvelin::ui::HistoryPanel;

// A binary search is only right on an ascending list, which the first test below checks; on an
// unsorted one it could miss an index that is there.
bool offered(const std::vector<int>& list, int index)
{
    return std::binary_search(list.begin(), list.end(), index);
}

TEST(PadCandidates, AscendingWithoutTogglesOrChoices)
{
    const auto list = padCandidates();
    // Fatal, because front() and back() below are undefined on an empty list.
    ASSERT_FALSE(list.empty());
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
    // Looking at neighbours finds every duplicate only because the list is sorted; for the same
    // reason the two ends are enough to bound all indices.
    EXPECT_EQ(std::adjacent_find(list.begin(), list.end()), list.end());
    EXPECT_GE(list.front(), 0);
    EXPECT_LT(list.back(), kNumParams);
    for (int index : list)
    {
        const int kind = getParamSpec(index).kind;
        EXPECT_TRUE(kind == kKindReal || kind == kKindInteger) << index;
    }
}

TEST(PadCandidates, Membership)
{
    struct Case
    {
        int index;
        bool in;
    };
    // Real or integer rows only, so that the kind rule does not decide them.
    const Case cases[] = {
        {32, true},   {33, false},  {288, false}, {289, false}, {290, true},  {294, false}, {295, true},
        {303, false}, {304, true},  {308, false}, {314, true},  {324, false}, {325, true},  {351, false},
        {376, true},  {377, false}, {388, false}, {389, false}, {392, false}, {393, true},  {398, true},
        {403, true},  {404, false}, {408, true},  {411, false}, {412, false}, {605, false}, {614, false},
    };
    const auto list = padCandidates();
    for (const auto& c : cases)
    {
        const int kind = getParamSpec(c.index).kind;
        if (c.in)
        {
            // Checked before the list itself, so an expected candidate whose row has changed kind
            // is reported as a stale fixture row and not as a wrong list.
            ASSERT_TRUE(kind == kKindReal || kind == kKindInteger) << "fixture row " << c.index;
        }
        EXPECT_EQ(offered(list, c.index), c.in) << c.index;
    }

    // The same slots are left out of every wind; the rest follow the kind rule.
    for (int wind = 0; wind < 4; ++wind)
        for (int slot = 0; slot < 48; ++slot)
        {
            // Four runs of 48 rows start at 413: wind 2, slot 7 is 413 + 96 + 7 = 516, and the
            // last row is 413 + 144 + 47 = 604.
            const int index = 413 + 48 * wind + slot;
            const int kind = getParamSpec(index).kind;
            // The numbered slots are left out whatever their kind; any other slot is left out only
            // as a toggle or a choice.
            const bool dropped = slot == 3 || slot == 4 || slot == 5 || slot == 7 || slot == 8 ||
                                 slot == 11 || slot == 13 || slot == 46 || kind == kKindToggle ||
                                 kind == kKindChoice;
            EXPECT_EQ(offered(list, index), !dropped) << "wind " << wind << " slot " << slot;
        }
}

TEST(PadCandidates, SectionAtEveryBlockBoundary)
{
    struct Case
    {
        int index;
        const char* section;
    };
    // Rows come in pairs, the first and last index of a block, so a boundary moved by one shows
    // up. Having a section does not make an index a candidate: 289 is in OSC and 605 in MORPH, yet
    // neither is offered. Indices in the gap from 377 to 388, or outside the table, give an empty
    // name.
    const Case cases[] = {
        {-1, ""},
        {0, "ZED OVIDE"},
        {288, "ZED OVIDE"},
        {289, "OSC"},
        {301, "OSC"},
        {302, "WAVES"},
        {313, "WAVES"},
        {314, "FILTER"},
        {322, "FILTER"},
        {323, "FEEDBACK"},
        {326, "FEEDBACK"},
        {327, "HEAT"},
        {331, "HEAT"},
        {332, "ENVELOPES"},
        {346, "ENVELOPES"},
        {347, "VOICES"},
        {354, "VOICES"},
        {355, "TAPS"},
        {363, "TAPS"},
        {364, "ECHO SPACE"},
        {373, "ECHO SPACE"},
        {374, "THE MIXER"},
        {376, "THE MIXER"},
        {377, ""},
        {388, ""},
        {389, "LFO"},
        {408, "LFO"},
        {409, "THE LAYERS"},
        {412, "THE LAYERS"},
        {413, "NORTE"},
        {460, "NORTE"},
        {461, "SUR"},
        {508, "SUR"},
        {509, "ORIENTE"},
        {556, "ORIENTE"},
        {557, "PONIENTE"},
        {604, "PONIENTE"},
        {605, "MORPH"},
        {614, "MORPH"},
        {615, ""},
        {618, ""},
        {100000, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(padSectionOfParam(c.index), juce::String(c.section)) << c.index;
}

TEST(PadCandidates, SectionFunctionReadsItsOwnCopyByPosition)
{
    std::vector<int> list = {0, 290, 460, 461};
    const auto sectionOf = padSectionFunction(list);
    // Index 377 has no section, so a function still reading this vector would now return an empty
    // name for all four positions.
    list.assign({377, 377, 377, 377});
    EXPECT_EQ(sectionOf(0), "ZED OVIDE");
    EXPECT_EQ(sectionOf(1), "OSC");
    EXPECT_EQ(sectionOf(2), "NORTE");
    EXPECT_EQ(sectionOf(3), "SUR");
    // The positions just outside either end of the four entries must give an empty name, not an
    // access out of range.
    EXPECT_EQ(sectionOf(-1), "");
    EXPECT_EQ(sectionOf(4), "");

    const auto full = padCandidates();
    const auto fullSection = padSectionFunction(full);
    // Ties the two functions together: a candidate added in a block without a section would fail
    // here.
    for (int pos = 0; pos < static_cast<int>(full.size()); ++pos)
        EXPECT_FALSE(fullSection(pos).isEmpty()) << full[static_cast<size_t>(pos)];
    EXPECT_EQ(fullSection(static_cast<int>(full.size())), "");
}

TEST(UndoNames, LabelSeparatorAndTimeOfDay)
{
    for (const juce::String& label : {juce::String(), juce::String("HOLD  ON")})
    {
        // The name takes its time from the clock, so it is bracketed by two readings; the bounds
        // are inclusive because all three may fall in the same millisecond.
        const auto before = juce::Time::currentTimeMillis();
        const auto name = HistoryPanel::name(label);
        const auto after = juce::Time::currentTimeMillis();

        ASSERT_TRUE(name.startsWith(label + juce::String::charToString(0x1f))) << name;
        // Skips the label and the one separator character; with the empty label the digits start
        // at position 1.
        const auto digits = name.substring(label.length() + 1);
        ASSERT_TRUE(digits.isNotEmpty());
        EXPECT_TRUE(digits.containsOnly("0123456789")) << digits;
        EXPECT_NE(digits[0], '0');
        // Milliseconds since 1970 do not fit in 32 bits, so the digits are read as a 64-bit value.
        EXPECT_GE(digits.getLargeIntValue(), before);
        EXPECT_LE(digits.getLargeIntValue(), after);
        EXPECT_EQ(HistoryPanel::label(name), label);
    }
    // A reader splits at the first separator; a bare label is all label.
    EXPECT_EQ(HistoryPanel::label("A\x1f"
                                  "B\x1f"
                                  "1"),
              "A");
    // With no separator to split at, the whole text comes back.
    EXPECT_EQ(HistoryPanel::label("BARE"), "BARE");
}

} // namespace
