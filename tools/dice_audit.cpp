// dice_audit: how often RANDOM makes the default sound silent. Rolls the
// default sound with every part key at a few amounts, one seed per roll,
// plays the built-in C minor chord through each result and counts the rolls
// whose output never rises above -80 dBFS.
//
//   build/tools/dice_audit [--rolls 200] [--seconds 2] [--rate 48000]
//
// Prints one line per amount, then the seeds of the silent rolls.

#include "sounds/KarvelinDice.h"
#include "tests/support/KarvelinRender.h"

#include <juce_core/juce_core.h>

#include <cstdio>

int main(int argc, char* argv[])
{
    juce::ArgumentList args(argc, argv);
    const int rolls = std::max(1, args.getValueForOption("--rolls").getIntValue() > 0
                                      ? args.getValueForOption("--rolls").getIntValue()
                                      : 200);
    const double seconds =
        args.containsOption("--seconds") ? args.getValueForOption("--seconds").getDoubleValue() : 2.0;
    const double rate =
        args.containsOption("--rate") ? args.getValueForOption("--rate").getDoubleValue() : 48000.0;
    if (!(seconds > 0.01 && seconds <= 60.0) || !(rate >= 8000.0 && rate <= 384000.0))
    {
        std::fprintf(stderr, "dice_audit: --seconds must lie in 0.01..60 and --rate in 8000..384000\n");
        return 2;
    }

    const juce::StringArray keys{"VETAS",  "OSC",  "WAVES", "FILTER", "FEEDBACK", "HEAT", "ENVELOPES",
                                 "VOICES", "TAPS", "ECHO",  "SPACE",  "MIXER",    "LFO"};
    const int total = static_cast<int>(seconds * rate);
    const auto phrase = vorl::test::builtInPhrase(total);
    constexpr float kSilent = 1.0e-4f; // -80 dBFS

    for (const float amount : {0.3f, 1.0f})
    {
        juce::StringArray silentSeeds;
        for (int seed = 1; seed <= rolls; ++seed)
        {
            vorl::test::KarvelinDriver driver(rate, 512);
            auto values = driver.values;
            juce::Random random(seed);
            vorl::karvelin::rollRandom(values, keys, amount, random);
            driver.values = values;
            const auto stats = vorl::test::renderMidi(driver, phrase, total, 512);
            if (!(stats.peak > kSilent))
                silentSeeds.add(juce::String(seed));
        }
        std::printf("amount %.1f: %d of %d rolls silent%s%s\n", amount, silentSeeds.size(), rolls,
                    silentSeeds.isEmpty() ? "" : " (seeds ",
                    silentSeeds.isEmpty() ? "" : (silentSeeds.joinIntoString(" ") + ")").toRawUTF8());
    }
    return 0;
}
