/*
 * Puts the processor's editor in a desktop window and keeps the two the same size. The window owns
 * the holder, the holder owns the processor, and the content component owns the editor made from
 * it, so the content is always cleared before the processor is reset or destroyed. The position
 * travels through the holder's settings: read once the content has given the window its size,
 * written back on destruction. The options menu passes its choices on to the holder.
 */
#include "plugin/standalone/StandaloneWindow.h"

namespace vorl::vein
{

namespace
{
constexpr auto kWindowX = "windowX";
constexpr auto kWindowY = "windowY";
// Stands for a missing key; with either coordinate missing, the stored place is ignored.
constexpr int kAbsent = -100;
} // namespace

// Shows the processor's editor and follows its size; without an editor, a
// plain notice.
class StandaloneWindow::Content final : public juce::Component, private juce::ComponentListener
{
public:
    explicit Content(juce::AudioProcessor* processor)
    {
        if (processor != nullptr)
            editor.reset(processor->createEditorIfNeeded());

        if (editor != nullptr)
        {
            addAndMakeVisible(*editor);
            editor->addComponentListener(this);
            // The editor decides the first size; the window then fits itself around this
            // component.
            setSize(editor->getWidth(), editor->getHeight());
        }
        else
        {
            notice.setText("No editor", juce::dontSendNotification);
            notice.setJustificationType(juce::Justification::centred);
            addAndMakeVisible(notice);
            setSize(640, 480);
        }
    }

    ~Content() override
    {
        if (editor != nullptr)
        {
            // Unhooked before the editor is deleted, so its teardown cannot call back into a
            // half-destroyed component.
            editor->removeComponentListener(this);
            editor.reset();
        }
    }

    bool isEditorResizable() const { return editor != nullptr && editor->isResizable(); }

    void resized() override
    {
        if (editor != nullptr)
            editor->setBounds(getLocalBounds());
        notice.setBounds(getLocalBounds());
    }

private:
    void componentMovedOrResized(juce::Component& component, bool, bool wasResized) override
    {
        // An editor that resizes itself pulls this component along. That runs resized(), which
        // hands the editor the bounds it already has, so no further notification follows and the
        // exchange ends.
        if (wasResized && &component == editor.get())
            setSize(editor->getWidth(), editor->getHeight());
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Label notice;
};

StandaloneWindow::StandaloneWindow(const juce::String& title, juce::Colour backgroundColour,
                                   std::unique_ptr<PluginHolder> holder)
    : juce::DocumentWindow(title, backgroundColour,
                           juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true),
      pluginHolder(std::move(holder))
{
    setTitleBarButtonsRequired(juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton,
                               false);

    // The qualified call adds the button to the window itself, beside the content component, so
    // replacing the content leaves it in place.
    Component::addAndMakeVisible(optionsButton);
    optionsButton.onClick = [this] { showOptionsMenu(); };
    optionsButton.setTriggeredOnMouseDown(true);

    auto* content = new Content(pluginHolder->getProcessor());
    // The true fits the window to the content, which restorePosition relies on: it moves the
    // window but keeps this size.
    setContentOwned(content, true);
    setResizable(content->isEditorResizable(), false);
    restorePosition();
}

StandaloneWindow::~StandaloneWindow()
{
    if (auto* settings = pluginHolder->getSettings())
    {
        settings->setValue(kWindowX, getX());
        settings->setValue(kWindowY, getY());
    }

    // Audio stops while the editor and processor both still exist; the editor goes next because it
    // refers to the processor the holder owns.
    pluginHolder->stopPlaying();
    clearContentComponent();
    pluginHolder.reset();
}

juce::Rectangle<int> StandaloneWindow::placeOnDisplays(juce::Rectangle<int> bounds,
                                                       const juce::Array<DisplayArea>& displays)
{
    if (displays.isEmpty())
        return bounds;

    // The display the window overlaps most; of equal overlaps, the last.
    int best = 0;
    // Starting below zero lets even an overlap of 0 count, so a window off every display lands on
    // the last one. For example, an 800 by 600 window at x 1700, y 100 across two 1920 by 1080
    // displays side by side covers 220 by 600 of the first and 580 by 600 of the second; the
    // second wins, and the window moves right to x 1920 or wherever its user area begins.
    std::int64_t bestOverlap = -1;
    for (int i = 0; i < displays.size(); ++i)
    {
        const auto overlap = bounds.getIntersection(displays.getReference(i).total);
        const auto area = static_cast<std::int64_t>(overlap.getWidth()) * overlap.getHeight();
        if (area >= bestOverlap)
        {
            bestOverlap = area;
            best = i;
        }
    }

    return bounds.constrainedWithin(displays.getReference(best).user);
}

void StandaloneWindow::restorePosition()
{
    auto* settings = pluginHolder->getSettings();
    const int x = settings != nullptr ? settings->getIntValue(kWindowX, kAbsent) : kAbsent;
    const int y = settings != nullptr ? settings->getIntValue(kWindowY, kAbsent) : kAbsent;

    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (x != kAbsent && y != kAbsent)
    {
        juce::Array<DisplayArea> areas;
        for (const auto& display : displays.displays)
            areas.add({display.totalArea, display.userArea});
        setBounds(placeOnDisplays(getBounds().withPosition(x, y), areas));
    }
    else if (const auto* primary = displays.getPrimaryDisplay())
    {
        setBounds(getBounds().withCentre(primary->userArea.getCentre()));
    }
    else
    {
        centreWithSize(getWidth(), getHeight());
    }
}

void StandaloneWindow::closeButtonPressed()
{
    pluginHolder->savePluginState();
    // The window is not deleted here; that happens in the application's shutdown, once the message
    // loop has ended.
    juce::JUCEApplicationBase::quit();
}

void StandaloneWindow::resized()
{
    juce::DocumentWindow::resized();
    // Follows the title bar's height: a bar of 26 pixels gives a button 18 high.
    optionsButton.setBounds(8, 6, 60, getTitleBarHeight() - 8);
}

void StandaloneWindow::showOptionsMenu()
{
    juce::PopupMenu menu;
    menu.addItem(1, "Audio/MIDI Settings...");
    menu.addSeparator();
    menu.addItem(2, "Save current state...");
    menu.addItem(3, "Load a saved state...");
    menu.addSeparator();
    menu.addItem(4, "Reset to default state");

    // The menu answers later, when the window may already be gone; the safe pointer then reads
    // null.
    juce::Component::SafePointer<StandaloneWindow> safe(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&optionsButton),
                       [safe](int result)
                       {
                           if (safe == nullptr)
                               return;
                           switch (result)
                           {
                           case 1:
                               safe->pluginHolder->showAudioSettingsDialog();
                               break;
                           case 2:
                               safe->pluginHolder->askUserToSaveState();
                               break;
                           case 3:
                               safe->pluginHolder->askUserToLoadState();
                               break;
                           case 4:
                               safe->resetToDefaultState();
                               break;
                           // Closing the menu without a choice gives 0 and ends up here.
                           default:
                               break;
                           }
                       });
}

void StandaloneWindow::resetToDefaultState()
{
    // The old editor goes before the state is reset, and the new one is built from whatever
    // processor the holder has afterwards. The window takes the new editor's size and
    // resizability, but its stored position is not applied again.
    clearContentComponent();
    pluginHolder->resetToDefaultState();
    auto* content = new Content(pluginHolder->getProcessor());
    setContentOwned(content, true);
    setResizable(content->isEditorResizable(), false);
}

} // namespace vorl::vein
