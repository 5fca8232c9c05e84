// The entry point the format wrappers call to create the processor.

#include "plugin/PluginProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VorlKarvelinProcessor();
}
