// The Content's layout: every control of both kinds of page at its place on
// the 1200 x 1124 design surface, the rectangles the painting and the module
// zones work from, the MAROLA section's two layouts (the shore line and the
// pad), and the bounds of the docks and panels that are open.
//
// Every run places everything again, shown or not (which of them shows is
// the page model's, Pages.cpp), so no page change or skin change can leave a
// control behind. Runs on the message thread: from the Content's `resized`,
// from `showPage`, when the crossing's PAD switch flips, on a skin change and
// when a dock or panel opens or closes.

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ParamIndex.h"
#include "ui/editor/KarvelinEditor.h"
#include "ui/kit/Mark.h"

#include <cmath>

namespace
{
namespace param = vorl::karvelin::param;
using R = juce::Rectangle<int>;

// The sections of THE KARVELIN's page, 01 to 14.
const R kSections[14] = {
    {24, 112, 716, 420},  {752, 112, 424, 136}, {752, 254, 424, 136}, {752, 396, 424, 136},
    {24, 540, 216, 144},  {248, 540, 236, 144}, {492, 540, 456, 144}, {956, 540, 220, 144},
    {24, 692, 330, 224},  {362, 692, 330, 224}, {700, 692, 130, 224}, {838, 692, 338, 224},
    {24, 924, 1152, 100}, {24, 1032, 1152, 80},
};

// A wind page's FRONT sections: oscillator and noise, filter, voice, filter
// envelope, amp envelope, LFO, ARP.
const R kFronts[7] = {
    {24, 320, 500, 176},  {532, 320, 372, 176}, {912, 320, 264, 176}, {24, 504, 240, 180},
    {272, 504, 300, 180}, {580, 504, 300, 180}, {888, 504, 288, 180},
};

const R kMeltView{36, 142, 692, 290};

// Square knobs, the common size unless given.
void square(juce::Component& c, int x, int y, int size = 34)
{
    c.setBounds(x, y, size, size);
}

float raw(const VorlKarvelinProcessor& p, int index)
{
    const auto* v = p.rawValues[static_cast<size_t>(index)];
    return v != nullptr ? v->load(std::memory_order_relaxed) : 0.0f;
}

} // namespace

juce::Rectangle<int> VorlKarvelinEditor::chipDockBounds(int chips)
{
    const int n = std::max(0, chips);
    const int columns = std::min(n, 8);
    const int rows = (n + columns - 1) / std::max(columns, 1);
    return {24, 984 - 30 * rows, 716, 116 + 30 * rows};
}

