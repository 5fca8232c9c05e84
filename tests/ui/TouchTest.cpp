// The touch zones' gesture router: the axis rule and its Shift thresholds,
// naming at the first accepted move, one begin and one end per parameter and
// gesture, wheel steps as gestures of their own, popup clicks and which of
// two overlapping zones answers.

#include "ui/kit/Touch.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using vorl::anima::Drag;
using vorl::anima::Touch;
using vorl::anima::Zone;

// A parameter that counts the gestures and writes it is given.
struct Counted
{
    juce::AudioParameterFloat param{juce::ParameterID{"p", 1}, "P", 0.0f, 100.0f, 0.0f};

    struct Counter final : juce::AudioProcessorParameter::Listener
    {
        int begins = 0, ends = 0, writes = 0;
        std::vector<bool> order; // true for a begin
        void parameterValueChanged(int, float) override { ++writes; }
        void parameterGestureChanged(int, bool starting) override
        {
            (starting ? begins : ends)++;
            order.push_back(starting);
        }
    } counter;

    Counted() { param.addListener(&counter); }
    ~Counted() { param.removeListener(&counter); }
};

// The view every event of a test is addressed to.
juce::Component* theView = nullptr;

juce::Component& owner()
{
    return *theView;
}

juce::MouseEvent mouse(juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0, 0, 0, 0, 0,
                            &owner(), &owner(), now, p, now, 1, false);
}

