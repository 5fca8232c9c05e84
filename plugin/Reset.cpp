// The RESET dock's operation: chosen parts of the sound back to their start,
// as one undo step holding the parameters, the rack and the shores together.
//
// THE KARVELIN's part keys reset the rows of that part (HOLD never); LAYERS
// resets every layer row and the whole rack; RACK and MORPH act on the winds
// in focus only; SHORES empties the eight shore slots. The rows that belong
// to no part (MIX LOCK, the crossing's controls, TEMPO) never reset. Nothing
// that is already at its start makes a step.

#include "plugin/PluginProcessor.h"

#include "engines/karvelin/ParamIndex.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace param = vorl::karvelin::param;
namespace fk = vorl::freskavi;

constexpr float kUnchanged = 0.000001f;
} // namespace

juce::StringArray VorlKarvelinProcessor::applyReset(const juce::StringArray& keys, int layer)
{
    const juce::ScopedLock lock(soundLock);
    // Changes the parameter tree has not recorded yet go into the step they
    // came with: a value this step puts back to what the tree last recorded
    // would otherwise leave the step without it (and UNDO without a step).
    (void)parameters.copyState();

    // 1, 2. The parameters of the parts named. A blank key names no part
    // (the rows of no part answer a blank part name).
    const ValueArray present = presentValues();
    ValueArray next = present;
    for (int i = 0; i < kNumParams; ++i)
    {
        if (i == param::hold)
            continue;
        const juce::String part = vorl::karvelin::partOf(i);
        if (part.isNotEmpty() && keys.contains(part))
            next[static_cast<std::size_t>(i)] = vorl::karvelin::getParamSpec(i).defaultValue;
    }

    // 3 .. 5. The rack: LAYERS the whole default rack; RACK and MORPH per
    // wind in focus.
    fk::Rack nextRack = rack;
    if (keys.contains("LAYERS"))
        nextRack = fk::makeDefaultRack();
    const bool patches = keys.contains("RACK");
    const bool reaches = patches || keys.contains("MORPH");
    for (int m = 0; m < fk::kNumWinds; ++m)
    {
        if (layer >= 0 && m != layer)
            continue;
        if (patches)
            nextRack.patches[static_cast<std::size_t>(m)] = fk::makeDefaultPatch();
        if (reaches)
            std::erase_if(nextRack.morphs, [m](const fk::MorphTarget& t) { return t.layer == m; });
    }

    // 6, 7. What acts: SHORES only when a shore is set.
    const bool anyShore =
        std::any_of(shores.begin(), shores.end(), [](const auto& s) { return s.has_value(); });
    const bool resetShores = keys.contains("SHORES") && anyShore;
    juce::StringArray done;
    for (const auto& key : keys)
        if (key != "SHORES" || resetShores)
            done.add(key);
    if (done.isEmpty())
        return done;

    // 8, 9. Nothing to do: no step.
    bool changes = resetShores || !(nextRack == rack);
    for (std::size_t i = 0; !changes && i < next.size(); ++i)
        changes = std::abs(next[i] - present[i]) > kUnchanged;
    if (!changes)
        return done;

    // 10 .. 13. One step: the values begin it, the rack and the shores join.
    const fk::Rack before = rack;
    setValues(next, vorl::karvelin::ui::HistoryPanel::name("RESET  " + done.joinIntoString(" ")));
    rack = nextRack;
    publish();
    repaint();
    addRackStep(before, rack);
    if (resetShores)
        addShoresResetStep();
    return done;
}
