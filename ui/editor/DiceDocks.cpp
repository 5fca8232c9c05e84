// The RANDOM dock and the RESET panel over the Content: opening and closing
// them in turn with the other panels, their settings, the roll with its
// ORIGINAL switch, the reset, and the timer's RANDOM step.

#include "ui/editor/KarvelinEditor.h"

namespace
{
using Dock = vorl::karvelin::ui::RandomDock;

// The settings keys under which the two docks keep their state. Each is read on opening and
// written on closing; with one shared key the docks would overwrite each other.
constexpr auto kRandomKey = "random";
constexpr auto kResetKey = "reset";

// rollRandom() indexes this with the page number from dicePage(), so it needs a name for all
// kNumWinds winds, in page order.
const char* const kWindNames[] = {"NORTE", "SUR", "ORIENTE", "PONIENTE"};

// The dock's setup with each chip's tip from the part tips of the top bar.
Dock::Setup withPartTips(Dock::Setup setup)
{
    // partTip() hands back the key itself when its table has no entry, so a chip without a text
    // shows its key as its tip.
    for (auto& chip : setup.chips)
        chip.tip = VorlKarvelinEditor::partTip(chip.key);
    return setup;
}
} // namespace

int VorlKarvelinEditor::dicePage() const
{
    // Pages outside 0 .. kNumWinds - 1 become -1, meaning no wind: page 2 gives 2, page -1 gives
    // -1. Callers test for >= 0 before using the result as an index.
    return page >= 0 && page < kNumWinds ? page : -1;
}

void VorlKarvelinEditor::toggleRandomDock()
{
    if (randomDock != nullptr)
    {
        if (settings != nullptr)
        {
            // The state has to be read before reset() below destroys the dock.
            settings->setValue(kRandomKey, randomDock->getState());
            settings->saveIfNeeded();
        }
        randomDock.reset();
        randomKey.setToggleState(false, juce::dontSendNotification);
        layoutContent();
        // JUCE expects a component to be showing when it takes the focus, so an editor that is not
        // on screen skips this.
        if (isShowing())
            grabKeyboardFocus();
        return;
    }

    // Hiding a component does not stop its timer, so the page's timer is stopped by hand.
    if (thanksPage.isVisible())
    {
        thanksPage.stopTimer();
        thanksPage.setVisible(false);
    }
    // Each toggle is called only for a panel that is open, so it takes its closing branch and
    // returns. Without the null checks it would open the panel instead.
    if (historyPanel != nullptr)
        toggleHistory();
    if (resetDock != nullptr)
        toggleResetPanel();
    if (padPanel != nullptr)
        toggleVorlPad();

    randomDock = std::make_unique<Dock>(withPartTips(Dock::randomSetup()));
    if (settings != nullptr)
        randomDock->setState(settings->getValue(kRandomKey));

    randomDock->onRoll = [this](const juce::StringArray& keys, float amount) { rollRandom(keys, amount); };
    randomDock->onOriginal = [this] { switchOriginal(); };
    // The dock calls this from its own code, so closing is put off to the message loop; destroying
    // the dock here would pull it away from under the running call. The SafePointer covers an
    // editor deleted in the meantime.
    randomDock->onClose = [this]
    {
        juce::MessageManager::callAsync(
            [editor = juce::Component::SafePointer<VorlKarvelinEditor>(this)]
            {
                // If the dock was closed before this runs, toggling would open it again.
                if (editor != nullptr && editor->randomDock != nullptr)
                    editor->toggleRandomDock();
            });
    };
    // The pre-roll values live in the processor and outlast the dock, so a newly opened dock takes
    // up the ORIGINAL state from there.
    randomDock->setOriginal(processor.preRoll.values.has_value(), processor.preRollShown);

    content.addAndMakeVisible(*randomDock);
    randomKey.setToggleState(true, juce::dontSendNotification);
    layoutContent();
    randomDock->grabKeyboardFocus();
}

