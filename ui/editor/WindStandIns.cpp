// The least the wind pages' keys need to act on until their full behaviour
// is built: the MORPH, VARIATION and sample keys do the plain part of their
// job.

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ParamIndex.h"
#include "ui/editor/KarvelinEditor.h"

namespace
{
namespace param = vorl::karvelin::param;
} // namespace

void VorlKarvelinEditor::pickMorphGroup(int group)
{
    morphGroup = juce::jlimit(0, kNumMorphGroups - 1, group);
    rackView.repaint();
}

void VorlKarvelinEditor::morphEditChanged()
{
    morphEdit = morphEditKey.getToggleState();
    rackView.repaint();
}

void VorlKarvelinEditor::clearMorphGroup() {}

void VorlKarvelinEditor::goToVariation(int slot)
{
    processor.selectVariation(slot);
}

void VorlKarvelinEditor::loadWindSample(int) {}

void VorlKarvelinEditor::snowWindSample(int) {}
