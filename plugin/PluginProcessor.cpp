// The processor as a whole: construction in the order the members are
// declared, the answers to the host, the timer and teardown. The audio block
// lives in AudioBlock.cpp, the parameter layout in ParameterLayout.cpp and
// rack publishing in RackPublishing.cpp.

#include "plugin/PluginProcessor.h"

#include "engines/karvelin/ModTables.h"

#include <utility>
#include <vector>

namespace
{
constexpr const char* kStateType = "VORL_KARVELIN";
} // namespace

VorlKarvelinProcessor::VorlKarvelinProcessor()
    : juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      parameters(*this, &undoManager, juce::Identifier(kStateType), createParameterLayout()),
      rack(vorl::freskavi::makeDefaultRack())
{
    for (int i = 0; i < kNumParams; ++i)
    {
        const juce::String& id = vorl::karvelin::getParamSpec(i).id;
        params[static_cast<std::size_t>(i)] = parameters.getParameter(id);
        rawValues[static_cast<std::size_t>(i)] = parameters.getRawParameterValue(id);
        jassert(params[static_cast<std::size_t>(i)] != nullptr &&
                rawValues[static_cast<std::size_t>(i)] != nullptr);
        // The table's rows come first in the layout, so a row is its
        // parameter's index (the announcements' marks rely on it).
        jassert(params[static_cast<std::size_t>(i)]->getParameterIndex() == i);
        params[static_cast<std::size_t>(i)]->addListener(&unmarkOnChange);
    }

    for (int i = 0; i < kNumParams; ++i)
    {
        const float v = vorl::karvelin::getParamSpec(i).defaultValue;
        mainValues[static_cast<std::size_t>(i)] = v;
        blockValues[static_cast<std::size_t>(i)].store(v, std::memory_order_relaxed);
    }

    // The pad engine listens to its four axes and the tree, and gives the
    // tree its PAD node.
    pad = std::make_unique<vorl::pad::Engine>(parameters, makePadSetup());
    pad->stateLock = &soundLock;

    // The MIDI map over the 623 targets: the table's parameters, then the
    // pad's four axes.
    {
        std::vector<juce::RangedAudioParameter*> targets(params.begin(), params.end());
        for (const char* axis : {"padX", "padY", "padZ", "padW"})
            targets.push_back(parameters.getParameter(axis));
        midiMap = std::make_unique<vorl::MidiMap>(std::move(targets), "VORL KARVELIN");
    }
    // The user's links from "MIDI Map.xml", then the controller jobs and the
    // product description (written only when its text changed).
    midiMap->loadDefault();
    midiMap->defineJobs();
    midiMap->writeProductDescription();

    // The wind parameters THE KARVELIN's modulation may move, in the
    // destination table's order.
    for (const auto& dest : vorl::karvelin::kDests)
        if (dest.kind == vorl::karvelin::destParam && dest.param >= vorl::karvelin::kFirstWindParam &&
            dest.param < vorl::karvelin::kFirstWindParam + vorl::karvelin::kNumWindBlockParams)
            windModParams.push_back(dest.param);

    publish();
    startTimer(kTimerMs);
}

VorlKarvelinProcessor::~VorlKarvelinProcessor()
{
    // No tick may prune or act once teardown has begun.
    stopTimer();
    for (auto* p : params)
        p->removeListener(&unmarkOnChange);

    // The audio side must not adopt a compiled rack whose storage goes below.
    {
        const juce::SpinLock::ScopedLockType lock(windEngine.rackLock);
        windEngine.pending = nullptr;
    }

    // The pad engine leaves the tree's listener lists while the tree exists.
    pad.reset();

    filteredMidi = juce::MidiBuffer();
    midiMap.reset();
    // The remaining members go in reverse declaration order.
}

const juce::String VorlKarvelinProcessor::getName() const
{
    return "VORL GRAVELOOM";
}

void VorlKarvelinProcessor::releaseResources() {}

double VorlKarvelinProcessor::getTailLengthSeconds() const
{
    return 6.0;
}

bool VorlKarvelinProcessor::acceptsMidi() const
{
    return true;
}

bool VorlKarvelinProcessor::producesMidi() const
{
    return false;
}

bool VorlKarvelinProcessor::isMidiEffect() const
{
    return false;
}

juce::AudioProcessorEditor* VorlKarvelinProcessor::createEditor()
{
    if (const auto make = editorMaker.load())
        return make(*this);
    return new juce::GenericAudioProcessorEditor(*this);
}

bool VorlKarvelinProcessor::hasEditor() const
{
    return true;
}

bool VorlKarvelinProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    if (layouts.getMainInputChannelSet().size() > 0)
        return false;
    const auto out = layouts.getMainOutputChannelSet();
    return out == juce::AudioChannelSet::stereo() || out == juce::AudioChannelSet::mono();
}

void VorlKarvelinProcessor::timerCallback()
{
    // Everything a tick does belongs to the message thread.
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages == nullptr || !messages->isThisTheMessageThread())
        return;
    {
        // A host's state call on another thread may be replacing the MIDI map
        // or publishing a rack: this tick's work then waits for the next one.
        const juce::ScopedTryLock lock(soundLock);
        if (!lock.isLocked())
            return;
        if (hostCallsPoster.isUpdatePending())
        {
            hostCallsPoster.cancelPendingUpdate();
            takeHostCalls();
        }
        runMidi();
        recordTick();
        pruneCompiled();
    }
    // Outside the lock, as the host may call back.
    announceProgram();
}
