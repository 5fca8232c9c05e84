// The entry point the format wrappers call to create the processor. It also
// hands the processor the product's editor (when the user interface is
// built), so every format and the standalone application open it. The
// processor library holds no window code: the pad engine's window lowering
// comes from here too.

#include "plugin/PluginProcessor.h"
#include "plugin/entry/WindowLowering.h"

#if KARVELIN_WITH_EDITOR
#include "ui/editor/KarvelinEditor.h"
#endif

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
#if KARVELIN_WITH_EDITOR
    VorlKarvelinEditor::install();
#endif
    auto* processor = new VorlKarvelinProcessor();
    processor->pad->windowLowering = vorl::makeWindowLowering();
    return processor;
}
