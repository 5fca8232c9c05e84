// The desktop program: start-up with and without a display, the settings
// file, the window's place and the quit order. Every case points HOME at a
// fresh folder, so no test touches a real settings file.

#include "plugin/PluginProcessor.h"
#include "plugin/standalone/StandaloneApp.h"
#if KARVELIN_WITH_EDITOR
#include "ui/editor/KarvelinEditor.h"
#endif

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <initializer_list>
#include <utility>

juce::JUCEApplicationBase* juce_CreateApplication();

namespace
{

using vorl::vein::PluginHolder;
using vorl::vein::StandaloneApp;
using vorl::vein::StandaloneWindow;

// A processor whose state is a text it remembers, so a test can tell what
// the holder restored and saved.
class StateProbe final : public juce::AudioProcessor
{
public:
    StateProbe() : juce::AudioProcessor(BusesProperties().withOutput("Out", juce::AudioChannelSet::stereo()))
    {
    }

    static inline juce::String restored;
    static inline juce::String toSave = "probe state";
    static inline int editors = 0;

    class Editor final : public juce::AudioProcessorEditor
    {
    public:
        explicit Editor(StateProbe& p) : juce::AudioProcessorEditor(p) { setSize(420, 300); }
    };

    const juce::String getName() const override { return "probe"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.clear(); }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override
    {
        ++editors;
        return new Editor(*this);
    }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& data) override
    {
        data.replaceAll(toSave.toRawUTF8(), toSave.getNumBytesAsUTF8());
    }
    void setStateInformation(const void* data, int size) override
    {
        restored = juce::String::fromUTF8(static_cast<const char*>(data), size);
    }
};

// The program runs as a desktop application here too, so the windowing
// layer sets itself up as it does for the real program (X error handling,
// input events).
const bool asApplication = (juce::JUCEApplicationBase::createInstance = &juce_CreateApplication, true);

juce::AudioProcessor* makeProbe()
{
    return new StateProbe();
}

