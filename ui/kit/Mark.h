#pragma once

// The product's drawn lettering.
//
// The product name is not set in a font: each capital is a handful of strokes
// on a 60-unit grid (x to the right, y downwards, cap line at y = 6, baseline
// at y = 54), with accents above the cap line for the Spanish capitals and a
// slash through Ø. A word is measured with `wordUnits` and drawn with `word`;
// the editor's header and the thanks page's lockup draw the name with them,
// and `symbol` draws the product mark beside it.
//
// Pure drawing on the message thread: nothing is cached, every call builds
// its paths anew.

#include <juce_graphics/juce_graphics.h>

#include <set>
#include <vector>

namespace vorl::mark
{

struct Glyph
{
    juce::Path path;       // open or closed sub-paths on the grid, always stroked
    float advance = 34.0f; // step to the next letter, in grid units
    float extent = 61.0f;  // right edge of the ink, for the last letter of a word
};

struct Colours
{
    juce::Colour base; // ordinary letters
    juce::Colour lit;  // lit letters and every accent mark
};

struct Hand
{
    juce::Colour colour; // the E mark, drawn with its alpha replaced by 0xd9
};

// The capital A to Z; any other character an empty path of advance 34.
Glyph glyph(wchar_t letter);

// The accent mark of Á, É, Í, Ñ, Ó, Ø and Ú; empty for every other character.
juce::Path markOf(wchar_t c);

// The letter whose glyph a character is drawn with: the accented capitals
// give their plain letter, a to z their capital, everything else itself.
wchar_t fold(wchar_t c);

// The characters of UTF-8 text, an invalid sequence counting as U+FFFD.
std::vector<wchar_t> decode(const juce::String& text);

// The width of text in grid units: every advance but the last letter's, plus
// the last letter's extent; 0 for an empty text.
float wordUnits(const juce::String& text);

// Draws text with its left edge at x and its baseline at y, a capital standing
// `size` pixels tall. `lit` holds character indices drawn in the lit colour;
// `lastLit` lights the last letter too when the word has no accent; `markE`
// gives the first plain capital E a tail and a tick in the hand's colour.
// Returns the drawn width, wordUnits (text) x size / 48.
float word(juce::Graphics&, const juce::String& text, float x, float y, float size, Colours colours,
           Hand hand, bool lastLit, std::set<int> lit, bool markE);

// The upper half of the circle of radius r about (50, 53) on the mark's
// 100-unit grid, mapped by `toScreen` (s pixels per unit): stroked max(w s,
// 0.6) px thick, or dashed 0.8 s on, 2.2 s off, in the current colour.
void arc(juce::Graphics&, const juce::AffineTransform& toScreen, float s, float r, float w, bool dashed);

// The product mark in the square of `side` pixels whose top-left corner is
// (x, y): a rounded frame and three half rings split by a slit in `main`, a
// half disc in `accent`. The alpha of `main` fades the slit's line with it.
void symbol(juce::Graphics&, float x, float y, float side, juce::Colour main, juce::Colour accent);

} // namespace vorl::mark
