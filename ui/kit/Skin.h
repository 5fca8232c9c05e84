#pragma once

// The four skins and their palettes.
//
// A skin is a named palette: twelve colours in fixed roles, three flags that
// switch whole drawing styles on, and the rack floor's colour. One skin is
// current for the whole program. Every painter asks `getPalette` for the
// current skin's palette at the moment it paints and keeps no copy, so a skin
// switch needs nothing but `LookAndFeel::applyColours` and a repaint.
//
// Message thread only (the statics are guarded, so a stray first call from
// elsewhere would still be safe).

#include <juce_graphics/juce_graphics.h>

namespace vorl::karvelin
{

enum Skin : int
{
    VORL = 0,
    NOCHE = 1,
    ACERO = 2,
    ROJO = 3,
};

// Handed out by constant reference; nobody copies one.
struct Palette
{
    juce::Colour background; // window; darkened 0.4 it is a steel tab's title
    juce::Colour panel;      // titled panels, alert windows; the ground secondary text is made legible on
    juce::Colour frame;      // panel and field outlines; brightened 0.2 a knob body's outline
    juce::Colour field;      // recessed fields, menus, tooltips, knob bodies; a lit button's text
    juce::Colour button;     // text buttons, steel gradient base; brightened 0.06 a hovered field
    juce::Colour shade;      // between button and dim
    juce::Colour line;       // thin lines; brightened 0.3 a knob's unlit ticks
    juce::Colour dim;        // secondary and disabled text and marks
    juce::Colour text;       // main text, pointers, hover outlines
    juce::Colour accent;     // "roll" and "player" controls, steel LEDs, vertical level bars
    juce::Colour light;      // "light" controls; marks and rings of a heard value
    juce::Colour gold;       // the editor's warm highlight
    bool space = false;      // headings in Syncopate Bold
    bool steel = false;      // bevelled buttons and knobs, tabbed panel titles
    bool red = false;        // the red skin
    juce::Colour floor;      // the rack editor's floor
};

// The current skin, shared by every painter; ACERO until the editor sets it.
int& currentSkin();

// The palette of `skin`; any value but NOCHE, ACERO or ROJO gives VORL's.
const Palette& getPalette(Skin skin);

} // namespace vorl::karvelin
