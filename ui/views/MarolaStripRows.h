#pragma once

// The crossing's rows of THE KARVELIN's table that the MAROLA strip reads and
// writes, found once by their ids (a test checks that every one is found).

#include "engines/karvelin/Params.h"

namespace vorl::karvelin::ui::marolaRow
{

inline const int on = rowOfId("marolaOn");
inline const int position = rowOfId("marolaPos");
inline const int route = rowOfId("marolaRoute");
inline const int tide = rowOfId("marolaTide");
inline const int tideShape = rowOfId("marolaTideShape");
inline const int pad = rowOfId("marolaPad");
inline const int padX = rowOfId("marolaPadX");
inline const int padY = rowOfId("marolaPadY");

} // namespace vorl::karvelin::ui::marolaRow
