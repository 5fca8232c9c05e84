// The winds' view: three winds sounding and one off, the pointer over the
// sun, as the goldens in tests/views/golden show it.

#include "shots/Shots.h"
#include "views/FreskaviViewScene.h" // tests/views

namespace
{

const vorl::shots::Shot::Registrar windsView("winds-view", [] { return vorl::test::paintWindsScene(); });

} // namespace
