/*
 * Lays out a list of credits as positioned text items, then fades, scrolls and paints them over
 * the window. Showing the page sizes it, which rebuilds the items through `resized`; a timer then
 * advances `time`, and painting derives the fades and the moving light from that number alone.
 * Item positions are stored unscrolled, so both painting and hit testing subtract `scroll`. A
 * click or a closing key goes through one method, which stops the timer and ends in `onClose`.
 */
#include "ui/kit/Thanks.h"

#include "ui/kit/Mark.h"

#include <algorithm>
#include <cmath>

namespace vorl::thanks
{

namespace
{

constexpr float kHintBand = 30.0f; // the bottom strip that holds the hint line
constexpr float kMaxContent = 1100.0f;
constexpr float kLargestBase = 17.0f;
constexpr float kSmallestBase = 11.0f;
constexpr int kFastTick = 33;
constexpr int kSlowTick = 66; // after the fade-in, the drifting light needs no more
constexpr float kSlowAfter = 3.0f;

constexpr juce::uint32 kTextBright = 0xffdcd8cc;
constexpr juce::uint32 kTextLine = 0xff8a877e;
constexpr juce::uint32 kTextHeading = 0xff56544e;
constexpr juce::uint32 kAccent = 0xff3fd8f0;

// UTF-8 bytes, to be read with `fromUTF8`. The second escape stops at the R because R is no hex
// digit; a letter from A to F there would be taken into it.
const char* const kMaker = "KEL\xc3\x98RAN WORKS";

juce::String text(const char* utf8)
{
    return utf8 != nullptr ? juce::String::fromUTF8(utf8) : juce::String();
}

// Rounded half away from zero, as the design's "rounded" means.
juce::uint8 alphaByte(float a)
{
    return static_cast<juce::uint8>(juce::jlimit(0.0f, 255.0f, std::round(a)));
}

struct Pending
{
    juce::String text;
    juce::String note;
    float width;
};

} // namespace

Page::Page()
{
    setWantsKeyboardFocus(true);
}

Page::~Page()
{
    stopTimer();
}

void Page::showOver(juce::Component& over)
{
    if (getParentComponent() != &over)
        over.addChildComponent(this);
    // A handler set by the caller is kept; the fallback only hides the page, which stays a child
    // of `over` for the next showing.
    if (!onClose)
        onClose = [this]
        {
            stopTimer();
            setVisible(false);
        };
    // A new size reaches `build` through `resized`; with an unchanged size JUCE skips that call
    // and the items laid out earlier are used again.
    setBounds(0, 0, over.getWidth(), over.getHeight());
    setVisible(true);
    scroll = 0;
    time = 0;
    startTimer(kFastTick);
    toFront(false);
    // Comes last because JUCE gives focus only to a component that is showing, and without focus
    // the keys would not reach the page.
    grabKeyboardFocus();
}

// JUCE takes kerning as a share of the font height, so `engraved(12, 0.5f)` adds 6 pixels between
// letters.
juce::Font Page::engraved(float size, float kerning)
{
    return juce::Font(size, juce::Font::plain).withExtraKerningFactor(kerning);
}

void Page::build(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;

    const float w = static_cast<float>(width);
    const float visible = static_cast<float>(height) - kHintBand;
    const float content = std::min(kMaxContent, w - 80.0f);
    const float left = (w - content) / 2.0f;

    // The largest base size whose page fits, down to the smallest; below
    // that the page scrolls.
    for (float base = kLargestBase;; base -= 0.5f)
    {
        layOut(base, w, content, left);
        // The steps from 17 by halves are exact in binary and land on 11 itself, so there are at
        // most 13 layouts. Each one refills `items`, and the last stays even when it does not fit.
        if (contentHeight <= visible || base <= kSmallestBase)
            break;
    }

    if (contentHeight < visible)
    {
        // A page 500 high in 570 of space moves down by 35. `contentHeight` keeps its value, so
        // the page still counts as fitting.
        const float down = (visible - contentHeight) / 2.0f;
        for (auto& item : items)
            item.y += down;
    }
    scroll = juce::jlimit(0.0f, std::max(0.0f, contentHeight - visible), scroll);
}

void Page::layOut(float base, float width, float content, float left)
{
    items.clear();
    // Sizes multiplied by `u` shrink with the base, down to about 0.65 of full size at 11; lines
    // with a fixed font size keep a fixed height.
    const float u = base / 17.0f;
    float at = 34.0f * u;
    float order = 0;

    auto add = [&](const juce::String& t, const juce::Font& font, Style style, float h, float wanted,
                   const juce::String& note = {})
    {
        const float w = (wanted > 0.0f && wanted <= content) ? wanted : content;
        items.push_back({t, font, (width - w) / 2.0f, at, w, h, style, order++, note});
        at += h;
    };

    add({}, engraved(12, 0.5f), Style::emblem, 76.0f * u, std::min(620.0f * u, content));
    at += 18.0f * u;
    add("THANK YOU", engraved(12, 0.5f), Style::heading, 18, 0);
    add(product + " exists because of these people.", engraved(11.5f, 0.05f), Style::line, 18, 0);
    at += 22.0f * u;

    const auto nameFont = engraved(base, 0.1f);
    const float gap = 30.0f * u;
    const float rowHeight = 1.75f * base;
    std::vector<Pending> row;
    float running = 0;

    auto placeRow = [&]
    {
        // Must come first: with no names `size() - 1` would wrap round to a huge gap count, and
        // the empty row would still take up height.
        if (row.empty())
            return;
        float sum = 0;
        for (const auto& n : row)
            sum += n.width;
        // Names of 100, 150 and 200 with gaps of 30 need 510, so in a content width of 1100 the
        // row starts 295 from its left edge.
        float x = (content - (static_cast<float>(row.size() - 1) * gap + sum)) / 2.0f + left;
        for (const auto& n : row)
        {
            items.push_back(
                {n.text, nameFont, x - 2.0f, at, n.width + 4.0f, rowHeight, Style::name, order++, n.note});
            x += n.width + gap;
        }
        at += rowHeight;
        row.clear();
        running = 0;
    };

    for (const auto& e : entries)
    {
        if (e.kind == Entry::credit)
        {
            const auto t = text(e.name).toUpperCase();
            const float tw = nameFont.getStringWidthFloat(t);
            // With 700 used, a gap of 30 and a name of 100 make 830, so a content width of 820
            // starts a new row. A name wider than the content still gets a row to itself, because
            // an empty row is never flushed.
            if (!row.empty() && running + gap + tw > content)
                placeRow();
            running += row.empty() ? tw : gap + tw;
            row.push_back({t, text(e.note), tw});
            continue;
        }

        // Any other kind ends the current row first, or its names would land below the text that
        // follows them.
        placeRow();
        const auto note = text(e.note);
        if (e.kind == Entry::dedication)
        {
            add(text(e.name).toUpperCase(), engraved(2.1f * base, 0.22f), Style::title, 2.6f * base, 0);
            add(note, engraved(13, 0), Style::line, note.length() < 91 ? 20.0f : 38.0f, 600);
        }
        else if (e.kind == Entry::heading)
        {
            at += 18.0f * u;
            add(text(e.name), engraved(10.5f, 0.6f), Style::heading, 20, 0);
            at += 8.0f * u;
        }
        else
        {
            at += 34.0f * u;
            add(text(e.name).toUpperCase(), engraved(1.15f * base, 0.16f), Style::title, 1.9f * base, 0);
            add(note, engraved(13, 0), Style::line, 20, 600);
        }
    }
    placeRow();
    contentHeight = at + 24.0f * u;
}

float Page::visibleHeight() const
{
    return static_cast<float>(getHeight()) - kHintBand;
}

void Page::scrollTo(float y)
{
    // With 900 of content and 570 visible the range is 0 to 330; the inner maximum keeps the upper
    // limit from going below 0 on a page that fits.
    scroll = juce::jlimit(0.0f, std::max(0.0f, contentHeight - visibleHeight()), y);
    repaint();
}

juce::String Page::hint() const
{
    return contentHeight > visibleHeight() ? "SCROLL = MOVE   CLICK OR ESC = CLOSE" : "CLICK OR ESC = CLOSE";
}

void Page::close()
{
    stopTimer();
    if (onClose)
        onClose();
}

void Page::resized()
{
    build(getWidth(), getHeight());
}

void Page::mouseMove(const juce::MouseEvent& e)
{
    int found = -1;
    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& it = items[i];
        if (it.style == Style::name &&
            juce::Rectangle<float>(it.x, it.y - scroll, it.w, it.h).contains(e.position))
            found = static_cast<int>(i);
    }
    if (found != hovered)
    {
        hovered = found;
        repaint();
    }
}

