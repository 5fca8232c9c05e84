// ZE ZIDUZ, the rack editor, at the size the editor gives it: the default
// wind with its modules' live outputs, the factory sound "Logica" (14
// modules, 17 cables) with live outputs and a knob under the mouse, and the
// default wind while a cable is dragged from the OSC out over the empty floor.

#include "shots/Shots.h"
#include "views/RackViewScene.h"

namespace
{

using vorl::freskavi::ui::RackView;

// Builds a left-button event for calling a component's mouse handlers directly, with no real
// pointer or message loop. Both points are in `c`'s own coordinates, since `c` is the event
// component as well as the originator. The last argument marks the event as dragged when `down`
// and `now` differ: equal points make a hover or a press, different points a drag.
juce::MouseEvent mouse(juce::Component& c, juce::Point<float> down, juce::Point<float> now)
{
    const auto t = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), now,
                            juce::ModifierKeys::leftButtonModifier, 0, 0, 0, 0, 0, &c, &c, t, down, t, 1,
                            down != now);
}

const vorl::shots::Shot::Registrar rackDefault("rack-default",
                                               []
                                               {
                                                   VorlKarvelinProcessor processor;
                                                   RackView view(processor);
                                                   vorl::test::stageLiveOutputs(view);
                                                   return vorl::shots::paintComponent(view);
                                               });

const vorl::shots::Shot::Registrar rackLogica("rack-logica",
                                              []
                                              {
                                                  VorlKarvelinProcessor processor;
                                                  // The sound is loaded before the view is built, so
                                                  // the view is constructed on a processor that
                                                  // already holds it.
                                                  vorl::test::loadFactorySound(processor, "Logica");
                                                  RackView view(processor);
                                                  vorl::test::stageLiveOutputs(view);
                                                  // Over the FILTER's CUTOFF dial, a front-bound knob.
                                                  int id = -1;
                                                  // The loop doesn't stop at the first match, so with
                                                  // several filters the last one's id is kept; with
                                                  // none, `id` stays -1.
                                                  for (const auto& m : view.patch().modules)
                                                      if (m.type == vorl::freskavi::kFilter)
                                                          id = m.id;
                                                  // If no module is found, the hover is skipped and
                                                  // the rack is still painted.
                                                  if (const auto* filter = view.findModule(id))
                                                  {
                                                      const auto at = RackView::knobCentre(*filter, 1);
                                                      view.mouseMove(mouse(view, at, at));
                                                  }
                                                  return vorl::shots::paintComponent(view);
                                              });

const vorl::shots::Shot::Registrar
    rackCableDrag("rack-cable-drag",
                  []
                  {
                      VorlKarvelinProcessor processor;
                      RackView view(processor);
                      vorl::test::stageLiveOutputs(view);
                      // The id is fixed rather than searched for by type, so this shot depends on
                      // how the default patch numbers its modules.
                      const auto* osc = view.findModule(3);
                      const auto from = RackView::outputPin(*osc, 0);
                      // The cable's free end is 60 px right of the pin and 250 px below it: a pin
                      // at (100, 80) puts it at (160, 330).
                      const juce::Point<float> to{from.x + 60.0f, from.y + 250.0f};
                      // Hover, press and drag follow the order a real pointer would give. The
                      // first two stay on the pin; the drag keeps the pin as its press point and
                      // moves only the current position. No mouseUp follows, so the picture is
                      // taken in the middle of the gesture.
                      view.mouseMove(mouse(view, from, from));
                      view.mouseDown(mouse(view, from, from));
                      view.mouseDrag(mouse(view, from, to));
                      return vorl::shots::paintComponent(view);
                  });

} // namespace
