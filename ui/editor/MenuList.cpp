// Menus as plain data, and their juce::PopupMenu.

#include "ui/editor/MenuList.h"

namespace vorl::karvelin::ui
{

MenuLine MenuLine::item(int id, const juce::String& text, bool enabled, bool ticked)
{
    MenuLine line;
    line.id = id;
    line.text = text;
    line.enabled = enabled;
    line.ticked = ticked;
    return line;
}

MenuLine MenuLine::note(const juce::String& text)
{
    // -1 is an id no result handler acts on, and a disabled line returns
    // nothing anyway.
    return item(-1, text, false, false);
}

MenuLine MenuLine::heading(const juce::String& text)
{
    MenuLine line;
    line.kind = Kind::heading;
    line.text = text;
    return line;
}

MenuLine MenuLine::separator()
{
    MenuLine line;
    line.kind = Kind::separator;
    return line;
}

// The list is taken by value and moved in, so a caller passing a temporary copies no nested lines.
MenuLine MenuLine::sub(const juce::String& text, std::vector<MenuLine> lines)
{
    MenuLine line;
    line.kind = Kind::sub;
    line.text = text;
    line.lines = std::move(lines);
    return line;
}

// Calls itself for each sub-menu, so a nested menu is complete before its parent receives it.
juce::PopupMenu toPopupMenu(const MenuList& lines)
{
    juce::PopupMenu menu;
    for (const auto& line : lines)
    {
        // There is no default case: a new Kind without a case here would leave its lines out of
        // the menu.
        switch (line.kind)
        {
        case MenuLine::Kind::heading:
            menu.addSectionHeader(line.text);
            break;
        case MenuLine::Kind::separator:
            menu.addSeparator();
            break;
        case MenuLine::Kind::sub:
            menu.addSubMenu(line.text, toPopupMenu(line.lines), line.enabled);
            break;
        case MenuLine::Kind::item:
            menu.addItem(line.id, line.text, line.enabled, line.ticked);
            break;
        }
    }
    return menu;
}

// Searches depth first and returns the first match in list order. The pointer leads into the
// caller's list, so it must not outlive that list or a change to it.
const MenuLine* findMenuItem(const MenuList& lines, int id)
{
    for (const auto& line : lines)
    {
        // The kind is tested too, because headings, separators and sub-menus keep the default id 0
        // and would match a search for 0.
        if (line.kind == MenuLine::Kind::item && line.id == id)
            return &line;
        if (line.kind == MenuLine::Kind::sub)
            if (const auto* found = findMenuItem(line.lines, id))
                return found;
    }
    return nullptr;
}

// Does not descend into sub-menus. The text must match exactly, and the first of two equal titles
// wins.
const MenuLine* findSubMenu(const MenuList& lines, const juce::String& text)
{
    for (const auto& line : lines)
        if (line.kind == MenuLine::Kind::sub && line.text == text)
            return &line;
    return nullptr;
}

} // namespace vorl::karvelin::ui
