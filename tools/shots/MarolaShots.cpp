// The MAROLA strip's two faces in their fixed scenes
// (tests/views/MarolaStripScene.h), on the panel colour they sit on.

#include "shots/Shots.h"
#include "views/MarolaStripScene.h"

namespace
{

using vorl::karvelin::ui::MarolaStrip;

// Constructing this constant adds the lambda to Shot::all() before main runs. The lambda itself
// runs once per skin, so each picture starts from a new processor and strip and no state carries
// over from one skin to the next.
const vorl::shots::Shot::Registrar route("marola-route",
                                         []
                                         {
                                             VorlKarvelinProcessor processor;
                                             // The strip is built on the processor, so it is
                                             // declared after it and destroyed first.
                                             MarolaStrip strip(processor);
                                             vorl::test::stageMarolaRoute(strip, processor);
                                             return vorl::test::paintMarolaOnPanel(strip);
                                         });

// The name becomes the file stem, so it has to differ from every other shot's or one PNG would
// overwrite the other.
const vorl::shots::Shot::Registrar pad("marola-pad",
                                       []
                                       {
                                           VorlKarvelinProcessor processor;
                                           MarolaStrip strip(processor);
                                           vorl::test::stageMarolaPad(strip, processor);
                                           return vorl::test::paintMarolaOnPanel(strip);
                                       });

} // namespace
