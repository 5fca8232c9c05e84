/*
 * Builds short-lived controls off screen, puts each into a fixed state and paints it into an
 * image, so no window or mouse is involved. Each block function in `sheet` lays out one group from
 * the corner it is given. Some go through `paintAt`, which paints a real component; where the
 * state is an argument of the drawing call, the look-and-feel is called directly. `contactSheet`
 * selects the skin first, because `caption` reads the current skin, then fills the background and
 * runs the blocks. `contactSheetAllSkins` repeats that for each skin and puts the caller's skin
 * back.
 */
#pragma once

// The UI kit's contact sheet: every control the look-and-feel draws, in each
// of its states, painted in one skin. The `ui_contact_sheet` tool writes it
// for review (all four skins stacked) and writes the golden images that the
// UI tests compare against (one per skin).
//
// Needs a `KitStage` (the look-and-feel installed with its fonts).

#include "KitStage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace vorl::test
{

// The block positions in `contactSheet` are fixed numbers chosen for this size, so changing it
// does not move or scale them.
inline constexpr int kSheetWidth = 1000;
inline constexpr int kSheetHeight = 660;

inline const char* skinName(int skin)
{
    static const char* const names[] = {"VORL", "NOCHE", "ACERO", "ROJO"};
    // An index outside 0 to 3 gets the first name instead of reading past the array.
    return skin >= 0 && skin < 4 ? names[skin] : "VORL";
}

namespace sheet
{

using LnF = vorl::karvelin::LookAndFeel;

inline void paintAt(juce::Graphics& g, juce::Component& c, int x, int y)
{
    // The saved state ends the origin shift with this call, so the next control is again placed
    // from the sheet's corner.
    juce::Graphics::ScopedSaveState save(g);
    g.setOrigin(x, y);
    c.paintEntireComponent(g, true);
}

// Leaves its own colour and font set in `g`, so whatever draws after it must choose its own.
inline void caption(juce::Graphics& g, const juce::String& text, int x, int y, int w = 200)
{
    const auto& p =
        vorl::karvelin::getPalette(static_cast<vorl::karvelin::Skin>(vorl::karvelin::currentSkin()));
    g.setColour(p.dim);
    g.setFont(LnF::font(12));
    g.drawText(text, x, y, w, 16, juce::Justification::centredLeft, true);
}

// Buttons: every style down the side, every state across.
inline void buttons(juce::Graphics& g, LnF& look, int x0, int y0)
{
    struct State
    {
        const char* name;
        bool toggle;
        // Three-valued because a missing "heard" property and one set to false are separate cases:
        // -1 never sets it. The two rows that do set it give it the opposite of the toggle state.
        int heard; // -1 absent, else the bool
        bool highlighted, down, enabled;
    };
    static const State states[] = {
        {"OFF", false, -1, false, false, true},      {"ON", true, -1, false, false, true},
        {"HOVER", false, -1, true, false, true},     {"DOWN", true, -1, true, true, true},
        {"NOT HEARD", true, 0, false, false, true},  {"HEARD", false, 1, false, false, true},
        {"DISABLED", true, -1, false, false, false},
    };
    static const char* const styles[] = {"pill", "tab", "preset", "icon", "light", "roll", "player"};
    // An 84 x 24 button in a 92 x 30 cell leaves gaps of 8 across and 6 down.
    constexpr int cellW = 92, cellH = 30;

    for (int s = 0; s < 7; ++s)
        caption(g, states[s].name, x0 + 70 + s * cellW, y0, cellW);
    for (int row = 0; row < 7; ++row)
    {
        const int y = y0 + 18 + row * cellH;
        caption(g, styles[row], x0, y + 4, 66);
        for (int s = 0; s < 7; ++s)
        {
            const auto& st = states[s];
            juce::Component parent;
            juce::TextButton b(juce::String(styles[row]).toUpperCase());
            parent.addAndMakeVisible(b);
            b.setBounds(0, 0, 84, 24);
            b.getProperties().set("style", styles[row]);
            b.setToggleState(st.toggle, juce::dontSendNotification);
            if (st.heard >= 0)
                b.getProperties().set("heard", st.heard == 1);
            // A component counts as disabled when its parent is, so the button reports disabled
            // although its own flag stays on.
            parent.setEnabled(st.enabled);

            juce::Graphics::ScopedSaveState save(g);
            g.setOrigin(x0 + 70 + s * cellW, y);
            // Hover and press are passed as arguments here; painting the button itself would take
            // them from its live mouse state.
            look.drawButtonBackground(g, b, {}, st.highlighted, st.down);
            look.drawButtonText(g, b, st.highlighted, st.down);
        }
    }
}

inline void knobs(juce::Graphics& g, int x0, int y0)
{
    struct Variant
    {
        const char* name;
        double value;
        // The negative mark works because real values lie in the knob's range of 0 to 1.
        double heard; // < 0: absent
        const char* side;
        bool bipolar, enabled;
    };
    static const Variant variants[] = {
        {"PLAIN", 0.3, -1, "", false, true},     {"LIGHT", 0.6, -1, "light", false, true},
        {"ROLL", 0.8, -1, "roll", false, true},  {"BIPOLAR", 0.3, -1, "", true, true},
        {"HEARD", 0.2, 0.65, "", false, true},   {"HEARD LIGHT", 0.9, 0.4, "light", false, true},
        {"DISABLED", 0.5, -1, "", false, false},
    };
    static const int sizes[] = {40, 48, 64};
    constexpr int cellW = 92;
    for (int v = 0; v < 7; ++v)
        caption(g, variants[v].name, x0 + 70 + v * cellW, y0, cellW);
    int y = y0 + 18;
    for (int size : sizes)
    {
        // Centres the 16 pixel caption on the knob: for size 40 it spans y + 12 to y + 28.
        caption(g, juce::String(size) + " PX", x0, y + size / 2 - 8, 66);
        for (int v = 0; v < 7; ++v)
        {
            const auto& var = variants[v];
            juce::Slider knob(juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
            knob.setRange(0.0, 1.0);
            knob.setValue(var.value, juce::dontSendNotification);
            knob.setBounds(0, 0, size, size);
            if (var.heard >= 0)
                knob.getProperties().set("heard", var.heard);
            knob.getProperties().set("side", var.side);
            knob.getProperties().set("bipolar", var.bipolar);
            knob.setEnabled(var.enabled);
            paintAt(g, knob, x0 + 70 + v * cellW, y);
        }
        // Rows grow with the knob size: from y0 = 280 they start at 298, 346 and 402, and the last
        // ends at 466, above the panels at 500.
        y += size + 8;
    }
}

inline void sliders(juce::Graphics& g, int x0, int y0)
{
    caption(g, "LINEAR", x0, y0);
    struct Horizontal
    {
        double min, value;
        bool enabled;
    };
    // A minimum of -1 puts zero mid-track: -0.6 then sits 20 % along and 0.3 sits 65 % along,
    // while 0.4 on a 0 to 1 range sits at 40 %.
    static const Horizontal horizontals[] = {
        {0, 0.4, true}, {-1, 0.3, true}, {-1, -0.6, true}, {0, 0.7, false}};
    for (int i = 0; i < 4; ++i)
    {
        juce::Slider s(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        // The range must come before the value, since a slider starts at 0 to 10 and would clip
        // -0.6 to 0.
        s.setRange(horizontals[i].min, 1.0);
        s.setValue(horizontals[i].value, juce::dontSendNotification);
        s.setBounds(0, 0, 160, 20);
        s.setEnabled(horizontals[i].enabled);
        paintAt(g, s, x0, y0 + 18 + i * 24);
    }
    struct Vertical
    {
        double value, heard;
        bool enabled;
    };
    // The second has its heard value below the set one, the third above it, so both directions are
    // drawn.
    static const Vertical verticals[] = {
        {0.7, -1, true}, {0.7, 0.35, true}, {0.2, 0.9, true}, {0.5, -1, false}};
    for (int i = 0; i < 4; ++i)
    {
        juce::Slider s(juce::Slider::LinearVertical, juce::Slider::NoTextBox);
        s.setRange(0.0, 1.0);
        s.setValue(verticals[i].value, juce::dontSendNotification);
        s.setBounds(0, 0, 24, 110);
        if (verticals[i].heard >= 0)
            s.getProperties().set("heard", verticals[i].heard);
        s.setEnabled(verticals[i].enabled);
        // The columns start right of the 160 pixel horizontals. With x0 = 720 the fourth ends at
        // 998, so a fifth would not fit the sheet.
        paintAt(g, s, x0 + 170 + i * 28, y0 + 18);
    }
}

inline void fieldsAndMenus(juce::Graphics& g, LnF& look, int x0, int y0)
{
    caption(g, "COMBO BOX, FIELD", x0, y0);
    for (int i = 0; i < 3; ++i)
    {
        juce::ComboBox box;
        box.addItem("TAPE", 1);
        box.addItem("DIGITAL", 2);
        // Item ids start at 1 because 0 means no selection. The boxes select 1, 2 and 1 again, the
        // third index having no item of its own.
        box.setSelectedId(i + 1 == 3 ? 1 : i + 1, juce::dontSendNotification);
        box.setBounds(0, 0, 130, 24);
        if (i == 1)
            box.getProperties().set("heard", true);
        box.setEnabled(i != 2);
        box.resized(); // places its label through positionComboBoxText
        paintAt(g, box, x0, y0 + 18 + i * 30);
    }
    for (int i = 0; i < 2; ++i)
    {
        juce::Graphics::ScopedSaveState save(g);
        g.setOrigin(x0 + 150, y0 + 18 + i * 30);
        // The half-pixel offset puts the field's edges on pixel centres, where a one-pixel outline
        // stays sharp.
        LnF::drawField(g, {0.5f, 0.5f, 100, 23}, i == 1);
    }

    caption(g, "MENU", x0, y0 + 112);
    // Holds both the shift and the clip below until the function returns.
    juce::Graphics::ScopedSaveState save(g);
    g.setOrigin(x0, y0 + 130);
    // One header and three items of 22 each, with 4 above and below, make 96; the items therefore
    // start at 4 + 22 = 26.
    constexpr int w = 200, h = 4 + 22 * 4 + 4;
    g.reduceClipRegion(0, 0, w, h); // a menu fills its whole window
    look.drawPopupMenuBackground(g, w, h);
    look.drawPopupMenuSectionHeader(g, {4, 4, w - 8, 22}, "SECTION");
    const char* const items[] = {"HALL", "ROOM", "PLATE"};
    // HALL is plain, ROOM highlighted and PLATE ticked; all are active and none has a submenu.
    for (int i = 0; i < 3; ++i)
        look.drawPopupMenuItem(g, {4, 26 + i * 22, w - 8, 22}, false, true, i == 1, i == 2, false, items[i],
                               {}, nullptr, nullptr);
}

inline void panelsAndTips(juce::Graphics& g, LnF& look, int x0, int y0)
{
    caption(g, "PANELS", x0, y0);
    // The accented letter needs `fromUTF8`, as the plain `juce::String` constructor expects ASCII.
    LnF::drawPanel(g, juce::Rectangle<float>((float)x0, (float)y0 + 30, 250, 70),
                   juce::String::fromUTF8("01  LA FUNDICIÓN"), true);
    LnF::drawPanel(g, juce::Rectangle<float>((float)x0 + 270, (float)y0 + 30, 250, 70),
                   juce::String::fromUTF8("LA FUNDICIÓN"), false);
    LnF::drawPanel(g, juce::Rectangle<float>((float)x0 + 540, (float)y0 + 30, 120, 70), "07", false);

    const juce::String tip =
        "Drag to turn; double-click for the default. The ring shows what the sound uses now.";
    // Only the size is used; the position is dropped, and the large area leaves the tip room to
    // take its natural size.
    const auto bounds = look.getTooltipBounds(tip, {0, 0}, {0, 0, 1000, 1000});
    juce::Graphics::ScopedSaveState save(g);
    g.setOrigin(x0 + 690, y0 + 18);
    look.drawTooltip(g, tip, bounds.getWidth(), bounds.getHeight());
}

} // namespace sheet

// One skin's sheet, kSheetWidth x kSheetHeight.
inline juce::Image contactSheet(KitStage& stage, int skin)
{
    // Must precede all drawing, and stays in force after the return: a caller that needs the
    // earlier skin has to restore it.
    stage.useSkin(skin);
    const auto& p = vorl::karvelin::getPalette(static_cast<vorl::karvelin::Skin>(skin));
    juce::Image image(juce::Image::ARGB, kSheetWidth, kSheetHeight, true);
    juce::Graphics g(image);
    g.fillAll(p.background);

    g.setColour(p.text);
    g.setFont(sheet::LnF::heading(14));
    g.drawText(skinName(skin), 16, 8, 200, 24, juce::Justification::centredLeft);
    g.setFont(sheet::LnF::font(14));
    g.drawText("SAIRA 14  0123456789", 220, 8, 200, 24, juce::Justification::centredLeft);
    g.setFont(sheet::LnF::data(12));
    g.drawText("DATA 12  0123456789", 420, 8, 200, 24, juce::Justification::centredLeft);
    g.setColour(p.gold);
    g.fillRect(640, 14, 12, 12);
    g.setColour(p.floor);
    g.fillRect(660, 14, 12, 12);

    // Two columns, at x = 16 and x = 720. A block that grows taller runs into the one below, since
    // nothing here measures them.
    sheet::buttons(g, stage.look, 16, 40);
    sheet::fieldsAndMenus(g, stage.look, 720, 40);
    sheet::knobs(g, 16, 280);
    sheet::sliders(g, 720, 280);
    sheet::panelsAndTips(g, stage.look, 16, 500);
    return image;
}

// All four skins stacked, VORL to ROJO; leaves the current skin as it was.
inline juce::Image contactSheetAllSkins(KitStage& stage)
{
    // Kept as a value because each `contactSheet` call below changes the current skin.
    const int before = vorl::karvelin::currentSkin();
    juce::Image all(juce::Image::ARGB, kSheetWidth, kSheetHeight * 4, true);
    juce::Graphics g(all);
    // Each sheet sits 660 below the last, at 0, 660, 1320 and 1980, filling the 2640 pixel height.
    for (int skin = 0; skin < 4; ++skin)
        g.drawImageAt(contactSheet(stage, skin), 0, skin * kSheetHeight);
    stage.useSkin(before);
    return all;
}

} // namespace vorl::test
