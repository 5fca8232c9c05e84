// The thanks page: its layout in a tall and a short window (the base size,
// centring, rows of names, scrolling limits, the hint), closing by keys and
// clicks, keys it leaves alone, the timer, the hovered note; and the click
// spot that opens it.

#include "Stage.h"

#include "ui/kit/Thanks.h"

#include <gtest/gtest.h>

#include <map>

namespace
{

using vorl::test::Canvas;
using vorl::test::Mark;
using vorl::thanks::NameSpot;
using vorl::thanks::Page;
using Style = vorl::thanks::Page::Style;

// Builds an event by hand, so handlers can be called without a real pointer. The component is both
// target and originator, p is also the press position, and no button is held unless mods says so.
juce::MouseEvent mouse(juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0, 0, 0, 0, 0, &c, &c,
                            now, p, now, 1, false);
}

juce::MouseWheelDetails wheel(float deltaY)
{
    juce::MouseWheelDetails w{};
    w.deltaY = deltaY;
    return w;
}

// The base size the layout settled on: the names are set in it.
float baseSize(const Page& page)
{
    for (const auto& it : page.items)
        if (it.style == Style::name)
            return it.font.getHeight();
    return 0;
}

// Name items by row (their y), left to right.
std::map<float, std::vector<const Page::Item*>> rows(const Page& page)
{
    // The exact float y serves as key, which works as long as the names of one row are given the
    // identical value. The pointers lead into page.items, so use the map before the page is laid
    // out again.
    std::map<float, std::vector<const Page::Item*>> out;
    for (const auto& it : page.items)
        if (it.style == Style::name)
            out[it.y].push_back(&it);
    return out;
}

struct ThanksTest : ::testing::Test
{
    // Declared before the page, the editor is destroyed after it, so the page never outlives its
    // parent.
    juce::Component editor;
    Page page;

    void open(int w, int h)
    {
        // The size has to be set first, because showOver lays the page out over the editor's
        // bounds.
        editor.setSize(w, h);
        page.showOver(editor);
    }
};

TEST_F(ThanksTest, ATallWindowFitsAtFullSizeCentredWithTheShortHint)
{
    open(1200, 1124);
    EXPECT_EQ(page.getParentComponent(), &editor);
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(page.getBounds(), editor.getLocalBounds());

    EXPECT_FLOAT_EQ(baseSize(page), 17.0f);
    // The content has the window height less 30 to itself; the scroll limits below are reckoned
    // from the same figure.
    const float visible = 1124 - 30;
    ASSERT_LT(page.contentHeight, visible);
    ASSERT_EQ(page.items.front().style, Style::emblem);
    // Half the spare height goes above the content: if it were 1000 high, 94 would be spare and
    // the emblem would start at 34 + 47 = 81.
    EXPECT_FLOAT_EQ(page.items.front().y, 34 + (visible - page.contentHeight) / 2);
    EXPECT_FLOAT_EQ(page.items.front().w, 620);
    EXPECT_EQ(page.items[1].text, "THANK YOU");
    EXPECT_EQ(page.items[2].text, "VORL GRAVELOOM exists because of these people.");
    EXPECT_EQ(page.hint(), "CLICK OR ESC = CLOSE");

    // Every item and every row of names is centred; orders count up.
    for (size_t i = 0; i < page.items.size(); ++i)
    {
        const auto& it = page.items[i];
        EXPECT_FLOAT_EQ(it.order, static_cast<float>(i));
        // A single name is off centre when it shares its row, so names are checked by whole rows
        // below.
        if (it.style != Style::name)
        {
            EXPECT_NEAR(it.x + it.w / 2, 600, 1e-3f) << it.text;
        }
    }
    for (const auto& [y, row] : rows(page))
        EXPECT_NEAR((row.front()->x + row.back()->x + row.back()->w) / 2, 600, 1e-3f) << y;

    // Content that fits has a scroll limit of 0, so neither input may move it, yet the key still
    // counts as handled.
    page.mouseWheelMove(mouse(page, {600, 500}), wheel(-3));
    EXPECT_TRUE(page.keyPressed(juce::KeyPress(juce::KeyPress::pageDownKey)));
    EXPECT_EQ(page.scroll, 0.0f);
}

