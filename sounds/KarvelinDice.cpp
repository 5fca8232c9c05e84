/*
 * Randomises a sound in place, part after part, from one stream of random numbers. rollRandom
 * wraps the caller's array, the clamped amount and the generator in a Dice and runs the selected
 * part functions in table order; each writes through the Dice, either nudging a value along its
 * knob travel or replacing it with a fresh draw. Because the parts share the generator, a draw
 * added, removed or moved shifts the results of what is rolled after it. Within a part a later row
 * may depend on an earlier one, as a lane's amount and steps depend on its destination.
 */
#include "sounds/KarvelinDice.h"

#include "engines/karvelin/KnobMaps.h"
#include "engines/karvelin/ModTables.h"
#include "engines/karvelin/ParamIndex.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace vorl::karvelin
{

namespace
{

// Destinations worth aiming a lane or ENV 3 at; CUTOFF twice for weight.
constexpr const char* kGoodDests[] = {
    "PITCH",      "OSC 2 PITCH", "CUTOFF",  "CUTOFF",   "RESONANCE",     "SCAN 3",     "SCAN 4", "OSC 1 WAVE",
    "OSC 2 WAVE", "PW 1",        "PW 2",    "FEEDBACK", "HEAT",          "AMP",        "PAN",    "SPLIT",
    "DRIVE",      "ENV AMOUNT",  "LEVEL 3", "RING",     "LANE 1 AMOUNT", "TAPS LEVEL", "ESCORIA"};
constexpr int kNumGoodDests = 23;
static_assert(std::size(kGoodDests) == kNumGoodDests);

// 16 stands twice among the 15 entries, so a redrawn lane length is 16 in 2 cases of 15 and each
// other length in 1 of 15.
constexpr int kLengths[] = {16, 16, 8, 32, 12, 7, 5, 6, 3, 9, 11, 13, 4, 24, 15};
constexpr int kNumLengths = 15;
static_assert(std::size(kLengths) == kNumLengths);

// Linear search by exact text, usable at compile time. It returns -1 for an unknown name; the
// assertion below rules that out for kGoodDests, and goodDest relies on it because its result is
// stored unchecked.
constexpr int destIndexOf(std::string_view name)
{
    for (int i = 0; i < kNumDests; ++i)
        if (name == kDests[static_cast<std::size_t>(i)].name)
            return i;
    return -1;
}

constexpr bool allGoodDestsExist()
{
    for (const char* name : kGoodDests)
        if (destIndexOf(name) < 0)
            return false;
    return true;
}
static_assert(allGoodDestsExist());

// The roll's arithmetic: every draw goes through here, in the order the
// parts call it.
class Dice
{
public:
    // Keeps references to the caller's array and generator, so both must outlive the Dice and each
    // write lands in the sound at once. The amount is clamped here, so 1.5 rolls as 1 and the
    // probabilities below can count on 0..1.
    Dice(std::array<float, kNumParams>& valuesToRoll, float amount, juce::Random& generator)
        : v(valuesToRoll), a(std::clamp(amount, 0.0f, 1.0f)), random(generator)
    {
    }

    // A draw is at least 0 and below 1, so chance(0) never fires but still uses up a number.
    float u() { return random.nextFloat(); }
    int nextInt(int n) { return random.nextInt(n); }

    // One draw; fires below p.
    bool chance(float p) { return u() < p; }
    // One draw; fires at p too.
    bool chanceAtMost(float p) { return u() <= p; }

    // The full spread of a move is 0.12 + 0.88 a; part f of it scales a.
    float spread(float f = 1.0f) const { return 0.12f + 0.88f * (f * a); }

    // Works on the knob position, not the raw value. With s = 0.56, which is spread(0.5) at amount
    // 1, a draw of 0.75 shifts the knob by 0.56 * 0.5 = 0.28, and the clamp stops it at the ends.
    // Non-real parameters are rounded to whole values, so a small move can leave a choice where it
    // was.
    void move(int i, float s)
    {
        float k = toKnob(i, v[static_cast<std::size_t>(i)]);
        k = std::clamp(k + s * (2.0f * u() - 1.0f), 0.0f, 1.0f);
        float value = fromKnob(i, k);
        if (getParamSpec(i).kind != kKindReal)
            value = std::round(value);
        v[static_cast<std::size_t>(i)] = value;
    }

    void flip(int i) { at(i) = at(i) > 0.5f ? 0.0f : 1.0f; }

    float& at(int i) { return v[static_cast<std::size_t>(i)]; }
    // The highest valid choice. Callers add 1 before handing it to nextInt, whose bound is
    // exclusive.
    int maxOf(int i) const { return static_cast<int>(getParamSpec(i).max); }
    int goodDest() { return destIndexOf(kGoodDests[nextInt(kNumGoodDests)]); }

    std::array<float, kNumParams>& v;
    const float a;

private:
    juce::Random& random;
};

void rollVetas(Dice& d)
{
    const float a = d.a;
    if (d.chance(0.3f * a))
        d.at(param::trig) = static_cast<float>(d.nextInt(3));
    if (d.chance(0.3f * a))
        d.at(param::scale) = static_cast<float>(d.nextInt(9));
    if (d.u() < 0.6f)
        d.at(param::swing) = 0.0f;
    else
        d.move(param::swing, d.spread(0.5f));

    for (int n = 1; n <= 4; ++n)
    {
        const int l = n - 1;
        const int dest = param::lane(l, param::laneDest), amount = param::lane(l, param::laneAmount),
                  length = param::lane(l, param::laneLength), rate = param::lane(l, param::laneRate),
                  direction = param::lane(l, param::laneDirection),
                  mutate = param::lane(l, param::laneMutate), chanceRow = param::lane(l, param::laneChance);
        const int firstStep = param::stepValue(l, 0);
        const int firstAct = param::stepAct(l, 0);

        if (d.chance(0.35f + 0.6f * a))
        {
            // Drawn before the test that may discard it, so both outcomes use the same number of
            // draws. Index 0 replaces it in 15 percent of cases at amount 0 and in none at amount
            // 1.
            const int good = d.goodDest();
            d.at(dest) = d.u() < 0.15f * (1.0f - a) ? 0.0f : static_cast<float>(good);
        }

        const bool pitch = isPitchDest(static_cast<int>(d.at(dest)));

        {
            // Uses the destination as it stands after the possible redraw. A pitch lane gets
            // exactly 0.5 or 1; for others, at amount 1, a draw of 0.1 gives -0.4 and a draw of
            // 0.9 gives 1.2, clamped to 1.
            const float draw = d.u();
            d.at(amount) = pitch ? (draw < 0.5f ? 0.5f : 1.0f)
                                 : std::clamp((2.0f * draw - 0.6f) * (0.3f + 0.7f * a), -1.0f, 1.0f);
        }

        if (d.chance(0.2f + 0.5f * a))
            d.at(length) = static_cast<float>(kLengths[d.nextInt(kNumLengths)]);

        if (d.chance(0.3f + 0.5f * a))
        {
            const float draw = d.u();
            // Seven redraws in ten land on rates 4 to 7; the rest spread evenly over 0 to 12.
            d.at(rate) = static_cast<float>(draw < 0.7f ? 4 + d.nextInt(4) : d.nextInt(13));
        }

        if (d.chanceAtMost(0.3f + 0.35f * a))
            d.at(direction) = static_cast<float>(d.nextInt(d.maxOf(direction) + 1));

        if (d.u() < 0.5f)
            d.at(mutate) = 0.0f;
        else
            d.at(mutate) = d.u() * a * 0.6f;

        d.at(chanceRow) = 0.3f + 0.6f * d.u();

        // The lane's steps pick from two to four of these shared values, so figures repeat. On a
        // pitch lane about half become 0 and the rest whole 24ths up to 8/24: m = 0.5 gives 4/24.
        float motif[4];
        for (auto& m : motif)
            m = d.u();
        if (pitch)
            for (auto& m : motif)
                m = d.u() >= 0.5f ? std::round(8.0f * m) / 24.0f : 0.0f;

        const int used = 2 + d.nextInt(3);

        // Covers the 32 steps whatever the lane's length, so lengthening the lane later brings in
        // steps that were rolled too.
        for (int s = 0; s < 32; ++s)
        {
            if (d.chance(0.4f + 0.6f * a))
            {
                const int i = d.nextInt(used);
                // Pitch lanes skip this draw, so their steps stay on the 24ths and the stream runs
                // differently from here on. Elsewhere the jitter reaches 0.2 either way at amount
                // 1.
                const float jitter = pitch ? 0.0f : (d.u() - 0.5f) * 0.4f * a;
                d.at(firstStep + s) = std::clamp(motif[i] + jitter, 0.0f, 1.0f);
            }
            if (d.chance(0.25f + 0.5f * a))
            {
                const float draw = d.u();
                // Kept for draws of 0.95 and above. Act 5 is not among the outcomes.
                int act = 7; // TIE
                if (draw < 0.62f)
                    act = 0; // ON
                else if (draw < 0.72f)
                    act = 1; // REST
                else if (draw < 0.80f)
                    act = 2; // SLIDE
                else if (draw < 0.86f)
                    act = 3; // x2
                else if (draw < 0.89f)
                    act = 4; // x3
                else if (draw < 0.95f)
                    act = 6; // MAYBE
                d.at(firstAct + s) = static_cast<float>(act);
            }
        }
    }
}

void rollOsc(Dice& d)
{
    static constexpr int intervals[] = {0, 0, 0, -12, 12, 7, -5, 5, -24, 3, -12};
    const float a = d.a;

    for (const int i : {param::osc1Wave, param::osc2Wave, param::osc1Pw, param::osc2Pw, param::slop})
        d.move(i, d.spread());
    if (d.chance(0.3f + 0.5f * a))
        d.at(param::osc2Pitch) = static_cast<float>(intervals[d.nextInt(11)]);
    if (d.chance(0.2f * a))
        d.at(param::osc1Pitch) = d.u() < 0.5f ? 0.0f : -12.0f;
    d.at(param::osc2Fine) = 0.15f * (2.0f * d.u() - 1.0f);
    d.move(param::osc1Level, d.spread(0.5f));
    // The floor stops a downward move from leaving oscillator 1 close to silent.
    d.at(param::osc1Level) = std::max(d.at(param::osc1Level), 0.5f);
    d.move(param::osc2Level, d.spread(0.6f));
    if (d.chance(0.15f * a))
        d.flip(param::sync);
    if (d.u() < 0.7f)
        d.at(param::noise) = 0.0f;
    else
        d.at(param::noise) = 0.4f * d.u() * a;
}

void rollWaves(Dice& d)
{
    static constexpr int intervals[] = {0, -12, 12, 7, -24, -5};
    const float a = d.a;

    if (d.chance(0.2f + 0.3f * a))
        d.flip(param::wavesOn);
    if (d.chanceAtMost(0.3f + 0.7f * a))
        d.at(param::wave3Table) = static_cast<float>(d.nextInt(d.maxOf(param::wave3Table) + 1));
    if (d.chanceAtMost(0.3f + 0.7f * a))
        d.at(param::wave4Table) = static_cast<float>(d.nextInt(d.maxOf(param::wave4Table) + 1));
    d.move(param::wave3Scan, d.spread());
    d.move(param::wave4Scan, d.spread());
    if (d.chance(0.4f * a))
        d.at(param::wave3Pitch) = static_cast<float>(intervals[d.nextInt(6)]);
    if (d.chance(0.4f * a))
        d.at(param::wave4Pitch) = static_cast<float>(intervals[d.nextInt(6)]);
    d.move(param::wave3Level, d.spread(0.6f));
    d.move(param::wave4Level, d.spread(0.6f));
    if (d.u() < 0.6f)
        d.at(param::ring) = 0.0f;
    else
        d.at(param::ring) = d.u() * a;
}

void rollFilter(Dice& d)
{
    const float a = d.a;

    d.move(param::cutoff, d.spread());
    d.at(param::cutoff) = std::clamp(d.at(param::cutoff), 90.0f, 6000.0f);
    d.move(param::resonance, d.spread());
    // Above amount 0.7 the ceiling rises from 0.75 to 0.92.
    d.at(param::resonance) = std::min(d.at(param::resonance), a > 0.7f ? 0.92f : 0.75f);
    if (d.chance(0.2f * a))
        d.at(param::poles) = static_cast<float>(d.nextInt(2));
    for (const int i : {param::filterDrive, param::envAmount, param::keyTrack, param::velocity})
        d.move(i, d.spread());
    if (d.u() < 0.6f)
        d.at(param::split) = 0.0f;
    else
        d.move(param::split, d.spread());
    if (d.u() < 0.7f)
        d.at(param::highPass) = 20.0f;
    else
    {
        d.move(param::highPass, d.spread());
        d.at(param::highPass) = std::min(d.at(param::highPass), 300.0f);
    }
}

void rollFeedback(Dice& d)
{
    static constexpr int tunes[] = {0, 12, -12, 7, 19, 24, -5};
    const float a = d.a;

    if (d.chance(0.2f + 0.3f * a))
        d.flip(param::fbOn);
    // Replaced on every roll, even at amount 0; the bound 7 must match the table's length.
    d.at(param::fbTune) = static_cast<float>(tunes[d.nextInt(7)]);
    d.move(param::fbAmount, d.spread());
    d.at(param::fbAmount) = std::min(d.at(param::fbAmount), 0.9f);
    d.move(param::fbDamp, d.spread());
}

void rollHeat(Dice& d)
{
    const float a = d.a;

    if (d.chance(0.2f + 0.3f * a))
        d.flip(param::heatOn);
    d.move(param::heat, d.spread());
    if (d.u() < 0.65f)
        d.at(param::escoria) = 0.0f;
    else
        d.at(param::escoria) = 0.5f * d.u() * a;
    // BITS is a plain value here, not a knob position.
    if (d.u() < 0.75f)
        d.at(param::bits) = 0.0f;
    else
        d.at(param::bits) = 0.5f * d.u() * a;
    d.move(param::heatTone, d.spread());
}

void rollEnvelopes(Dice& d)
{
    const float a = d.a;

    // Relies on the envelope rows lying next to each other in the parameter order. The ENV 3
    // switch lies among them and is left to the flip below.
    for (int i = param::env1Attack; i <= param::env3Release; ++i)
        if (i != param::env3On)
            d.move(i, d.spread(0.8f));
    // The longest attack grows with the amount: 600 at 0, 2600 at 0.5, 4600 at 1.
    d.at(param::env2Attack) = std::min(d.at(param::env2Attack), 600.0f + 4000.0f * a);
    if (d.chance(0.2f + 0.3f * a))
        d.flip(param::env3On);
    if (d.chance(0.5f * a))
        d.at(param::env3Dest) = static_cast<float>(d.goodDest());
    d.move(param::env3Amount, d.spread());
}

void rollVoices(Dice& d)
{
    const float a = d.a;

    if (d.chance(0.25f * a))
        d.at(param::voiceMode) = static_cast<float>(d.nextInt(8));
    if (d.chance(0.3f * a))
        d.at(param::unison) = static_cast<float>(1 + d.nextInt(3));
    d.move(param::detune, d.spread());
    if (d.u() < 0.5f)
        d.at(param::glide) = 0.0f;
    else
        d.move(param::glide, d.spread(0.5f));
}

void rollTaps(Dice& d)
{
    const float a = d.a;

    if (d.chance(0.2f + 0.3f * a))
        d.flip(param::tapsOn);
    // Treats the tap times as three adjacent rows starting at tap1Time; each redraw lands on 5 to
    // 11.
    for (int i = param::tap1Time; i < param::tap1Time + 3; ++i)
        if (d.chance(0.3f + 0.6f * a))
            d.at(i) = static_cast<float>(5 + d.nextInt(7));
    for (const int i :
         {param::tap1Level, param::tap2Level, param::tap3Level, param::tapsTone, param::tapsFeedback})
        d.move(i, d.spread());
    d.at(param::tapsFeedback) = std::min(d.at(param::tapsFeedback), 0.75f);
}

void rollEcho(Dice& d)
{
    const float a = d.a;

    if (d.chance(0.2f + 0.3f * a))
        d.flip(param::echoOn);
    if (d.chanceAtMost(0.3f + 0.7f * a))
        d.at(param::echoType) = static_cast<float>(d.nextInt(d.maxOf(param::echoType) + 1));
    if (d.chance(0.4f + 0.5f * a))
        d.at(param::echoTime) = static_cast<float>(5 + d.nextInt(7));
    d.move(param::echoFeedback, d.spread());
    d.at(param::echoFeedback) = std::min(d.at(param::echoFeedback), 0.8f);
    d.move(param::echoLevel, d.spread());
    d.at(param::echoLevel) = std::min(d.at(param::echoLevel), 0.6f);
}

void rollSpace(Dice& d)
{
    const float a = d.a;

    if (d.chance(0.2f + 0.3f * a))
        d.flip(param::spaceOn);
    if (d.chanceAtMost(0.3f + 0.7f * a))
        d.at(param::spaceType) = static_cast<float>(d.nextInt(d.maxOf(param::spaceType) + 1));
    d.move(param::spaceSize, d.spread());
    d.move(param::spaceDecay, d.spread());
    d.at(param::spaceDecay) = std::min(d.at(param::spaceDecay), 12.0f);
    d.move(param::spaceLevel, d.spread());
    d.at(param::spaceLevel) = std::min(d.at(param::spaceLevel), 0.6f);
}

void rollMixer(Dice& d)
{
    d.move(param::spread, d.spread(0.7f));
    d.move(param::width, d.spread(0.6f));
    d.at(param::width) = std::clamp(d.at(param::width), 0.5f, 1.6f);
}

void rollLfo(Dice& d)
{
    const float a = d.a;
    // Serves as the exclusive bound of the target draw below, so SPREAD has to be in the list and
    // not first: nextInt needs a positive bound.
    const int spreadTarget = getLfoTargetNames().indexOf("SPREAD");

    for (int n = 1; n <= 4; ++n)
    {
        const int on = param::lfo(n - 1, param::lfoOn), wave = param::lfo(n - 1, param::lfoWave),
                  rate = param::lfo(n - 1, param::lfoRate), target = param::lfo(n - 1, param::lfoTarget),
                  depth = param::lfo(n - 1, param::lfoDepth);

        if (d.chance(0.2f + 0.35f * a))
            d.flip(on);
        if (d.chanceAtMost(0.3f + 0.7f * a))
            d.at(wave) = static_cast<float>(d.nextInt(d.maxOf(wave) + 1));
        if (d.chance(0.3f + 0.7f * a))
        {
            const float draw = d.u();
            // At amount 0 seven redraws in ten stay within 5 to 10; at amount 1 only three do and
            // the rest range over 0 to 11.
            d.at(rate) = static_cast<float>(draw < 0.7f - 0.4f * a ? 5 + d.nextInt(6) : d.nextInt(12));
        }
        // Only targets before SPREAD: SPREAD and WIDTH are never drawn.
        if (d.chance(0.3f + 0.6f * a))
            d.at(target) = static_cast<float>(d.nextInt(spreadTarget));
        d.move(depth, d.spread());
        // Scales the moved depth by 0.4 at amount 0 and 0.8 at amount 1, so repeated rolls pull
        // depths towards zero.
        d.at(depth) = std::clamp(d.at(depth) * (0.4f + 0.4f * a), -1.0f, 1.0f);
    }
}

} // namespace

void rollRandom(std::array<float, kNumParams>& values, const juce::StringArray& keys, float amount,
                juce::Random& random)
{
    // Leaves before any number is drawn, so the generator's state is unchanged too.
    if (keys.isEmpty())
        return;

    using Part = void (*)(Dice&);
    struct Entry
    {
        const char* key;
        Part roll;
    };
    // The fixed order of the parts, whatever the order of the keys.
    static constexpr Entry parts[] = {{"VETAS", rollVetas},
                                      {"OSC", rollOsc},
                                      {"WAVES", rollWaves},
                                      {"FILTER", rollFilter},
                                      {"FEEDBACK", rollFeedback},
                                      {"HEAT", rollHeat},
                                      {"ENVELOPES", rollEnvelopes},
                                      {"VOICES", rollVoices},
                                      {"TAPS", rollTaps},
                                      {"ECHO", rollEcho},
                                      {"SPACE", rollSpace},
                                      {"MIXER", rollMixer},
                                      {"LFO", rollLfo}};

    Dice dice(values, amount, random);
    // Walking the table rather than the keys means a key listed twice still rolls its part once.
    // The false asks for a case-sensitive match.
    for (const auto& part : parts)
        if (keys.contains(part.key, false))
            part.roll(dice);
}

} // namespace vorl::karvelin
