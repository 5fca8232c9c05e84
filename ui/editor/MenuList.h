#pragma once

// A pop-up menu as plain data: the editor's menus are built as a list of
// lines (items with their ids, texts, ticks and enables; section headings;
// separators; sub-menus) and only then turned into a juce::PopupMenu. The
// tests read the list itself, so what a menu offers is checked without a
// display, and the result handler is tested by calling it with an id.
//
// Message thread only, like the menus themselves.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace vorl::karvelin::ui
{

struct MenuLine
{
    enum class Kind
    {
        item,
        heading,
        separator,
        sub
    };

    Kind kind = Kind::item;
    int id = 0; // items only; 0 is what a dismissed menu returns
    juce::String text;
    bool enabled = true;
    bool ticked = false;
    std::vector<MenuLine> lines; // a sub-menu's own lines

    static MenuLine item(int id, const juce::String& text, bool enabled = true, bool ticked = false);
    // A line that only informs: never enabled, so it returns nothing.
    static MenuLine note(const juce::String& text);
    static MenuLine heading(const juce::String& text);
    static MenuLine separator();
    static MenuLine sub(const juce::String& text, std::vector<MenuLine> lines);
};

using MenuList = std::vector<MenuLine>;

juce::PopupMenu toPopupMenu(const MenuList& lines);

// The item of `id` anywhere in the list (sub-menus included), or null.
const MenuLine* findMenuItem(const MenuList& lines, int id);
// The sub-menu titled `text` at the top level, or null.
const MenuLine* findSubMenu(const MenuList& lines, const juce::String& text);

} // namespace vorl::karvelin::ui
