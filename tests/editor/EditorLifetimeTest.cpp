// The editor closed by its host a hundred times with HISTORY or the pad panel
// open (or neither), its timers and the processor's posted messages run in
// between, while an audio thread renders notes through the processor.
// Nothing may stay behind: the processor's three callbacks end empty, the
// messages posted meanwhile find no editor, and `make sanitize` (ASan's leak
// detection) sees no leak of the panels.

#include "ui/editor/KarvelinEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace juce
{
// One step of JUCE's Linux message loop (juce_linux_Messaging.cpp); it needs
// no display.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{

TEST(EditorLifetime, ClosedAHundredTimesWithAPanelOpenWhileTheAudioThreadRenders)
{
    constexpr int kBlock = 256;
    VorlKarvelinProcessor processor;
    processor.prepareToPlay(48000.0, kBlock);

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, kBlock);
            juce::MidiBuffer midi;
            for (int n = 0; !stop.load(); ++n)
            {
                midi.clear();
                if (n % 40 == 0)
                    midi.addEvent(juce::MidiMessage::noteOn(1, 48 + n % 24, 0.8f), 0);
                if (n % 40 == 20)
                    midi.addEvent(juce::MidiMessage::allNotesOff(1), 0);
                buffer.clear();
                processor.processBlock(buffer, midi);
                blocks.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });

    for (int i = 0; i < 100; ++i)
    {
        auto editor = std::make_unique<VorlKarvelinEditor>(processor);
        if (i % 3 == 1)
            editor->toggleHistory();
        else if (i % 3 == 2)
            editor->toggleVorlPad();
        // Let the timers and whatever the audio side posted run with the
        // editor there.
        for (int k = 0; k < 8; ++k)
            juce::dispatchNextMessageOnSystemQueue(true);
        editor.reset();
        EXPECT_FALSE(processor.onSay || processor.onShowLane || processor.onRepaint) << i;
    }

    stop.store(true);
    audio.join();
    EXPECT_GT(blocks.load(), 0);
    // What was posted for an editor now finds none.
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
    processor.releaseResources();
}

} // namespace