void VorlKarvelinEditor::layoutContent()
{
    for (size_t n = 0; n < sectionRects.size(); ++n)
        sectionRects[n] = kSections[n];
    layerStripRect = {24, 66, 1152, 38};
    for (int k = 0; k < 5; ++k)
        chipRects[static_cast<size_t>(k)] = {24 + 232 * k, 66, 224, 38};
    windHeaderRect = {24, 112, 1152, 28};
    windViewRect = {24, 144, 800, 168};
    frontOverviewRect = {832, 144, 344, 168};
    for (size_t n = 0; n < frontRects.size(); ++n)
        frontRects[n] = kFronts[n];
    morphRect = {24, 692, 330, 224};
    keysRect = {24, 924, 1152, 100};
    variationsRect = {24, 1032, 1152, 80};

    // 1. The top bar. The brand spot is as wide as the two-word mark drawn
    // 16 units high; the preset keys follow it.
    const float mark =
        (vorl::mark::wordUnits("VORL") + vorl::mark::wordUnits("GRAVELOOM")) * 16.0f / 48.0f + 17.6f;
    const int w = static_cast<int>(std::ceil(mark));
    thanksSpot.setBounds(20, 12, w + 8, 32);
    prevPresetKey.setBounds(w + 38, 16, 24, 26);
    presetKey.setBounds(prevPresetKey.getRight() + 26, 14, 220, 30);
    nextPresetKey.setBounds(presetKey.getRight() + 2, 16, 24, 26);
    saveKey.setBounds(nextPresetKey.getRight() + 8, 17, 46, 24);
    randomKey.setBounds(968, 16, 26, 26);
    undoKey.setBounds(994, 16, 26, 26);
    redoKey.setBounds(1020, 16, 26, 26);
    historyKey.setBounds(1046, 16, 26, 26);
    resetKey.setBounds(1072, 16, 26, 26);
    padKey.setBounds(1098, 16, 26, 26);
    midiKey.setBounds(1124, 16, 26, 26);
    skinKey.setBounds(1151, 16, 26, 26);

    // 2. Section 01: the melt, and under it every lane's set at the same
    // places (only the shown lane's shows).
    karvelinView.setBounds(kMeltView);
    const int boxY = kMeltView.getBottom() + 12;
    const int knobY = kMeltView.getBottom() + 8;
    for (size_t n = 0; n < laneDest.size(); ++n)
    {
        laneDest[n].setBounds(84, boxY, 128, 24);
        square(laneAmount[n], 224, knobY);
        square(laneLength[n], 274, knobY);
        laneRate[n].setBounds(322, boxY, 70, 24);
        laneDirection[n].setBounds(400, boxY, 92, 24);
        square(laneMutate[n], 506, knobY);
        square(laneChance[n], 556, knobY);
    }
    laneStripRect = {kSections[0].getX(), kMeltView.getBottom(), kSections[0].getWidth(), 48};

    // 3. REC and HOLD: under the melt, or in a wind page's tab row.
    if (page < 0)
    {
        const int y = kMeltView.getBottom() + 13;
        recKey.setBounds(kSections[0].getX() + 584, y, 52, 22);
        holdKey.setBounds(kSections[0].getRight() - 74, y, 60, 22);
    }
    else
    {
        recKey.setBounds(716, 114, 64, 22);
        holdKey.setBounds(788, 114, 60, 22);
    }

    // 4. ZED OVIDE's globals.
    const int globalsY = kMeltView.getBottom() + 58;
    seqKey.setBounds(84, globalsY, 48, 22);
    trigBox.setBounds(140, globalsY, 96, 22);
    scaleBox.setBounds(244, globalsY, 106, 22);
    keyResetKey.setBounds(358, globalsY, 82, 22);
    square(swingKnob, 456, globalsY - 6, 30);

    // 5. Section 02: OSC 1 above OSC 2.
    const int oscX[] = {792, 844, 896, 948, 1000};
    for (size_t o = 0; o < 2; ++o)
    {
        const int y = o == 0 ? 140 : 192;
        square(oscPitch[o], oscX[0], y);
        square(oscFine[o], oscX[1], y);
        square(oscWave[o], oscX[2], y);
        square(oscPw[o], oscX[3], y);
        square(oscLevel[o], oscX[4], y);
    }
    syncKey.setBounds(1062, 146, 54, 22);
    square(slopKnob, 1062, 192);
    square(noiseKnob, 1114, 192);

    // 6. Section 03: WAVE 3 above WAVE 4.
    const int waveX[] = {894, 944, 994, 1044};
    for (size_t o = 0; o < 2; ++o)
    {
        const int y = o == 0 ? 282 : 334;
        waveTable[o].setBounds(792, y + 5, 92, 22);
        square(wavePitch[o], waveX[0], y);
        square(waveFine[o], waveX[1], y);
        square(waveScan[o], waveX[2], y);
        square(waveLevel[o], waveX[3], y);
    }
    wavesKey.setBounds(1102, 288, 66, 22);
    square(ringKnob, 1116, 334);

    // 7. Section 04.
    square(cutoffKnob, 770, 424, 50);
    square(resonanceKnob, 832, 424, 50);
    square(driveKnob, 900, 432);
    square(envAmountKnob, 952, 432);
    square(keyKnob, 1004, 432);
    polesBox.setBounds(1066, 436, 90, 22);
    square(splitKnob, 900, 482);
    square(highPassKnob, 952, 482);
    square(velocityKnob, 1004, 482);

    // 8, 9. Sections 05 and 06.
    feedbackKey.setBounds(38, 570, 84, 22);
    square(fbTuneKnob, 46, 610);
    square(fbAmountKnob, 110, 610);
    square(fbDampKnob, 174, 610);
    heatKey.setBounds(262, 570, 70, 22);
    square(heatKnob, 268, 610);
    square(escoriaKnob, 322, 610);
    square(bitsKnob, 376, 610);
    square(heatToneKnob, 430, 610);

    // 10. Section 07: ENV 1, 2 and 3 in rows, then ENV 3's own controls.
    const int envX[] = {598, 642, 686, 730};
    for (size_t e = 0; e < envKnobs.size(); ++e)
        for (size_t k = 0; k < envKnobs[e].size(); ++k)
            square(envKnobs[e][k], envX[k], 568 + 38 * static_cast<int>(e), 26);
    env3DestBox.setBounds(786, 570, 140, 22);
    square(env3AmountKnob, 866, 602, 30);
    env3Key.setBounds(786, 646, 60, 22);

    // 11. Section 08. TEMPO is the standalone application's own clock; in
    // a host the song's tempo rules, so the knob is there but disabled.
    voicesBox.setBounds(970, 570, 96, 22);
    wheelDestBox.setBounds(1074, 570, 88, 22);
    square(unisonKnob, 970, 604, 30);
    square(detuneKnob, 1010, 604, 30);
    square(glideKnob, 1050, 604, 30);
    square(bendKnob, 1090, 604, 30);
    square(wheelKnob, 1130, 604, 30);
    square(tempoKnob, 972, 652, 26);
    tempoKnob.setEnabled(processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone);

    // 12. Section 09: TAPS.
    tapsKey.setBounds(38, 724, 64, 22);
    for (size_t k = 0; k < tapTime.size(); ++k)
    {
        const int dx = 100 * static_cast<int>(k);
        tapTime[k].setBounds(38 + dx, 760, 88, 22);
        square(tapLevel[k], 65 + dx, 790);
    }
    square(tapsFeedbackKnob, 98, 848);
    square(tapsToneKnob, 206, 848);

    // 13. Section 10: ECHO over SPACE.
    echoKey.setBounds(376, 724, 64, 22);
    echoTypeBox.setBounds(448, 724, 92, 22);
    echoTimeBox.setBounds(548, 724, 72, 22);
    square(echoFeedbackKnob, 436, 756);
    square(echoLevelKnob, 506, 756);
    spaceKey.setBounds(376, 814, 64, 22);
    spaceTypeBox.setBounds(448, 814, 92, 22);
    square(spaceSizeKnob, 416, 846);
    square(spaceDecayKnob, 486, 846);
    square(spaceLevelKnob, 556, 846);

    // 14. Section 11: THE MIXER.
    square(spreadKnob, 718, 724, 36);
    square(widthKnob, 770, 724, 36);
    square(outKnob, 738, 786, 50);
    mixLockKey.setBounds(736, 864, 54, 22);

    // 15. Section 12: MAROLA, laid out for the pad or for the shore line.
    const auto& marola = kSections[11];
    padShown = raw(processor, param::marolaPad) > 0.5f;
    marolaKey.setBounds(852, 724, 84, 24);
    routeBox.setBounds(944, 724, 96, 24);
    marolaPadKey.setBounds(1048, 724, 48, 24);
    keepKey.setBounds(marola.getRight() - 66, 724, 52, 24);
    routeBox.setVisible(!padShown);
    ferryKnob.setVisible(!padShown);
    padXSlider.setVisible(padShown);
    padYSlider.setVisible(padShown);
    if (padShown)
    {
        marolaStrip.setBounds(852, 754, 310, 132);
        padXSlider.setBounds(852, 888, 132, 18);
        padYSlider.setBounds(986, 754, 18, 132);
        crossingBox.setBounds(1012, 842, 70, 22);
        tideKey.setBounds(1088, 842, 74, 22);
        tideRateBox.setBounds(1012, 868, 74, 22);
        tideShapeBox.setBounds(1090, 868, 72, 22);
        // Over the strip, which spans the whole section's width.
        for (juce::Component* c :
             {static_cast<juce::Component*>(&padXSlider), static_cast<juce::Component*>(&padYSlider),
              static_cast<juce::Component*>(&crossingBox), static_cast<juce::Component*>(&tideKey),
              static_cast<juce::Component*>(&tideRateBox), static_cast<juce::Component*>(&tideShapeBox)})
            c->toFront(false);
    }
    else
    {
        marolaStrip.setBounds(852, 758, 310, 52);
        square(ferryKnob, 856, 822, 40);
        crossingBox.setBounds(912, 830, 86, 24);
        tideKey.setBounds(1010, 830, 56, 24);
        tideRateBox.setBounds(1072, 830, 90, 24);
        tideShapeBox.setBounds(1072, 860, 90, 24);
    }

    // 16. Sections 14 and 13: the step keys, the four LFO sets.
    stepKeys.setBounds(38, 1054, 1124, 54);
    for (size_t n = 0; n < lfoKeys.size(); ++n)
    {
        const int x = 38 + 288 * static_cast<int>(n);
        lfoKeys[n].setBounds(x, 954, 54, 22);
        lfoWave[n].setBounds(x + 60, 954, 86, 22);
        lfoRate[n].setBounds(x + 152, 954, 70, 22);
        lfoTarget[n].setBounds(x, 984, 146, 22);
        lfoScopes[n].setBounds(x + 152, 984, 70, 22);
        square(lfoDepth[n], x + 230, 958, 36);
    }

    // 17. The layer chips, on every page.
    for (size_t k = 0; k < layerChips.size(); ++k)
    {
        auto& chip = layerChips[k];
        const int x = chipRects[k].getX();
        if (k == 0)
        {
            chip.pageKey.setBounds(32, 72, 92, 26);
            chip.onKey.setBounds(128, 75, 38, 20);
            chip.level.setBounds(170, 78, 56, 14);
        }
        else
        {
            chip.pageKey.setBounds(x + 8, 72, 84, 26);
            chip.onKey.setBounds(x + 96, 75, 38, 20);
            chip.level.setBounds(x + 138, 78, 64, 14);
        }
    }

    // 18. A wind page's tab row and the winds view.
    frontTab.setBounds(24, 112, 84, 26);
    rackTab.setBounds(112, 112, 100, 26);
    freskaviView.setBounds(windViewRect);

    // 19. The four cards share the overview panel's places.
    for (auto& card : windCards)
    {
        const int x0 = frontOverviewRect.getX();
        const int y0 = frontOverviewRect.getY();
        Knob* knobs[] = {&card.pan, &card.oct, &card.low, &card.high};
        for (int k = 0; k < 4; ++k)
            square(*knobs[k], x0 + 30 + 74 * k, y0 + 92, 40);
        card.toFilter.setBounds(frontOverviewRect.getRight() - 118, 178, 104, 22);
    }

    // 20. ZE ZIDUZ scrolls in its viewport; the rack view keeps its own
    // scroll position.
    rackViewport.setBounds(24, 144, 1152, 540);
    rackView.setSize(1152, std::max(rackViewport.getHeight(), 434));

    // 21. The four FRONT panels share their places.
    for (auto& f : fronts)
    {
        // Oscillator and noise.
        f.oscMode.setBounds(38, 350, 100, 22);
        f.wave.setBounds(146, 350, 116, 22);
        f.load.setBounds(272, 350, 52, 22);
        f.snow.setBounds(330, 350, 52, 22);
        Knob* osc[] = {&f.pitch, &f.fine, &f.shape, &f.detune, &f.mod, &f.level, &f.noise, &f.colour};
        for (int k = 0; k < 8; ++k)
            square(*osc[k], 40 + 60 * k, 396, 42);
        // Filter.
        f.filterType.setBounds(546, 350, 104, 22);
        square(f.cutoff, 548, 382, 56);
        square(f.res, 622, 382, 56);
        square(f.drive, 710, 350);
        square(f.env, 756, 350);
        square(f.key, 802, 350);
        square(f.vel, 848, 350);
        // Voice.
        f.voice.setBounds(926, 350, 104, 22);
        square(f.voices, 932, 382);
        square(f.unison, 988, 382);
        square(f.spread, 1044, 382);
        square(f.glide, 932, 438);
        square(f.bend, 988, 438);
        // The filter envelope, the amp envelope and its VEL.
        for (int k = 0; k < 4; ++k)
        {
            square(f.filterEnv[static_cast<size_t>(k)], 40 + 54 * k, 534, 38);
            square(f.ampEnv[static_cast<size_t>(k)], 288 + 54 * k, 534, 38);
        }
        square(f.ampVel, 504, 534, 38);
        // LFO.
        f.lfoWave.setBounds(594, 534, 100, 22);
        f.lfoSync.setBounds(702, 534, 80, 22);
        f.lfoDest.setBounds(790, 534, 76, 22);
        square(f.rate, 730, 578, 44);
        square(f.amount, 796, 578, 44);
        // ARP.
        f.arp.setBounds(902, 534, 56, 22);
        f.arpMode.setBounds(966, 534, 104, 22);
        f.arpRate.setBounds(1078, 534, 80, 22);
        square(f.octaves, 928, 588, 44);
        square(f.gate, 1000, 588, 44);
    }

    // 22. The MORPH box, four groups a row, each key over its SOURCE.
    for (size_t g = 0; g < morphKeys.size(); ++g)
    {
        const int x = 38 + 76 * static_cast<int>(g % 4);
        const int y = 722 + 62 * static_cast<int>(g / 4);
        morphKeys[g].setBounds(x, y, 70, 22);
        morphSources[g].setBounds(x, y + 26, 70, 20);
    }
    morphEditKey.setBounds(38, 852, 64, 22);
    morphClearKey.setBounds(108, 852, 64, 22);
    square(macro1Knob, 218, 844, 30);
    square(macro2Knob, 274, 844, 30);

    // 23. THE KEYS and the VARIATION keys.
    keysStrip.setBounds(38, 950, 1124, 68);
    for (size_t v = 0; v < variationKeys.size(); ++v)
        variationKeys[v].setBounds(38 + 141 * static_cast<int>(v), 1058, 133, 40);

    // 24. The docks and panels that are open, over the page.
    if (randomDock != nullptr)
        randomDock->setBounds(chipDockBounds(static_cast<int>(randomDock->chipButtons.size())));
    if (resetDock != nullptr)
        resetDock->setBounds(chipDockBounds(static_cast<int>(resetDock->chipButtons.size())));
    if (historyPanel != nullptr)
        historyPanel->setBounds(kHistoryBounds);
    if (padPanel != nullptr)
        padPanel->setBounds(kPadPanelBounds);
}

