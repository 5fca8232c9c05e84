// The painting of the layer chips on every page and of a wind page under its
// controls: the header line with the wind's state and the hint line; on the
// FRONT tab the overview panel, the seven sections with their missing-module
// notes and their pictures (the two envelopes, the filter's response, the
// LFO's wave); on both tabs MORPH's group meters and line, THE KEYS and the
// VARIATIONS with the marks of stored takes. ACERO's wooden cheeks too.
//
// Nothing here keeps state: every paint reads the editor, the processor and
// the palette afresh, and the seeded generators (the LFO's S&H and DRIFT, the
// cheeks' grain) are made anew each time, so a repaint never changes the
// picture.

#include "engines/freskavi/ModuleSpec.h"
#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ParamIndex.h"
#include "ui/editor/KarvelinEditor.h"
#include "ui/editor/WindPictures.h"
#include "ui/kit/Legible.h"

#include <cmath>

namespace
{

namespace param = vorl::karvelin::param;
namespace fk = vorl::freskavi;
using LookAndFeel = vorl::karvelin::LookAndFeel;

// Indexed by wind number. Both functions that use a wind index bound it by kNumWinds first, so a
// further wind needs its name here too.
const char* const kWindNames[] = {"NORTE", "SUR", "ORIENTE", "PONIENTE"};

// A linear search that stops at the first module of the role, so duplicates don't matter and an
// empty patch answers false. The section lamps, the notes and the curve colours rest on this one
// answer.
bool patchHas(const fk::Patch& patch, int role)
{
    for (const auto& m : patch.modules)
        if (m.role == role)
            return true;
    return false;
}

// A MIDI note's name with sharps and middle C in octave 3; empty outside
// 0..127.
juce::String noteName(float value)
{
    // Written as a negated range so that NaN is refused too, and done before the cast because
    // converting a float outside int's range is undefined. The cast then drops the fraction: 60.7
    // becomes 60, which reads C3.
    if (!(value > -1.0f && value < 128.0f))
        return {};
    const int note = static_cast<int>(value);
    if (note < 0 || note > 127)
        return {};
    return juce::MidiMessage::getMidiNoteName(note, true, true, 3);
}

// The curved joints matter because the filter and LFO pictures are chains of short straight lines;
// mitred corners would throw spikes where a resonance peak or a square edge turns sharply.
void strokeCurve(juce::Graphics& g, const juce::Path& path, juce::Colour colour)
{
    g.setColour(colour);
    g.strokePath(path,
                 juce::PathStrokeType(1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void fillRect(juce::Graphics& g, float x, float y, float w, float h)
{
    g.fillRect(juce::Rectangle<float>(x, y, w, h));
}

} // namespace

// The chips are painted first because they belong to all pages; the rest needs a wind page and is
// left out by the return after them. Within the wind part the order is the stacking order: panels
// first, then the text, curves and meters that lie on them.
void VorlKarvelinEditor::paintLayers(juce::Graphics& g)
{
    const auto& pal =
        vorl::karvelin::getPalette(static_cast<vorl::karvelin::Skin>(vorl::karvelin::currentSkin()));
    const juce::Colour lit = pal.steel ? pal.accent : pal.text;

    // 1. The five chips: a panel, a ring round the shown page's, a meter.
    for (int i = 0; i < 5; ++i)
    {
        const auto r = chipRects[static_cast<size_t>(i)].toFloat();
        // Chip 0 stands for the Karvelin layer, chips 1 to 4 for winds 0 to 3, hence the i - 1
        // here, in the peaks and in the page test.
        const float on = rawValue(i == 0 ? param::karvelinOn : param::wind(i - 1, fk::slotOn));
        // The two meters are scaled differently before the clamp below: the layer's bar is full at
        // 0.625, a wind's at 0.5.
        const float level =
            i == 0 ? viewCopy.layerMeter * 1.6f : windViewCopy.peaks[static_cast<size_t>(i - 1)] * 2.0f;
        LookAndFeel::drawPanel(g, r, {}, on >= 0.5f);

        // Page -1 rings chip 0, and page 2 rings chip 3.
        if (page == i - 1)
        {
            // The cast picks the 0..255 overload of withAlpha; a bare int would be ambiguous
            // between that one and the 0..1 float. 0xd9 is about 85 percent.
            g.setColour(lit.withAlpha(static_cast<juce::uint8>(0xd9)));
            g.drawRoundedRectangle({r.getX() + 1.0f, r.getY() + 1.0f, std::max(r.getWidth() - 2.0f, 0.0f),
                                    std::max(r.getHeight() - 2.0f, 0.0f)},
                                   4.0f, 1.6f);
        }

        const juce::Rectangle<float> track{r.getRight() - 14.0f, r.getY() + 6.0f, 6.0f,
                                           r.getHeight() - 12.0f};
        g.setColour(pal.field);
        g.fillRoundedRectangle(track, 2.0f);
        // A level that is not finite shows an empty bar, since clamping alone would let NaN
        // through into the rectangle. The bar grows upwards from the track's bottom: in a 28 unit
        // track a level of 0.5 starts 14 units above it.
        const float a = std::isfinite(level) ? juce::jlimit(0.0f, 1.0f, level) : 0.0f;
        g.setColour(lit.withAlpha(static_cast<juce::uint8>(0xd9)));
        g.fillRoundedRectangle({track.getX(), track.getBottom() - a * track.getHeight(), 6.0f,
                                std::max(a * track.getHeight(), 0.0f)},
                               2.0f);
    }

    // 2.
    if (page < 0 || page >= fk::kNumWinds)
        return;
    // From here on w is a valid index for the patches, the names and the voice counts; the page
    // test above is what guarantees it.
    const int w = page;
    const auto slot = [w](int k) { return param::wind(w, k); };
    // A reference and not a copy, so nothing called during this paint may replace the rack's
    // patches while it is in use.
    const auto& patch = processor.rack.patches[static_cast<size_t>(w)];
    const bool windOn = rawValue(slot(fk::slotOn)) > 0.5f;

    // 3. The header: name, state, sample and the patch's size.
    {
        juce::String line = kWindNames[w];
        if (!windOn)
            line << "  (OFF: IT KEEPS EVERY SETTING)";
        // The parameter arrives as a float, so a mode is tested as a half-open range: 2.0 up to
        // just under 3.0 is the sample mode. NaN fails both comparisons and shows no sample.
        const float mode = rawValue(slot(fk::slotOscMode));
        if (mode >= 2.0f && mode < 3.0f)
        {
            line << "   |   SAMPLE  ";
            if (patch.sample.isEmpty())
                line << "SNOW (BUILT IN)";
            else
            {
                // The path is only taken apart for its name, so it is not checked for form here;
                // whether the sound is there is decided by the cache, not by the disk.
                line << juce::File::createFileWithoutCheckingPath(patch.sample)
                            .getFileNameWithoutExtension()
                            .toUpperCase();
                // A lookup with find, because operator[] would add an empty entry for a missing
                // path while painting. The key is the full path, as takeSample stores it, and an
                // entry that holds null counts as missing just like no entry.
                const auto found = processor.sampleCache.find(patch.sample);
                if (found == processor.sampleCache.end() || found->second == nullptr)
                    line << " (MISSING: THE SNOW PLAYS)";
            }
        }
        line << "   |   " << static_cast<int>(patch.modules.size()) << " MODULES IN ZE ZIDUZ";
        g.setFont(LookAndFeel::font(12.0f));
        g.setColour(pal.text.withAlpha(static_cast<juce::uint8>(0xd9)));
        g.drawText(
            line,
            juce::Rectangle<float>(228.0f, static_cast<float>(windHeaderRect.getY() + 2), 620.0f, 22.0f),
            juce::Justification::centredLeft, true);
    }

    // 4.
    if (hintText.isNotEmpty())
    {
        g.setColour(pal.gold);
        g.setFont(LookAndFeel::font(11.5f));
        g.drawText(
            hintText,
            juce::Rectangle<float>(640.0f, static_cast<float>(windHeaderRect.getY() + 2), 536.0f, 22.0f),
            juce::Justification::centredRight, true);
    }

    // 5 .. 7. The FRONT overview and sections.
    if (!rackShown)
    {
        const auto o = frontOverviewRect.toFloat();
        LookAndFeel::drawPanel(g, o, kWindNames[w], windOn);
        g.setFont(LookAndFeel::heading(26.0f));
        // About 90 percent opaque while the wind is on and 40 percent while it is off, so the
        // large name shows the state along with the panel.
        g.setColour(pal.text.withAlpha(static_cast<juce::uint8>(windOn ? 0xe6 : 0x66)));
        g.drawText(kWindNames[w],
                   juce::Rectangle<float>(o.getX() + 16.0f, o.getY() + 30.0f, o.getWidth() - 32.0f, 34.0f),
                   juce::Justification::centredLeft, true);

        const int voices = windViewCopy.voices[static_cast<size_t>(w)];
        juce::String state;
        // Reads for example "3 VOICES   KEYS C1 .. C5" for keys 36 and 84. Zero takes the plural,
        // and a key outside the MIDI range leaves its name blank.
        state << voices << (voices == 1 ? " VOICE" : " VOICES") << "   KEYS "
              << noteName(rawValue(slot(fk::slotKeyLow))) << " .. "
              << noteName(rawValue(slot(fk::slotKeyHigh)));
        if (rawValue(slot(fk::slotArpOn)) > 0.5f)
            state << "   ARP";
        g.setFont(LookAndFeel::data(9.5f));
        g.setColour(vorl::legible::reach(pal.dim, pal.panel, 5.0f));
        g.drawText(state,
                   juce::Rectangle<float>(o.getX() + 16.0f, o.getY() + 66.0f, o.getWidth() - 32.0f, 14.0f),
                   juce::Justification::centredLeft, true);

        struct FrontSection
        {
            const char* title;
            int role; // lit while the patch has it; kRoleNone: see below
        };
        // The order is tied to frontRects: entry n titles rectangle n, the loops below name
        // entries by number, and drawWindPictures takes 0 as OSC, 1 as FILTER, 3 and 4 as the
        // envelopes and 5 as LFO. Moving an entry means changing all of these together.
        static const FrontSection sections[7] = {
            {"OSC", fk::kRoleOsc},        {"FILTER", fk::kRoleFilter},
            {"VOICE", fk::kRoleNone},     {"FILTER ENV", fk::kRoleFilterEnv},
            {"AMP ENV", fk::kRoleAmpEnv}, {"LFO", fk::kRoleLfo},
            {"ARP", fk::kRoleNone},
        };
        for (size_t n = 0; n < 7; ++n)
        {
            // This default is what keeps VOICE lit: it has no role and is not entry 6. ARP has no
            // role either, but follows its own switch.
            bool on = true;
            if (sections[n].role != fk::kRoleNone)
                on = patchHas(patch, sections[n].role);
            else if (n == 6)
                on = rawValue(slot(fk::slotArpOn)) > 0.5f;
            LookAndFeel::drawPanel(g, frontRects[n].toFloat(), sections[n].title, on);
        }

        g.setFont(LookAndFeel::font(10.5f));
        g.setColour(pal.gold);
        // The five sections that stand for a module. VOICE (2) and ARP (6) are left out because
        // they have no role a patch could lack.
        for (size_t n : {0u, 1u, 3u, 4u, 5u})
            if (!patchHas(patch, sections[n].role))
            {
                const auto r = frontRects[n].toFloat();
                g.drawText("NOT IN THE PATCH  |  ADD ONE IN ZE ZIDUZ",
                           juce::Rectangle<float>(r.getX() + 12.0f, r.getBottom() - 20.0f,
                                                  r.getWidth() - 24.0f, 14.0f),
                           juce::Justification::centredLeft, true);
            }

        // After the panels, which would otherwise cover the curves.
        drawWindPictures(g, w);
    }

    // 8. MORPH, THE KEYS and the VARIATIONS.
    bool groupUsed = false;
    // The rack keeps the targets of the different groups in one list, so the chosen group's knobs
    // are counted by filtering it. Three matches give "HOLDS 3 KNOBS"; none leaves the panel unlit
    // unless morph editing is on.
    int groupKnobs = 0;
    for (const auto& target : processor.rack.morphs)
        if (target.group == morphGroup)
        {
            groupUsed = true;
            ++groupKnobs;
        }
    LookAndFeel::drawPanel(g, morphRect.toFloat(), "09  MORPH", morphEdit || groupUsed);
    LookAndFeel::drawPanel(g, keysRect.toFloat(), "13  THE KEYS", true);
    LookAndFeel::drawPanel(g, variationsRect.toFloat(), "14  VARIATIONS", true);

    for (int group = 0; group < kNumMorphGroups; ++group)
    {
        // The meter and the ring are placed from the key's own bounds, so they follow the keys
        // when the layout moves them. The bar starts 48 units below the key's top.
        const auto b = morphKeys[static_cast<size_t>(group)].getBounds().toFloat();
        const float source = windViewCopy.morph[static_cast<size_t>(group)];
        const float s = std::isfinite(source) ? juce::jlimit(0.0f, 1.0f, source) : 0.0f;
        g.setColour(pal.field);
        fillRect(g, b.getX(), b.getY() + 48.0f, b.getWidth(), 3.0f);
        g.setColour(pal.light);
        // The filled part is drawn over the full-width track: a source of 0.25 on an 80 unit key
        // fills 20 units. Meters are drawn for the other groups too, not just the chosen one.
        fillRect(g, b.getX(), b.getY() + 48.0f, std::max(s * b.getWidth(), 0.0f), 3.0f);
        if (group == morphGroup)
        {
            g.setColour(pal.text);
            g.drawRoundedRectangle({b.getX() - 2.0f, b.getY() - 2.0f, std::max(b.getWidth() + 4.0f, 0.0f),
                                    std::max(b.getHeight() + 4.0f, 0.0f)},
                                   4.0f, 1.4f);
        }
    }

    g.setFont(LookAndFeel::font(10.5f));
    g.setColour(vorl::legible::reach(pal.dim, pal.panel, 5.0f));
    // Groups count from 0 in the code and from 1 on the screen.
    g.drawText("GROUP " + juce::String(morphGroup + 1) + " HOLDS " + juce::String(groupKnobs) +
                   (groupKnobs == 1 ? " KNOB" : " KNOBS"),
               juce::Rectangle<float>(static_cast<float>(morphRect.getX() + 14),
                                      static_cast<float>(morphRect.getY() + 190), 200.0f, 14.0f),
               juce::Justification::centredLeft, true);

    g.setColour(pal.light);
    // Bounded by both the stored variations and the keys, as either may be the shorter. The
    // current variation gets no dot even when it holds a take.
    for (int v = 0; v < std::min(static_cast<int>(processor.variations.size()), kNumVariations); ++v)
        if (processor.variations[static_cast<size_t>(v)].has_value() && v != processor.currentVariation)
        {
            const auto b = variationKeys[static_cast<size_t>(v)].getBounds().toFloat();
            g.fillEllipse(b.getRight() - 10.0f, b.getY() + 5.0f, 5.0f, 5.0f);
        }
}

// Draws each field and then its curve on it. Values come through shownValue except the oscillator
// mode, and a section whose module is missing keeps its picture in the unlit colour.
void VorlKarvelinEditor::drawWindPictures(juce::Graphics& g, int wind)
{
    const auto& pal =
        vorl::karvelin::getPalette(static_cast<vorl::karvelin::Skin>(vorl::karvelin::currentSkin()));
    const juce::Colour litColour =
        (pal.steel ? pal.accent : pal.text).withAlpha(static_cast<juce::uint8>(0xe6));
    const juce::Colour unlitColour = pal.dim.withAlpha(static_cast<juce::uint8>(0x66));
    // The index goes straight into the patches, so it is clamped instead of trusted: 7 would draw
    // the last wind.
    const int w = juce::jlimit(0, fk::kNumWinds - 1, wind);
    const auto slot = [w](int k) { return param::wind(w, k); };
    const auto& patch = processor.rack.patches[static_cast<size_t>(w)];

    const auto drawEnvelope = [&](juce::Rectangle<int> r, int a, int d, int s, int rel, bool lit)
    {
        // This field and the geometry in envelope() hold matching numbers: the curve keeps 6 units
        // from the sides and 5 from the top and bottom (field 104 to 156, curve 109 to 151).
        // Change them together.
        LookAndFeel::drawField(
            g, juce::Rectangle<int>(r.getX() + 14, r.getY() + 104, r.getWidth() - 28, 52).toFloat(), false);
        const auto e = vorl::freskavi::ui::envelope(r, shownValue(slot(a)), shownValue(slot(d)),
                                                    shownValue(slot(s)), shownValue(slot(rel)));
        juce::Path path;
        path.startNewSubPath(e.start);
        // Each quadratic runs on from the point where the path stands, so the segments must be
        // added in the order attack, decay, sustain, release.
        path.quadraticTo(e.attackControl, e.attackEnd);
        path.quadraticTo(e.decayControl, e.decayEnd);
        path.lineTo(e.sustainEnd);
        path.quadraticTo(e.releaseControl, e.end);
        strokeCurve(g, path, lit ? litColour : unlitColour);
    };
    drawEnvelope(frontRects[3], fk::slotFA, fk::slotFD, fk::slotFS, fk::slotFR,
                 patchHas(patch, fk::kRoleFilterEnv));
    drawEnvelope(frontRects[4], fk::slotAA, fk::slotAD, fk::slotAS, fk::slotAR,
                 patchHas(patch, fk::kRoleAmpEnv));

    // The filter's response, 20 Hz to 20 kHz.
    {
        const auto f = frontRects[1];
        LookAndFeel::drawField(
            g, juce::Rectangle<int>(f.getX() + 178, f.getY() + 98, f.getWidth() - 192, 50).toFloat(), false);
        const float typeValue = shownValue(slot(fk::slotFltType));
        // Finite is tested first, then the clamp keeps the rounding within int's range. The limits
        // lie outside the known types on purpose of the default case: 40 becomes 8, which filterDb
        // draws as its default, while NaN becomes type 0.
        const int type =
            std::isfinite(typeValue) ? juce::roundToInt(juce::jlimit(-1.0f, 8.0f, typeValue)) : 0;
        // The plot spans the field less 6 units at each side, with the baseline 5 units above its
        // bottom. A section narrower than 204 units gives width 0, not a curve running backwards.
        const auto points = vorl::freskavi::ui::filterCurve(
            type, shownValue(slot(fk::slotCutoff)), shownValue(slot(fk::slotRes)),
            static_cast<float>(f.getX() + 184), static_cast<float>(std::max(f.getWidth() - 204, 0)),
            static_cast<float>(f.getY() + 143));
        juce::Path path;
        path.startNewSubPath(points[0]);
        for (size_t i = 1; i < points.size(); ++i)
            path.lineTo(points[i]);
        strokeCurve(g, path, patchHas(patch, fk::kRoleFilter) ? litColour : unlitColour);
    }

    // The LFO's wave, two cycles.
    {
        const auto l = frontRects[5];
        LookAndFeel::drawField(g, juce::Rectangle<int>(l.getX() + 14, l.getY() + 62, 120, 86).toFloat(),
                               false);
        const float waveValue = shownValue(slot(fk::slotLfoWave));
        // As with the filter type, but here an unknown number falls to lfoWave's default, the
        // drifting wave, and NaN to the sine.
        const int wave =
            std::isfinite(waveValue) ? juce::roundToInt(juce::jlimit(-1.0f, 8.0f, waveValue)) : 0;
        const float amount = shownValue(slot(fk::slotLfoAmount));
        const auto points = vorl::freskavi::ui::lfoWave(wave, amount, static_cast<float>(l.getX() + 20),
                                                        static_cast<float>(l.getY() + 105));
        juce::Path path;
        path.startNewSubPath(points[0]);
        for (size_t i = 1; i < points.size(); ++i)
            path.lineTo(points[i]);
        const float dest = shownValue(slot(fk::slotLfoDest));
        // lfoWave keeps a small height even at amount 0, so the colour has to tell that nothing
        // moves: it is lit only with an amount above 0, a destination that does not round to 0,
        // and the module in the patch.
        const bool moves =
            amount > 0.0f && std::isfinite(dest) && juce::roundToInt(juce::jlimit(-1.0f, 8.0f, dest)) != 0;
        strokeCurve(g, path, patchHas(patch, fk::kRoleLfo) && moves ? litColour : unlitColour);
    }

    const float mode = rawValue(slot(fk::slotOscMode));
    if (mode >= 3.0f && mode < 4.0f)
    {
        const auto s = frontRects[0].toFloat();
        g.setColour(vorl::legible::reach(pal.dim, pal.panel, 5.0f));
        g.setFont(LookAndFeel::font(10.5f));
        g.drawText(
            "FM: TWO OPERATORS  |  WAVE IS THE RATIO, MOD THE DEPTH",
            juce::Rectangle<float>(s.getX() + 14.0f, s.getBottom() - 20.0f, s.getWidth() - 28.0f, 14.0f),
            juce::Justification::centredLeft, true);
    }
}

void VorlKarvelinEditor::paintCheeks(juce::Graphics& g)
{
    const auto& pal =
        vorl::karvelin::getPalette(static_cast<vorl::karvelin::Skin>(vorl::karvelin::currentSkin()));
    if (!pal.steel)
        return;

    // lo and hi bound the grain half a unit inside the cheek's edges, and seamX places the dark
    // seam, which lies on a different side for each cheek.
    const auto cheek = [&g](float x0, int seed, float lo, float hi, float seamX)
    {
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xff5a3520u), x0, 0.0f, juce::Colour(0xff2e1a0eu),
                                               x0 + 16.0f, 0.0f, false));
        fillRect(g, x0, 0.0f, 16.0f, 1124.0f);

        // The draws are taken from one sequence, so adding, removing or reordering a single call
        // below changes the look of the grain from that line on.
        juce::Random random(seed);
        const juce::PathStrokeType::JointStyle joints = juce::PathStrokeType::mitered;
        for (int line = 0; line < 26; ++line)
        {
            float x = x0 + 1.0f + 14.0f * random.nextFloat();
            juce::Path path;
            path.startNewSubPath(x, 0.0f);
            // Steps of 40 end at 1160, past the cheek's 1124, so the grain runs off the bottom
            // instead of stopping short. Each step wanders at most 1.1 units sideways.
            for (float y = 0.0f; y < 1124.0f;)
            {
                x = juce::jlimit(lo, hi, x + (random.nextFloat() - 0.5f) * 2.2f);
                y += 40.0f;
                path.lineTo(x, y);
            }
            const bool dark = random.nextBool();
            const float alpha = 0.25f + 0.3f * random.nextFloat();
            const float thickness = 0.5f + random.nextFloat();
            g.setColour(juce::Colour(dark ? 0xff1c0f07u : 0xff7a4a2cu).withAlpha(alpha));
            g.strokePath(path, juce::PathStrokeType(thickness, joints, juce::PathStrokeType::butt));
        }

        g.setColour(juce::Colour(0x8c000000u));
        fillRect(g, seamX, 0.0f, 2.0f, 1124.0f);
    };
    // The cheeks fill 0 to 16 and 1184 to 1200, with the seams on their inner sides at 16 and
    // 1182. Different seeds keep the two from showing the same grain.
    cheek(0.0f, 31, 0.5f, 15.5f, 16.0f);
    cheek(1184.0f, 47, 1184.5f, 1199.5f, 1182.0f);
}
