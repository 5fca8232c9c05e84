// MarolaStrip's shore menu: fills shore B..H with the knobs as they are now,
// a factory preset or one of the user's preset files, or empties it. Each
// choice that changes the shores is one named step through `changeShores`,
// and the strip says what the shore holds afterwards.
//
// The menu is shown asynchronously: its answer finds the strip through a safe
// pointer (nothing happens once the strip is gone) and reads the shores, the
// preset name and the files as they are when the choice is made. Shores and
// preset name are read under the processor's sound lock, since a host may
// load a state or a program on a thread of its own.

#include "engines/karvelin/ParamIndex.h"
#include "plugin/PluginProcessor.h"
#include "sounds/KarvelinPresets.h"
#include "ui/views/MarolaStrip.h"

#include <algorithm>

namespace vorl::karvelin::ui
{

namespace
{
constexpr int kKnobsId = 1;
constexpr int kEmptyId = 2;
constexpr int kFactoryBase = 100;
constexpr int kFileBase = 1000;
constexpr int kShores = vorl::marola::kNumShores;

juce::String letterOf(int index)
{
    return juce::String::charToString(static_cast<juce::juce_wchar>('A' + std::clamp(index, 0, kShores - 1)));
}

bool fillable(int index)
{
    return index >= 1 && index < kShores;
}

// What shore `index` holds, as the status line names it.
juce::String contentOf(const VorlKarvelinProcessor::Shores& shores, int index)
{
    const auto& shore = shores[static_cast<std::size_t>(std::clamp(index, 0, kShores - 1))];
    return shore ? shore->name.toUpperCase() : juce::String("EMPTY");
}

// The submenu of the factory list: one submenu per run of a category, named
// in the plural, INIT as it is.
juce::PopupMenu factoryMenu()
{
    juce::PopupMenu menu;
    const auto& presets = getFactoryPresets();
    juce::PopupMenu run;
    juce::String category;
    auto closeRun = [&]
    {
        if (run.getNumItems() > 0)
            menu.addSubMenu(category == "INIT" ? category : category + "S", run);
        run = juce::PopupMenu();
    };
    for (std::size_t i = 0; i < presets.size(); ++i)
    {
        if (i == 0 || presets[i].category != category)
        {
            closeRun();
            category = presets[i].category;
        }
        run.addItem(kFactoryBase + static_cast<int>(i), presets[i].name);
    }
    closeRun();
    return menu;
}
} // namespace

juce::PopupMenu MarolaStrip::shoreMenu(int index, juce::Array<juce::File>& files) const
{
    bool set = false;
    juce::String presetName;
    {
        const juce::ScopedLock lock(processor.soundLock);
        set = fillable(index) && processor.shores[static_cast<std::size_t>(index)].has_value();
        presetName = processor.presetName;
    }

    juce::PopupMenu menu;
    const juce::String letter = letterOf(index);
    if (padFace())
        menu.addSectionHeader("CORNER " + juce::String::charToString("WXYZ"[std::clamp(index, 0, 3)]) +
                              "  (SHORE " + letter + ")");
    else
        menu.addSectionHeader("SHORE " + letter);

    menu.addItem(kKnobsId, "THE KNOBS NOW  (" + presetName.toUpperCase() + ")");
    menu.addSubMenu("A FACTORY PRESET", factoryMenu());

    files = VorlKarvelinProcessor::getUserPresetFolder().findChildFiles(juce::File::findFiles, false,
                                                                        "*.karvelin");
    if (!files.isEmpty())
    {
        juce::PopupMenu mine;
        for (int j = 0; j < files.size(); ++j)
            mine.addItem(kFileBase + j, files.getReference(j).getFileNameWithoutExtension());
        menu.addSubMenu("MY PRESETS", mine);
    }

    menu.addSeparator();
    menu.addItem(kEmptyId, "EMPTY", set);
    return menu;
}

void MarolaStrip::showShoreMenu(int index)
{
    juce::Array<juce::File> files;
    auto menu = shoreMenu(index, files);

    // Under the shore's route cell on either face.
    const float m = static_cast<float>(getWidth()) / 8.0f;
    const juce::Rectangle<int> cell(juce::roundToInt(static_cast<float>(index) * m + 2.0f), 0,
                                    juce::roundToInt(m - 4.0f), 30);
    juce::Component::SafePointer<MarolaStrip> safe(this);
    menu.showMenuAsync(
        juce::PopupMenu::Options().withTargetComponent(this).withTargetScreenArea(localAreaToGlobal(cell)),
        [safe, index, files](int result)
        {
            if (safe != nullptr && result != 0)
                safe->chooseShore(index, result, files);
        });
}

void MarolaStrip::chooseShore(int index, int result, const juce::Array<juce::File>& files)
{
    if (result == 0)
        return;
    const juce::String letter = letterOf(index);
    const juce::String shore = "SHORE " + letter;

    VorlKarvelinProcessor::Shores next;
    juce::String presetName;
    {
        const juce::ScopedLock lock(processor.soundLock);
        next = processor.shores;
        presetName = processor.presetName;
    }
    auto& slot = next[static_cast<std::size_t>(std::clamp(index, 0, kShores - 1))];
    const auto& presets = getFactoryPresets();

    // Either the label of the step to make, or what went wrong.
    juce::String label;
    juce::String failure;
    if (result == kEmptyId)
    {
        if (fillable(index) && slot)
        {
            slot.reset();
            label = shore + "  EMPTY";
        }
    }
    else if (result == kKnobsId)
    {
        if (fillable(index))
        {
            slot = VorlKarvelinProcessor::Shore{presetName, processor.presentValues()};
            label = shore + "  " + presetName + " (THE KNOBS)";
        }
    }
    else if (result >= kFileBase && result - kFileBase < files.size())
    {
        const auto& file = files.getReference(result - kFileBase);
        if (const auto values = processor.filePresetValues(file))
        {
            if (fillable(index))
            {
                const auto name = file.getFileNameWithoutExtension();
                slot = VorlKarvelinProcessor::Shore{name, *values};
                label = shore + "  " + name;
            }
        }
        else
        {
            failure = file.existsAsFile() ? "NOT A PRESET FILE" : "FILE NOT FOUND";
        }
    }
    else if (result >= kFactoryBase && static_cast<std::size_t>(result - kFactoryBase) < presets.size())
    {
        if (fillable(index))
        {
            const auto& preset = presets[static_cast<std::size_t>(result - kFactoryBase)];
            slot = VorlKarvelinProcessor::Shore{preset.name, preset.values};
            label = shore + "  " + preset.name;
        }
    }

    if (label.isNotEmpty())
        processor.changeShores(next, label);

    // Only a change that made a step can be taken back.
    if (failure.isNotEmpty())
    {
        say(shore + "  |  " + failure);
    }
    else
    {
        juce::String content;
        {
            const juce::ScopedLock lock(processor.soundLock);
            content = contentOf(processor.shores, index);
        }
        say(shore + "  |  " + content + (label.isNotEmpty() ? "  |  UNDO TAKES IT BACK" : ""));
    }
    repaint();
}

} // namespace vorl::karvelin::ui
