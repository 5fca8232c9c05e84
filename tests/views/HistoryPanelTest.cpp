// The history panel over an undo manager of counted steps: its rows (redos
// furthest on top, NOW, undos, OPENED), labels and times, clicks that move
// any number of steps with their texts, the poll that does nothing when the
// history is unchanged, NOW kept in view, Escape, and the NOW row's paint.
// The clicks through the list's own rows run under a display.

#include "ui/views/HistoryPanel.h"
#include "support/Display.h"
#include "ui/kit/Skin.h"

#include <gtest/gtest.h>

namespace
{
using vorl::karvelin::ui::HistoryPanel;
using Kind = HistoryPanel::RowKind;

// One step of a counter: perform adds one, undo takes it away.
struct Count final : juce::UndoableAction
{
    // Binds to the fixture's counter by reference, so an action still held by the undo manager
    // acts on the same int that the tests read.
    explicit Count(int& v) : value(v) {}
    // The comma changes the counter first and then reports success. A false from undo would make
    // juce::UndoManager drop its history.
    bool perform() override { return ++value, true; }
    bool undo() override { return --value, true; }
    int& value;
};

// The members are built in declaration order: the undo manager comes before the panel that is
// bound to it, and so outlives the panel on destruction.
class History : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel.setSize(320, 400);
        panel.onSay = [this](const juce::String& text) { said.add(text); };
    }

    void step(const juce::String& name)
    {
        // Opens a transaction for this step alone. Without it successive performs would join one
        // transaction and show as a single row.
        undo.beginNewTransaction(name);
        // The undo manager takes ownership of the action, so nothing here deletes it.
        undo.perform(new Count(value));
    }

    // Limits of 30000 units and at least 100 transactions, so the 40 steps of the scrolling test
    // are all kept.
    juce::UndoManager undo{30000, 100};
    int value = 0;
    HistoryPanel panel{undo};
    juce::StringArray said;

    // Calls the list model's click handler directly, so no row component and no display are
    // needed.
    void click(int row)
    {
        const auto& source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::MouseEvent e(source, {}, {}, 0, 0, 0, 0, 0, &panel, &panel, juce::Time(), {},
                                 juce::Time(), 1, false);
        panel.listBoxItemClicked(row, e);
    }
};

// With no steps the OPENED row doubles as NOW, hence one row and not two, and clicking it neither
// says anything nor changes the counter.
TEST_F(History, AnEmptyHistoryIsOneOpenedRowThatIsNow)
{
    ASSERT_EQ(panel.getNumRows(), 1);
    const auto row = panel.row(0);
    EXPECT_EQ(row.kind, Kind::now);
    EXPECT_EQ(row.text, "NOW   OPENED");
    EXPECT_TRUE(row.time.isEmpty());
    click(0);
    EXPECT_TRUE(said.isEmpty());
    EXPECT_EQ(value, 0);
}

TEST_F(History, RowsRunFromTheFurthestRedoToOpened)
{
    // The labels go in as lower case and are expected back in capitals.
    for (const char* label : {"one", "two", "three", "four"})
        step(HistoryPanel::name(label));
    undo.undo();
    undo.undo();
    ASSERT_TRUE(panel.reload());

    // Four steps with two undone give two redos, NOW, one undo and OPENED: 2 + 1 + 1 + 1 = 5.
    ASSERT_EQ(panel.getNumRows(), 5);
    const std::pair<Kind, const char*> rows[] = {{Kind::redo, "FOUR"},
                                                 {Kind::redo, "THREE"},
                                                 {Kind::now, "NOW   TWO"},
                                                 {Kind::undo, "ONE"},
                                                 {Kind::opened, "OPENED"}};
    for (int r = 0; r < 5; ++r)
    {
        EXPECT_EQ(panel.row(r).kind, rows[r].first) << r;
        EXPECT_EQ(panel.row(r).text, rows[r].second) << r;
    }
    EXPECT_TRUE(panel.row(4).time.isEmpty());
}

