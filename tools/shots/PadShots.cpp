// The pad panel at the editor's size in its two fixed scenes
// (tests/views/PadPanelScene.h): axis mode with the drive on and a trail, and
// corner mode.

#include "shots/Shots.h"
#include "views/PadPanelScene.h"

namespace
{

template <typename Stage> juce::Image padShot(Stage stage)
{
    VorlKarvelinProcessor processor;
    auto panel = vorl::test::makePadPanel(processor);
    stage(*panel);
    return vorl::shots::paintComponent(*panel);
}

const vorl::shots::Shot::Registrar padAxes("pad-panel-axes", []
                                           { return padShot([](auto& p) { vorl::test::stagePadAxes(p); }); });

const vorl::shots::Shot::Registrar
    padCorners("pad-panel-corners", [] { return padShot([](auto& p) { vorl::test::stagePadCorners(p); }); });

} // namespace