void Page::mouseExit(const juce::MouseEvent&)
{
    if (hovered != -1)
    {
        hovered = -1;
        repaint();
    }
}

void Page::mouseUp(const juce::MouseEvent&)
{
    close();
}

void Page::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    scrollTo(scroll - 160.0f * wheel.deltaY);
}

bool Page::keyPressed(const juce::KeyPress& key)
{
    // Keys with a modifier, like the unlisted ones below, return false so that JUCE can offer them
    // to the parent component.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::escapeKey || code == juce::KeyPress::returnKey ||
        code == juce::KeyPress::spaceKey)
    {
        close();
        return true;
    }
    float step = 0;
    if (code == juce::KeyPress::upKey)
        step = -120;
    else if (code == juce::KeyPress::downKey)
        step = 120;
    else if (code == juce::KeyPress::pageUpKey)
        step = -500;
    else if (code == juce::KeyPress::pageDownKey)
        step = 500;
    else
        return false;
    scrollTo(scroll + step);
    return true;
}

void Page::timerCallback()
{
    const int interval = getTimerInterval();
    // Adds up nominal tick lengths instead of reading a clock, so late ticks slow the animation
    // rather than make it jump.
    time += static_cast<float>(interval) / 1000.0f;
    // The interval test lets the switch happen once; calling `startTimer` on every tick would keep
    // restarting the countdown.
    if (time > kSlowAfter && interval < 60)
        startTimer(kSlowTick);
    repaint();
}