TEST_F(ThanksTest, AShortWindowStepsDownToElevenAndScrollsWithinItsLimits)
{
    open(1200, 300);
    EXPECT_FLOAT_EQ(baseSize(page), 11.0f);
    const float limit = page.contentHeight - 270;
    ASSERT_GT(limit, 0.0f);
    // The top margin shrinks with the base size: 34 * 11 / 17 = 22. Content taller than the window
    // leaves no spare height to share out.
    EXPECT_FLOAT_EQ(page.items.front().y, 34.0f * 11 / 17); // not centred
    EXPECT_EQ(page.hint(), "SCROLL = MOVE   CLICK OR ESC = CLOSE");

    struct Step
    {
        const char* what;
        std::function<void()> act;
        float scroll;
    };
    // The steps build on each other, each starting from the scroll the last one left. An arrow
    // moves 120 and a page key 500, while a wheel delta of -0.5 gives 80, or 160 per unit, so -100
    // asks for 16000 and is cut to the limit.
    const Step steps[] = {
        {"down arrow", [&] { page.keyPressed(juce::KeyPress(juce::KeyPress::downKey)); },
         std::min(120.0f, limit)},
        {"up arrow past the top", [&] { page.keyPressed(juce::KeyPress(juce::KeyPress::upKey)); }, 0},
        {"wheel down", [&] { page.mouseWheelMove(mouse(page, {}), wheel(-0.5f)); }, std::min(80.0f, limit)},
        {"far down", [&] { page.mouseWheelMove(mouse(page, {}), wheel(-100)); }, limit},
        {"page up", [&] { page.keyPressed(juce::KeyPress(juce::KeyPress::pageUpKey)); },
         std::max(0.0f, limit - 500)},
    };
    for (const auto& s : steps)
    {
        s.act();
        EXPECT_FLOAT_EQ(page.scroll, s.scroll) << s.what;
    }

    // Taller again: laid out anew, the scroll kept within the new limit.
    page.mouseWheelMove(mouse(page, {}), wheel(-100));
    editor.setSize(1200, 700);
    // The editor is a plain component that doesn't resize its children, so the page has to be
    // given the new size itself.
    page.setSize(1200, 700);
    EXPECT_GT(baseSize(page), 11.0f);
    // The outer max covers content that now fits, where 670 exceeds the content height and the
    // limit is 0.
    EXPECT_LE(page.scroll, std::max(0.0f, page.contentHeight - 670));
}

TEST_F(ThanksTest, AWindowJustTooShortForFullSizeStepsDownUntilItFits)
{
    open(1200, 1124);
    const float full = page.contentHeight;
    // Leaves the visible part about 40 short of the full-size content: with a height of 1000 the
    // window is 990 and 960 of it is usable. That rules out 17 but should still be met above 11.
    editor.setSize(1200, static_cast<int>(full) + 30 - 40);
    page.setSize(editor.getWidth(), editor.getHeight());
    const float base = baseSize(page);
    EXPECT_LT(base, 17.0f);
    EXPECT_GT(base, 11.0f);
    EXPECT_LE(page.contentHeight, static_cast<float>(page.getHeight() - 30));
    EXPECT_EQ(page.hint(), "CLICK OR ESC = CLOSE");
}

