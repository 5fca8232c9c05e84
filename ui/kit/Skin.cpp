/*
 * Keeps the program-wide skin number and maps a skin to its constant palette. The two functions
 * are independent: getPalette never reads the current skin, so a caller fetches the number, casts
 * it to Skin and passes it in.
 */
#include "ui/kit/Skin.h"

namespace vorl::karvelin
{

namespace
{

using C = juce::Colour;

} // namespace

int& currentSkin()
{
    // Assigning through the returned reference switches the skin; repainting is left to the
    // caller.
    static int skin = ACERO;
    return skin;
}

const Palette& getPalette(Skin skin)
{
    switch (skin)
    {
    case NOCHE:
    {
        // Built on the first request for this skin and then kept, so returned references stay
        // valid. Values fill Palette by position: twelve colours, space, steel, red, then floor;
        // reordering the struct's members would silently change roles.
        static const Palette spacePalette{C(0xff151a21), C(0xff1b2129), C(0xff2f3946), C(0xff10141a),
                                          C(0xff222a34), C(0xff4b5868), C(0xff2a3340), C(0xff7d8b99),
                                          C(0xffdfe4e8), C(0xff9cc4d0), C(0xffdcc58e), C(0xffc7a25e),
                                          true,          false,         false,         C(0xff111214)};
        return spacePalette;
    }
    case ACERO:
    {
        static const Palette aceroPalette{C(0xff27292c), C(0xff313438), C(0xffc9ccd0), C(0xff0a0a0b),
                                          C(0xff3b3e43), C(0xff6a6e74), C(0xff4a4e54), C(0xffa9adb3),
                                          C(0xfff1f0ec), C(0xffff3b26), C(0xffffb02a), C(0xffffb02a),
                                          false,         true,          false,         C(0xff111214)};
        return aceroPalette;
    }
    case ROJO:
    {
        // Only this palette has its own floor colour; the others share 0xff111214.
        static const Palette rojoPalette{C(0xffb5121b), C(0xffa20f17), C(0xff7c0a10), C(0xff161012),
                                         C(0xff221a1b), C(0xff5a4446), C(0xff8c1016), C(0xfff2c9c4),
                                         C(0xfffbf6f2), C(0xffffffff), C(0xffbfe4ee), C(0xffffd27a),
                                         false,         false,         true,          C(0xff141112)};
        return rojoPalette;
    }
    case VORL:
    // An out-of-range number, say 7 cast to Skin, lands here.
    default:
    {
        static const Palette vorlPalette{C(0xff1a1917), C(0xff1f1e1b), C(0xff35342f), C(0xff131211),
                                         C(0xff242320), C(0xff504f49), C(0xff2e2d29), C(0xff77756b),
                                         C(0xffe4e2da), C(0xff9fb8bf), C(0xffd2b77a), C(0xffc9a35a),
                                         false,         false,         false,         C(0xff111214)};
        return vorlPalette;
    }
    }
}

} // namespace vorl::karvelin