const juce::ModifierKeys kShift(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys kRight(juce::ModifierKeys::rightButtonModifier);
const juce::ModifierKeys kCtrl(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

juce::MouseWheelDetails wheel(float deltaY)
{
    juce::MouseWheelDetails w{};
    w.deltaY = deltaY;
    return w;
}

// One touch surface with zones that note what reaches them.
struct Surface
{
    juce::Component view;
    Touch touch;
    std::vector<juce::String> names;
    std::vector<Drag> drags;
    std::vector<juce::String> presses; // zone name of each press call

    Zone& add(const juce::String& name, juce::Rectangle<float> area, bool lockAxis)
    {
        Zone z;
        z.name = name;
        z.hint = name + " HINT";
        z.hit = [area](juce::Point<float> p) { return area.contains(p); };
        z.lockAxis = lockAxis;
        z.press = [this, name](juce::Point<float>) { presses.push_back(name); };
        z.drag = [this](const Drag& d, Touch&) { drags.push_back(d); };
        z.label = [name](int axis) { return name + (axis == 2 ? " ACROSS" : " UP"); };
        touch.zones.push_back(z);
        return touch.zones.back();
    }

    Surface()
    {
        theView = &view;
        touch.onName = [this](const juce::String& n) { names.push_back(n); };
    }
    ~Surface() { theView = nullptr; }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
};

TEST(Touch, AxisRuleAndItsThresholds)
{
    struct Case
    {
        const char* what;
        bool locked;
        juce::Point<float> move;
        bool shift;
        int axis; // 0: the move is rejected
        juce::Point<float> delta;
    };
    const Case cases[] = {
        {"locked, 4 px straight", true, {4, 0}, false, 0, {}},
        {"locked, 5 px straight", true, {5, 0}, false, 2, {5, 0}},
        {"locked, 4.6 px rounds to 5", true, {4.6f, 0}, false, 2, {5, 0}},
        {"locked, (3, 4) is 5 px", true, {3, 4}, false, 1, {3, 4}},
        {"locked, (7, 5) stays vertical", true, {7, 5}, false, 1, {7, 5}},
        {"locked, (8, 5) goes horizontal", true, {8, 5}, false, 2, {8, 5}},
        {"locked, (7, -5) stays vertical", true, {7, -5}, false, 1, {7, -5}},
        {"locked, Shift, 19 px", true, {19, 0}, true, 0, {}},
        {"locked, Shift, 20 px", true, {20, 0}, true, 2, {5, 0}},
        {"unlocked, (1, 1)", false, {1, 1}, false, 0, {}},
        {"unlocked, 2 px across is vertical", false, {2, 0}, false, 1, {2, 0}},
        {"unlocked, Shift, 7 px", false, {0, 7}, true, 0, {}},
        {"unlocked, Shift, 8 px", false, {8, 0}, true, 1, {2, 0}},
    };
    const juce::Point<float> start(50, 50);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Surface s;
        s.add("Z", {0, 0, 200, 200}, c.locked);
        ASSERT_TRUE(s.touch.mouseDown(mouse(start)));
        const bool accepted =
            s.touch.mouseDrag(mouse(start + c.move, c.shift ? kShift : juce::ModifierKeys()));

        EXPECT_EQ(accepted, c.axis != 0);
        EXPECT_EQ(s.touch.drag.axis, c.axis);
        if (c.axis == 0)
        {
            EXPECT_TRUE(s.names.empty());
            EXPECT_TRUE(s.drags.empty());
            EXPECT_FALSE(s.touch.named);
            continue;
        }
        ASSERT_EQ(s.drags.size(), 1u);
        EXPECT_EQ(s.drags[0].delta, c.delta);
        EXPECT_EQ(s.drags[0].now, start + c.delta);
        EXPECT_EQ(s.drags[0].start, start);
        EXPECT_FALSE(s.drags[0].fromWheel);
        ASSERT_EQ(s.names.size(), 1u);
        EXPECT_EQ(s.names[0], c.axis == 2 ? "Z ACROSS" : "Z UP");
    }
}

// Named once, on the axis taken; the axis holds when the pointer turns; Shift
// pressed mid-drag rescales the whole offset from the press.
TEST(Touch, AGestureKeepsItsAxisAndItsNameAndRescalesUnderShift)
{
    Surface s;
    s.add("Z", {0, 0, 400, 400}, true);
    ASSERT_TRUE(s.touch.mouseDown(mouse({100, 100})));
    ASSERT_TRUE(s.touch.mouseDrag(mouse({140, 100})));
    ASSERT_TRUE(s.touch.mouseDrag(mouse({140, 200})));
    ASSERT_TRUE(s.touch.mouseDrag(mouse({140, 200}, kShift)));

    ASSERT_EQ(s.drags.size(), 3u);
    for (const auto& d : s.drags)
        EXPECT_EQ(d.axis, 2);
    EXPECT_EQ(s.drags[1].delta, juce::Point<float>(40, 100));
    EXPECT_EQ(s.drags[2].delta, juce::Point<float>(10, 25));
    EXPECT_EQ(s.names, std::vector<juce::String>{"Z ACROSS"});

    // Events with popup modifiers never move a drag.
    EXPECT_FALSE(s.touch.mouseDrag(mouse({300, 300}, kCtrl)));
    EXPECT_EQ(s.drags.size(), 3u);
}

// Many writes, one begin and one end per parameter, closed in the order
// opened; the readout and the naming flag go with the release.
TEST(Touch, EachParameterGetsOneBeginAndOneEndPerGesture)
{
    Counted a, b;
    Surface s;
    auto& z = s.add("Z", {0, 0, 400, 400}, false);
    z.drag = [&](const Drag& d, Touch& t)
    {
        t.set(&b.param, 10.0f + d.delta.y * 0.1f);
        t.set(&a.param, 20.0f);
        t.set(&b.param, 30.0f);
        t.set(nullptr, 1.0f);
        t.live = "LIVE";
    };

    ASSERT_TRUE(s.touch.mouseDown(mouse({10, 10})));
    for (int i = 1; i <= 20; ++i)
        ASSERT_TRUE(s.touch.mouseDrag(mouse({10, 10.0f + 5.0f * i})));
    EXPECT_EQ(s.touch.caption(), "LIVE");
    EXPECT_EQ(b.counter.begins, 1);
    EXPECT_EQ(a.counter.begins, 1);
    EXPECT_EQ(b.counter.ends + a.counter.ends, 0);
    EXPECT_EQ(b.counter.writes, 40);
    EXPECT_FLOAT_EQ(b.param.get(), 30.0f);

    const juce::Array<juce::RangedAudioParameter*> opened{&b.param, &a.param};
    EXPECT_EQ(s.touch.touched, opened);

    s.touch.release(owner(), {500, 500});
    EXPECT_EQ(b.counter.ends, 1);
    EXPECT_EQ(a.counter.ends, 1);
    EXPECT_TRUE(s.touch.touched.isEmpty());
    EXPECT_EQ(s.touch.active, nullptr);
    EXPECT_EQ(s.touch.hovered, nullptr);
    EXPECT_FALSE(s.touch.named);
    EXPECT_EQ(s.touch.caption(), "");

    // A fresh gesture opens them again.
    ASSERT_TRUE(s.touch.mouseDown(mouse({10, 10})));
    ASSERT_TRUE(s.touch.mouseDrag(mouse({10, 30})));
    s.touch.release(owner(), {10, 30});
    EXPECT_EQ(b.counter.order, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(s.names.size(), 2u);
}

// A wheel step is a whole gesture: press, name on axis 1, one drag, closed.
// Made while a drag is held, it closes that drag's gestures too, and the
// drag's next move names a new step.
TEST(Touch, AWheelStepIsOneCompleteGestureEvenInTheMiddleOfADrag)
{
    Counted a;
    Surface s;
    auto& z = s.add("Z", {0, 0, 400, 400}, true);
    z.drag = [&](const Drag& d, Touch& t)
    {
        s.drags.push_back(d);
        t.set(&a.param, 50.0f);
        t.live = "LIVE";
    };

    ASSERT_TRUE(s.touch.mouseDown(mouse({100, 100})));
    ASSERT_TRUE(s.touch.mouseDrag(mouse({130, 100})));
    ASSERT_EQ(a.counter.begins, 1);

    ASSERT_TRUE(s.touch.mouseWheelMove(mouse({20, 30}, kShift), wheel(0.5f)));
    EXPECT_EQ(a.counter.begins, 1);
    EXPECT_EQ(a.counter.ends, 1);
    EXPECT_TRUE(s.touch.touched.isEmpty());
    EXPECT_FALSE(s.touch.named);
    EXPECT_EQ(s.touch.caption(), "Z HINT"); // the readout went, the hovered zone stayed
    ASSERT_EQ(s.drags.size(), 2u);
    const Drag& step = s.drags[1];
    EXPECT_TRUE(step.fromWheel);
    EXPECT_EQ(step.axis, 1);
    EXPECT_EQ(step.start, juce::Point<float>(20, 30));
    EXPECT_EQ(step.now, juce::Point<float>(20, 30));
    EXPECT_FLOAT_EQ(step.delta.y, -0.5f * 60.0f * 0.25f);
    EXPECT_EQ(s.presses.size(), 2u);
    EXPECT_EQ(s.names, (std::vector<juce::String>{"Z ACROSS", "Z UP"}));

    // The held drag goes on, on its own axis, and names a new step.
    EXPECT_NE(s.touch.active, nullptr);
    EXPECT_EQ(s.touch.drag.axis, 2);
    ASSERT_TRUE(s.touch.mouseDrag(mouse({140, 100})));
    EXPECT_EQ(s.names.back(), "Z ACROSS");
    EXPECT_EQ(a.counter.begins, 2);
    s.touch.release(owner(), {140, 100});
    EXPECT_EQ(a.counter.ends, 2);

    // Outside every zone, or on a zone without a drag handler: nothing.
    s.touch.zones[0].drag = nullptr;
    EXPECT_FALSE(s.touch.mouseWheelMove(mouse({20, 30}), wheel(1.0f)));
    EXPECT_FALSE(s.touch.mouseWheelMove(mouse({900, 900}), wheel(1.0f)));
    EXPECT_EQ(s.presses.size(), 2u); // the press and the first wheel step only
}

TEST(Touch, PopupClicksGoToTheMenuOnlyWithAParameterAndAMenu)
{
    Counted a;
    Surface s;
    s.add("WITH", {0, 0, 100, 100}, true).param = [&](int axis) { return axis == 1 ? &a.param : nullptr; };
    s.add("WITHOUT", {200, 0, 100, 100}, true);

    std::vector<juce::RangedAudioParameter*> menus;
    const auto popupsChangeNothing = [&]
    {
        EXPECT_EQ(s.touch.active, nullptr);
        EXPECT_TRUE(s.presses.empty());
        EXPECT_FALSE(s.touch.mouseDrag(mouse({60, 60})));
        EXPECT_TRUE(s.drags.empty());
        EXPECT_EQ(a.counter.begins, 0);
    };

    // No onMenu yet.
    EXPECT_FALSE(s.touch.mouseDown(mouse({50, 50}, kRight)));
    popupsChangeNothing();

    s.touch.onMenu = [&](juce::RangedAudioParameter* p, const juce::MouseEvent&) { menus.push_back(p); };
    EXPECT_FALSE(s.touch.mouseDown(mouse({250, 50}, kRight))); // a zone without param
    EXPECT_FALSE(s.touch.mouseDown(mouse({150, 50}, kRight))); // between zones
    EXPECT_TRUE(menus.empty());
    popupsChangeNothing();

    EXPECT_FALSE(s.touch.mouseDown(mouse({50, 50}, kCtrl)));
    EXPECT_FALSE(s.touch.mouseDown(mouse({50, 50}, kRight)));
    EXPECT_EQ(menus, (std::vector<juce::RangedAudioParameter*>{&a.param, &a.param}));
    popupsChangeNothing();
}

TEST(Touch, TheFirstDeclaredOfTwoOverlappingZonesAnswersEverywhere)
{
    Surface s;
    s.add("FIRST", {0, 0, 100, 100}, false);
    s.add("SECOND", {50, 0, 100, 100}, false).cursor = juce::MouseCursor::NormalCursor;
    int doubles = 0;
    s.touch.onDoubleClick = [&] { ++doubles; };
    const juce::Point<float> both(75, 50);

    s.touch.hover(owner(), both);
    EXPECT_EQ(s.touch.hovered, &s.touch.zones[0]);
    EXPECT_EQ(s.touch.caption(), "FIRST HINT");
    EXPECT_EQ(owner().getMouseCursor(), juce::MouseCursor(juce::MouseCursor::DraggingHandCursor));
    s.touch.hover(owner(), {140, 50});
    EXPECT_EQ(s.touch.caption(), "SECOND HINT");
    EXPECT_EQ(owner().getMouseCursor(), juce::MouseCursor());
    s.touch.hover(owner(), {500, 50});
    EXPECT_EQ(s.touch.caption(), "");

    ASSERT_TRUE(s.touch.mouseDown(mouse(both)));
    EXPECT_EQ(s.touch.active, &s.touch.zones[0]);
    ASSERT_TRUE(s.touch.mouseDrag(mouse(both + juce::Point<float>(0, 10))));
    ASSERT_TRUE(s.touch.mouseWheelMove(mouse(both), wheel(1.0f)));
    EXPECT_EQ(s.presses, (std::vector<juce::String>{"FIRST", "FIRST"}));
    EXPECT_EQ(s.names, (std::vector<juce::String>{"FIRST UP", "FIRST UP"}));

    // While a zone is active, leaving keeps the hovered zone; idle, it goes.
    s.touch.leave();
    EXPECT_NE(s.touch.hovered, nullptr);
    s.touch.release(owner(), both);
    EXPECT_EQ(s.touch.hovered, &s.touch.zones[0]);
    s.touch.leave();
    EXPECT_EQ(s.touch.hovered, nullptr);

    s.touch.doubleClick(owner(), both);
    s.touch.doubleClick(owner(), {500, 500});
    EXPECT_EQ(doubles, 1);

    // A press outside every zone takes nothing.
    EXPECT_FALSE(s.touch.mouseDown(mouse({500, 500})));
    EXPECT_EQ(s.touch.active, nullptr);
    EXPECT_FALSE(s.touch.mouseDrag(mouse({520, 520})));
}

} // namespace
