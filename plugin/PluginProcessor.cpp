#include "PluginProcessor.h"

VorlKarvelinProcessor::VorlKarvelinProcessor()
    : AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
}

void VorlKarvelinProcessor::prepareToPlay(double, int) {}

bool VorlKarvelinProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    if (!layouts.inputBuses.isEmpty() && !layouts.getMainInputChannelSet().isDisabled())
        return false;
    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::mono();
}

void VorlKarvelinProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
}

juce::AudioProcessorEditor* VorlKarvelinProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor(*this);
}

void VorlKarvelinProcessor::getStateInformation(juce::MemoryBlock&) {}

void VorlKarvelinProcessor::setStateInformation(const void*, int) {}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VorlKarvelinProcessor();
}
