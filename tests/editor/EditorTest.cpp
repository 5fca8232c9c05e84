// The editor without a display: its opening size and window rules, the
// Content's scaling, the choice of display, the status line and the part
// tips, and the binding of THE KARVELIN page's controls.

#include "editor/EditorMouse.h"
#include "engines/karvelin/ParamIndex.h"
#include "engines/karvelin/Params.h"
#include "ui/editor/KarvelinEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <thread>

namespace
{

namespace param = vorl::karvelin::param;
using Editor = VorlKarvelinEditor;

// Asks the editor's own options for the path, so the tests and the editor use the same file.
juce::File settingsFile()
{
    return Editor::settingsOptions().getDefaultFile();
}

// Writes the product's settings file with the given keys (none: no file).
void writeSettings(const std::map<juce::String, juce::String>& keys)
{
    // Deleting first keeps keys from an earlier case out of the new file, since PropertiesFile
    // would otherwise load them and save them again.
    auto file = settingsFile();
    file.deleteFile();
    if (keys.empty())
        return;
    juce::PropertiesFile props(Editor::settingsOptions());
    for (const auto& [k, v] : keys)
        props.setValue(k, v);
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(props.save());
}

// --- opening size ---

struct OpeningCase
{
    const char* what;
    float stored;
    // An empty rectangle means that no display is known, and then the stored scale is only held to
    // its limits.
    juce::Rectangle<int> free;
    int width, height;
};

// The expected sizes follow from the 1200 x 1124 design, with 64 px of the free height kept clear.
// On 1280 x 800 that leaves 736 px, so the scale is 736 / 1124 = 0.655 and the width 786. On 3000
// x 2000 the stored 2.0 is first held to 1.75, and the height then brings it down to 1936 / 1124 =
// 1.722. The lower limit of 0.5 wins over the fit, so an 800 x 500 screen still gets 600 x 562.
TEST(EditorWindow, OpensAtTheStoredScaleFittedToTheFreeArea)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const OpeningCase cases[] = {
        {"default on a full HD screen", 0.85f, {0, 25, 1920, 1055}, 1020, 955},
        {"default on a small laptop", 0.85f, {0, 0, 1280, 800}, 786, 736},
        {"above the limit on a big screen", 2.0f, {0, 0, 3000, 2000}, 2067, 1936},
        {"below the limit", 0.3f, {}, 600, 562},
        {"the lower limit", 0.5f, {}, 600, 562},
        {"the upper limit", 1.75f, {}, 2100, 1967},
        {"NaN counts as the default", nan, {}, 1020, 955},
        {"NaN on a screen", nan, {0, 0, 1920, 1055}, 1020, 955},
        {"infinity counts as the default", inf, {}, 1020, 955},
        {"a screen too small: half size anyway", 0.85f, {0, 0, 800, 500}, 600, 562},
    };
    for (const auto& c : cases)
    {
        const float s = Editor::openingScale(c.stored, c.free);
        // Checked before rounding, because converting a NaN or an infinity to an integer gives no
        // meaningful size.
        ASSERT_TRUE(std::isfinite(s)) << c.what;
        EXPECT_EQ(juce::roundToInt(1200.0f * s), c.width) << c.what;
        EXPECT_EQ(juce::roundToInt(1124.0f * s), c.height) << c.what;
    }
}