void Page::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float t = time;
    const float lightX = (0.5f + 0.42f * std::sin(0.07f * t)) * w;

    g.setGradientFill(
        juce::ColourGradient(juce::Colour(0xff161615), 0, 0, juce::Colour(0xff0c0c0b), 0, h, false));
    g.fillAll();
    g.setGradientFill(juce::ColourGradient(juce::Colour(0x12fff4dc), lightX, 0.35f * h,
                                           juce::Colour(0x00fff4dc), lightX + 0.55f * w, 0.35f * h, true));
    g.fillAll();

    for (const float quarter : {0.25f, 0.5f, 0.75f})
    {
        const float x = std::round(quarter * w);
        g.setColour(juce::Colour(0x59000000));
        g.fillRect(juce::Rectangle<float>(x, 0, 1, h));
        g.setColour(juce::Colour(0x06ffffff));
        g.fillRect(juce::Rectangle<float>(x + 1, 0, 1, h));
    }

    for (size_t i = 0; i < items.size(); ++i)
    {
        const auto& it = items[i];
        const float top = it.y - scroll;
        if (top > h || top + it.h < 0)
            continue;
        // Item 10 starts at 0.43 s and is opaque at 1.03 s. With 43 items the last finishes at
        // about 1.6 s, well before the timer slows down.
        const float a = juce::jlimit(0.0f, 1.0f, (t - 0.25f - 0.018f * it.order) / 0.6f);
        if (a <= 0)
            continue;

        if (it.style == Style::emblem)
        {
            paintLockup(g, it, a, top);
            continue;
        }

        const juce::Colour base(it.style == Style::title || it.style == Style::name ? kTextBright
                                : it.style == Style::line                           ? kTextLine
                                                                                    : kTextHeading);
        const float centre = it.x + it.w / 2.0f;
        // 1 at the light, 0 from half the page width away. On a 1000 px page, 250 px away gives
        // 0.5 and a lift of 0.96; the hovered item ignores the light.
        const float nearLight = std::max(0.0f, 1.0f - std::abs(centre - lightX) / (0.5f * w));
        const float lift = static_cast<int>(i) == hovered ? 1.25f : 0.86f + 0.2f * nearLight;
        const auto colour = base.withBrightness(std::min(1.0f, base.getBrightness() * lift));

        const juce::Rectangle<int> box(juce::roundToInt(it.x), juce::roundToInt(top), juce::roundToInt(it.w),
                                       juce::roundToInt(it.h));
        g.setFont(it.font);
        // Three passes make the letters look cut in: a dark copy one pixel up, a faint white one a
        // pixel down, then the text, which must come last to cover both.
        g.setColour(juce::Colours::black.withAlpha(0.75f * a));
        g.drawFittedText(it.text, box.translated(0, -1), juce::Justification::centred, 3, 0.9f);
        g.setColour(juce::Colours::white.withAlpha(0.05f * a));
        g.drawFittedText(it.text, box.translated(0, 1), juce::Justification::centred, 3, 0.9f);
        g.setColour(colour.withAlpha(a));
        g.drawFittedText(it.text, box, juce::Justification::centred, 3, 0.9f);

        if (it.style == Style::heading)
        {
            const float tw = it.font.getStringWidthFloat(it.text);
            const float mid = top + it.h / 2.0f;
            g.setColour(juce::Colour(kTextHeading).withAlpha(0.6f * a));
            g.fillRect(juce::Rectangle<float>(centre - tw / 2.0f - 74.0f, mid, 56, 1));
            g.fillRect(juce::Rectangle<float>(centre + tw / 2.0f + 18.0f, mid, 56, 1));
        }
    }

    g.setFont(juce::Font(10.0f, juce::Font::plain));
    g.setColour(juce::Colour(kTextHeading).withAlpha(std::min(std::max(t - 1.5f, 0.0f), 0.8f)));
    g.drawText(hint(), juce::Rectangle<int>(0, getHeight() - 24, getWidth(), 16),
               juce::Justification::centred, true);

    // `hovered` outlives a rebuild of the items, so the index is checked before use. Drawn last,
    // the strip covers whatever has scrolled beneath it.
    if (hovered >= 0 && hovered < static_cast<int>(items.size()) &&
        items[static_cast<size_t>(hovered)].note.isNotEmpty())
    {
        g.setColour(juce::Colour(0xe0121110));
        g.fillRect(juce::Rectangle<float>(0, h - 62, w, 34));
        g.setFont(engraved(13, 0));
        g.setColour(juce::Colour(kTextLine));
        g.drawFittedText(items[static_cast<size_t>(hovered)].note,
                         juce::Rectangle<int>(24, getHeight() - 60, std::max(getWidth() - 48, 0), 30),
                         juce::Justification::centred, 2, 0.9f);
    }
}

