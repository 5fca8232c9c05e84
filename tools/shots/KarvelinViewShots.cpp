// THE KARVELIN's view in its fixed scene (tests/views/KarvelinViewScene.h),
// at the size the benchmark paints: the same picture as its goldens.

#include "shots/Shots.h"
#include "views/KarvelinViewScene.h"

namespace
{

const vorl::shots::Shot::Registrar karvelinView("karvelin-view",
                                                []
                                                {
                                                    VorlKarvelinProcessor processor;
                                                    vorl::karvelin::ui::KarvelinView view(processor);
                                                    vorl::test::stageKarvelinScene(view, processor);
                                                    return vorl::shots::paintComponent(view);
                                                });

} // namespace
