// The operations that change the sound as a whole, each one named step of the
// undo history, and the host's programs (THE KARVELIN's factory list).
//
// The parameters record their own changes: the parameter tree is built with
// `undoManager`, and `setValues` makes it write its nodes at once, so their
// steps land in the transaction just begun. What the parameters cannot carry
// (the rack, the variation slots, the preset's identity) is recorded by the
// three steps below, each holding full copies of before and after. The caller
// makes the change first and adds the step after; the first `perform` of a
// rack or identity step therefore does nothing.

#include "plugin/PluginProcessor.h"
#include "plugin/SwapStep.h"

#include "sounds/KarvelinPresets.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace
{
namespace param = vorl::karvelin::param;
constexpr int kNumVariationSlots = 8;

constexpr float kUnchanged = 0.000001f;

int clampSlot(int slot)
{
    return std::clamp(slot, 0, kNumVariationSlots - 1);
}
} // namespace

VorlKarvelinProcessor::ValueArray VorlKarvelinProcessor::presentValues() const
{
    ValueArray values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = params[i]->convertFrom0to1(params[i]->getValue());
    return values;
}

void VorlKarvelinProcessor::repaint()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        if (onRepaint)
            onRepaint();
    }
    else
    {
        repaintPoster.triggerAsyncUpdate();
    }
}

void VorlKarvelinProcessor::RepaintPoster::handleAsyncUpdate()
{
    if (processor.onRepaint)
        processor.onRepaint();
}

void VorlKarvelinProcessor::setValues(const ValueArray& values, const juce::String& name)
{
    const juce::ScopedLock lock(soundLock);
    undoManager.beginNewTransaction(name);
    writeValues(values);
    // The tree writes the changed values into its nodes now, so their steps
    // join this transaction and not whatever comes next.
    (void)parameters.copyState();
}

void VorlKarvelinProcessor::writeValues(const ValueArray& values)
{
    const juce::ScopedLock lock(soundLock);
    const ValueArray present = presentValues();
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        const float v = values[i];
        if (std::isnan(v) || !(std::abs(v - present[i]) > kUnchanged))
            continue;
        auto* p = params[i];
        p->beginChangeGesture();
        p->setValueNotifyingHost(p->convertTo0to1(v));
        p->endChangeGesture();
    }
    midiMap->generation.fetch_add(1);
}

void VorlKarvelinProcessor::loadFactoryPreset(int index)
{
    const auto& presets = vorl::karvelin::getFactoryPresets();
    if (index < 0 || index >= static_cast<int>(presets.size()))
        return;
    const auto& preset = presets[static_cast<std::size_t>(index)];

    const juce::ScopedLock lock(soundLock);
    const Held heldBefore{presetName, factory};
    const vorl::freskavi::Rack rackBefore = rack;
    const Variations variationsBefore = variations;
    const int currentBefore = currentVariation;

    const ValueArray present = presentValues();
    ValueArray next = preset.values;
    const auto keep = [&](int from, int to)
    {
        for (int i = from; i <= to; ++i)
            next[static_cast<std::size_t>(i)] = present[static_cast<std::size_t>(i)];
    };
    keep(param::hold, param::hold);
    keep(param::mixLock, param::mixLock);
    keep(param::tempo, param::tempo);
    if (present[param::mixLock] >= 0.5f)
        keep(param::kFirstMixerRow, param::output);
    if (preset.category != "INIT")
        keep(param::kFirstMarolaRow, param::kLastMarolaRow);

    // On a host's thread the load changes the sound now and its undo step
    // waits for the message thread (finishHostCalls).
    const auto name = vorl::karvelin::ui::HistoryPanel::name("PRESET  " + preset.name);
    const bool record = juce::MessageManager::existsAndIsCurrentThread();
    if (record)
        setValues(next, name);
    else
        writeValues(next);

    rack = preset.rack;
    publish();
    repaint();
    variations = {};
    currentVariation = 0;
    presetName = preset.name;
    factory = index;
    preRoll.values.reset();
    preRollShown = false;

    if (record)
    {
        addRackStep(rackBefore, rack);
        addVariationsStep(variationsBefore, currentBefore);
        addHeldStep(heldBefore);
    }
    else if (pendingTree.isValid())
    {
        // A state read still waits for the message thread: the load joins
        // it, and like it leaves no step.
    }
    else if (pendingStep)
    {
        pendingStep->name = name;
    }
    else
    {
        pendingStep = ProgramStep{name, heldBefore, rackBefore, variationsBefore, currentBefore};
        hostCallsPoster.triggerAsyncUpdate();
    }
}

