// The VIEW menu and the skin switch without a display: the fit of a screen,
// the menu's items (ids, texts, which are enabled and ticked, the too-big
// suffix), what a size does (fitted, the chosen size stored) and what a skin
// does (current, stored, even when it already was).

#include "ui/editor/KarvelinEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using Editor = VorlKarvelinEditor;

// The parts of a menu entry the tests compare, copied out of the menu so that they outlive it.
// Section headers are listed with id 0.
struct Item
{
    int id;
    juce::String text;
    bool enabled, ticked, header;
};

// Walks the top level of the menu in display order; the iterator does not go into submenus unless
// asked to.
std::vector<Item> itemsOf(const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& i = it.getItem();
        items.push_back({i.itemID, i.text, i.isEnabled, i.isTicked, i.isSectionHeader});
    }
    return items;
}

// The fit keeps 16 px of width and 64 px of height free, divides by the 1200 x 1124 content and
// takes the smaller ratio, held between 0.5 and 1.75. For 1500 x 1000 the width gives 1.237 and
// the height 0.833, so the height decides. An empty area means no display and gives the largest
// fit, not the smallest.
TEST(ViewMenu, TheFitIsWhatTheFreeAreaAllows)
{
    struct Case
    {
        juce::Rectangle<int> free;
        float fit;
    };
    const Case cases[] = {
        {{0, 0, 1500, 1000}, (1000.0f - 64.0f) / 1124.0f}, // by height
        {{0, 0, 1000, 2000}, (1000.0f - 16.0f) / 1200.0f}, // by width
        {{}, 1.75f},                                       // no display found
        {{0, 0, 5000, 4000}, 1.75f},
        {{0, 0, 300, 200}, 0.5f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Editor::viewFit(c.free), c.fit) << c.free.toString();
}

// The scale 840 / 1200 is 0.7, which ticks 70 %. The fit of 0.8327 lies below 0.85, so from 85 %
// on the sizes are disabled and carry the suffix.
TEST(ViewMenu, SkinsThenSizesWithTheirEnableAndTickRules)
{
    // A screen that fits 0.833 and an editor at 70 %.
    const auto items = itemsOf(Editor::viewMenu(vorl::karvelin::ROJO, 840.0f / 1200.0f, 0.8327f));
    const std::vector<Item> want = {
        {0, "SKIN", true, false, true},
        {3, "ACERO", true, false, false},
        {4, "ROJO", true, true, false},
        {1, "NOCHE", true, false, false},
        {2, "VORL", true, false, false},
        {0, "SIZE  (or drag the bottom-right corner)", true, false, true},
        {10, "50 %", true, false, false},
        {11, "60 %", true, false, false},
        {12, "70 %", true, true, false},
        {13, "85 %  (BIGGER THAN THIS SCREEN)", false, false, false},
        {14, "100 %  (BIGGER THAN THIS SCREEN)", false, false, false},
        {15, "115 %  (BIGGER THAN THIS SCREEN)", false, false, false},
        {16, "130 %  (BIGGER THAN THIS SCREEN)", false, false, false},
        {17, "150 %  (BIGGER THAN THIS SCREEN)", false, false, false},
        {18, "175 %  (BIGGER THAN THIS SCREEN)", false, false, false},
    };
    // Stops here on a difference, since the loop below indexes both lists by the same i.
    ASSERT_EQ(items.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
    {
        EXPECT_EQ(items[i].text, want[i].text) << i;
        EXPECT_EQ(items[i].header, want[i].header) << want[i].text;
        // For a header only the text and the header flag matter; it cannot be chosen.
        if (want[i].header)
            continue;
        EXPECT_EQ(items[i].id, want[i].id) << want[i].text;
        EXPECT_EQ(items[i].enabled, want[i].enabled) << want[i].text;
        EXPECT_EQ(items[i].ticked, want[i].ticked) << want[i].text;
    }
}

// The tick needs the scale within 0.02 of the size, which is 24 px of the 1200 px width: 0.8699 is
// ticked for 85 %, 0.8701 is not. The fit has a small slack: 0.8495 still admits 85 %, 0.8485 does
// not. The two rules are independent, so a size may be ticked and disabled at once.
TEST(ViewMenu, EdgesOfTheTickAndTheFit)
{
    struct Case
    {
        float scale, fit;
        int item;
        bool enabled, ticked;
    };
    const Case cases[] = {
        {0.85f, 1.75f, 18, true, false},   // no display: every size fits
        {0.85f, 0.5f, 10, true, false},    // half size always fits
        {0.85f, 0.8495f, 13, true, true},  // within the slack of the fit
        {0.85f, 0.8485f, 13, false, true}, // past it; still the size it has
        {0.8701f, 1.75f, 13, true, false}, // a dragged corner 24 px off: no tick
        {0.8699f, 1.75f, 13, true, true},  // 23 px off
        {1.0f, 1.75f, 14, true, true},
    };
    for (const auto& c : cases)
    {
        for (const auto& item : itemsOf(Editor::viewMenu(vorl::karvelin::ACERO, c.scale, c.fit)))
            if (item.id == c.item && !item.header)
            {
                EXPECT_EQ(item.enabled, c.enabled) << c.scale << " " << c.fit;
                EXPECT_EQ(item.ticked, c.ticked) << c.scale << " " << c.fit;
            }
    }
}

// The settings file and the current skin outlive a single test, so both are put back before and
// after it; otherwise one test's choice would become the next one's starting point.
class ViewChoice : public ::testing::Test
{
protected:
    // The file goes and the skin is set before the editor is built, so that the editor starts
    // without stored choices.
    void SetUp() override
    {
        Editor::settingsOptions().getDefaultFile().deleteFile();
        vorl::karvelin::currentSkin() = vorl::karvelin::ACERO;
        editor = std::make_unique<Editor>(processor);
    }
    // The editor goes first: while it lives its settings could still be written, bringing back the
    // file just deleted.
    void TearDown() override
    {
        editor.reset();
        Editor::settingsOptions().getDefaultFile().deleteFile();
        vorl::karvelin::currentSkin() = vorl::karvelin::ACERO;
    }

    // What the file on disk holds, read afresh.
    static juce::String stored(const juce::String& key)
    {
        // A new PropertiesFile reads the disk and not the editor's memory, so a value is found
        // only once the editor has saved it. A missing file and a missing key both read as
        // "absent".
        juce::PropertiesFile file(Editor::settingsOptions());
        return file.getValue(key, "absent");
    }

    VorlKarvelinProcessor processor;
    std::unique_ptr<Editor> editor;
};

// Size and stored scale part ways when the screen is too small: 175 % on 1500 x 1000 is shown at
// the fit of 0.8327, 999 x 936, yet 1.75 is stored. Pixel sizes are rounded, so 115 % of 1124 is
// 1292.6 and becomes 1293.
TEST_F(ViewChoice, ASizeIsFittedToTheScreenButTheChosenSizeIsStored)
{
    struct Case
    {
        const char* what;
        int item;
        juce::Rectangle<int> free;
        int width, height;
        const char* scale;
    };
    const Case cases[] = {
        {"175 % with no display", 18, {}, 2100, 1967, "1.75"},
        {"175 % on a big screen", 18, {0, 0, 2400, 2100}, 2100, 1967, "1.75"},
        {"175 % on a screen grown too small", 18, {0, 0, 1500, 1000}, 999, 936, "1.75"},
        {"85 % on full HD", 13, {0, 25, 1920, 1055}, 1020, 955, "0.85"},
        {"50 % on a tiny screen", 10, {0, 0, 300, 200}, 600, 562, "0.5"},
        {"115 %", 15, {}, 1380, 1293, "1.15"},
    };
    for (const auto& c : cases)
    {
        editor->chooseViewItem(c.item, c.free);
        EXPECT_EQ(editor->getWidth(), c.width) << c.what;
        EXPECT_EQ(editor->getHeight(), c.height) << c.what;
        EXPECT_EQ(stored("scale"), c.scale) << c.what;
        // The content keeps its own 1200 x 1124 layout at any of these window sizes.
        EXPECT_EQ(editor->content.getBounds(), juce::Rectangle<int>(0, 0, 1200, 1124)) << c.what;
    }
}

// JUCE returns 0 for a menu closed without a choice; the other numbers lie just outside or between
// the ids 1 to 4 and 10 to 18. The scale staying absent also shows that setSize alone stored
// nothing.
TEST_F(ViewChoice, OtherResultsChangeNothing)
{
    editor->setSize(1020, 955);
    for (const int result : {0, -1, 5, 9, 19, 100})
        editor->chooseViewItem(result, {});
    EXPECT_EQ(editor->getWidth(), 1020);
    EXPECT_EQ(vorl::karvelin::currentSkin(), vorl::karvelin::ACERO);
    EXPECT_EQ(stored("scale"), "absent");
    EXPECT_EQ(stored("skin"), "absent");
}

// Menu ids are not skin numbers: item 2 is VORL, stored as 0, and item 3 is ACERO, stored as 2.
// Mixing them up would apply or store another skin.
TEST_F(ViewChoice, ASkinIsCurrentAndStoredEvenWhenItAlreadyWas)
{
    struct Case
    {
        int item, skin;
        const char* stored;
    };
    const Case cases[] = {{1, vorl::karvelin::NOCHE, "1"},
                          {2, vorl::karvelin::VORL, "0"},
                          {4, vorl::karvelin::ROJO, "3"},
                          {3, vorl::karvelin::ACERO, "2"}};
    for (const auto& c : cases)
    {
        editor->chooseViewItem(c.item, {});
        EXPECT_EQ(vorl::karvelin::currentSkin(), c.skin) << c.item;
        EXPECT_EQ(stored("skin"), c.stored) << c.item;
        // The framework's own colours follow the palette (menus, tooltips).
        const auto& palette = vorl::karvelin::getPalette(static_cast<vorl::karvelin::Skin>(c.skin));
        EXPECT_EQ(editor->lookAndFeel.findColour(juce::ResizableWindow::backgroundColourId),
                  palette.background)
            << c.item;
    }

    // A file that held an unknown skin gets the current one back when the
    // current skin is chosen again.
    editor->settings->setValue("skin", 7);
    // ACERO is already current after the last case, so this only writes the file anew if applySkin
    // does not return early for an unchanged skin.
    editor->applySkin(vorl::karvelin::ACERO);
    EXPECT_EQ(stored("skin"), "2");
}

// A null settings pointer must skip only the storing: the skin still changes and item 14, 100 %,
// still sizes the editor to 1200.
TEST_F(ViewChoice, WithoutASettingsFileBothChoicesStillApply)
{
    editor->settings.reset();
    editor->chooseViewItem(1, {});
    editor->chooseViewItem(14, {});
    EXPECT_EQ(vorl::karvelin::currentSkin(), vorl::karvelin::NOCHE);
    EXPECT_EQ(editor->getWidth(), 1200);
    EXPECT_EQ(stored("skin"), "absent");
}

} // namespace
