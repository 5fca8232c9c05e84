// The credits of the thanks page: what the product is built on.
//
// The libraries are the ones the build links (cmake/JuceModules.cmake, the
// framework's own dependencies and the audition tools' loudness meter), with
// their makers as their copyright notices name them; the typefaces with their
// designers as the font files and their licences name them; then the tools
// that build, test, validate and fetch for the product, each credited as its
// Debian copyright file (/usr/share/doc/<package>/copyright) names its
// holders. Names are shown in upper case; a name's note shows while the
// pointer rests on it.

#include "ui/kit/Thanks.h"

namespace vorl::thanks
{

namespace
{

constexpr Entry kEntries[] = {
    {Entry::dedication, "Built on shared work",
     "Every window, sound file, plug-in format and test of this instrument rests on libraries, typefaces and "
     "tools their makers share with everyone."},

    {Entry::heading, "LIBRARIES", nullptr},
    {Entry::credit, "JUCE",
     "Raw Material Software Ltd: windows, graphics, audio and MIDI devices, plug-in formats"},
    {Entry::credit, "FLAC", "Josh Coalson and the Xiph.Org Foundation: lossless audio files"},
    {Entry::credit, "Ogg", "The Xiph.Org Foundation: the Ogg container"},
    {Entry::credit, "Vorbis", "The Xiph.Org Foundation: Vorbis audio, with vorbisfile and vorbisenc"},
    {Entry::credit, "libpng", "The PNG Reference Library Authors: PNG images"},
    {Entry::credit, "libjpeg-turbo",
     "D. R. Commander and the libjpeg-turbo project, on the libjpeg of Thomas G. Lane and Guido Vollbeding: "
     "JPEG images"},
    {Entry::credit, "zlib", "Jean-loup Gailly and Mark Adler: compression"},
    {Entry::credit, "ALSA", "Jaroslav Kysela and others: audio and MIDI devices on Linux"},
    {Entry::credit, "FreeType", "David Turner, Robert Wilhelm and Werner Lemberg: the rendering of type"},
    {Entry::credit, "X11", "The X.Org Foundation: the windows on Linux, loaded by JUCE at run time"},
    {Entry::credit, "VST3 SDK", "Steinberg Media Technologies GmbH: the VST3 plug-in format"},
    {Entry::credit, "LV2", "Steve Harris and David Robillard: the LV2 plug-in format"},
    {Entry::credit, "libebur128",
     "Jan Kokem\xc3\xbcller: EBU R 128 loudness and true peak, for the audition tools"},

    {Entry::heading, "TYPEFACES", nullptr},
    {Entry::credit, "Saira Condensed",
     "Hector Gatti with the Omnibus-Type team; (c) 2016 The Saira Project Authors; SIL Open Font License "
     "1.1"},
    {Entry::credit, "Syncopate", "Brian J. Bonislawsky, Astigmatic (AOETI); (c) 2010; Apache License 2.0"},

    {Entry::heading, "TOOLS", nullptr},
    {Entry::credit, "GoogleTest", "Google: the unit tests"},
    {Entry::credit, "Google Benchmark", "Google: the speed measurements"},
    {Entry::credit, "CMake", "Kitware: the build description"},
    {Entry::credit, "Ninja", "Google: the builds themselves"},
    {Entry::credit, "ccache", "Joel Rosdahl and contributors, after Andrew Tridgell: rebuilds in seconds"},
    {Entry::credit, "GCC", "The GNU Project and the Free Software Foundation: the compiler"},
    {Entry::credit, "libFuzzer", "The LLVM Project, with Clang: the fuzz tests of every file reader"},
    {Entry::credit, "Xvfb", "The X.Org Foundation: a display for the tests that need one"},
    {Entry::credit, "pluginval", "Tracktion: the plug-in checks"},
    {Entry::credit, "VST3 validator", "Steinberg Media Technologies GmbH: the VST3 conformance checks"},
    {Entry::credit, "LV2 validator",
     "Steve Harris and David Robillard, after Richard W.E. Furse, Paul Barton-Davis and Stefan Westerfeld: "
     "lv2_validate, the checks of the LV2 description"},
    {Entry::credit, "jalv", "David Robillard: the LV2 host that plays the plug-in in the validation"},
    {Entry::credit, "lilv", "David Robillard and Krzysztof Foltman: the LV2 hosting library under jalv"},
    {Entry::credit, "serd", "David Robillard: the reading of LV2's Turtle files"},
    {Entry::credit, "sord", "David Robillard: the RDF store under lilv and lv2_validate"},
    {Entry::credit, "JACK",
     "Paul Davis, Grame and the JACK developers: the dummy audio server jalv plays through"},
    {Entry::credit, "Node.js", "Node.js contributors and Joyent, Inc.: runs npm"},
    {Entry::credit, "npm", "npm, Inc. and contributors: the fetch of the typefaces"},

    {Entry::closing, "And to their maintainers",
     "To everyone who writes, reviews, packages and keeps these projects going."},
};

} // namespace

const std::span<const Entry> entries{kEntries};

} // namespace vorl::thanks