void VorlKarvelinProcessor::toggleHold()
{
    const juce::ScopedLock lock(soundLock);
    auto* hold = params[param::hold];
    const bool on = hold->convertFrom0to1(hold->getValue()) < 0.5f;
    undoManager.beginNewTransaction(vorl::karvelin::ui::HistoryPanel::name(on ? "HOLD  ON" : "HOLD  OFF"));
    hold->beginChangeGesture();
    hold->setValueNotifyingHost(hold->convertTo0to1(on ? 1.0f : 0.0f));
    hold->endChangeGesture();
    // Into this transaction now, never into the next one.
    (void)parameters.copyState();
}

void VorlKarvelinProcessor::selectVariation(int slot)
{
    const juce::ScopedLock lock(soundLock);
    if (slot < 0 || slot >= kNumVariationSlots || slot == currentVariation)
        return;

    const Variations before = variations;
    const int beforeCurrent = currentVariation;
    Variations copy = variations;

    const Variation present{presentValues(), rack};
    copy[static_cast<std::size_t>(clampSlot(currentVariation))] = present;
    auto& target = copy[static_cast<std::size_t>(slot)];
    if (!target)
        target = present;

    ValueArray next = present.values;
    for (int i = 0; i < kNumParams; ++i)
        if (vorl::karvelin::getParamSpec(i).variation)
            next[static_cast<std::size_t>(i)] = target->values[static_cast<std::size_t>(i)];

    const vorl::freskavi::Rack rackBefore = rack;
    setValues(next, vorl::karvelin::ui::HistoryPanel::name("VARIATION " + juce::String(slot + 1)));

    rack = target->rack;
    publish();
    repaint();
    addRackStep(rackBefore, rack);

    variations = std::move(copy);
    currentVariation = slot;
    addVariationsStep(before, beforeCurrent);

    preRoll.values.reset();
    preRollShown = false;
}

void VorlKarvelinProcessor::addRackStep(const vorl::freskavi::Rack& before, const vorl::freskavi::Rack& after)
{
    // Rack::operator== compares the morph ranges as floats: a range that is
    // not a number never equals, so such a change is always recorded.
    if (before == after)
        return;

    const juce::ScopedLock lock(soundLock);
    undoManager.perform(new vorl::SwapStep<vorl::freskavi::Rack>(
        soundLock,
        [this](const vorl::freskavi::Rack& r)
        {
            rack = r;
            publish();
            repaint();
        },
        before, after, vorl::SwapStep<vorl::freskavi::Rack>::First::alreadyMade));
}

void VorlKarvelinProcessor::addVariationsStep(const Variations& before, int beforeCurrent)
{
    using Slots = std::pair<Variations, int>;
    const juce::ScopedLock lock(soundLock);
    undoManager.perform(new vorl::SwapStep<Slots>(
        soundLock,
        [this](const Slots& slots)
        {
            variations = slots.first;
            currentVariation = clampSlot(slots.second);
        },
        Slots{before, beforeCurrent}, Slots{variations, currentVariation},
        vorl::SwapStep<Slots>::First::makesTheChange));
}

void VorlKarvelinProcessor::addHeldStep(const Held& before)
{
    const juce::ScopedLock lock(soundLock);
    undoManager.perform(new vorl::SwapStep<Held>(
        soundLock,
        [this](const Held& held)
        {
            presetName = held.presetName;
            factory = held.factory;
        },
        before, Held{presetName, factory}, vorl::SwapStep<Held>::First::alreadyMade));
}

// --- host programs ---

int VorlKarvelinProcessor::getNumPrograms()
{
    return static_cast<int>(vorl::karvelin::getFactoryPresets().size());
}

int VorlKarvelinProcessor::getCurrentProgram()
{
    const juce::ScopedLock lock(soundLock);
    return factory;
}