TEST_F(History, LabelsAndTimes)
{
    const juce::String sep = HistoryPanel::separator();
    // Only the time of day matters below. It is built and formatted in local time, so the
    // machine's time zone cancels out.
    const juce::int64 at = juce::Time(2026, 3, 14, 9, 26, 53).toMilliseconds();
    struct Case
    {
        juce::String name;
        const char* label;
        juce::String time;
    };
    // The label ends at the first separator and the time is the number right after it, so case C
    // reads 7 ms and ignores the 8. Its expected text is computed because the local hour of that
    // instant depends on the time zone.
    const Case cases[] = {
        {"hold  on" + sep + juce::String(at), "HOLD  ON", "09:26:53"},
        {sep + juce::String(at), "CHANGE", "09:26:53"},           // an empty label
        {"VETA 2  STEP 20  SLIDE", "VETA 2  STEP 20  SLIDE", ""}, // a bare label: no time
        {"A" + sep + "soon", "A", ""},                            // a time that is no number
        {"B" + sep + "-40", "B", ""},
        {"C" + sep + "7" + sep + "8", "C", juce::Time(7).formatted("%H:%M:%S")},
    };
    for (const auto& c : cases)
    {
        // Starts from nothing, so that every case has exactly two rows: its own step as NOW and
        // OPENED below it.
        undo.clearUndoHistory();
        step(c.name);
        panel.reload();
        ASSERT_EQ(panel.getNumRows(), 2);
        EXPECT_EQ(panel.row(0).text, juce::String("NOW   ") + c.label) << c.name;
        EXPECT_EQ(panel.row(0).time, c.time) << c.name;
    }
}

// The distance in rows from NOW is the number of steps moved: below NOW undoes, above it redoes.
// Reload is called just once, so the later clicks also show that a move refreshes the rows itself.
TEST_F(History, ClicksGoBackAndForwardAnyNumberOfSteps)
{
    for (int i = 0; i < 3; ++i)
        step(HistoryPanel::name("STEP " + juce::String(i + 1)));
    panel.reload();

    click(3); // OPENED
    EXPECT_EQ(value, 0);
    EXPECT_EQ(said, juce::StringArray{"UNDO  |  BACK 3 STEPS"});
    ASSERT_EQ(panel.getNumRows(), 4);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(panel.row(r).kind, Kind::redo) << r;
    EXPECT_EQ(panel.row(3).kind, Kind::now);
    EXPECT_EQ(panel.row(3).text, "NOW   OPENED");

    click(2); // the redo just above NOW
    EXPECT_EQ(value, 1);
    // NOW stands on row 2 after the first redo, so row 0 is two steps forward and the counter goes
    // from 1 to 3.
    click(0); // the furthest redo
    EXPECT_EQ(value, 3);
    click(1); // one back
    EXPECT_EQ(value, 2);
    click(panel.nowRow()); // NOW itself: nothing
    EXPECT_EQ(value, 2);
    EXPECT_EQ(said, (juce::StringArray{"UNDO  |  BACK 3 STEPS", "REDO  |  FORWARD 1 STEP",
                                       "REDO  |  FORWARD 2 STEPS", "UNDO  |  BACK 1 STEP"}));
    // Rows outside the list are ignored: no text is added to the four.
    click(-1);
    click(99);
    EXPECT_EQ(said.size(), 4);
}

TEST_F(History, ThePollShowsStepsMadeElsewhereAndIgnoresAnUnchangedHistory)
{
    EXPECT_TRUE(panel.isTimerRunning());
    EXPECT_EQ(panel.getTimerInterval(), 200);
    // Nothing has happened since the panel was built, so there is nothing to reload.
    EXPECT_FALSE(panel.reload());

    step(HistoryPanel::name("KNOB"));
    // Calls the poll by hand, as this test runs no message loop. The later reload returning false
    // shows that the poll had already taken the new step in.
    panel.timerCallback();
    ASSERT_EQ(panel.getNumRows(), 2);
    EXPECT_EQ(panel.row(0).text, "NOW   KNOB");
    EXPECT_FALSE(panel.reload());
}

TEST_F(History, TheListScrollsToKeepNowInView)
{
    for (int i = 0; i < 40; ++i)
        step(HistoryPanel::name("STEP " + juce::String(i + 1)));
    panel.reload();
    // Asks for the row's position relative to the list's own top left, so scrolling counts: the
    // whole row must lie between 0 and the list's height.
    const auto visible = [this]
    {
        const auto r = panel.list.getRowPosition(panel.nowRow(), true);
        return r.getY() >= 0 && r.getBottom() <= panel.list.getHeight();
    };
    ASSERT_TRUE(visible());

    // 40 steps and OPENED make 41 rows, so the last index is 40.
    click(40); // OPENED: NOW is the last row
    EXPECT_EQ(panel.nowRow(), 40);
    EXPECT_TRUE(visible());
    click(0); // all the way forward: NOW is the top row again
    EXPECT_EQ(panel.nowRow(), 0);
    EXPECT_TRUE(visible());
}