TEST_F(ThanksTest, RowsOfNamesNeverExceedTheContentWidthUnlessAlone)
{
    for (const int width : {1200, 500, 110})
    {
        open(width, 600);
        // The three widths give 1100 (1120 before the cap), 420 and 30; the last is meant to be
        // narrower than some name.
        const float content = std::min(1100.0f, static_cast<float>(width) - 80);
        bool alone = false;
        for (const auto& [y, row] : rows(page))
        {
            // Takes 2 off each outer end of the row, so boxes running from 100 to 400 count as
            // 296.
            const float extent = row.back()->x + row.back()->w - 2 - (row.front()->x + 2);
            if (row.size() > 1)
            {
                EXPECT_LE(extent, content + 1e-3f) << width << " at " << y;
            }
            else if (extent > content)
                alone = true;
        }
        if (width == 110)
        {
            EXPECT_TRUE(alone) << "a name wider than the page sits alone in its row";
        }
    }
}

TEST_F(ThanksTest, EscReturnSpaceAndAnyClickClose)
{
    struct Case
    {
        const char* what;
        std::function<bool()> act;
    };
    const Case cases[] = {
        {"ESC", [&] { return page.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)); }},
        {"RETURN", [&] { return page.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)); }},
        {"SPACE", [&] { return page.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey)); }},
        {"left click",
         [&]
         {
             // Only the release is sent, so closing must not depend on an earlier mouseDown.
             // mouseUp returns nothing, hence the fixed true for the table.
             page.mouseUp(mouse(page, {10, 10}, juce::ModifierKeys::leftButtonModifier));
             return true;
         }},
        {"right click",
         [&]
         {
             page.mouseUp(mouse(page, {10, 10}, juce::ModifierKeys::rightButtonModifier));
             return true;
         }},
    };
    for (const auto& c : cases)
    {
        // Each case closes the page, so it is opened again here, which also shows that a closed
        // page comes back with its timer running.
        open(800, 600);
        ASSERT_TRUE(page.isVisible());
        ASSERT_TRUE(page.isTimerRunning());
        EXPECT_TRUE(c.act()) << c.what;
        EXPECT_FALSE(page.isVisible()) << c.what;
        EXPECT_FALSE(page.isTimerRunning()) << c.what;
    }
    EXPECT_EQ(editor.getNumChildComponents(), 1) << "shown again, the page is added once";
}

TEST_F(ThanksTest, KeysWithModifiersAndOtherKeysAreLeftAlone)
{
    // The window is short so that the page could scroll; a Ctrl+Down taken by mistake would then
    // show as a changed scroll.
    open(1200, 300);
    const juce::KeyPress keys[] = {
        {juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0},
        {'q', juce::ModifierKeys::commandModifier, 'q'},
        {juce::KeyPress::returnKey, juce::ModifierKeys::altModifier, 0},
        {juce::KeyPress::downKey, juce::ModifierKeys::ctrlModifier, 0},
        {'a', {}, 'a'},
        {juce::KeyPress::F1Key, {}, 0},
    };
    for (const auto& k : keys)
    {
        // Returning false tells JUCE the key was not used, so it can go on to other components.
        EXPECT_FALSE(page.keyPressed(k)) << k.getTextDescription();
        EXPECT_TRUE(page.isVisible()) << k.getTextDescription();
        EXPECT_EQ(page.scroll, 0.0f) << k.getTextDescription();
    }
}

TEST_F(ThanksTest, TheTimerSlowsAfterThreeSecondsAndShowingStartsAfresh)
{
    open(800, 600);
    EXPECT_EQ(page.getTimerInterval(), 33);
    // The callback is called directly, with no waiting. Each call adds the current interval: 90 *
    // 0.033 = 2.97, the 91st reaches 3.003 and slows the timer to 66 ms, and the next adds 0.066
    // to make 3.069.
    for (int i = 0; i < 90; ++i)
        page.timerCallback();
    EXPECT_NEAR(page.time, 2.97f, 1e-3f);
    EXPECT_EQ(page.getTimerInterval(), 33);
    page.timerCallback();
    EXPECT_EQ(page.getTimerInterval(), 66);
    page.timerCallback();
    EXPECT_NEAR(page.time, 3.069f, 1e-3f);

    page.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    page.showOver(editor);
    EXPECT_EQ(page.time, 0.0f);
    EXPECT_EQ(page.getTimerInterval(), 33);
}