void VorlKarvelinProcessor::setCurrentProgram(int index)
{
    {
        const juce::ScopedLock lock(soundLock);
        if (index == factory)
            return;
        std::array<float, kNumParams> before{};
        for (std::size_t i = 0; i < before.size(); ++i)
            before[i] = params[i]->getValue();
        loadFactoryPreset(index);

        // The VST3 wrapper keeps the notices of a load made off its message
        // thread for the next block, whatever the host sets meanwhile.
        const bool repeatInBlock =
            wrapperType == wrapperType_VST3 && !juce::MessageManager::existsAndIsCurrentThread();
        bool moved = false;
        for (std::size_t i = 0; i < before.size(); ++i)
        {
            if (params[i]->getValue() == before[i])
                continue;
            moved = true;
            hostToHear[i].store(true);
            if (repeatInBlock)
                blockToHear[i].store(true);
        }
        if (!moved)
            return;
        if (repeatInBlock)
        {
            blockRepeats.store(true);
            announceFrom.store(juce::Time::getMillisecondCounter() + kNoBlockMs);
        }
        announcing.store(true);
    }
    // Inside the host's own call the wrapper drops or delays what the
    // parameters report, so the host hears the program once it has returned.
    hostCallsPoster.triggerAsyncUpdate();
}

void VorlKarvelinProcessor::UnmarkOnChange::parameterValueChanged(int parameterIndex, float)
{
    // Any thread, the audio thread too. The program load marks what it moved
    // only after it has set the values, an announcement takes its mark before
    // it sends, and the block's repeat is told apart by its thread, so what
    // counts here is someone else's value.
    if (processor.repeatingThread.load() == std::this_thread::get_id())
        return;
    if (parameterIndex >= 0 && parameterIndex < kNumParams)
        processor.hostToHear[static_cast<std::size_t>(parameterIndex)].store(false,
                                                                             std::memory_order_relaxed);
}

void VorlKarvelinProcessor::repeatValuesToHost() noexcept
{
    // Once the flag is taken the message thread may announce: this block's
    // parameter changes, the host's edits among them, have been applied (and
    // have taken their marks).
    if (!blockRepeats.load(std::memory_order_relaxed) || !blockRepeats.exchange(false))
        return;
    // These notices are the load's own: they take no mark.
    repeatingThread.store(std::this_thread::get_id());
    for (std::size_t i = 0; i < blockToHear.size(); ++i)
        if (blockToHear[i].exchange(false))
            params[i]->sendValueChangedMessageToListeners(params[i]->getValue());
    repeatingThread.store(std::thread::id());
}

void VorlKarvelinProcessor::finishHostCalls()
{
    takeHostCalls();
    announceProgram();
}

void VorlKarvelinProcessor::takeHostCalls()
{
    const juce::ScopedLock lock(soundLock);
    adoptPendingTree();
    if (pendingStep)
    {
        const ProgramStep step = std::move(*pendingStep);
        pendingStep.reset();
        undoManager.beginNewTransaction(step.name);
        (void)parameters.copyState();
        addRackStep(step.rack, rack);
        addVariationsStep(step.variations, step.current);
        addHeldStep(step.held);
    }
}

void VorlKarvelinProcessor::announceProgram()
{
    if (!announcing.load())
        return;
    // A load the next block repeats waits for that block (or, when no block
    // comes, a while), so that an edit the host handed over with it is not
    // answered with the program's value.
    if (blockRepeats.load() &&
        static_cast<juce::int32>(juce::Time::getMillisecondCounter() - announceFrom.load()) < 0)
        return;
    announcing.store(false);
    // The host hears the present values of what is still marked; outside
    // any lock, as the host may call back.
    for (std::size_t i = 0; i < hostToHear.size(); ++i)
    {
        if (!hostToHear[i].exchange(false))
            continue;
        auto* p = params[i];
        p->beginChangeGesture();
        p->sendValueChangedMessageToListeners(p->getValue());
        p->endChangeGesture();
    }
}

const juce::String VorlKarvelinProcessor::getProgramName(int index)
{
    const auto& presets = vorl::karvelin::getFactoryPresets();
    return static_cast<unsigned>(index) < presets.size() ? presets[static_cast<std::size_t>(index)].name
                                                         : juce::String();
}

void VorlKarvelinProcessor::changeProgramName(int, const juce::String&) {}