void VorlKarvelinEditor::toggleResetPanel()
{
    if (resetDock != nullptr)
    {
        if (settings != nullptr)
        {
            settings->setValue(kResetKey, resetDock->getState());
            settings->saveIfNeeded();
        }
        resetDock.reset();
        resetKey.setToggleState(false, juce::dontSendNotification);
        layoutContent();
        if (isShowing())
            grabKeyboardFocus();
        return;
    }

    if (historyPanel != nullptr)
        toggleHistory();
    // Closing RANDOM this way also saves its state under its own key.
    if (randomDock != nullptr)
        toggleRandomDock();
    if (padPanel != nullptr)
        toggleVorlPad();

    resetDock = std::make_unique<Dock>(withPartTips(Dock::resetSetup()));
    if (settings != nullptr)
        resetDock->setState(settings->getValue(kResetKey));

    // No ORIGINAL here: a reset is undone with UNDO.
    resetDock->onRoll = [this](const juce::StringArray& keys, float) { runReset(keys); };
    resetDock->onClose = [this]
    {
        juce::MessageManager::callAsync(
            [editor = juce::Component::SafePointer<VorlKarvelinEditor>(this)]
            {
                if (editor != nullptr && editor->resetDock != nullptr)
                    editor->toggleResetPanel();
            });
    };

    content.addAndMakeVisible(*resetDock);
    resetKey.setToggleState(true, juce::dontSendNotification);
    layoutContent();
    resetDock->grabKeyboardFocus();
}

void VorlKarvelinEditor::rollRandom(const juce::StringArray& keys, float amount)
{
    // Read once, so the wind that is rolled and the wind named in the message are the same.
    const int shown = dicePage();
    const juce::String label = processor.rollDice(keys, amount, shown);
    // The roll has already happened by now; without a dock just the message is skipped.
    if (randomDock == nullptr)
        return;

    juce::String result = label;
    // A wind is named if one is shown and the roll included WINDS or RACK: page 1 with WINDS adds
    // "(SUR)", page -1 adds nothing.
    if (shown >= 0 && (keys.contains("WINDS") || keys.contains("RACK")))
        result << "  (" << kWindNames[shown] << ")";
    result << "   (OUT, HOLD, TEMPO, MAROLA, ON AND KEYS NEVER CHANGE; NO FM, EVER)";
    randomDock->message = result;
    randomDock->repaint();
    randomDock->setOriginal(true, false);
}

void VorlKarvelinEditor::switchOriginal()
{
    processor.switchOriginal();
    if (randomDock == nullptr)
        return;
    // Read after the switch, so the key and the message below show the new side.
    randomDock->setOriginal(processor.preRoll.values.has_value(), processor.preRollShown);
    randomDock->message =
        processor.preRollShown ? "ORIGINAL: WHAT YOU HAD BEFORE YOU ROLLED" : "BACK TO THE ROLL";
    randomDock->repaint();
}

void VorlKarvelinEditor::runReset(const juce::StringArray& keys)
{
    // Unlike rollRandom(), this checks for its panel first, so nothing is reset without one.
    if (resetDock == nullptr)
        return;
    if (keys.isEmpty())
    {
        resetDock->message = "NOTHING TICKED";
        resetDock->repaint();
        return;
    }
    const juce::StringArray done = processor.applyReset(keys, dicePage());
    // The message lists what the processor reports as reset, not what was ticked: OSC and HEAT
    // give "RESET  OSC HEAT  (UNDO takes it back)".
    resetDock->message = done.isEmpty() ? juce::String("NOTHING TO RESET")
                                        : "RESET  " + done.joinIntoString(" ") + "  (UNDO takes it back)";
    resetDock->repaint();
    marolaStrip.repaint();
}

void VorlKarvelinEditor::randomTick()
{
    // Repeated on each tick, so the ORIGINAL key follows changes made while the dock stays open.
    if (randomDock != nullptr)
        randomDock->setOriginal(processor.preRoll.values.has_value(), processor.preRollShown);
    if (processor.diceRequest)
    {
        // Cleared before the roll, so one request is not answered again on the next tick.
        processor.diceRequest = false;
        // Opening the dock brings back its kept state before the roll.
        if (randomDock == nullptr)
            toggleRandomDock();
        randomDock->roll();
    }
}