TEST_F(ThanksTest, PointingAtANameShowsItsNote)
{
    open(1200, 1124);
    page.time = 10; // everything faded in
    const auto band = juce::Colour(0xe0121110);

    size_t at = 0;
    // The index is kept, not just the item, because page.hovered holds a position in items, or -1
    // for none.
    while (at < page.items.size() && page.items[at].style != Style::name)
        ++at;
    ASSERT_LT(at, page.items.size());
    const auto& name = page.items[at];
    ASSERT_TRUE(name.note.isNotEmpty());

    page.mouseMove(mouse(page, {name.x + name.w / 2, name.y + name.h / 2}));
    EXPECT_EQ(page.hovered, static_cast<int>(at));
    {
        // Each paint gets its own canvas, so marks recorded with the note showing can't be counted
        // in the later check that it is gone.
        Canvas canvas(1200, 1124);
        page.paint(canvas.g);
        EXPECT_EQ(canvas.recorder.find(Mark::rect, band).size(), 1u);
    }

    page.mouseMove(mouse(page, {5, 5}));
    EXPECT_EQ(page.hovered, -1);
    // Hovers the name again, 3 inside its corner, so that mouseExit has something to clear; after
    // the move to (5, 5) hovered was already -1.
    page.mouseMove(mouse(page, {name.x + 3, name.y + 3}));
    page.mouseExit(mouse(page, {-1, -1}));
    EXPECT_EQ(page.hovered, -1);
    Canvas canvas(1200, 1124);
    page.paint(canvas.g);
    EXPECT_TRUE(canvas.recorder.find(Mark::rect, band).empty());
}

TEST_F(ThanksTest, ThePageFadesInFromNothing)
{
    open(1200, 1124);
    const auto accent = juce::Colour(0xff3fd8f0);
    {
        Canvas canvas(1200, 1124);
        page.paint(canvas.g); // time 0: the background alone (the hint still transparent)
        // Text may be drawn at time 0, but only in fully transparent colours.
        for (const auto c : canvas.recorder.glyphColours())
            EXPECT_TRUE(c.isTransparent());
        EXPECT_TRUE(canvas.recorder.find(Mark::path, accent).empty());
    }
    page.time = 10;
    Canvas canvas(1200, 1124);
    page.paint(canvas.g);
    EXPECT_FALSE(canvas.recorder.glyphColours().empty());
    // The lockup's accents: the mark's half disc, the lit last letter, the
    // segment under it.
    EXPECT_EQ(canvas.recorder.find(Mark::path, accent).size(), 3u);
}

TEST(NameSpotTest, AClickThatEndsInsideOpensThePage)
{
    NameSpot spot;
    spot.setSize(80, 20);
    EXPECT_EQ(spot.getTooltip(), "THANK YOU: the people behind this");
    int clicks = 0;
    spot.mouseUp(mouse(spot, {10, 10}, juce::ModifierKeys::leftButtonModifier)); // no hook yet
    spot.onClick = [&] { ++clicks; };

    struct Case
    {
        const char* what;
        juce::Point<float> at;
        juce::ModifierKeys mods;
        int clicks;
    };
    // The spot is 80 wide, so x = 90 lies 10 past its right edge. JUCE sends the release to the
    // component that was pressed even when the pointer has left it, so mouseUp has to check the
    // position itself.
    const Case cases[] = {
        {"inside", {10, 10}, juce::ModifierKeys::leftButtonModifier, 1},
        {"released outside", {90, 10}, juce::ModifierKeys::leftButtonModifier, 0},
        {"right button", {10, 10}, juce::ModifierKeys::rightButtonModifier, 0},
        {"ctrl held",
         {10, 10},
         juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier),
         0},
    };
    for (const auto& c : cases)
    {
        // Reset for each case, so that a count of 1 means this release alone called the hook.
        clicks = 0;
        spot.mouseUp(mouse(spot, c.at, c.mods));
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }
}

} // namespace
