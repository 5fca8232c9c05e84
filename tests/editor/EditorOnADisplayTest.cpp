// The editor where it needs a display: a knob drag (its value bubble lives
// on the desktop) and the window opening on a real screen. Run under
// xvfb-run through the EditorWindowUnderXvfb entry; skipped elsewhere.

#include "editor/EditorMouse.h"
#include "engines/karvelin/ParamIndex.h"
#include "ui/editor/KarvelinEditor.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>

namespace
{

namespace param = vorl::karvelin::param;

// A virtual display without a window manager lacks atoms JUCE sets on every
// window; a test binary is no JUCE application, so Xlib's default error
// handler would end the process. This one goes on.
void keepGoingOnXErrors()
{
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    if (void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD))
        if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler")))
            set([](void*, void*) { return 0; });
}

// The value bubble a drag shows lives on the desktop, so the drag needs a
// display.
class EditorGesturesOnADisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
            GTEST_SKIP() << "needs a display (runs under xvfb-run)";
        keepGoingOnXErrors();
        processor = std::make_unique<VorlKarvelinProcessor>();
        editor = std::make_unique<VorlKarvelinEditor>(*processor);
    }
    void TearDown() override
    {
        editor.reset();
        processor.reset();
    }

    std::unique_ptr<VorlKarvelinProcessor> processor;
    std::unique_ptr<VorlKarvelinEditor> editor;
};

TEST_F(EditorGesturesOnADisplay, AKnobDragIsOneUndoStep)
{
    auto& knob = editor->resonanceKnob;
    auto* parameter = processor->params[param::resonance];
    knob.setBounds(0, 0, 48, 48);
    processor->parameters.copyState(); // flush what construction left
    processor->undoManager.clearUndoHistory();
    const float before = parameter->getValue();

    processor->undoManager.beginNewTransaction("DRAG");
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    knob.mouseDown(vorl::test::mouseAt(knob, {24, 40}, left));
    for (float y = 38.0f; y >= 0.0f; y -= 2.0f)
        knob.mouseDrag(vorl::test::mouseAt(knob, {24, y}, left));
    knob.mouseUp(vorl::test::mouseAt(knob, {24, 0}, left));
    const float after = parameter->getValue();
    ASSERT_GT(after, before + 0.05f);

    processor->parameters.copyState(); // the tree records the change when it flushes
    ASSERT_TRUE(processor->undoManager.canUndo());
    processor->undoManager.undo();
    processor->parameters.copyState();
    EXPECT_NEAR(parameter->getValue(), before, 1.0e-6f);
    EXPECT_FALSE(processor->undoManager.canUndo());
    processor->undoManager.redo();
    EXPECT_NEAR(parameter->getValue(), after, 1.0e-6f);
}

TEST_F(EditorGesturesOnADisplay, OnTheDesktopItFitsTheStoredScaleToTheScreen)
{
    // The fixture's editor opened at the default 0.85, which fits a
    // 1280 x 1024 screen.
    const auto free = vorl::fit::freeArea(editor.get());
    ASSERT_FALSE(free.isEmpty());
    const float s = VorlKarvelinEditor::openingScale(0.85f, free);
    EXPECT_EQ(editor->getWidth(), juce::roundToInt(1200.0f * s));
    EXPECT_EQ(editor->getHeight(), juce::roundToInt(1124.0f * s));

    // In a window of its own it keeps the Content at design size.
    editor->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    editor->setVisible(true);
    EXPECT_EQ(vorl::fit::freeArea(editor.get()), free);
    editor->setSize(900, 900);
    EXPECT_EQ(editor->content.getBounds(), juce::Rectangle<int>(0, 0, 1200, 1124));
    editor->removeFromDesktop();
}

} // namespace