TEST(EditorWindow, TheSettingsFileDecidesSkinAndSizeAndIsNotTheStandalones)
{
    // Only the names and the parent folders are checked, so the home folder of whoever runs the
    // test does not matter.
    const auto file = settingsFile();
    EXPECT_EQ(file.getFileName(), "VORL KARVELIN.settings");
    EXPECT_EQ(file.getParentDirectory().getFileName(), "Keloran Works");
#if JUCE_LINUX
    // Beside the standalone application's "~/.VORL KARVELIN/VORL KARVELIN.settings".
    EXPECT_EQ(file.getParentDirectory().getParentDirectory(), juce::File("~").getChildFile(".VORL KARVELIN"));
#endif

    struct Case
    {
        std::map<juce::String, juce::String> keys;
        int skin, width, height;
    };
    // No display here: the stored scale alone decides.
    const Case cases[] = {
        {{}, 2, 1020, 955},
        {{{"skin", "0"}, {"scale", "1"}}, 0, 1200, 1124},
        {{{"skin", "3"}, {"scale", "0.3"}}, 3, 600, 562},
        {{{"skin", "7"}, {"scale", "2.5"}}, 2, 2100, 1967},
        {{{"skin", "-1"}, {"scale", "nan"}}, 2, 1020, 955},
        {{{"scale", "banana"}}, 2, 600, 562}, // reads as 0, raised to half size
    };
    for (const auto& c : cases)
    {
        writeSettings(c.keys);
        // No case expects skin 1, so a match below proves that the editor set the skin itself.
        vorl::karvelin::currentSkin() = 1;
        VorlKarvelinProcessor processor;
        {
            // The inner block ends the editor's life before the file is read again, so a write
            // made on closing would be noticed as well.
            Editor editor(processor);
            EXPECT_EQ(vorl::karvelin::currentSkin(), c.skin);
            EXPECT_EQ(editor.getWidth(), c.width);
            EXPECT_EQ(editor.getHeight(), c.height);
        }
        // The editor never writes what it only read: "skin" 7 stays 7.
        if (c.keys.count("skin") != 0)
        {
            // A new PropertiesFile reads from disk and so does not see values held only in memory.
            juce::PropertiesFile props(Editor::settingsOptions());
            EXPECT_EQ(props.getValue("skin"), c.keys.at("skin"));
        }
    }
    // Leaves no settings file behind, so later tests open with the defaults.
    writeSettings({});
}

TEST(EditorWindow, ResizeLimitsAndTheDesignRatio)
{
    VorlKarvelinProcessor processor;
    Editor editor(processor);
    ASSERT_TRUE(editor.isResizable());
    // The limits are the design size at the scales 0.5 and 1.75: 1200 gives 600 and 2100, 1124
    // gives 562 and 1967. With the ratio fixed, both sides reach their limit together.
    auto* limits = editor.getConstrainer();
    ASSERT_NE(limits, nullptr);
    EXPECT_EQ(limits->getMinimumWidth(), 600);
    EXPECT_EQ(limits->getMaximumWidth(), 2100);
    EXPECT_EQ(limits->getMinimumHeight(), 562);
    EXPECT_EQ(limits->getMaximumHeight(), 1967);
    EXPECT_DOUBLE_EQ(limits->getFixedAspectRatio(), 1200.0 / 1124.0);
    // As a child of the editor, the tooltip window needs no desktop window of its own.
    EXPECT_EQ(editor.tooltipWindow.getParentComponent(), &editor);
    EXPECT_EQ(editor.tooltipWindow.getName(), "tooltip");
    EXPECT_EQ(editor.content.getParentComponent(), &editor);
}

TEST(EditorWindow, TheContentStaysAtDesignSizeScaledAndCentred)
{
    struct Case
    {
        int w, h;
        float scale, tx, ty;
    };
    // The scale is the smaller of w / 1200 and h / 1124, and half of what is left over goes on
    // each side. A width of 1300 leaves 100, so tx is 50; a height of 1300 leaves 176, so ty is
    // 88. At 0 x 0 the scale falls back to 1 and does not become 0, which centres the full size
    // around the origin: (0 - 1200) / 2 = -600 and (0 - 1124) / 2 = -562.
    const Case cases[] = {
        {1200, 1124, 1.0f, 0.0f, 0.0f},  {1300, 1124, 1.0f, 50.0f, 0.0f}, {600, 562, 0.5f, 0.0f, 0.0f},
        {1200, 1300, 1.0f, 0.0f, 88.0f}, {2100, 1967, 1.75f, 0.0f, 0.0f}, {0, 0, 1.0f, -600.0f, -562.0f},
    };
    VorlKarvelinProcessor processor;
    Editor editor(processor);
    for (const auto& c : cases)
    {
        editor.setSize(c.w, c.h);
        EXPECT_EQ(editor.content.getBounds(), juce::Rectangle<int>(0, 0, 1200, 1124)) << c.w << " x " << c.h;
        // The bounds never change, so layout code inside the Content can count on design
        // coordinates; only this transform follows the window.
        const auto t = editor.content.getTransform();
        EXPECT_FLOAT_EQ(t.mat00, c.scale) << c.w << " x " << c.h;
        EXPECT_FLOAT_EQ(t.mat11, c.scale) << c.w << " x " << c.h;
        EXPECT_FLOAT_EQ(t.mat02, c.tx) << c.w << " x " << c.h;
        EXPECT_FLOAT_EQ(t.mat12, c.ty) << c.w << " x " << c.h;
    }

    // The margins show the skin's background, the Content the rest.
    editor.setSize(1300, 1124);
    juce::Image image(juce::Image::ARGB, 1300, 1124, true);
    {
        juce::Graphics g(image);
        // Paints the editor with its children, as a window would, but into the image.
        editor.paintEntireComponent(g, true);
    }
    const auto background =
        vorl::karvelin::getPalette(static_cast<vorl::karvelin::Skin>(vorl::karvelin::currentSkin()))
            .background;
    // At this width the margins are columns 0 to 49 and 1250 to 1299, so x = 10 and x = 1290 each
    // fall inside one.
    EXPECT_EQ(image.getPixelAt(10, 500).getARGB(), background.getARGB());
    EXPECT_EQ(image.getPixelAt(1290, 500).getARGB(), background.getARGB());
}

