// Menus as plain data turned into a juce::PopupMenu: every line keeps its
// id, text, tick and enable, headings and separators stay what they are and
// a sub-menu carries its own lines; the lookups find items at any depth.

#include "ui/editor/MenuList.h"

#include <gtest/gtest.h>

namespace
{

using vorl::karvelin::ui::MenuLine;
using vorl::karvelin::ui::MenuList;

// One line per item of `menu` and its sub-menus: "id text [x] [-]", "# text",
// "--", "> text {...}".
juce::String describe(const juce::PopupMenu& menu)
{
    juce::StringArray out;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            out.add("# " + item.text);
        else if (item.isSeparator)
            out.add("--");
        else if (item.subMenu != nullptr)
            out.add("> " + item.text + " {" + describe(*item.subMenu) + "}");
        else
            out.add(juce::String(item.itemID) + " " + item.text + (item.isTicked ? " [x]" : "") +
                    (item.isEnabled ? "" : " [-]"));
    }
    return out.joinIntoString(", ");
}

TEST(EditorMenuList, ThePopupMenuHoldsEveryLineAsWritten)
{
    const MenuList menu{
        MenuLine::heading("FIRST"),
        MenuLine::item(3, "three", true, true),
        MenuLine::item(4, "four", false, false),
        MenuLine::note("just so"),
        MenuLine::separator(),
        MenuLine::sub("MORE", {MenuLine::item(1000, "deep", true, true), MenuLine::item(1001, "deeper")}),
    };
    EXPECT_EQ(describe(vorl::karvelin::ui::toPopupMenu(menu)),
              "# FIRST, 3 three [x], 4 four [-], -1 just so [-], --, > MORE {1000 deep [x], 1001 deeper}");

    ASSERT_NE(vorl::karvelin::ui::findMenuItem(menu, 1001), nullptr);
    EXPECT_EQ(vorl::karvelin::ui::findMenuItem(menu, 1001)->text, "deeper");
    EXPECT_EQ(vorl::karvelin::ui::findMenuItem(menu, 4)->text, "four");
    EXPECT_EQ(vorl::karvelin::ui::findMenuItem(menu, 5), nullptr);
    EXPECT_EQ(vorl::karvelin::ui::findMenuItem(menu, 0), nullptr) << "headings and separators have no id";
    ASSERT_NE(vorl::karvelin::ui::findSubMenu(menu, "MORE"), nullptr);
    EXPECT_EQ(vorl::karvelin::ui::findSubMenu(menu, "FIRST"), nullptr);
}

} // namespace