class Standalone : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getChildFile("standalone-" + juce::Uuid().toString());
        ASSERT_TRUE(home.createDirectory());
        previousHome = juce::SystemStats::getEnvironmentVariable("HOME", {});
        ::setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        PluginHolder::setProcessorFactory(makeProbe);
        StateProbe::restored = {};
        StateProbe::editors = 0;
    }

    void TearDown() override
    {
        PluginHolder::setProcessorFactory(nullptr);
        ::setenv("HOME", previousHome.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    juce::File settingsFile() const { return home.getChildFile(".VORL KARVELIN/VORL KARVELIN.settings"); }

    void writeSettings(std::initializer_list<std::pair<const char*, juce::String>> values) const
    {
        juce::PropertiesFile file(settingsFile(), StandaloneApp::settingsOptions());
        for (const auto& [key, value] : values)
            file.setValue(key, value);
        ASSERT_TRUE(file.save());
    }

    std::unique_ptr<juce::XmlElement> readSettings() const
    {
        return juce::XmlDocument::parse(settingsFile());
    }

    static juce::String settingValue(const juce::XmlElement& xml, const juce::String& key)
    {
        for (auto* value : xml.getChildWithTagNameIterator("VALUE"))
            if (value->getStringAttribute("name") == key)
                return value->getStringAttribute("val");
        return {};
    }

    static juce::String base64(const juce::String& text)
    {
        juce::MemoryBlock block(text.toRawUTF8(), text.getNumBytesAsUTF8());
        return block.toBase64Encoding();
    }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::File home;
    juce::String previousHome;
};

TEST_F(Standalone, NamesVersionAndSettingsOptions)
{
    StandaloneApp app;
    EXPECT_EQ(app.getApplicationName(), "VORL GRAVELOOM");
    EXPECT_EQ(app.getApplicationVersion(), "0.3.12");
    // The version hosts see is the one the application shows and the state
    // stores.
    EXPECT_EQ(app.getApplicationVersion(), JucePlugin_VersionString);
    EXPECT_STREQ(KARVELIN_VERSION, JucePlugin_VersionString);
    EXPECT_TRUE(app.moreThanOneInstanceAllowed());

    const auto options = StandaloneApp::settingsOptions();
    EXPECT_EQ(options.applicationName, "VORL KARVELIN");
    EXPECT_EQ(options.filenameSuffix, ".settings");
    EXPECT_TRUE(options.folderName.isEmpty());
    EXPECT_FALSE(options.commonToAllUsers);
    EXPECT_FALSE(options.ignoreCaseOfKeyNames);
    EXPECT_EQ(options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ(options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_EQ(options.processLock, nullptr);
}

// Without a display the application keeps a holder alone; the holder
// restores the stored state, a quit saves the processor's state again and
// the shut-down writes the settings file.
TEST_F(Standalone, HeadlessStartRestoresAndSavesTheStateThroughTheSettingsFile)
{
    if (!juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "runs without a display";

    writeSettings({{"filterState", base64("stored before")}});

    std::unique_ptr<juce::JUCEApplicationBase> base(juce_CreateApplication());
    auto& app = dynamic_cast<StandaloneApp&>(*base);
    app.initialise({});

    ASSERT_NE(app.getHolder(), nullptr);
    EXPECT_EQ(app.getWindow(), nullptr);
    EXPECT_EQ(StateProbe::restored, "stored before");
    EXPECT_EQ(StateProbe::editors, 0);

    StateProbe::toSave = "saved at quit";
    app.systemRequestedQuit();
    app.shutdown();
    EXPECT_EQ(app.getHolder(), nullptr);

    const auto xml = readSettings();
    ASSERT_NE(xml, nullptr);
    juce::MemoryBlock saved;
    ASSERT_TRUE(saved.fromBase64Encoding(settingValue(*xml, "filterState")));
    EXPECT_EQ(saved.toString(), "saved at quit");
    EXPECT_EQ(settingValue(*xml, "shouldMuteInput"), "1");
}

// The holder lends the product's processor its device settings, which the
// editor's MIDI menu opens (PORTS); a processor in a host has none.
TEST_F(Standalone, TheHolderLendsTheProductsProcessorItsDeviceSettings)
{
    PluginHolder::setProcessorFactory(nullptr); // the product's own processor
    juce::PropertySet settings;
    PluginHolder holder(&settings, false);
    auto* processor = dynamic_cast<VorlKarvelinProcessor*>(holder.getProcessor());
    ASSERT_NE(processor, nullptr);
    EXPECT_TRUE(processor->showDeviceSettings);
    // A new processor gets it too.
    holder.resetToDefaultState();
    processor = dynamic_cast<VorlKarvelinProcessor*>(holder.getProcessor());
    ASSERT_NE(processor, nullptr);
    EXPECT_TRUE(processor->showDeviceSettings);

    VorlKarvelinProcessor hosted;
    EXPECT_FALSE(hosted.showDeviceSettings);
}

// The place of a restored window: inside the user area of the display it
// overlaps most, the last of equal overlaps.
TEST(StandalonePlacement, RestoredPositionStaysOnTheDisplayItOverlapsMost)
{
    juce::Array<StandaloneWindow::DisplayArea> displays;
    displays.add({{0, 0, 1920, 1080}, {0, 30, 1920, 1050}});
    displays.add({{1920, 0, 1280, 1024}, {1920, 0, 1280, 1000}});

    struct Case
    {
        juce::Rectangle<int> stored;
        juce::Rectangle<int> placed;
    };
    const Case cases[] = {
        {{100, 100, 800, 600}, {100, 100, 800, 600}},    // inside the first
        {{100, 0, 800, 600}, {100, 30, 800, 600}},       // below the first's menu bar
        {{1800, 100, 800, 600}, {1920, 100, 800, 600}},  // mostly on the second
        {{1500, 100, 800, 600}, {1120, 100, 800, 600}},  // mostly on the first
        {{9000, 9000, 800, 600}, {2400, 400, 800, 600}}, // on none: the last display
        {{-5000, 200, 800, 600}, {1920, 200, 800, 600}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StandaloneWindow::placeOnDisplays(c.stored, displays), c.placed) << c.stored.toString();
}

// The window cases need a display; they run under xvfb-run.
class StandaloneOnADisplay : public Standalone
{
};

// With a display: the window shows the editor, takes its place from the
// settings, and a quit with a modal dialog open dismisses it and quits on
// the retry.
TEST_F(StandaloneOnADisplay, WindowOpensWithTitleAndEditorAndQuitDismissesModalsFirst)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (displays.displays.isEmpty())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    writeSettings({{"windowX", "-4000"}, {"windowY", "-4000"}});

    std::unique_ptr<juce::JUCEApplicationBase> base(juce_CreateApplication());
    auto& app = dynamic_cast<StandaloneApp&>(*base);
    app.initialise({});

    auto* window = app.getWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getName(), "VORL GRAVELOOM");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(StateProbe::editors, 1);
    ASSERT_NE(window->getContentComponent(), nullptr);
    EXPECT_EQ(window->getContentComponent()->getWidth(), 420);
    EXPECT_EQ(window->getContentComponent()->getHeight(), 300);

    // Off every display: it comes back inside the last display's user area.
    EXPECT_TRUE(displays.displays.getLast().userArea.contains(window->getBounds()));

    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon, "open", "a modal dialog");
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon, "open", "another over it");
    ASSERT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 2);

    // Every open dialog leaves at the first request; the quit itself follows.
    app.systemRequestedQuit();
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    bool timedOut = false;
    juce::Timer::callAfterDelay(5000,
                                [&timedOut]
                                {
                                    timedOut = true;
                                    juce::MessageManager::getInstance()->stopDispatchLoop();
                                });
    juce::MessageManager::getInstance()->runDispatchLoop();

    EXPECT_FALSE(timedOut);
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    const auto position = window->getPosition();
    app.shutdown();
    EXPECT_EQ(app.getWindow(), nullptr);

    const auto xml = readSettings();
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(settingValue(*xml, "windowX").getIntValue(), position.x);
    EXPECT_EQ(settingValue(*xml, "windowY").getIntValue(), position.y);
    EXPECT_FALSE(settingValue(*xml, "filterState").isEmpty());
}

