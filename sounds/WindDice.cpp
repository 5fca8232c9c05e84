/*
 * Rolls the listed sections by running a table of section functions over each wind that takes
 * part, then the shared effects. A `Dice` carries the value block, the amount, the spread derived
 * from it and the generator through those calls, so the order of calls fixes which random number
 * lands where. Continuous values wander along their knob's travel from where they stand, while
 * choices are mostly redrawn or left alone by chance. Limits applied after a move bound cutoff,
 * resonance, amp sustain, echo feedback and space level.
 */
#include "sounds/WindDice.h"

#include <algorithm>
#include <cmath>

namespace vorl::freskavi
{

namespace
{

constexpr int kOscModeFm = 3;
constexpr int kLfoDestPitch = 1;

class Dice
{
public:
    // The value block and the generator are held by reference, so a roll writes straight into the
    // caller's array. The base spread runs from 0.1 at amount 0, which still moves knobs, to 0.8
    // at 1.
    Dice(std::array<float, kNumWindParams>& valuesToRoll, float amount, juce::Random& generator)
        : v(valuesToRoll), a(std::clamp(amount, 0.0f, 1.0f)), s(0.1f + 0.7f * a), random(generator)
    {
    }

    float u() { return random.nextFloat(); }
    int nextInt(int n) { return random.nextInt(n); }
    bool chance(float p) { return u() < p; }

    // Shifts an entry by up to `spread` of its knob travel either way. With spread 0.45 and a draw
    // of 0.75 the shift is 0.45 * 0.5 = 0.225, so a knob at 0.3 goes to 0.525; near an end it
    // stops at the end.
    void move(int i, float spread)
    {
        float k = toKnob(i, at(i));
        k = std::clamp(k + spread * (2.0f * u() - 1.0f), 0.0f, 1.0f);
        float value = fromKnob(i, k);
        // Choices and whole-number entries must land on an integer, and a moved knob position can
        // map to a fraction.
        if (getParamSpec(std::clamp(i, 0, kNumWindParams - 1)).kind != kKindReal)
            value = std::round(value);
        at(i) = value;
    }

    void flip(int i) { at(i) = at(i) > 0.5f ? 0.0f : 1.0f; }
    void clampAt(int i, float low, float high) { at(i) = std::clamp(at(i), low, high); }

    float& at(int i) { return v[static_cast<std::size_t>(i)]; }

