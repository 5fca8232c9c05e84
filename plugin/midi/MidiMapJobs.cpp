// Controller jobs and the product description. A controller map may give a
// control a job ("MAIN 3", "SWITCH 2", "HOLD") in place of a parameter; the
// product fills each job with one of its parameters or MIDI actions. The
// description lists every parameter a link may name and the jobs, for the
// tools that make controller maps; nothing in the product reads it.

#include "plugin/midi/MidiMap.h"

#include "engines/karvelin/ParamIndex.h"

#include <array>

namespace vorl
{
namespace
{
namespace param = karvelin::param;

// The MAIN jobs' parameters, in job order.
constexpr std::array<int, 16> kMainTargets{
    param::cutoff,    param::resonance,  param::envAmount,   param::filterDrive,
    param::heat,      param::env1Decay,  param::env2Release, param::glide,
    param::osc1Level, param::osc2Level,  param::osc2Fine,    param::noise,
    param::echoLevel, param::spaceLevel, param::width,       param::output,
};

// The SWITCH jobs' parameters, in job order.
constexpr std::array<int, 8> kSwitchTargets{
    param::heatOn, param::wavesOn, param::fbOn,    param::seqOn,
    param::tapsOn, param::echoOn,  param::spaceOn, param::marolaOn,
};

constexpr const char* kPadLetters[] = {"X", "Y", "Z", "W"};
constexpr int kHold = 3; // the MIDI action

constexpr int kDescriptionVersion = 1;
constexpr int kNameLength = 64;
} // namespace

void MidiMap::defineJobs()
{
    jobs.clear();
    const auto add = [this](juce::String name, int target) { jobs.push_back({std::move(name), target}); };
    const auto action = [](int n) { return kFirstAction + n; };

    for (std::size_t i = 0; i < kMainTargets.size(); ++i)
        add("MAIN " + juce::String(static_cast<int>(i) + 1), kMainTargets[i]);
    for (std::size_t i = 0; i < kSwitchTargets.size(); ++i)
        add("SWITCH " + juce::String(static_cast<int>(i) + 1), kSwitchTargets[i]);
    for (int a = 0; a < 4; ++a)
        add(juce::String("PAD ") + kPadLetters[a], param::padX + a);
    add("LEVEL", param::output);
    // MAROLA twice, as stored controller maps have always seen it; a lookup
    // finds the first.
    add("MAROLA", param::marolaPos);
    add("MAROLA", param::marolaPos);
    add("RANDOM", action(0));
    add("NEXT PRESET", action(1));
    add("PREVIOUS PRESET", action(2));
    add("HIELO", action(kHold));
    add("FREEZE", action(kHold));
    add("HOLD", action(kHold));
    add("TIDE", action(4));
    add("NEXT VARIATION", action(5));
    add("PREVIOUS VARIATION", action(6));
    add("UNDO", action(7));
    add("REDO", action(8));
}

int MidiMap::jobTarget(const juce::String& text) const
{
    const juce::String name = text.trim().toUpperCase();
    for (const Job& job : jobs)
        if (job.name == name)
            return job.target;
    return -1;
}

juce::File MidiMap::productDescriptionFile() const
{
    return controllersFolder().getChildFile("Products").getChildFile(product + ".json");
}

juce::String MidiMap::productDescription() const
{
    juce::Array<juce::var> list;
    for (const auto* p : params)
    {
        if (p == nullptr)
            continue;
        auto* entry = new juce::DynamicObject();
        entry->setProperty("id", p->getParameterID());
        entry->setProperty("name", p->getName(kNameLength));
        entry->setProperty("kind", p->isBoolean() || p->getNumSteps() == 2 ? "switch"
                                   : p->isDiscrete()                       ? "steps"
                                                                           : "knob");
        list.add(juce::var(entry));
    }

    juce::Array<juce::var> panel;
    for (const Job& job : jobs)
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty("job", job.name);
        if (job.target >= kFirstAction)
            entry->setProperty("action", job.target - kFirstAction);
        else if (const auto* p = parameterAt(job.target))
            entry->setProperty("param", p->getParameterID());
        panel.add(juce::var(entry));
    }

    auto* root = new juce::DynamicObject();
    root->setProperty("vorlproduct", kDescriptionVersion);
    root->setProperty("product", product);
    root->setProperty("params", list);
    root->setProperty("frontPanel", panel);

    // One line end throughout, whatever the writer uses.
    const juce::String text = juce::JSON::toString(juce::var(root), false);
    return text.replace("\r\n", "\n").replace("\n", "\r\n");
}

void MidiMap::writeProductDescription() const
{
    const juce::File file = productDescriptionFile();
    const juce::String text = productDescription();
    const auto* bytes = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();

    // The file is compared, not rewritten, when it already holds the text:
    // the size first, so a file of another size is never read.
    if (file.existsAsFile() && file.getSize() == static_cast<juce::int64>(size))
    {
        juce::MemoryBlock old;
        if (file.loadFileAsData(old) && old.getSize() == size && old.matches(bytes, size))
            return;
    }

    if (!file.getParentDirectory().createDirectory().wasOk())
        return;
    file.replaceWithData(bytes, size);
}

} // namespace vorl