void Page::paintLockup(juce::Graphics& g, const Item& it, float reveal, float top) const
{
    const auto A = alphaByte(reveal * 255.0f);
    const auto main = juce::Colour(kTextBright).withAlpha(A);
    const auto accent = juce::Colour(kAccent).withAlpha(A);
    const auto hand = juce::Colour(kTextLine).withAlpha(A);

    // "VORL" alone, or the whole product name when it is a VORL product.
    juce::String word = "VORL";
    bool whole = false;
    if (product.startsWithIgnoreCase("VORL "))
    {
        const auto rest = product.substring(5).trim();
        if (rest.isNotEmpty() && !rest.equalsIgnoreCase("VORL"))
        {
            word = "VORL " + rest;
            whole = true;
        }
    }

    const float wordUnits = mark::wordUnits(word);
    const float total = wordUnits + 144.0f; // a 134-unit mark field and 10 units of margin
    // The tighter of width and height sets the scale: an item 76 high allows at most 76/110, about
    // 0.69 pixels per unit.
    const float z = std::min(it.w / total, it.h / 110.0f);
    const float x0 = it.x + it.w / 2.0f - total * z / 2.0f;
    // The baseline lies 64 units down a 110-unit box centred on the item, so 9 units below its
    // middle.
    const float yb = top + it.h / 2.0f - 55.0f * z + 64.0f * z;
    const float wx = x0 + 134.0f * z;

    mark::symbol(g, x0, yb - 61.488f * z, 112.0f * z, main, accent);

    const float q = 1.12f * z;
    const float rule = std::max(1.792f * z, 1.0f);
    struct Dash
    {
        float from, to, alpha;
    };
    // The dashes lengthen and brighten toward the word, and the last ends at 15, where the solid
    // rule takes over. Their alpha is a share of the fade: 0.5 of 255 rounds to 128.
    for (const Dash d : {Dash{0, 1, 0.3f}, Dash{3, 4.5f, 0.5f}, Dash{6.5f, 9, 0.75f}, Dash{11, 15, 1}})
    {
        g.setColour(juce::Colour(kTextBright).withAlpha(alphaByte(d.alpha * A)));
        g.drawLine(x0 + d.from * q, yb, x0 + d.to * q, yb, rule);
    }
    g.setColour(main);
    g.drawLine(x0 + 15.0f * q, yb, wx - 4.0f * z, yb, rule);

    mark::word(g, word, wx, yb - 5.0f * z, 48.0f * z, {main, accent}, {hand}, whole,
               whole ? std::set<int>{} : std::set<int>{3}, !whole);

    const float underline = std::max(2.2f * z, 1.0f);
    g.setColour(main);
    g.drawLine(wx, yb, x0 + (total - 3.0f) * z, yb, underline);

    const auto chars = mark::decode(word);
    if (!chars.empty())
    {
        float before = 0;
        // The advances of all letters but the last tell where the last one starts. Its accent line
        // lies on top of the underline, so it has to be drawn after it.
        for (size_t i = 0; i + 1 < chars.size(); ++i)
            before += mark::glyph(mark::fold(chars[i])).advance;
        const float extent = mark::glyph(mark::fold(chars.back())).extent * z;
        if (extent > 0)
        {
            g.setColour(accent);
            g.drawLine(wx + z * before, yb, wx + z * before + extent, yb, underline);
        }
    }

    const auto maker = juce::String::fromUTF8(kMaker);
    const float d = z * 80.0f / 11.0f;
    // Right-aligned to the end of the main word. That word is `48.0f * z` high with `z` pixels per
    // unit, so at height `d` a unit is `d / 48`.
    mark::word(g, maker, wx + wordUnits * z - mark::wordUnits(maker) * d / 48.0f,
               yb + 16.0f * z + d + d / 12.0f, d, {hand, hand}, {hand}, false, {}, false);
}

NameSpot::NameSpot()
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    setTooltip("THANK YOU: the people behind this");
}

void NameSpot::mouseUp(const juce::MouseEvent& e)
{
    // A pop-up click is the right button or ctrl held, on every platform
    // (JUCE's own test counts ctrl only on the Mac).
    if (e.mods.isRightButtonDown() || e.mods.isCtrlDown() || !getLocalBounds().contains(e.getPosition()))
        return;
    if (onClick)
        onClick();
}

} // namespace vorl::thanks