    std::array<float, kNumWindParams>& v;
    const float a; // amount
    const float s; // base spread

private:
    juce::Random& random;
};

void rollOsc(Dice& d, int b)
{
    const float a = d.a, s = d.s;

    // FM is never entered nor left, and an FM wind draws nothing for it.
    if (static_cast<int>(d.at(b + slotOscMode)) != kOscModeFm && d.chance(0.35f * a))
        d.at(b + slotOscMode) = static_cast<float>(d.nextInt(3));
    if (d.chance(0.25f + 0.5f * a))
        d.at(b + slotOscWave) = static_cast<float>(d.nextInt(8));
    // 12 * {0, 1, 2} - 12 gives -12, 0 or 12.
    if (d.chance(0.25f * a))
        d.at(b + slotOscPitch) = static_cast<float>(12 * d.nextInt(3) - 12);
    d.move(b + slotOscShape, s);
    d.move(b + slotOscDetune, 0.6f * s);
    d.move(b + slotOscMod, 0.5f * s);
    if (d.u() < 0.7f)
        d.at(b + slotOscFine) = 0.0f;
    else
        d.move(b + slotOscFine, 0.1f + 0.21f * a);
    if (d.u() < 0.6f)
        d.at(b + slotNoiseLevel) = 0.0f;
    else
        d.at(b + slotNoiseLevel) = 0.4f * d.u() * a;
    d.move(b + slotNoiseColour, s);
}

void rollFilter(Dice& d, int b)
{
    const float a = d.a, s = d.s;

    if (d.chance(0.3f * a))
        d.at(b + slotFltType) = static_cast<float>(d.nextInt(6));
    d.move(b + slotCutoff, s);
    // The clamp also pulls in a value that was outside before the roll: a cutoff of 60 comes out
    // at 150 or more, however small the move.
    d.clampAt(b + slotCutoff, 150.0f, 9000.0f);
    d.move(b + slotRes, s);
    d.clampAt(b + slotRes, 0.0f, 0.8f);
    d.move(b + slotFltDrive, 0.7f * s);
    d.move(b + slotFltEnv, s);
    d.move(b + slotFltKey, 0.6f * s);
    d.move(b + slotFltVel, 0.6f * s);
}

void rollEnvelopes(Dice& d, int b)
{
    const float s = d.s;

    for (const int k : {slotFA, slotFD, slotFS, slotFR, slotAD, slotAR})
        d.move(b + k, s);
    d.move(b + slotAA, 0.6f * s);
    d.move(b + slotAS, s);
    d.clampAt(b + slotAS, 0.2f, 1.0f);
    d.move(b + slotAVel, 0.6f * s);
}

void rollLfo(Dice& d, int b)
{
    const float a = d.a, s = d.s;

    if (d.chance(0.3f + 0.5f * a))
        d.at(b + slotLfoWave) = static_cast<float>(d.nextInt(7));
    if (d.chance(0.3f * a))
    {
        if (d.u() < 0.5f)
            d.at(b + slotLfoSync) = 0.0f; // FREE
        else
            d.at(b + slotLfoSync) = static_cast<float>(3 + d.nextInt(5)); // 1 BAR .. 1/16
    }
    d.move(b + slotLfoRate, s);
    if (d.chance(0.3f + 0.4f * a))
        d.at(b + slotLfoDest) = static_cast<float>(d.nextInt(6));
    // Read after the possible redraw above, so the depth fits the new destination: below 0.12 for
    // pitch, but up to 0.8 for the others at amount 1.
    const bool pitch = static_cast<int>(d.at(b + slotLfoDest)) == kLfoDestPitch;
    d.at(b + slotLfoAmount) = pitch ? d.u() * 0.12f : d.u() * (0.2f + 0.6f * a);
}

void rollVoices(Dice& d, int b)
{
    const float a = d.a, s = d.s;

    if (d.chance(0.2f * a))
        d.at(b + slotVoiceMode) = static_cast<float>(d.nextInt(3));
    if (d.chance(0.3f * a))
        d.at(b + slotUnison) = static_cast<float>(1 + d.nextInt(3));
    d.move(b + slotUniDetune, 0.6f * s);
    if (d.u() < 0.6f)
        d.at(b + slotGlide) = 0.0f;
    else
        d.move(b + slotGlide, 0.1f + 0.35f * a);
}

void rollArp(Dice& d, int b)
{
    if (d.chance(0.3f * d.a))
        d.flip(b + slotArpOn);
    d.at(b + slotArpMode) = static_cast<float>(d.nextInt(5));
    d.at(b + slotArpRate) = static_cast<float>(1 + d.nextInt(5)); // never 1/4
    d.at(b + slotArpOct) = static_cast<float>(1 + d.nextInt(3));
    d.move(b + slotArpGate, d.s);
}

void rollEcho(Dice& d)
{
    const float a = d.a, s = d.s;

    if (d.chance(0.3f * a))
        d.flip(paramEchoOn);
    if (d.chance(0.4f * a))
        d.at(paramEchoType) = static_cast<float>(d.nextInt(4));
    // A step from 4 to 11, drawn afresh on each roll whatever the amount.
    d.at(paramEchoTime) = static_cast<float>(4 + d.nextInt(8));
    d.move(paramEchoFeedback, s);
    d.clampAt(paramEchoFeedback, 0.0f, 0.85f);
    d.move(paramEchoLevel, 0.6f * s);
}

void rollSpace(Dice& d)
{
    const float a = d.a, s = d.s;

    if (d.chance(0.3f * a))
        d.flip(paramSpaceOn);
    if (d.chance(0.4f * a))
        d.at(paramSpaceType) = static_cast<float>(d.nextInt(6));
    d.move(paramSpaceSize, s);
    d.move(paramSpaceDecay, 0.6f * s);
    d.move(paramSpaceLevel, 0.6f * s);
    d.clampAt(paramSpaceLevel, 0.0f, 0.6f);
}

void rollMixer(Dice& d)
{
    d.move(paramWidth, 0.5f * d.s);
}

} // namespace

void rollRandom(std::array<float, kNumWindParams>& values, const juce::StringArray& keys, float amount,
                juce::Random& random, int wind)
{
    if (keys.isEmpty())
        return;

    using WindSection = void (*)(Dice&, int);
    struct Section
    {
        const char* key;
        WindSection roll;
    };
    static constexpr Section perWind[] = {
        {"OSC", rollOsc}, {"FILTER", rollFilter}, {"ENVELOPES", rollEnvelopes},
        {"LFO", rollLfo}, {"VOICES", rollVoices}, {"ARP", rollArp}};

    Dice dice(values, amount, random);

    for (int w = 0; w < kNumWinds; ++w)
    {
        const int b = kSlotsPerWind * w;
        // With a negative `wind` the switch decides, so winds that are off keep their values and
        // use up no random numbers.
        const bool takesPart = wind < 0 ? values[static_cast<std::size_t>(b + slotOn)] >= 0.5f : wind == w;
        if (!takesPart)
            continue;
        // The table sets the order, not `keys`: the same seed gives the same roll however the
        // caller sorts its list.
        for (const auto& section : perWind)
            if (keys.contains(section.key, false))
                section.roll(dice, b);
    }

    if (keys.contains("ECHO", false))
        rollEcho(dice);
    if (keys.contains("SPACE", false))
        rollSpace(dice);
    if (keys.contains("MIXER", false))
        rollMixer(dice);
}

} // namespace vorl::freskavi
