// The 623 host parameters: one per table row in table order with the type of
// its kind, the real rows' skew, the pad's four axes, and the value texts.

#include "plugin/PluginProcessor.h"

#include "engines/karvelin/Params.h"

#include "engines/karvelin/ParamIndex.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <locale>
#include <string>

namespace
{
using vorl::karvelin::getParamSpec;

TEST(Parameters, OnePerTableRowThenThePadAxes)
{
    VorlKarvelinProcessor p;
    const auto& all = p.getParameters();
    ASSERT_EQ(all.size(), VorlKarvelinProcessor::kNumHostParams);
    ASSERT_EQ(all.size(), 623);

    for (int i = 0; i < VorlKarvelinProcessor::kNumParams; ++i)
    {
        const auto& spec = getParamSpec(i);
        auto* param = dynamic_cast<juce::RangedAudioParameter*>(all[i]);
        ASSERT_NE(param, nullptr);
        EXPECT_EQ(param->getParameterIndex(), i);
        EXPECT_EQ(param->getParameterID(), spec.id);
        EXPECT_EQ(param->getName(100), spec.name);
        EXPECT_EQ(param->getVersionHint(), 1) << spec.id;

        switch (spec.kind)
        {
        case vorl::karvelin::kKindReal:
        {
            auto* f = dynamic_cast<juce::AudioParameterFloat*>(param);
            ASSERT_NE(f, nullptr) << spec.id;
            EXPECT_EQ(f->getLabel(), spec.suffix);
            EXPECT_EQ(f->range.start, spec.min);
            EXPECT_EQ(f->range.end, spec.max);
            EXPECT_EQ(f->range.interval, 0.0f);
            EXPECT_FLOAT_EQ(f->get(), spec.defaultValue) << spec.id;
            break;
        }
        case vorl::karvelin::kKindInteger:
        {
            auto* n = dynamic_cast<juce::AudioParameterInt*>(param);
            ASSERT_NE(n, nullptr) << spec.id;
            EXPECT_EQ(n->getLabel(), spec.suffix);
            EXPECT_EQ(n->getRange().getStart(), static_cast<int>(spec.min));
            EXPECT_EQ(n->getRange().getEnd(), static_cast<int>(spec.max));
            EXPECT_EQ(n->get(), static_cast<int>(spec.defaultValue)) << spec.id;
            break;
        }
        case vorl::karvelin::kKindToggle:
        {
            auto* b = dynamic_cast<juce::AudioParameterBool*>(param);
            ASSERT_NE(b, nullptr) << spec.id;
            EXPECT_EQ(b->get(), spec.defaultValue >= 0.5f) << spec.id;
            EXPECT_TRUE(b->getLabel().isEmpty());
            break;
        }
        case vorl::karvelin::kKindChoice:
        {
            auto* c = dynamic_cast<juce::AudioParameterChoice*>(param);
            ASSERT_NE(c, nullptr) << spec.id;
            EXPECT_EQ(c->choices, spec.choices);
            EXPECT_EQ(c->getIndex(), static_cast<int>(spec.defaultValue)) << spec.id;
            EXPECT_EQ(c->getCurrentValueAsText(), spec.choices[static_cast<int>(spec.defaultValue)]);
            break;
        }
        default:
            FAIL() << "unknown kind for " << spec.id;
        }
    }

    const char* ids[] = {"padX", "padY", "padZ", "padW"};
    const char* names[] = {"WXYZ X", "WXYZ Y", "WXYZ Z", "WXYZ W"};
    const float defaults[] = {0.5f, 0.5f, 0.0f, 0.0f};
    for (int a = 0; a < 4; ++a)
    {
        auto* f = dynamic_cast<juce::AudioParameterFloat*>(all[vorl::karvelin::param::padX + a]);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->getParameterID(), ids[a]);
        EXPECT_EQ(f->getName(100), names[a]);
        EXPECT_EQ(f->getVersionHint(), 1);
        EXPECT_EQ(f->range.start, 0.0f);
        EXPECT_EQ(f->range.end, 1.0f);
        EXPECT_EQ(f->range.skew, 1.0f);
        EXPECT_TRUE(f->getLabel().isEmpty());
        EXPECT_FLOAT_EQ(f->get(), defaults[a]);
    }
}

