// The layer chips and the wind pages: `buildLayers` makes and binds every
// control of the chips, the FRONT and ZE ZIDUZ tabs, the winds view, the rack
// view in its viewport, the key strip, the four cards and FRONT panels, the
// MORPH box, MACRO 1 and 2 and the VARIATION keys, and records which
// components belong to which kind of page.

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ParamIndex.h"
#include "ui/editor/KarvelinEditor.h"

void VorlKarvelinEditor::buildLayers()
{
    // After a state, a preset, a variation or a rack change the rack view
    // and the whole page show the new sound.
    processor.onRepaint = [this]
    {
        rackView.repaint();
        content.repaint();
    };
}

juce::String VorlKarvelinEditor::windTip(int w)
{
    static const char* const tips[] = {
        "NORTE: the north wind. Click: its page (FRONT, ZE ZIDUZ). cmd-1",
        "SUR: the south wind. Click: its page. cmd-2",
        "ORIENTE: the east wind. Click: its page. cmd-3",
        "PONIENTE: the west wind. Click: its page. cmd-4",
    };
    return tips[juce::jlimit(0, kNumWinds - 1, w)];
}