// --- the choice of display ---

juce::Displays::Display display(juce::Rectangle<int> total, int menuBar)
{
    juce::Displays::Display d;
    d.totalArea = total;
    // The user area is made smaller than the total area, so a function that returned the wrong one
    // of the two would be caught.
    d.userArea = total.withTrimmedTop(menuBar);
    return d;
}

TEST(EditorWindow, FreeAreaPicksTheDisplayThatHoldsTheEditor)
{
    juce::Array<juce::Displays::Display> two;
    two.add(display({0, 0, 1920, 1080}, 25));
    two.add(display({1920, 0, 1280, 1024}, 30));
    // Taken after both displays are added, since growing the array could move its elements and
    // leave the pointer dangling.
    const auto* primary = &two.getReference(0);
    const auto first = two[0].userArea;
    const auto second = two[1].userArea;

    // This window covers x from 1000 to 2000, so 920 px lie on the first display and 80 on the
    // second. The next one starts at 1800 and has 120 px on the first and 880 on the second.
    const juce::Rectangle<int> mostlyFirst{1000, 100, 1000, 900};
    const juce::Rectangle<int> mostlySecond{1800, 100, 1000, 900};
    const juce::Rectangle<int> even{1420, 100, 1000, 900}; // 500 px on each
    const juce::Rectangle<int> nowhere{-5000, -5000, 100, 100};
    EXPECT_EQ(vorl::fit::freeAreaAmong(two, &mostlyFirst, {}, primary), first);
    EXPECT_EQ(vorl::fit::freeAreaAmong(two, &mostlySecond, {}, primary), second);
    // On equal shares the later display wins, and a window that touches neither is a tie at zero,
    // so it gives the second as well. The primary, which is the first here, plays no part while
    // the list has entries.
    EXPECT_EQ(vorl::fit::freeAreaAmong(two, &even, {}, primary), second);
    EXPECT_EQ(vorl::fit::freeAreaAmong(two, &nowhere, {}, primary), second);

    // Not showing: the display under the mouse (right and bottom edges
    // excluded), else the nearest centre.
    EXPECT_EQ(vorl::fit::freeAreaAmong(two, nullptr, {100, 100}, primary), first);
    // Column 1920 is one past the first display's last column and is the first column of the
    // second.
    EXPECT_EQ(vorl::fit::freeAreaAmong(two, nullptr, {1920, 10}, primary), second);
    // Off every display to the right, the second one's centre at x = 2560 is nearer than the first
    // one's at 960; far to the left it is the other way round.
    EXPECT_EQ(vorl::fit::freeAreaAmong(two, nullptr, {5000, 500}, primary), second);
    EXPECT_EQ(vorl::fit::freeAreaAmong(two, nullptr, {-3000, 500}, primary), first);

    const juce::Array<juce::Displays::Display> none;
    // With no displays listed the primary is the fallback. Without that too the area is empty,
    // which the opening scale takes as no limit from a screen.
    EXPECT_EQ(vorl::fit::freeAreaAmong(none, &mostlyFirst, {}, primary), first);
    EXPECT_TRUE(vorl::fit::freeAreaAmong(none, nullptr, {}, nullptr).isEmpty());
}

// --- status line ---

