// Every factory sound of the winds, played through the wind engine with the
// phrase the audition tool uses, comes out finite, audible and below full scale.

#include "support/WindPresetRender.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace vorl;

TEST(WindPresetsRender, EveryEntryRendersFiniteAudibleAndBelowFullScale)
{
    for (const freskavi::Preset& preset : freskavi::getFactoryPresets())
    {
        SCOPED_TRACE(preset.name.toStdString());
        const auto audio = test::renderWindPreset(preset, test::windPhraseFor(preset), 48000.0, 3.0);

        bool finite = true;
        double energy = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                const float s = audio.getSample(ch, i);
                finite = finite && std::isfinite(s);
                energy += double(s) * s;
            }
        ASSERT_TRUE(finite);
        const double rms = std::sqrt(energy / (2.0 * audio.getNumSamples()));
        EXPECT_GT(rms, 0.003) << "nearly silent";
        EXPECT_LT(std::max(audio.getMagnitude(0, 0, audio.getNumSamples()),
                           audio.getMagnitude(1, 0, audio.getNumSamples())),
                  1.0f);
    }
}

} // namespace