TEST_F(History, EscapeWithoutModifiersCloses)
{
    int closed = 0;
    panel.onClose = [&] { ++closed; };
    // Shift with Escape, or another key, is left unhandled and must not call onClose.
    EXPECT_FALSE(
        panel.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE(panel.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(panel.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(closed, 1);
    // With no callback set, Escape is still consumed and nothing is called.
    panel.onClose = nullptr;
    EXPECT_TRUE(panel.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
}

TEST_F(History, TheNowRowCarriesTheAccentBar)
{
    step(HistoryPanel::name("ONE"));
    step(HistoryPanel::name("TWO"));
    undo.undo();
    panel.reload(); // TWO is a redo: NOW is row 1
    for (int skin = 0; skin < 4; ++skin)
    {
        vorl::karvelin::currentSkin() = skin;
        // Starts fully transparent, so a pixel that the row does not paint keeps alpha 0.
        juce::Image image(juce::Image::ARGB, 296, 24, true);
        {
            juce::Graphics g(image);
            panel.paintListBoxItem(1, g, 296, 24, false);
        }
        const auto accent = vorl::karvelin::getPalette(static_cast<vorl::karvelin::Skin>(skin)).accent;
        // The pixel is close to the left edge and halfway down the 24 px row. Both colours are
        // made opaque, so only their red, green and blue are compared.
        EXPECT_EQ(image.getPixelAt(2, 12).withAlpha(1.0f), accent.withAlpha(1.0f)) << skin;

        juce::Image other(juce::Image::ARGB, 296, 24, true);
        {
            juce::Graphics g(other);
            panel.paintListBoxItem(0, g, 296, 24, false);
        }
        EXPECT_EQ(other.getPixelAt(2, 12).getAlpha(), 0) << skin;
    }
    // The skin is shared by all tests in the process, so it is put back.
    vorl::karvelin::currentSkin() = vorl::karvelin::ACERO;
}

// The list's own rows, clicked as the user clicks them.
class HistoryOnADisplay : public History
{
protected:
    void SetUp() override
    {
        // Skipping returns before the panel is set up, and the test body does not run.
        if (!vorl::test::readyForWindows())
            GTEST_SKIP() << vorl::test::kNeedsADisplay;
        History::SetUp();
        panel.setTopLeftPosition(100, 100);
        vorl::test::showOnDesktop(panel);
    }
    void TearDown() override
    {
        // TearDown also runs after a skip, when the panel was never put on the desktop.
        if (panel.isOnDesktop())
            panel.removeFromDesktop();
    }

    // The list's component for `row`: its rows sit in the viewport's content
    // one row height apart.
    juce::Component* rowComponent(int row)
    {
        // Looks rows up by position among the visible children, and gives null while the list has
        // no component there.
        auto* content = panel.list.getViewport()->getViewedComponent();
        for (int i = 0; i < content->getNumChildComponents(); ++i)
            if (auto* c = content->getChildComponent(i);
                c->isVisible() && c->getY() == row * HistoryPanel::kRowHeight)
                return c;
        return nullptr;
    }

    void press(int row)
    {
        // Looked up afresh for each press, since a click changes the rows.
        auto* c = rowComponent(row);
        ASSERT_NE(c, nullptr);
        const auto& source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::Point<float> at{20.0f, 12.0f};
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent e(source, at, juce::ModifierKeys::leftButtonModifier, 0, 0, 0, 0, 0, c, c, now,
                                 at, now, 1, false);
        c->mouseDown(e);
        c->mouseUp(e.withNewPosition(at));
    }
};

TEST_F(HistoryOnADisplay, ClickingTheListsRowsMovesThroughTheHistory)
{
    for (int i = 0; i < 3; ++i)
        step(HistoryPanel::name("STEP " + juce::String(i + 1)));
    panel.reload();
    // Lets messages run until the list has created the component of its last row.
    ASSERT_TRUE(vorl::test::runUntil([this] { return rowComponent(3) != nullptr; }));

    press(3);
    EXPECT_EQ(value, 0);
    press(2);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(said, (juce::StringArray{"UNDO  |  BACK 3 STEPS", "REDO  |  FORWARD 1 STEP"}));

    // A step made elsewhere shows at the next poll.
    step(HistoryPanel::name("ELSEWHERE"));
    // Two redos were pending, and a new step discards them: ELSEWHERE, STEP 1 and OPENED remain,
    // three rows instead of four.
    ASSERT_TRUE(vorl::test::runUntil([this] { return panel.getNumRows() == 3; }));
    EXPECT_EQ(panel.row(0).text, "NOW   ELSEWHERE");
}

} // namespace