TEST(EditorStatus, ATextExpiresAfterFiveSecondsButNotWhileLearning)
{
    // The limit is exclusive: a text 5000 ms old still stands, and one of 5001 ms goes.
    EXPECT_FALSE(Editor::statusHasExpired(5000u, 0u));
    EXPECT_TRUE(Editor::statusHasExpired(5001u, 0u));
    // Across the counter's wrap.
    EXPECT_FALSE(Editor::statusHasExpired(5000u - 100u, 0xffffffffu - 99u));
    // Unsigned subtraction carries the age over the wrap: the text was set 100 ms before the
    // counter returned to 0 and the clock now reads 4901, so the age is 5001.
    EXPECT_TRUE(Editor::statusHasExpired(5001u - 100u, 0xffffffffu - 99u));

    VorlKarvelinProcessor processor;
    Editor editor(processor);
    editor.say("PRESET  |  ICE");
    EXPECT_EQ(editor.statusText, "PRESET  |  ICE");
    // The moment at which the text was set is the base for the times below, so the test never has
    // to wait.
    const auto said = editor.statusMs;
    editor.expireStatus(said + 5000u);
    EXPECT_EQ(editor.statusText, "PRESET  |  ICE");

    // Any target being learned keeps the text, here even after a minute; -1 means that nothing is
    // being learned, and the normal limit applies again.
    processor.midiMap->learnTarget.store(param::cutoff);
    editor.expireStatus(said + 60000u);
    EXPECT_EQ(editor.statusText, "PRESET  |  ICE");
    processor.midiMap->learnTarget.store(-1);
    editor.expireStatus(said + 5001u);
    EXPECT_TRUE(editor.statusText.isEmpty());

    editor.say("HOLD  ON");
    // Saying nothing clears the line at once, without waiting for the expiry.
    editor.say({});
    EXPECT_TRUE(editor.statusText.isEmpty());
}

TEST(EditorStatus, PartTipsOfEveryKey)
{
    const char* keys[] = {"VETAS",     "OSC",    "WAVES", "FILTER", "FEEDBACK", "HEAT",
                          "ENVELOPES", "VOICES", "TAPS",  "ECHO",   "SPACE",    "MIXER",
                          "LFO",       "SHORES", "WINDS", "RACK",   "MORPH",    "LAYERS"};
    // A set drops duplicates, so its size matches the number of keys only if no two tips are
    // alike.
    std::set<juce::String> tips;
    for (const char* key : keys)
    {
        const auto tip = Editor::partTip(key);
        EXPECT_TRUE(tip.startsWith(juce::String(key) + ": ")) << key;
        tips.insert(tip);
    }
    EXPECT_EQ(tips.size(), std::size(keys));
    EXPECT_EQ(Editor::partTip("OSC"), "OSC: OSC 1 and OSC 2 (PITCH FINE WAVE PW LEVEL), SYNC, SLOP, NOISE");
    // A key that is not known comes back unchanged. The match is exact, so lower case or a
    // trailing space is enough to miss.
    EXPECT_EQ(Editor::partTip("osc"), "osc");
    EXPECT_EQ(Editor::partTip("OSC "), "OSC ");
    EXPECT_EQ(Editor::partTip({}), "");
}

// --- binding ---

class EditorBinding : public ::testing::Test
{
protected:
    // The processor is declared first because the editor is built from it and has to be destroyed
    // before it.
    VorlKarvelinProcessor processor;
    Editor editor{processor};

    // Every control of the page that carries a "midiTarget", by target: the
    // children of the Content but the top bar's three learnable keys and the
    // layers' controls (the chips and the wind pages, rows 409 to 618, and
    // the VARIATION keys), which have their own tests.
    std::map<int, std::vector<juce::Component*>> targets() const
    {
        const std::set<const juce::Component*> topBar{&editor.randomKey, &editor.nextPresetKey,
                                                      &editor.prevPresetKey};
        // A list for each target, so that two controls on the same row show up as a count of 2
        // where a plain map would hide one.
        std::map<int, std::vector<juce::Component*>> out;
        for (auto* child : editor.content.getChildren())
            if (child->getProperties().contains("midiTarget") && topBar.count(child) == 0 && !isLayers(child))
                out[static_cast<int>(child->getProperties()["midiTarget"])].push_back(child);
        return out;
    }

    // The VARIATION keys are recognised by address, whatever their target is. Other controls count
    // as layers by their row, with kNumParams as the upper end, so a target that is a MIDI action
    // and not a row, such as HOLD's, stays with the page.
    bool isLayers(const juce::Component* c) const
    {
        const int target = c->getProperties()["midiTarget"];
        const bool variation = std::any_of(editor.variationKeys.begin(), editor.variationKeys.end(),
                                           [c](const auto& key) { return &key == c; });
        return variation || (target >= param::karvelinOn && target < vorl::karvelin::kNumParams);
    }