#if KARVELIN_WITH_EDITOR
// The product itself: the window shows the product's editor at the size and in
// the skin last chosen, kept in the editor's own settings file beside the
// application's.
TEST_F(StandaloneOnADisplay, TheWindowShowsTheProductsEditorAtTheStoredScale)
{
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    PluginHolder::setProcessorFactory(nullptr); // the plug-in's own entry point

    {
        juce::PropertiesFile editorSettings(VorlKarvelinEditor::settingsOptions());
        editorSettings.setValue("scale", 0.6);
        editorSettings.setValue("skin", 1); // NOCHE
        ASSERT_TRUE(editorSettings.save());
    }
    vorl::karvelin::currentSkin() = 2;
    ASSERT_NE(VorlKarvelinEditor::settingsOptions().getDefaultFile(), settingsFile());

    std::unique_ptr<juce::JUCEApplicationBase> base(juce_CreateApplication());
    auto& app = dynamic_cast<StandaloneApp&>(*base);
    app.initialise({});
    auto* window = app.getWindow();
    ASSERT_NE(window, nullptr);
    auto* content = window->getContentComponent();
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->getNumChildComponents(), 1);
    auto* editor = dynamic_cast<VorlKarvelinEditor*>(content->getChildComponent(0));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getWidth(), 720);
    EXPECT_EQ(editor->getHeight(), 674);
    EXPECT_EQ(content->getWidth(), 720);
    EXPECT_EQ(content->getHeight(), 674);
    EXPECT_EQ(vorl::karvelin::currentSkin(), 1);
    app.shutdown();
    EXPECT_EQ(app.getWindow(), nullptr);
    vorl::karvelin::currentSkin() = 2;
}
#endif

} // namespace
