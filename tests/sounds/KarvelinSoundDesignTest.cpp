// THE KARVELIN's designed factory sounds: what each category's sounds set
// (the kinds of values, how many of them, and how many sounds of the
// category show each trait), and every entry of the list played through the
// processor as a host plays it, with the audition tool's phrase.

#include "sounds/KarvelinBuilder.h"

#include "support/KarvelinPresetRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace
{

using namespace vorl::karvelin;

// designed() uses this as its exclusive upper bound, so the sounds it examines are entries 1 to
// 111. An entry placed at index 112 or later is rendered by the last test but is not counted by
// the trait tests.
constexpr size_t kWritten = 112;
// Only the number of render slices at the end is worked out from this. It has to follow the length
// of the list, because entries beyond the last slice would not be played.
constexpr int kEntries = 151;

// A written-out entry beside the builder's starting point for its name and
// category.
struct Designed
{
    // A reference into the factory list, not a copy, so that list must outlive each Designed. The
    // reference member also makes the struct non-assignable: a vector of them can be filled with
    // push_back but not sorted in place.
    const Preset& p;
    std::array<float, kNumParams> start;

    float v(int i) const { return p.values[static_cast<size_t>(i)]; }
    // The comparison is exact, so a value that a sound writes but that equals its starting point
    // does not count as set.
    bool set(int i) const { return v(i) != start[static_cast<size_t>(i)]; }
    // Both ends are included: anySet(332, 335) looks at four values.
    bool anySet(int first, int last) const
    {
        for (int i = first; i <= last; ++i)
            if (set(i))
                return true;
        return false;
    }
    // Switches are stored as floats, and from 0.5 upwards they count as on.
    bool on(int i) const { return v(i) >= 0.5f; }
    // Lane blocks are seven values apart, so the four switches read here are 5, 12, 19 and 26.
    // Whatever is not exactly 0 counts as a running lane.
    int lanes() const
    {
        int n = 0;
        for (int lane = 0; lane < 4; ++lane)
            n += v(5 + 7 * lane) != 0.0f ? 1 : 0;
        return n;
    }
    // The acts other than ON; `slideOnly` when every one of them is SLIDE.
    int acts(bool* slideOnly = nullptr) const
    {
        int n = 0;
        bool slides = true;
        // These 128 values are the 32 steps of each of the four lanes, one lane after another. The
        // scan takes in all of them, whether or not the lane runs and however long it is.
        for (int i = 161; i <= 288; ++i)
            if (v(i) != 0.0f)
            {
                ++n;
                slides = slides && v(i) == 2.0f;
            }
        // `slides` starts out true and would stay true for a sound without acts, hence the n > 0.
        // The result is written on each call that passes a pointer, so the caller's initial value
        // does not matter.
        if (slideOnly != nullptr)
            *slideOnly = n > 0 && slides;
        return n;
    }
    // The four switches sit five apart, at 389, 394, 399 and 404. The first of them is also read
    // directly for the LFO 1 row of LEAD.
    bool lfos() const
    {
        for (int n = 0; n < 4; ++n)
            if (on(389 + 5 * n))
                return true;
        return false;
    }
};

// Pairs each written sound with a fresh builder given the same name and category. Values the
// builder itself derives from those two are then part of `start` and are not taken for the sound's
// own.
std::vector<Designed> designed()
{
    std::vector<Designed> list;
    const auto& presets = getFactoryPresets();
    // Entry 0 is left out of the counts. The loop relies on the list holding at least kWritten
    // entries.
    for (size_t n = 1; n < kWritten; ++n)
    {
        const Preset& p = presets[n];
        list.push_back({p, B(p.name.toRawUTF8(), p.category.toRawUTF8()).values});
    }
    return list;
}

// How many values a sound of each category writes.
TEST(KarvelinSoundDesign, ValueCountsWithinTheirCategoryRange)
{
    // Both limits are allowed values: a BASS sound may set 13 or 29 values, but not 12 or 30.
    const std::map<juce::String, std::pair<int, int>> range = {
        {"BASS", {13, 29}},  {"SEQUENCE", {34, 81}}, {"EVOLVE", {26, 114}},
        {"DRONE", {18, 31}}, {"PAD", {19, 57}},      {"LEAD", {12, 25}},
        {"PERC", {17, 43}},  {"TEXTURE", {24, 59}},  {"PLUCK", {16, 27}}};
    for (const Designed& d : designed())
    {
        int count = 0;
        // OUTPUT is left out, so adjusting a sound's level does not change its count.
        for (int i = 0; i < kNumParams; ++i)
            count += i != param::output && d.set(i) ? 1 : 0;
        // This has to come before range.at(), which throws for a category that is not in the
        // table. Being an ASSERT, it ends the test at the first such sound.
        ASSERT_TRUE(range.count(d.p.category)) << d.p.name;
        const auto [low, high] = range.at(d.p.category);
        EXPECT_GE(count, low) << d.p.name;
        EXPECT_LE(count, high) << d.p.name;
    }
}

// Each counted trait of a category: how many of its sounds show it.
TEST(KarvelinSoundDesign, CategoryTraitsHoldAcrossTheList)
{
    using Trait = std::function<bool(const Designed&)>;
    // One row of the table: `holds` decides whether a sound shows the trait, `sounds` is the exact
    // number that must, and `trait` is only the label printed on failure.
    struct Count
    {
        const char* category;
        const char* trait;
        int sounds;
        Trait holds;
    };

    const Trait osc = [](const Designed& d) { return d.anySet(289, 301); };
    const Trait filter = [](const Designed& d) { return d.anySet(314, 322); };
    const Trait env1 = [](const Designed& d) { return d.anySet(332, 335); };
    const Trait env2 = [](const Designed& d) { return d.anySet(336, 339); };
    // This range contains those of env1 and env2, so a sound that shows either of them shows this
    // trait too.
    const Trait envelopes = [](const Designed& d) { return d.anySet(332, 346); };
    const Trait waves = [](const Designed& d) { return d.on(param::wavesOn); };
    const Trait heat = [](const Designed& d) { return d.on(param::heatOn); };
    const Trait feedback = [](const Designed& d) { return d.on(param::fbOn); };
    const Trait space = [](const Designed& d) { return d.on(param::spaceOn); };
    const Trait echo = [](const Designed& d) { return d.on(param::echoOn); };
    // Looks at the value itself rather than at a change from the start, so a sound whose starting
    // point already has this value counts as well. The same goes for the switches read through
    // on().
    const Trait twoPole = [](const Designed& d) { return d.v(param::poles) == 0.0f; };
    const Trait noise = [](const Designed& d) { return d.v(param::noise) > 0.0f; };
    const Trait highPass = [](const Designed& d) { return d.set(param::highPass); };
    const Trait lanes = [](const Designed& d) { return d.lanes() > 0; };
    const Trait lfos = [](const Designed& d) { return d.lfos(); };
    const Trait env3Pitch = [](const Designed& d)
    { return d.on(param::env3On) && d.v(param::env3Dest) == float(destIndex("PITCH")); };
    // The index is captured by value because the parameter is gone by the time the returned lambda
    // is called.
    const auto set = [](int i) { return [i](const Designed& d) { return d.set(i); }; };
    const auto trig = [](int choice)
    { return [choice](const Designed& d) { return d.v(1) == float(choice); }; };

    // The counts are exact in both directions: one sound more fails a row just as one fewer does.
    // Rows overlap, so changing a single sound can touch several. In SEQUENCE, for example, the 17
    // sounds with TRIG LANE 1 and the 2 with TRIG EVERY LANE add up to the 19 with lanes. Rows of
    // 0 state that a category does without a trait.
    const Count counts[] = {
        {"BASS", "DRIVE", 17, set(param::filterDrive)},
        {"BASS", "both envelopes", 17, [&](const Designed& d) { return env1(d) && env2(d); }},
        {"BASS", "VOICES values", 6,
         [](const Designed& d) { return d.anySet(param::voiceMode, param::glide); }},
        {"BASS", "HEAT", 6, heat},
        {"BASS", "WAVES", 5, waves},
        {"BASS", "ENV 3", 3, [](const Designed& d) { return d.on(param::env3On); }},
        {"BASS", "ENV 3 onto a pitch", 2,
         [](const Designed& d)
         {
             // A destination alone is not enough, the envelope must be on too. These sounds are
             // therefore among those counted by the ENV 3 row above.
             const float dest = d.v(param::env3Dest);
             return d.on(param::env3On) &&
                    (dest == float(destIndex("PITCH")) || dest == float(destIndex("OSC 2 PITCH")));
         }},
        {"BASS", "2 POLE", 2, twoPole},
        {"BASS", "FEEDBACK", 2, feedback},
        {"BASS", "LFOs", 3, lfos},
        {"BASS", "lanes", 0, lanes},

        {"SEQUENCE", "TRIG LANE 1", 17, trig(1)},
        {"SEQUENCE", "TRIG EVERY LANE", 2, trig(2)},
        {"SEQUENCE", "lanes", 19, lanes},
        {"SEQUENCE", "step acts", 10, [](const Designed& d) { return d.acts() > 0; }},
        {"SEQUENCE", "FILTER and ENVELOPES", 19,
         [&](const Designed& d) { return filter(d) && envelopes(d); }},
        {"SEQUENCE", "OSC", 18, osc},
        {"SEQUENCE", "SPACE", 5, space},
        {"SEQUENCE", "ECHO", 4, echo},
        {"SEQUENCE", "HEAT", 4, heat},
        {"SEQUENCE", "WAVES", 3, waves},
        {"SEQUENCE", "2 POLE", 3, twoPole},
        {"SEQUENCE", "TAPS", 2, [](const Designed& d) { return d.on(param::tapsOn); }},
        {"SEQUENCE", "SCALE", 2,
         [](const Designed& d) { return d.set(2) && (d.v(2) == 2.0f || d.v(2) == 5.0f); }},
        {"SEQUENCE", "LFOs", 0, lfos},

        {"EVOLVE", "OSC, FILTER and ENV 2", 12,
         [&](const Designed& d) { return osc(d) && filter(d) && env2(d); }},
        {"EVOLVE", "lanes", 10, lanes},
        {"EVOLVE", "SLIDE acts only", 7,
         [](const Designed& d)
         {
             bool slideOnly = false;
             d.acts(&slideOnly);
             return slideOnly;
         }},
        {"EVOLVE", "TRIG LANE 1", 3, trig(1)},
        {"EVOLVE", "SPACE", 10, space},
        {"EVOLVE", "WAVES", 5, waves},
        {"EVOLVE", "FEEDBACK", 4, feedback},
        {"EVOLVE", "ECHO", 3, echo},
        {"EVOLVE", "LFOs", 3, lfos},

        {"DRONE", "OSC, FILTER and ENV 2", 10,
         [&](const Designed& d) { return osc(d) && filter(d) && env2(d); }},
        {"DRONE", "LFOs", 9, lfos},
        {"DRONE", "SPACE", 7, space},
        {"DRONE", "WAVES", 4, waves},
        {"DRONE", "FEEDBACK", 3, feedback},
        {"DRONE", "HEAT", 3, heat},
        {"DRONE", "lanes", 0, lanes},

        {"PAD", "CUTOFF, ENV 2 and SPACE", 16,
         [&](const Designed& d) { return d.set(param::cutoff) && env2(d) && space(d); }},
        {"PAD", "OSC", 14, osc},
        {"PAD", "LFOs", 12, lfos},
        {"PAD", "POLY 4, 8 or 16", 9,
         [](const Designed& d) {
             // Requiring set() keeps out sounds that merely stay at the starting voice mode, even
             // where that mode lies between 3 and 5.
             return d.set(param::voiceMode) && d.v(param::voiceMode) >= 3.0f && d.v(param::voiceMode) <= 5.0f;
         }},
        {"PAD", "POLY 4, 8 or 16 with UNISON 2", 3,
         [](const Designed& d)
         { return d.set(param::voiceMode) && d.v(param::voiceMode) <= 5.0f && d.v(param::unison) == 2.0f; }},
        {"PAD", "WAVES", 7, waves},
        {"PAD", "lanes", 3, lanes},

        {"LEAD", "OSC and FILTER", 10, [&](const Designed& d) { return osc(d) && filter(d); }},
        {"LEAD", "GLIDE", 9, set(param::glide)},
        {"LEAD", "LEGATO or UNISON", 4,
         [](const Designed& d) { return d.v(param::voiceMode) == 1.0f || d.v(param::voiceMode) == 7.0f; }},
        {"LEAD", "ENVELOPES", 6, envelopes},
        {"LEAD", "LFO 1", 5, [](const Designed& d) { return d.on(389); }},
        {"LEAD", "WAVES", 5, waves},
        {"LEAD", "ECHO", 4, echo},
        {"LEAD", "HEAT", 4, heat},
        {"LEAD", "SPACE", 4, space},
        {"LEAD", "lanes", 0, lanes},

        {"PERC", "OSC 2 LEVEL, CUTOFF, ENV AMOUNT and ENV 2", 10,
         [&](const Designed& d)
         { return d.set(param::osc2Level) && d.set(param::cutoff) && d.set(param::envAmount) && env2(d); }},
        {"PERC", "NOISE", 6, noise},
        {"PERC", "HIGH PASS", 6, highPass},
        {"PERC", "ENV 3 onto PITCH", 4, env3Pitch},
        {"PERC", "lanes with TRIG", 3, [&](const Designed& d) { return lanes(d) && d.v(1) != 0.0f; }},
        {"PERC", "lanes", 3, lanes},
        {"PERC", "SPACE", 4, space},
        {"PERC", "FEEDBACK", 3, feedback},
        {"PERC", "2 POLE", 2, twoPole},
        {"PERC", "LFOs", 0, lfos},

        {"TEXTURE", "OSC, FILTER and ENV 2", 9,
         [&](const Designed& d) { return osc(d) && filter(d) && env2(d); }},
        {"TEXTURE", "NOISE", 6, noise},
        {"TEXTURE", "two or three lanes", 6,
         [](const Designed& d) { return d.lanes() == 2 || d.lanes() == 3; }},
        {"TEXTURE", "lanes", 6, lanes},
        {"TEXTURE", "lanes with TRIG", 3, [&](const Designed& d) { return lanes(d) && d.v(1) != 0.0f; }},
        {"TEXTURE", "HEAT", 5, heat},
        {"TEXTURE", "HEAT with BITS", 4,
         [&](const Designed& d) { return heat(d) && d.v(param::bits) > 0.0f; }},
        {"TEXTURE", "2 POLE", 4, twoPole},
        {"TEXTURE", "WAVES", 4, waves},
        {"TEXTURE", "SPACE", 3, space},
        {"TEXTURE", "LFOs", 3, lfos},

        {"PLUCK", "CUTOFF, RESONANCE, ENV AMOUNT and ENV 2", 8,
         [&](const Designed& d)
         { return d.set(param::cutoff) && d.set(param::resonance) && d.set(param::envAmount) && env2(d); }},
        {"PLUCK", "2 POLE", 4, twoPole},
        {"PLUCK", "VELOCITY", 3, set(param::velocity)},
        {"PLUCK", "SPACE", 3, space},
        {"PLUCK", "WAVES", 3, waves},
        {"PLUCK", "ECHO", 2, echo},
        {"PLUCK", "FEEDBACK", 2, feedback},
        {"PLUCK", "lanes", 0, lanes},
        {"PLUCK", "LFOs", 0, lfos},
    };

    // Built once and shared by all rows, since each call to designed() runs the builder for the
    // whole list again.
    const auto list = designed();
    for (const Count& c : counts)
    {
        // Names are gathered instead of a bare number, so a failing row prints which sounds
        // matched.
        juce::StringArray with;
        for (const Designed& d : list)
            if (d.p.category == c.category && c.holds(d))
                with.add(d.p.name);
        EXPECT_EQ(with.size(), c.sounds) << c.category << " " << c.trait << ": " << with.joinIntoString(", ");
    }
}

// Lanes of sounds that play them walk a figure: each lane that runs has a
// step value other than 0 within its length (or aims at a pitch, where 0 is
// the root), and a lane with acts has them within its length.
TEST(KarvelinSoundDesign, RunningLanesPlayAFigureWithinTheirLength)
{
    for (const Designed& d : designed())
        for (int lane = 0; lane < 4; ++lane)
        {
            if (d.v(5 + 7 * lane) == 0.0f)
                continue;
            // Lengths are stored at 7, 14, 21 and 28. With a length of 0 the next loop would not
            // run, `moves` would stay false and the lane would fail.
            const int length = static_cast<int>(d.v(7 + 7 * lane));
            bool moves = false;
            // Step values take 32 places per lane from 33 on: lane 2 has 65 to 96, and lane 4 ends
            // at 160, just before the first act.
            for (int s = 0; s < length; ++s)
                moves = moves || d.v(33 + 32 * lane + s) != 0.0f;
            EXPECT_TRUE(moves) << d.p.name << " lane " << lane + 1;
            // A lane 2 of length 12 must have zeros from 205 to 224. At length 32 nothing is left
            // to check.
            for (int s = length; s < 32; ++s)
            {
                EXPECT_EQ(d.v(161 + 32 * lane + s), 0.0f)
                    << d.p.name << " lane " << lane + 1 << " act " << s + 1;
            }
        }
}

// Every entry of the list, THE KARVELIN's own and the winds', selected as the
// host's program and played for a second through the processor with the
// transport running: finite, audible, below full scale, with no offset. In
// slices of the list, so that the slices run side by side.
constexpr int kSlice = 16;

// The parameter is the number of a slice, not of an entry: slice 3 starts at entry 48.
class KarvelinSoundDesignRender : public ::testing::TestWithParam<int>
{
};

TEST_P(KarvelinSoundDesignRender, EveryEntryRendersFiniteAudibleBelowFullScaleWithoutDc)
{
    const auto& presets = getFactoryPresets();
    const size_t first = static_cast<size_t>(GetParam() * kSlice);
    // Without this, a slice starting past the end of a shortened list would loop zero times and
    // pass.
    ASSERT_LT(first, presets.size());
    for (size_t entry = first; entry < std::min(presets.size(), first + kSlice); ++entry)
    {
        const Preset& preset = presets[entry];
        // Adds the sound's name to each failure below, which is needed because one test covers up
        // to 16 entries.
        SCOPED_TRACE(preset.name.toStdString());
        const auto phrase = vorl::test::karvelinPhraseFor(preset);
        const auto audio = vorl::test::renderKarvelinProgram(static_cast<int>(entry), phrase, 48000.0, 1.0);
        const int n = audio.getNumSamples();

        bool finite = true;
        double energy = 0.0, sum = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
            {
                const float s = audio.getSample(ch, i);
                finite = finite && std::isfinite(s);
                // Sums are kept in double, because adding tens of thousands of small terms in
                // float would lose precision.
                energy += double(s) * s;
                sum += s;
            }
        // Checked first because one NaN or infinity would spoil the sums used below. It ends the
        // whole slice, so the entries after a failing one are not played.
        ASSERT_TRUE(finite);
        const double rms = std::sqrt(energy / (2.0 * n));
        // About -50 dB relative to full scale, measured over both channels together.
        EXPECT_GT(rms, 0.003) << "nearly silent";
        EXPECT_LT(std::max(audio.getMagnitude(0, 0, n), audio.getMagnitude(1, 0, n)), 1.0f);
        // The allowed mean grows with the level, plus a small fixed part for quiet sounds: an RMS
        // of 0.05 allows 0.0051.
        EXPECT_LT(std::abs(sum / (2.0 * n)), 0.1 * rms + 1e-4) << "offset";
    }
}

// Rounds up so that a partial slice is still played: (151 + 15) / 16 gives 10, and since Range
// leaves out its end, the slices are 0 to 9.
INSTANTIATE_TEST_SUITE_P(Slices, KarvelinSoundDesignRender,
                         ::testing::Range(0, (kEntries + kSlice - 1) / kSlice));

} // namespace