    // The attachments of the layers' controls.
    size_t layerAttachments() const
    {
        // Counts only the targets below kNumParams: a control that learns an action has no row
        // here and would make the sum in the row test too large.
        size_t n = 0;
        for (auto* child : editor.content.getChildren())
            if (child->getProperties().contains("midiTarget") && isLayers(child) &&
                static_cast<int>(child->getProperties()["midiTarget"]) < vorl::karvelin::kNumParams)
                ++n;
        return n;
    }
};

TEST_F(EditorBinding, EveryRowOfThePageHasExactlyOneControl)
{
    const auto found = targets();
    // The page owns two runs of rows: from 0 to the chance of the fourth lane, and from the first
    // oscillator's pitch to the last LFO row. The rows outside them must have no control.
    std::set<int> expected;
    for (int i = 0; i <= param::lane(3, param::laneChance); ++i)
        expected.insert(i);
    for (int i = param::osc1Pitch; i <= param::kLastLfoRow; ++i)
        expected.insert(i);

    for (int i = 0; i < vorl::karvelin::kNumParams; ++i)
    {
        // Walks the whole table and not only the expected rows, so a missing control, a doubled
        // one and one on a foreign row all fail here.
        const int n = found.count(i) != 0 ? static_cast<int>(found.at(i).size()) : 0;
        // HOLD's switch learns the HOLD action in place of its row.
        const int want = i == param::hold ? 0 : (expected.count(i) != 0 ? 1 : 0);
        EXPECT_EQ(n, want) << "row " << i;
    }
    ASSERT_EQ(found.count(param::kFirstMidiAction + 3), 1u);
    EXPECT_EQ(found.at(param::kFirstMidiAction + 3).front(), &editor.holdKey);
    // The sizes agree although HOLD differs: its row is missing from what was found, and its
    // action stands there instead, so one is lost and one gained.
    EXPECT_EQ(found.size(), expected.size()); // nothing past the page

    // Every control moves its parameter: no attachment is empty.
    const auto total =
        editor.sliderAttachments.size() + editor.buttonAttachments.size() + editor.comboAttachments.size();
    // HOLD counts here like any other row: its key learns an action but is still attached to its
    // parameter. The layers' attachments sit in the same three lists and are added to the expected
    // side.
    EXPECT_EQ(total, expected.size() + layerAttachments());
    for (const auto& a : editor.sliderAttachments)
        EXPECT_NE(a, nullptr);
    for (const auto& a : editor.buttonAttachments)
        EXPECT_NE(a, nullptr);
    for (const auto& a : editor.comboAttachments)
        EXPECT_NE(a, nullptr);

    // The crossing's controls and TEMPO never light as heard.
    for (const auto& [slider, index] : editor.boundKnobs)
        EXPECT_FALSE((index >= param::marolaOn && index <= param::tempo)) << index;
    for (const auto& [button, index] : editor.boundToggles)
        EXPECT_FALSE((index >= param::marolaOn && index <= param::marolaPadY)) << index;
    for (const auto& [box, index] : editor.boundChoices)
        EXPECT_FALSE((index >= param::marolaOn && index <= param::marolaPadY)) << index;
    // PAD X and PAD Y carry no caption; every other knob does.
    for (const auto& [slider, caption] : editor.knobCaptions)
        EXPECT_TRUE(slider != &editor.padXSlider && slider != &editor.padYSlider && caption.isNotEmpty());
    // The two pad sliders are straight ones along their own axis, unlike the round knobs that
    // carry captions.
    EXPECT_EQ(editor.padXSlider.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ(editor.padYSlider.getSliderStyle(), juce::Slider::LinearVertical);
}

TEST_F(EditorBinding, BipolarSideAndStyleFollowThePage)
{
    std::set<int> bipolar{param::osc1Fine,  param::osc2Fine, param::wave3Fine,  param::wave4Fine,
                          param::envAmount, param::split,    param::env3Amount, param::wheelAmount};
    // Each of the four lanes and each of the four LFOs adds one row to the eight above, which
    // makes sixteen.
    for (int n = 0; n < 4; ++n)
    {
        bipolar.insert(param::lane(n, param::laneAmount));
        bipolar.insert(param::lfo(n, param::lfoDepth));
    }
    std::set<int> found;
    for (const auto& [index, controls] : targets())
        for (auto* c : controls)
        {
            // A property that was never set reads as false, so ordinary controls need no mark.
            if (c->getProperties()["bipolar"])
                found.insert(index);
            // Choice boxes match neither this cast nor the next, so only the bipolar check covers
            // them.
            if (auto* slider = dynamic_cast<juce::Slider*>(c))
            {
                const auto side = c->getProperties()["side"].toString();
                EXPECT_TRUE(side == "roll" || side == "text") << index;
                EXPECT_EQ(slider->getTextBoxPosition(), juce::Slider::NoTextBox);
            }
            if (auto* button = dynamic_cast<juce::Button*>(c))
            {
                const auto style = c->getProperties()["style"].toString();
                EXPECT_TRUE(style == "roll" || style == "pill") << index;
                EXPECT_TRUE(button->getClickingTogglesState());
            }
        }
    // Comparing the sets catches a missing mark as well as one too many.
    EXPECT_EQ(found, bipolar);

    for (int k = 0; k < 4; ++k)
    {
        // The first two envelopes have their values written beside the knobs, while the third uses
        // the other side style.
        EXPECT_EQ(editor.envKnobs[0][k].getProperties()["side"].toString(), "text");
        EXPECT_EQ(editor.envKnobs[1][k].getProperties()["side"].toString(), "text");
        EXPECT_EQ(editor.envKnobs[2][k].getProperties()["side"].toString(), "roll");
    }
    EXPECT_EQ(editor.seqKey.getProperties()["style"].toString(), "pill");
    EXPECT_EQ(editor.wavesKey.getProperties()["style"].toString(), "roll");
    // REC is no parameter switch: it has no target to learn and does not flip its own state when
    // clicked.
    EXPECT_FALSE(editor.recKey.getProperties().contains("midiTarget"));
    EXPECT_FALSE(editor.recKey.getClickingTogglesState());
}

TEST_F(EditorBinding, TooltipFamiliesAndSwitchTexts)
{
    EXPECT_TRUE(editor.laneDest[3].getTooltip().startsWith("LANE 4 DEST: "));
    EXPECT_TRUE(editor.laneDest[0].getTooltip().startsWith("LANE 1 DEST: "));
    for (int n = 1; n < 4; ++n)
    {
        // The lanes share one text for each kind of control, and so do the LFOs; only texts that
        // name a number, such as DEST or the LFO switch, differ.
        EXPECT_EQ(editor.laneRate[n].getTooltip(), editor.laneRate[0].getTooltip());
        EXPECT_EQ(editor.laneAmount[n].getTooltip(), editor.laneAmount[0].getTooltip());
        EXPECT_EQ(editor.lfoRate[n].getTooltip(), editor.lfoRate[0].getTooltip());
    }
    EXPECT_NE(editor.laneRate[0].getTooltip(), editor.lfoRate[0].getTooltip());
    EXPECT_TRUE(editor.lfoKeys[2].getTooltip().startsWith("LFO 3: on / off"));

    EXPECT_EQ(editor.oscPitch[1].getTooltip(), "OSC 2 PITCH: in semitones (-24 .. +24)");
    // The wave arrays start at WAVE 3, so index 0 is WAVE 3 and index 1 is WAVE 4; the oscillators
    // and taps count from 1.
    EXPECT_EQ(editor.waveFine[0].getTooltip(), "WAVE 3 FINE");
    EXPECT_EQ(editor.waveFine[1].getTooltip(), "WAVE 4 FINE");
    EXPECT_TRUE(editor.waveTable[1].getTooltip().startsWith("WAVE 4 TABLE: HARMONIC"));
    EXPECT_EQ(editor.tapTime[2].getTooltip(), "TAP 3 TIME: in time with the song");
    EXPECT_EQ(editor.tapLevel[1].getTooltip(), "TAP 2: its level");

    const char* stages[] = {"ATTACK", "DECAY", "SUSTAIN", "RELEASE"};
    for (int e = 0; e < 3; ++e)
        for (int k = 0; k < 4; ++k)
        {
            const auto tip = editor.envKnobs[e][k].getTooltip();
            EXPECT_TRUE(tip.startsWith("ENV " + juce::String(e + 1) + " (")) << tip;
            // Sustain is a level and not a time, so its tip ends without the range in ms and s.
            if (k == 2)
                EXPECT_TRUE(tip.endsWith("SUSTAIN")) << tip;
            else
                EXPECT_TRUE(tip.endsWith(juce::String(stages[k]) + " (0.5 ms .. 10 s, analog curves)"))
                    << tip;
        }

    // Captions: HEAT and AMOUNT twice; TAP n by number.
    std::map<const juce::Slider*, juce::String> captions(editor.knobCaptions.begin(),
                                                         editor.knobCaptions.end());
    EXPECT_EQ(captions.at(&editor.heatKnob), "HEAT");
    EXPECT_EQ(captions.at(&editor.fbAmountKnob), "AMOUNT");
    EXPECT_EQ(captions.at(&editor.env3AmountKnob), "AMOUNT");
    // The tap's level knob is captioned with its number, while its tooltip says that it is the
    // level.
    EXPECT_EQ(captions.at(&editor.tapLevel[2]), "TAP 3");
    EXPECT_EQ(captions.at(&editor.ferryKnob), "FERRY");
    EXPECT_EQ(captions.at(&editor.resonanceKnob), "RES");

    // Every switch shows its row's display name, but MIX LOCK shows "LOCK".
    for (const auto& [index, controls] : targets())
        for (auto* c : controls)
            if (auto* button = dynamic_cast<juce::TextButton*>(c))
            {
                // The HOLD key's target is an action past the end of the table, so its row has to
                // be given by hand for the name to be found.
                const int row = button == &editor.holdKey ? param::hold : index;
                const auto want =
                    row == param::mixLock ? juce::String("LOCK") : vorl::karvelin::getParamSpec(row).name;
                EXPECT_EQ(button->getButtonText(), want) << row;
            }

    // A choice of n names: n items, ids 1..n in the table's order.
    const auto& voices = vorl::karvelin::getParamSpec(param::voiceMode);
    ASSERT_EQ(editor.voicesBox.getNumItems(), voices.choices.size());
    for (int i = 0; i < voices.choices.size(); ++i)
    {
        // Item ids start at 1 because a ComboBox uses 0 for no selection; item i therefore has id
        // i + 1.
        EXPECT_EQ(editor.voicesBox.getItemId(i), i + 1);
        EXPECT_EQ(editor.voicesBox.getItemText(i), voices.choices[i]);
    }
}

TEST(EditorBindingExtra, AnIndexPastTheTableIsClampedForTheLookUpButKeptAsTarget)
{
    // Declared before the editor, so they outlive the attachments it keeps.
    Editor::Knob stray;
    Editor::Switch key;
    VorlKarvelinProcessor processor;
    Editor editor(processor);

    const auto before = editor.sliderAttachments.size();
    editor.knob(stray, 100000, "X", "X: a stray", "roll");
    // The index lies far past the table, yet an attachment is still made, since the look-up uses
    // the clamped row.
    EXPECT_EQ(editor.sliderAttachments.size(), before + 1);
    EXPECT_EQ(static_cast<int>(stray.getProperties()["midiTarget"]), 100000); // kept as passed
    EXPECT_EQ(stray.getParentComponent(), &editor.content);

    // A button already carrying a target keeps it; one without text shows
    // its row's display name.
    key.getProperties().set("midiTarget", 100004);
    // The target set beforehand must not be overwritten by the row passed here; HOLD's switch
    // depends on this to learn its action.
    editor.toggle(key, param::seqOn, "SEQ: again", "pill");
    EXPECT_EQ(static_cast<int>(key.getProperties()["midiTarget"]), 100004);
    EXPECT_EQ(key.getButtonText(), vorl::karvelin::getParamSpec(param::seqOn).name);
}

TEST_F(EditorBinding, DoubleClickAndAltClickReturnToTheDefault)
{
    auto& knob = editor.cutoffKnob;
    auto* parameter = processor.params[param::cutoff];
    const float defaultPlain = vorl::karvelin::getParamSpec(param::cutoff).defaultValue;
    // Gives the knob a known size, so the positions of the events made by hand lie inside it.
    knob.setBounds(0, 0, 48, 48);

    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys altLeft(juce::ModifierKeys::leftButtonModifier |
                                     juce::ModifierKeys::altModifier);
    for (int way = 0; way < 2; ++way)
    {
        // Moves the parameter off its default before each way, so the second pass cannot succeed
        // on what the first one left.
        parameter->setValueNotifyingHost(0.9f);
        // The knob has to have followed the parameter already, or the gesture would start from an
        // old value.
        ASSERT_NEAR(knob.getValue(), parameter->convertFrom0to1(0.9f), 1.0);
        if (way == 0)
            knob.mouseDoubleClick(vorl::test::mouseAt(knob, {24, 24}, left, 2));
        else
        {
            // A press and a release without any drag: the Alt key alone has to cause the return.
            knob.mouseDown(vorl::test::mouseAt(knob, {24, 24}, altLeft));
            knob.mouseUp(vorl::test::mouseAt(knob, {24, 24}, altLeft));
        }
        // The tolerance is in the parameter's plain units, not in the normalised 0 to 1 range.
        EXPECT_NEAR(parameter->convertFrom0to1(parameter->getValue()), defaultPlain, 0.5f) << way;
    }

    // A right-click does not move it.
    parameter->setValueNotifyingHost(0.25f);
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    // The same upward movement that turns a knob with the left button; with the right one the
    // value has to stay exactly as it was.
    knob.mouseDown(vorl::test::mouseAt(knob, {24, 24}, right));
    knob.mouseDrag(vorl::test::mouseAt(knob, {24, 0}, right));
    knob.mouseUp(vorl::test::mouseAt(knob, {24, 0}, right));
    EXPECT_FLOAT_EQ(parameter->getValue(), 0.25f);
}

// --- lifetime ---

TEST(EditorLifetime, OpensAndClosesFiftyTimesWhileTheProcessorRenders)
{
    VorlKarvelinProcessor processor;
    // No inputs and two outputs, which matches the two-channel buffer that the audio thread passes
    // in.
    processor.setPlayConfigDetails(0, 2, 48000.0, 256);
    processor.prepareToPlay(48000.0, 256);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, 256);
            juce::MidiBuffer midi;
            while (!stop.load())
            {
                midi.clear();
                // Block 0 and every fiftieth after it start a note, so voices are sounding while
                // editors come and go.
                if (blocks.load() % 50 == 0)
                    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 0);
                processor.processBlock(buffer, midi);
                blocks.fetch_add(1);
            }
        });

    // Counted before the first editor exists, so a window left on the desktop by any of the fifty
    // shows at the end.
    const int componentsBefore = juce::Desktop::getInstance().getNumComponents();
    for (int i = 0; i < 50; ++i)
    {
        // Held through the base class, as a host does, so closing goes through the virtual
        // destructor.
        std::unique_ptr<juce::AudioProcessorEditor> editor(new Editor(processor));
        // Only the address is kept, for comparison: after the reset below it must not be
        // dereferenced.
        const auto* look = &static_cast<Editor&>(*editor).lookAndFeel;
        EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), look);
        ASSERT_TRUE(processor.onSay);
        // The callback runs directly on this thread, so the text can be checked on the next line
        // without the message loop.
        processor.onSay("OPEN " + juce::String(i)); // as a MIDI action would
        EXPECT_EQ(static_cast<Editor&>(*editor).statusText, "OPEN " + juce::String(i));
        editor.reset();
        // The processor can no longer reach the editor, and nothing draws
        // through its look-and-feel.
        EXPECT_FALSE(processor.onSay);
        EXPECT_FALSE(processor.onShowLane);
        EXPECT_FALSE(processor.onRepaint);
        EXPECT_NE(&juce::LookAndFeel::getDefaultLookAndFeel(), look);
    }
    stop.store(true);
    // The thread uses the processor and both atomics by reference, so it has to end before the
    // resources are released and these locals go out of scope.
    audio.join();
    EXPECT_GT(blocks.load(), 0);
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), componentsBefore);
    processor.releaseResources();
}

TEST(EditorLifetime, TheProcessorMakesThisEditorOnceInstalled)
{
    // Has to come before createEditor, which is then able to build this editor without being told
    // its type.
    VorlKarvelinEditor::install();
    VorlKarvelinProcessor processor;
    EXPECT_TRUE(processor.hasEditor());
    // createEditor hands over ownership, and the pointer is declared after the processor, so the
    // editor is destroyed first.
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    EXPECT_NE(dynamic_cast<VorlKarvelinEditor*>(editor.get()), nullptr);
    EXPECT_EQ(editor->getAudioProcessor(), &processor);
}

} // namespace
