#pragma once

// An undo step that swaps some part of the processor between two whole
// copies, `before` and `after`. Undo and redo hand one of them to `put`
// under the processor's sound lock. Most steps are added after their change
// is made and skip their first perform; a step that makes its change when it
// is added (the shores) puts `after` on its first perform too.

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <utility>

namespace vorl
{

template <typename Value> class SwapStep final : public juce::UndoableAction
{
public:
    enum class First
    {
        alreadyMade,
        makesTheChange
    };

    SwapStep(juce::CriticalSection& lockToUse, std::function<void(const Value&)> putToUse, Value beforeToUse,
             Value afterToUse, First first)
        : lock(lockToUse), put(std::move(putToUse)), before(std::move(beforeToUse)),
          after(std::move(afterToUse)), skipNextPerform(first == First::alreadyMade)
    {
    }

    bool perform() override
    {
        if (skipNextPerform)
            skipNextPerform = false;
        else
            apply(after);
        return true;
    }

    bool undo() override
    {
        apply(before);
        return true;
    }

private:
    void apply(const Value& value)
    {
        const juce::ScopedLock scoped(lock);
        put(value);
    }

    juce::CriticalSection& lock;
    std::function<void(const Value&)> put;
    Value before, after;
    bool skipNextPerform;
};

} // namespace vorl
