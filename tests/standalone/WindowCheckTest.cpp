// The desktop program's window as the editor's tick fixes it, under a
// virtual display: once it shows, the window switches to the platform's
// title bar with every button, keeps clear of the display's edges, and with
// VORL_WINDOW_CHECK set the fit and window lines come out on stdout.

#include "plugin/standalone/StandaloneApp.h"
#include "support/Display.h"
#include "support/StdoutCapture.h"
#if KARVELIN_WITH_EDITOR
#include "ui/editor/KarvelinEditor.h"
#endif

#include <gtest/gtest.h>

#include <cstdlib>

// The definition lives outside this file at global scope, so this declaration has to stay outside
// the anonymous namespace below; inside it, the name would mean a different function and fail to
// link.
juce::JUCEApplicationBase* juce_CreateApplication();

namespace
{

#if KARVELIN_WITH_EDITOR
// HOME and VORL_WINDOW_CHECK belong to the whole process, not to one test. SetUp therefore changes
// them before the application exists and TearDown puts them back before later tests run.
class StandaloneWindowCheckOnADisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getChildFile("window-check-" + juce::Uuid().toString());
        ASSERT_TRUE(home.createDirectory());
        // Has to be read before the next line overwrites HOME, because TearDown restores from this
        // copy.
        previousHome = juce::SystemStats::getEnvironmentVariable("HOME", {});
        ::setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::setenv("VORL_WINDOW_CHECK", "1", 1);
        vorl::vein::PluginHolder::setProcessorFactory(nullptr); // the product's own processor
    }
    void TearDown() override
    {
        ::unsetenv("VORL_WINDOW_CHECK");
        ::setenv("HOME", previousHome.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    // Declared first, so JUCE's message system is up before SetUp runs and is shut down last,
    // after TearDown and the other members.
    juce::ScopedJuceInitialiser_GUI gui;
    juce::File home;
    juce::String previousHome;
};

TEST_F(StandaloneWindowCheckOnADisplay, TheTickFixesTheWindowOnceAndPrintsTheFitAndWindowLines)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    // Starts before the application does, so that lines printed by the very first tick are
    // captured as well.
    vorl::test::StdoutCapture capture;
    std::unique_ptr<juce::JUCEApplicationBase> base(juce_CreateApplication());
    auto& app = dynamic_cast<vorl::vein::StandaloneApp&>(*base);
    app.initialise({});
    auto* window = app.getWindow();
    ASSERT_NE(window, nullptr);
    // The title bar changes on a later tick and not within initialise, so messages have to be
    // pumped until it does.
    EXPECT_TRUE(vorl::test::runUntil([window] { return window->isUsingNativeTitleBar(); }));
    // Keeps the ticks coming after the switch. If a later tick switched the window again, a second
    // window line would appear and the count at the end would be 2.
    const auto since = juce::Time::getMillisecondCounter();
    vorl::test::runUntil([since]
                         { return juce::Time::getMillisecondCounter() - since > 300; }); // ten more ticks

    EXPECT_TRUE(window->isUsingNativeTitleBar());
    EXPECT_TRUE(window->isResizable());
    auto* editor = dynamic_cast<VorlKarvelinEditor*>(window->getContentComponent()->getChildComponent(0));
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->getConstrainer(), nullptr);
    EXPECT_EQ(editor->getConstrainer()->getFixedAspectRatio(), 0.0) << "the window's ratio is free";
    EXPECT_GE(editor->getConstrainer()->getMaximumWidth(), 16384);
    const auto area = vorl::fit::freeArea(window);
    EXPECT_GE(window->getY(), area.getY() + 32) << "the top 32 units stay free";

    app.shutdown();
    const auto out = capture.text();
    juce::StringArray lines;
    lines.addLines(out);
    // Fit lines may repeat, so at least one is enough, but the window line must come exactly once.
    int fits = 0, windows = 0;
    for (const auto& line : lines)
    {
        if (line.startsWith("VORL FIT  window "))
        {
            ++fits;
            EXPECT_TRUE(line.contains("  editor ") && line.contains("  inside ")) << line;
        }
        if (line.startsWith("VORL WINDOW  native "))
        {
            ++windows;
            EXPECT_TRUE(
                line.startsWith("VORL WINDOW  native yes  close yes  minimise yes  zoom yes  edges resize "
                                "yes  bounds "))
                << line;
        }
    }
    EXPECT_GE(fits, 1) << out;
    EXPECT_EQ(windows, 1) << "the window is switched once\n" << out;
}
#endif

} // namespace
