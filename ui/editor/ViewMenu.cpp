// The VIEW menu of the skin key and the skin switch. The menu offers the four
// skins and nine window sizes; a size is applied fitted to the free area of
// the screen the editor is on, but the size chosen is what "scale" keeps, so
// a bigger screen later opens the editor as big as asked. A skin is one value
// for the whole program: switching it recolours the framework's colour ids,
// reopens the pad panel (whose style is taken when it opens), lays the page
// out again, stores the choice under "skin" and repaints everything.
// Neither choice is an undo step.

#include "ui/editor/KarvelinEditor.h"

#include <cmath>

namespace
{

constexpr auto kSkinKey = "skin";
constexpr auto kScaleKey = "scale";
constexpr float kFitSlack = 0.001f; // a size this much above the fit still fits
constexpr float kTickedWithin = 0.02f;

// Menu ids of the skins: NOCHE 1, VORL 2, ACERO 3, ROJO 4.
struct SkinItem
{
    int id;
    const char* text;
    vorl::karvelin::Skin skin;
};
constexpr SkinItem kSkinItems[] = {
    {3, "ACERO", vorl::karvelin::ACERO},
    {4, "ROJO", vorl::karvelin::ROJO},
    {1, "NOCHE", vorl::karvelin::NOCHE},
    {2, "VORL", vorl::karvelin::VORL},
};

// The scale the free area allows for a size: the size itself when there is
// no area, else the fit below it, never under half size.
float fittedScale(float size, juce::Rectangle<int> free)
{
    if (free.getWidth() < 1 || free.getHeight() < 1)
        return size;
    const float byHeight =
        (static_cast<float>(free.getHeight()) - 64.0f) / static_cast<float>(VorlKarvelinEditor::kHeight);
    const float byWidth =
        (static_cast<float>(free.getWidth()) - 16.0f) / static_cast<float>(VorlKarvelinEditor::kWidth);
    return std::max(VorlKarvelinEditor::kMinScale, std::min({byHeight, byWidth, size}));
}

} // namespace

float VorlKarvelinEditor::viewFit(juce::Rectangle<int> free)
{
    if (free.getWidth() < 1 || free.getHeight() < 1)
        return kMaxScale;
    return juce::jlimit(kMinScale, kMaxScale, fittedScale(kMaxScale, free));
}

juce::PopupMenu VorlKarvelinEditor::viewMenu(int skin, float scale, float fit)
{
    juce::PopupMenu menu;
    menu.addSectionHeader("SKIN");
    for (const auto& item : kSkinItems)
        menu.addItem(item.id, item.text, true, skin == item.skin);

    menu.addSectionHeader("SIZE  (or drag the bottom-right corner)");
    for (size_t i = 0; i < kSizes.size(); ++i)
    {
        const auto size = static_cast<float>(kSizes[i]);
        const bool fits = size <= fit + kFitSlack;
        juce::String text = juce::String(juce::roundToInt(size * 100.0f)) + " %";
        if (!fits)
            text << "  (BIGGER THAN THIS SCREEN)";
        menu.addItem(kFirstSizeItem + static_cast<int>(i), text, fits,
                     std::abs(scale - size) < kTickedWithin);
    }
    return menu;
}

void VorlKarvelinEditor::showViewMenu()
{
    const float scale = static_cast<float>(getWidth()) / static_cast<float>(kWidth);
    viewMenu(vorl::karvelin::currentSkin(), scale, viewFit(vorl::fit::freeArea(this)))
        .showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&skinKey),
                       [safe = juce::Component::SafePointer<VorlKarvelinEditor>(this)](int result)
                       {
                           if (auto* editor = safe.getComponent())
                               editor->chooseViewItem(result, vorl::fit::freeArea(editor));
                       });
}

void VorlKarvelinEditor::chooseViewItem(int result, juce::Rectangle<int> free)
{
    for (const auto& item : kSkinItems)
        if (result == item.id)
        {
            applySkin(item.skin);
            return;
        }

    const int index = result - kFirstSizeItem;
    if (index < 0 || index >= static_cast<int>(kSizes.size()))
        return; // dismissed, or no item of this menu

    const double chosen = juce::jlimit(static_cast<double>(kMinScale), static_cast<double>(kMaxScale),
                                       kSizes[static_cast<size_t>(index)]);
    const float m = fittedScale(static_cast<float>(chosen), free);
    // Halves round to even, as the framework's own scaling does.
    setSize(static_cast<int>(std::nearbyint(static_cast<float>(kWidth) * m)),
            static_cast<int>(std::nearbyint(static_cast<float>(kHeight) * m)));

    if (settings != nullptr)
    {
        settings->setValue(kScaleKey, chosen);
        settings->saveIfNeeded();
    }
}

void VorlKarvelinEditor::applySkin(vorl::karvelin::Skin skin)
{
    vorl::karvelin::currentSkin() = skin;
    lookAndFeel.applyColours();

    // The pad panel takes its style when it opens.
    if (padPanel != nullptr)
    {
        toggleVorlPad();
        toggleVorlPad();
    }

    layoutContent();

    if (settings != nullptr)
    {
        const int stored = skin == vorl::karvelin::VORL    ? 0
                           : skin == vorl::karvelin::NOCHE ? 1
                           : skin == vorl::karvelin::ROJO  ? 3
                                                           : 2;
        settings->setValue(kSkinKey, stored);
        settings->saveIfNeeded();
    }

    // Every component reads the palette when it paints: the Content, then
    // each component inside it before its own children, then the editor.
    content.repaint();
    const std::function<void(juce::Component&)> repaintInside = [&repaintInside](juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            child->repaint();
            repaintInside(*child);
        }
    };
    repaintInside(content);
    repaint();
}
