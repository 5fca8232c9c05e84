/*
 * Runs the program from start-up to quit. The entry point gives the settings their storage
 * options, initialise builds the holder and, where a display exists, the window that takes it, and
 * shutdown destroys them before writing the settings file. A system quit request saves the
 * processor state first, then dismisses modal components and asks again until none is left.
 */
#include "plugin/standalone/StandaloneApp.h"

namespace vorl::vein
{

StandaloneApp::StandaloneApp() = default;

juce::PropertiesFile::Options StandaloneApp::settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "VORL KARVELIN";
    options.filenameSuffix = ".settings";
    options.folderName = {};
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // A change reaches the file about three seconds later; shutdown writes whatever is still
    // waiting.
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

const juce::String StandaloneApp::getApplicationName()
{
    return "VORL GRAVELOOM";
}

const juce::String StandaloneApp::getApplicationVersion()
{
    return KARVELIN_VERSION;
}

bool StandaloneApp::moreThanOneInstanceAllowed()
{
    return true;
}

std::unique_ptr<PluginHolder> StandaloneApp::createPluginHolder()
{
    // The first false leaves the settings owned by appProperties, which must therefore outlive the
    // holder.
    return std::make_unique<PluginHolder>(appProperties.getUserSettings(), false, juce::String(), nullptr,
                                          juce::Array<PluginHolder::ChannelConfig>(), false);
}

void StandaloneApp::initialise(const juce::String&)
{
    quitSignals = std::make_unique<QuitSignals>([this] { systemRequestedQuit(); });

    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        holder = createPluginHolder();
        return;
    }

    const auto title = getApplicationName();
    const auto colour =
        juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId);

    mainWindow = std::make_unique<StandaloneWindow>(title, colour, createPluginHolder());
    mainWindow->setVisible(true);
}

void StandaloneApp::shutdown()
{
    // Signals stop first, so none asks for a quit while the rest comes down.
    quitSignals.reset();
    holder.reset();
    // The window's destructor still writes its position into the settings, so it has to run before
    // the save.
    mainWindow.reset();

    // The user's file first; the all-users file only when that worked.
    appProperties.saveIfNeeded();
}

void StandaloneApp::anotherInstanceStarted(const juce::String&) {}

void StandaloneApp::systemRequestedQuit()
{
    if (holder != nullptr)
        holder->savePluginState();
    if (mainWindow != nullptr)
        mainWindow->getHolder().savePluginState();

    // Open menus, alerts and modal choosers leave first, top of the stack
    // down; the quit is tried again once they had time to go.
    auto& modal = *juce::ModalComponentManager::getInstance();
    const int count = modal.getNumModalComponents();
    for (int i = 0; i < count; ++i)
        if (auto* component = modal.getModalComponent(0)) // the top one: the rest move up as it leaves
            component->exitModalState(0);

    if (count > 0)
    {
        // Captures nothing and looks the application up again, since it may be gone after 100 ms.
        juce::Timer::callAfterDelay(100,
                                    []
                                    {
                                        if (auto* app = juce::JUCEApplicationBase::getInstance())
                                            app->systemRequestedQuit();
                                    });
        return;
    }

    quit();
}

} // namespace vorl::vein

juce::JUCEApplicationBase* juce_CreateApplication()
{
    auto* app = new vorl::vein::StandaloneApp();
    // Has to come before initialise, where getUserSettings opens the file with these options.
    app->getProperties().setStorageParameters(vorl::vein::StandaloneApp::settingsOptions());
    return app;
}
