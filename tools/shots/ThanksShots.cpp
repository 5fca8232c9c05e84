// The thanks page, fully faded in: at the editor's full size, and in a short
// window where it scrolls, with the pointer resting on the longest note.

#include "shots/Shots.h"

#include "ui/kit/Thanks.h"

namespace
{

juce::Image thanksPage(int width, int height, const char* hoveredName)
{
    vorl::thanks::Page page;
    page.setSize(width, height);
    page.time = 10.0f; // every item shown, the hint at full strength
    if (hoveredName != nullptr)
        for (size_t i = 0; i < page.items.size(); ++i)
            if (page.items[i].style == vorl::thanks::Page::Style::name && page.items[i].text == hoveredName)
                page.hovered = static_cast<int>(i);
    return vorl::shots::paintComponent(page);
}

const vorl::shots::Shot::Registrar full("thanks-page", [] { return thanksPage(1200, 1124, nullptr); });
const vorl::shots::Shot::Registrar shortWindow("thanks-page-short",
                                               [] { return thanksPage(900, 600, "LV2 VALIDATOR"); });

} // namespace
