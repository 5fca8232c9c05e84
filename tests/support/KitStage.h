#pragma once

// The stage the UI kit's tests and tools paint on without a display: JUCE's
// GUI side started, the product's look-and-feel installed as the desktop
// default with the embedded Saira Condensed SemiBold as its sans-serif face,
// as the editor installs it.

#include "ui/kit/LookAndFeel.h"

#include <KarvelinFonts.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace vorl::test
{

struct KitStage
{
    juce::ScopedJuceInitialiser_GUI gui;
    vorl::karvelin::LookAndFeel look;

    KitStage()
    {
        look.setDefaultSansSerifTypeface(juce::Typeface::createSystemTypefaceFor(
            vorl::fonts::SairaCondensedSemiBold_ttf,
            static_cast<size_t>(vorl::fonts::SairaCondensedSemiBold_ttfSize)));
        look.applyColours();
        juce::LookAndFeel::setDefaultLookAndFeel(&look);
    }

    ~KitStage() { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }

    // As the editor's skin menu does it.
    void useSkin(int skin)
    {
        vorl::karvelin::currentSkin() = skin;
        look.applyColours();
    }

    KitStage(const KitStage&) = delete;
    KitStage& operator=(const KitStage&) = delete;
};

} // namespace vorl::test
