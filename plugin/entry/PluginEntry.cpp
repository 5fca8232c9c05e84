// The entry point the format wrappers call to create the processor. It also
// hands the processor the product's editor (when the user interface is
// built), so every format and the standalone application open it.

#include "plugin/PluginProcessor.h"

#if KARVELIN_WITH_EDITOR
#include "ui/editor/KarvelinEditor.h"
#endif

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
#if KARVELIN_WITH_EDITOR
    VorlKarvelinEditor::install();
#endif
    return new VorlKarvelinProcessor();
}