// A real row whose centre lies strictly inside its range has it at half
// travel; every other real row is linear.
TEST(Parameters, RealRowsPutTheirCentreAtHalfTravel)
{
    VorlKarvelinProcessor p;
    int skewed = 0;
    int linear = 0;
    for (int i = 0; i < VorlKarvelinProcessor::kNumParams; ++i)
    {
        const auto& spec = getParamSpec(i);
        if (spec.kind != vorl::karvelin::kKindReal)
            continue;
        auto* f = dynamic_cast<juce::AudioParameterFloat*>(p.params[static_cast<std::size_t>(i)]);
        ASSERT_NE(f, nullptr);
        if (spec.centre > spec.min && spec.centre < spec.max)
        {
            ++skewed;
            const float expected = -0.6931472f / std::log((spec.centre - spec.min) / (spec.max - spec.min));
            EXPECT_FLOAT_EQ(f->range.skew, expected) << spec.id;
            EXPECT_NEAR(f->range.convertTo0to1(spec.centre), 0.5f, 1.0e-5f) << spec.id;
        }
        else
        {
            ++linear;
            EXPECT_EQ(f->range.skew, 1.0f) << spec.id << " centre " << spec.centre;
        }
    }
    // Both sorts occur: a centre of 0 on a range starting at 0 (LEVEL 1) is linear.
    EXPECT_GT(skewed, 0);
    EXPECT_GT(linear, 0);
    auto* level1 = dynamic_cast<juce::AudioParameterFloat*>(p.params[293]);
    ASSERT_NE(level1, nullptr);
    EXPECT_EQ(level1->range.skew, 1.0f);
}

TEST(Parameters, ValueTexts)
{
    struct Case
    {
        int index;
        float value;
        const char* text;
    };
    const Case cases[] = {
        // Rows outside the winds.
        {314, 1400.0f, "1.40 kHz"}, // CUTOFF
        {314, 16000.0f, "16.0 kHz"},
        {314, 150.0f, "150 Hz"},
        {314, 1000.0f, "1.00 kHz"},
        {314, 10000.0f, "10.0 kHz"},
        {314, 9.99f, "9.99 Hz"},
        {314, 10.0f, "10 Hz"},
        {372, 4.0f, "4.00 s"}, // SPACE DECAY
        {372, 12.5f, "12.5 s"},
        {372, 10.0f, "10.0 s"},
        {376, 3.5f, "+3.5 dB"}, // OUT
        {376, 0.0f, "0.0 dB"},
        {376, -6.0f, "-6.0 dB"},
        {388, 110.0f, "110.0 BPM"}, // TEMPO
        {333, 450.0f, "450 ms"},    // ENV 1 DECAY
        {333, 10000.0f, "10000 ms"},
        {393, 0.3f, "30%"}, // LFO 1 DEPTH
        {393, -0.3f, "-30%"},
        {393, 0.0f, "0%"},
        {295, 0.07f, "7%"},    // OSC 2 FINE, "st" outside the winds
        {320, -2.0f, "-200%"}, // SPLIT, "oct"
        {291, 1.5f, "1.50"},   // OSC 1 WAVE, "wave" up to 3
        // Wind rows.
        {449, 350.0f, "350 ms"}, // NORTE AMP RELEASE
        {449, 1500.0f, "1.50 s"},
        {449, 1000.0f, "1.00 s"},
        {427, 12.0f, "+12.00 st"}, // NORTE OSC PITCH
        {427, -1.0f, "-1.00 st"},
        {427, 0.0f, "0.00 st"},
        {428, 7.0f, "+7 ct"}, // NORTE OSC FINE
        {428, -5.0f, "-5 ct"},
        {415, 0.5f, "+50%"}, // NORTE PAN
        {415, 0.0f, "0%"},
        {439, -0.3f, "-30%"},       // NORTE FILTER ENV
        {414, 0.8f, "80%"},         // NORTE LEVEL: from 0, no "+"
        {436, 2400.0f, "2.40 kHz"}, // NORTE CUTOFF
        {452, 2.0f, "2.00 Hz"},     // NORTE LFO RATE
        {460, 0.5f, "50%"},         // NORTE ARP GATE
    };
    const auto check = [&](const char* where)
    {
        SCOPED_TRACE(where);
        for (const auto& c : cases)
            EXPECT_EQ(VorlKarvelinProcessor::valueText(c.index, c.value), c.text)
                << getParamSpec(c.index).id << " at " << c.value;

        // Halves go to the even neighbour.
        EXPECT_EQ(VorlKarvelinProcessor::valueText(314, 150.5f), "150 Hz");
        EXPECT_EQ(VorlKarvelinProcessor::valueText(314, 151.5f), "152 Hz");
    };
    check("C locale");

    // A host may set a locale with a decimal comma; the texts keep the point.
    struct Comma final : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Comma));
    const std::string previousC = std::setlocale(LC_ALL, nullptr);
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    check(german ? "de_DE" : "numpunct only");
    std::locale::global(previous);
    std::setlocale(LC_ALL, previousC.c_str());
}

TEST(Parameters, RealRowsShowTheirValueTextAndOthersTheFrameworks)
{
    VorlKarvelinProcessor p;
    auto text = [&](int index, float plain)
    {
        auto* param = p.params[static_cast<std::size_t>(index)];
        return param->getText(param->convertTo0to1(plain), 0);
    };
    EXPECT_EQ(text(314, 1400.0f), "1.40 kHz");
    EXPECT_EQ(text(449, 1500.0f), "1.50 s");
    EXPECT_EQ(text(347, 6.0f), "POLY 32"); // a choice shows its name
    EXPECT_EQ(text(289, -12.0f), "-12");   // an integer shows its number
}

} // namespace