void VorlKarvelinEditor::refreshWaveNames(int w)
{
    if (w < 0 || w >= kNumWinds)
        return;
    auto& front = fronts[static_cast<size_t>(w)];

    // 1. The mode, cut toward zero; a value outside the parameter's range
    // (it cannot come from the parameter) counts as ANALOG.
    const float modeValue = raw(processor, param::wind(w, vorl::freskavi::slotOscMode));
    const int mode = modeValue > -1.0f && modeValue < 4.0f ? static_cast<int>(modeValue) : 0;
    if (mode == front.waveKey)
        return;
    front.waveKey = mode;

    // 2, 3. The box keeps its ids and its number of items; only the texts
    // change, so the attachment's selection stays valid. OSC WAVE is an
    // integer parameter, so its binding gave the box no items: the first
    // fill adds the eight, ids 1 .. 8.
    const auto names = vorl::freskavi::getOscWaveNames(mode);
    const auto nameAt = [&names](int i) { return i < names.size() ? names[i] : juce::String(); };
    if (front.wave.getNumItems() == 0)
        for (int i = 1; i <= 8; ++i)
            front.wave.addItem(nameAt(i - 1).isNotEmpty() ? nameAt(i - 1) : juce::String(i), i);
    for (int i = 1; i <= 8; ++i)
        front.wave.changeItemText(i, nameAt(i - 1));

    // 4. The present wave, shown without touching the parameter (by its id:
    // SAMPLE's names repeat).
    const float waveValue = raw(processor, param::wind(w, vorl::freskavi::slotOscWave));
    const int k = std::isfinite(waveValue)
                      ? juce::jlimit(0, 7, juce::roundToInt(juce::jlimit(-1.0f, 8.0f, waveValue)))
                      : 0;
    if (front.wave.indexOfItemId(k + 1) >= 0)
        front.wave.setSelectedId(k + 1, juce::dontSendNotification);
    else
        front.wave.setText(nameAt(k), juce::dontSendNotification);

    // 5. SHAPE and MOD are named by what they do in this mode.
    const int m = juce::jlimit(0, 3, mode);
    for (auto& [slider, caption] : knobCaptions)
    {
        if (slider == &front.shape)
            caption = vorl::freskavi::getOscShapeName(m);
        else if (slider == &front.mod)
            caption = vorl::freskavi::getOscModName(m);
    }

    // 6. LOAD and SNOW only where a sample plays.
    const bool sample = mode == 2 && page == w && !rackShown;
    front.load.setVisible(sample);
    front.snow.setVisible(sample);

    // 7. The new captions.
    content.repaint(frontRects[0].getIntersection(content.getLocalBounds()));
}
