// THE KARVELIN page's controls, made and bound once, in the order the page
// lists them: the lanes and REC, then VETAS, OSC, WAVES, FILTER, FEEDBACK,
// HEAT, ENVELOPES, VOICES, TAPS, ECHO, SPACE, THE MIXER, MAROLA and the LFOs.
// Every row from 0 to 32 and from 289 to 408 gets exactly one control; the
// lane steps (33 to 288) have none, since THE KARVELIN's view edits them.

#include "engines/karvelin/ParamIndex.h"
#include "ui/editor/KarvelinEditor.h"

namespace
{
namespace param = vorl::karvelin::param;

// These go in as the last argument of knob() and toggle(), or straight into the "style" property.
// In this function knobs take kRoll or kText, and toggles take kRoll or kPill. The combo boxes get
// no style at all. They are full juce::String objects at namespace scope, so the Envelope table
// further down can refer to them without copying.
const juce::String kRoll = "roll";
const juce::String kText = "text";
const juce::String kPill = "pill";

// Leaves a mark on the component and changes neither its range nor its value. The key must match,
// letter for letter, whatever reads it, since a misspelt property raises no error. Setting a
// property does not repaint a component by itself, which is one reason to mark controls here,
// while the page is being built.
void setBipolar(juce::Component& c)
{
    c.getProperties().set("bipolar", true);
}
} // namespace

// A control that owns a parameter goes through knob(), choice() or toggle(), which receive the
// control, its parameter index and its tooltip together. What has no parameter (REC, KEEP, the
// MAROLA strip, the LFO scopes) is added to content by hand. addAndMakeVisible() takes no
// ownership: the controls belong to the editor and outlive this call, and so the click handlers
// may capture this.
void VorlKarvelinEditor::buildKarvelinPage()
{
    // 1. The four lane sets.
    for (int n = 0; n < param::kNumLanes; ++n)
    {
        // Arrays and parameter indices count lanes from 0 and the text counts from 1, so n = 0
        // reads "LANE 1". Keep the + 1 out of the index expressions.
        const auto number = juce::String(n + 1);
        // param::lane() takes the lane number and a field and gives the index of that field in
        // that lane. Using the same n for the array slot and the index keeps lane 3's box on lane
        // 3's parameter. Each lane gets seven controls this way, 28 for the four lanes.
        choice(laneDest[n], param::lane(n, param::laneDest),
               "LANE " + number +
                   " DEST: where this lane goes. PITCH lanes are pulled to SCALE (100 % AMOUNT spans two "
                   "octaves); a "
                   "lane on another LANE's AMOUNT plays that lane");
        knob(laneAmount[n], param::lane(n, param::laneAmount), "AMOUNT",
             "AMOUNT: how far the steps move the DEST, either way (100 % = the whole knob; a PITCH lane: two "
             "octaves)",
             kRoll);
        // AMOUNT pushes the DEST up or down, so its rest point is zero in the middle and not the
        // left end. The same mark goes on the other knobs here that work either way, such as FINE,
        // SPLIT and DEPTH.
        setBipolar(laneAmount[n]);
        knob(laneLength[n], param::lane(n, param::laneLength), "LENGTH",
             "LENGTH: how many steps before the lane comes round (1 .. 32). Odd lengths drift against the "
             "others and "
             "meet again",
             kRoll);
        choice(
            laneRate[n], param::lane(n, param::laneRate),
            "RATE: how fast this lane steps, in time with the song (1/64 .. 1 BAR, T = triplet, D = dotted)");
        choice(laneDirection[n], param::lane(n, param::laneDirection),
               "DIRECTION: FORWARD, BACKWARD, PENDULUM, RANDOM (the same dice every time the bar comes "
               "round), DRUNK "
               "(a step either way)");
        knob(laneMutate[n], param::lane(n, param::laneMutate), "MUTATE",
             "MUTATE: each time the lane comes round its steps wander a little from what you drew, pulled "
             "home. "
             "Nothing is written: the ghost ticks show the wander. 0 = exactly what you drew",
             kRoll);
        knob(laneChance[n], param::lane(n, param::laneChance), "CHANCE",
             "CHANCE: how likely a MAYBE step is to come", kRoll);
    }

    // 2. REC: arms the shown lane; the processor reports it itself.
    recKey.getProperties().set("style", kPill);
    // A click must not light the key by itself. If it did, the key could show armed while the
    // processor is not recording, or stay lit for a lane that is no longer the one on view. The
    // click only sends a request.
    recKey.setClickingTogglesState(false);
    recKey.setTooltip(
        "REC: arm the lane under the drawing. Turn its DEST knob and it writes the steps it passes (the "
        "knob goes back when you stop); with a PITCH DEST, play notes: each goes into the step it lands "
        "on. Press again to stop. UNDO takes it back");
    // The lambda captures this, so shownLane is read at the moment of the click. Capturing its
    // value instead would tie REC to whichever lane was shown when the page was built.
    recKey.onClick = [this] { processor.toggleRecord(shownLane); };
    // REC has no parameter row, so the style, the tooltip and this call do by hand what the rows
    // get from the helpers.
    content.addAndMakeVisible(recKey);

    // 3. VETAS and HOLD.
    toggle(seqKey, param::seqOn, "SEQ: ZED OVIDE on / off (OFF keeps every step: the patch stands still)",
           kPill);
    choice(trigBox, param::trig,
           "TRIG: OFF = the envelopes start with your keys only. LANE 1 = lane 1's steps strike them again "
           "while a key "
           "is held (REST and TIE strike nothing; x2 x3 x4 strike inside the step). EVERY LANE = any lane's "
           "step "
           "strikes");
    choice(scaleBox, param::scale,
           "SCALE: the notes PITCH lanes are pulled to, above the key you play (FREE: not pulled)");
    toggle(keyResetKey, param::keyReset,
           "KEY RESET: a new note starts the lanes from step 1 (when the song is not playing; with the song "
           "they "
           "follow the bar)",
           kPill);
    knob(swingKnob, param::swing, "SWING", "SWING: every second step comes late (0 .. 75 %)", kRoll);
    // This key carries two numbers: param::hold, which it is bound to, and the "midiTarget"
    // property set just after. That property is an offset into the MIDI actions, so if their order
    // changes, the 3 must change with it.
    toggle(holdKey, param::hold,
           "HOLD: the notes stay when you let go (double-click the melt does the same). With nothing "
           "playing, HOLD "
           "plays a low C so GRAVELOOM sounds on its own. No preset turns it on or off",
           kPill);
    // Its MIDI menu learns the HOLD action, not the parameter.
    holdKey.getProperties().set("midiTarget", param::kFirstMidiAction + 3);

    // 4. OSC.
    const auto bindOscGroup = [this](Knob& pitch, int pitchIndex, Knob& fine, int fineIndex, Knob& wave,
                                     int waveIndex, Knob& pw, int pwIndex, Knob& level, int levelIndex,
                                     const juce::String& n)
    {
        // The lambda takes each knob next to its index, then the label n, which goes only into the
        // tooltips. All the knobs share one type and all the indices are plain ints, so a swapped
        // pair still compiles and leaves a knob moving the wrong parameter. Check the order of
        // each call against the signature.
        knob(pitch, pitchIndex, "PITCH", "OSC " + n + " PITCH: in semitones (-24 .. +24)", kText);
        knob(fine, fineIndex, "FINE",
             "OSC " + n +
                 " FINE: up to half a semitone either way (a few cents apart is where the fat starts)",
             kText);
        // Marked inside the lambda, so both oscillators get it and neither call has to remember.
        setBipolar(fine);
        // WAVE is a continuous position and not a list, hence a knob and not a combo box: 1.5 lies
        // halfway between TRI and PULSE.
        knob(wave, waveIndex, "WAVE",
             "OSC " + n +
                 " WAVE: SAW (0) to TRI (1) to PULSE (2) to SAW + PULSE (3), smoothly. A lane on WAVE morphs "
                 "it in "
                 "time",
             kText);
        knob(pw, pwIndex, "PW", "PW " + n + ": the pulse's width (heard when WAVE is near PULSE)", kText);
        knob(level, levelIndex, "LEVEL",
             "LEVEL " + n +
                 ": into the filter. The mixer feeds the filter hot: both up = the ladder saturates, as "
                 "hardware does",
             kText);
    };
    // Slot 0 of each array is OSC 1. The slot, the number in the parameter names and the label
    // must all agree, and nothing but these two calls ties them together.
    bindOscGroup(oscPitch[0], param::osc1Pitch, oscFine[0], param::osc1Fine, oscWave[0], param::osc1Wave,
                 oscPw[0], param::osc1Pw, oscLevel[0], param::osc1Level, "1");
    bindOscGroup(oscPitch[1], param::osc2Pitch, oscFine[1], param::osc2Fine, oscWave[1], param::osc2Wave,
                 oscPw[1], param::osc2Pw, oscLevel[1], param::osc2Level, "2");
    // SYNC, like SLOP and NOISE after it, belongs to the oscillators as a whole, so it is bound
    // once, outside the lambda.
    toggle(syncKey, param::sync,
           "SYNC: OSC 2 starts again every time OSC 1 does (hard sync): move OSC 2's PITCH for the tearing "
           "sound",
           kPill);
    knob(slopKnob, param::slop, "SLOP",
         "SLOP: how loose the voices are: each oscillator drifts on its own, every note starts at its own "
         "phase, "
         "every voice is a little off in pitch and cutoff, as an old voice card. 0 = exact",
         kRoll);
    knob(noiseKnob, param::noise, "NOISE", "NOISE: into the filter with the oscillators", kText);

    // 5. WAVES.
    toggle(wavesKey, param::wavesOn,
           "WAVES: on / off (OFF keeps every setting). Two digital oscillators over eight home-made tables",
           kRoll);
    // Built like bindOscGroup, except that the table is picked from a list: it arrives as a
    // ComboBox and goes through choice(). The same warning holds, since a swapped pair of knobs or
    // indices would compile.
    const auto bindWaveGroup = [this](juce::ComboBox& table, int tableIndex, Knob& pitch, int pitchIndex,
                                      Knob& fine, int fineIndex, Knob& scan, int scanIndex, Knob& level,
                                      int levelIndex, const juce::String& n)
    {
        choice(table, tableIndex,
               "WAVE " + n +
                   " TABLE: HARMONIC (round to saw), HOLLOW (odd harmonics), THROAT (a mouth opening), "
                   "NARROW (a "
                   "pulse narrowing), UNDERTONE (a dark organ), ASH (scattered harmonics), RESO (a resonant "
                   "peak), "
                   "STEPS (a sine cut into stairs)");
        knob(pitch, pitchIndex, "PITCH", "WAVE " + n + " PITCH: in semitones (-24 .. +24)", kText);
        knob(fine, fineIndex, "FINE", "WAVE " + n + " FINE", kText);
        setBipolar(fine);
        // SCAN takes kRoll while its neighbours take kText. The style is chosen for each control,
        // not for the group.
        knob(scan, scanIndex, "SCAN",
             "SCAN " + n + ": through the table's eight frames, smoothly. A lane on SCAN is shape sequencing",
             kRoll);
        knob(level, levelIndex, "LEVEL", "LEVEL " + n + ": into the filter", kText);
    };
    // The waves are numbered on from the two oscillators, so slot 0 holds WAVE 3 and slot 1 holds
    // WAVE 4. The label is passed as text because it cannot be had from the slot by adding 1.
    bindWaveGroup(waveTable[0], param::wave3Table, wavePitch[0], param::wave3Pitch, waveFine[0],
                  param::wave3Fine, waveScan[0], param::wave3Scan, waveLevel[0], param::wave3Level, "3");
    bindWaveGroup(waveTable[1], param::wave4Table, wavePitch[1], param::wave4Pitch, waveFine[1],
                  param::wave4Fine, waveScan[1], param::wave4Scan, waveLevel[1], param::wave4Level, "4");
    // RING uses both waves at once, so there is one knob for the pair and it stays out of the
    // lambda.
    knob(ringKnob, param::ring, "RING",
         "RING: WAVE 3 times WAVE 4 (ring modulation), in place of WAVE 3. No FM in GRAVELOOM, ever", kRoll);

    // 6. FILTER.
    knob(cutoffKnob, param::cutoff, "CUTOFF",
         "CUTOFF: where the lowpass sits. Drag the melt sideways for the same", kText);
    knob(resonanceKnob, param::resonance, "RES",
         "RESONANCE: how the filter rings at the cut. Near 100 % the 4 POLE sings by itself", kText);
    knob(driveKnob, param::filterDrive, "DRIVE",
         "DRIVE: the mixer pushed into the ladder: it saturates before it rings, thick and warm", kText);
    knob(envAmountKnob, param::envAmount, "ENV",
         "ENV AMOUNT: how far ENV 1 opens (or, below 0, closes) the filter: up to 7 octaves", kText);
    setBipolar(envAmountKnob);
    knob(keyKnob, param::keyTrack, "KEY",
         "KEY: the filter follows the notes you play (100 % = an octave per octave)", kText);
    choice(
        polesBox, param::poles,
        "POLES: 4 POLE (the ladder: deep, round, it self-oscillates) or 2 POLE (open, buzzy, it snarls when "
        "driven)");
    // The two sides move apart by the same amount, so the gap is twice the value: at 0.5 the left
    // cutoff drops half an octave, the right rises half an octave, and they stand one octave
    // apart. A negative value swaps the sides, hence the bipolar mark.
    knob(splitKnob, param::split, "SPLIT",
         "SPLIT: the left filter goes down and the right one up by this many octaves: the stereo filter",
         kText);
    setBipolar(splitKnob);
    knob(highPassKnob, param::highPass, "HIGH PASS", "HIGH PASS: a 12 dB highpass after the voices", kText);
    knob(velocityKnob, param::velocity, "VELOCITY",
         "VELOCITY: how much how hard you play opens the amp and ENV 1's reach", kText);

    // 7. FEEDBACK.
    toggle(feedbackKey, param::fbOn,
           "FEEDBACK: on / off (OFF keeps every setting). A comb tuned to the note, saturating in its loop: "
           "a metal "
           "ring, a cave hum",
           kRoll);
    knob(fbTuneKnob, param::fbTune, "TUNE", "FB TUNE: the comb this many semitones from the note", kText);
    knob(fbAmountKnob, param::fbAmount, "AMOUNT",
         "FB AMOUNT: how much comes back round. High: it rings on its own", kRoll);
    knob(fbDampKnob, param::fbDamp, "DAMP", "FB DAMP: the loop darkens: from bright metal to a hum in a cave",
         kRoll);

    // 8. HEAT.
    toggle(heatKey, param::heatOn,
           "HEAT: on / off (OFF keeps every setting). After the voices: drive, ESCORIA, BITS", kRoll);
    knob(heatKnob, param::heat, "HEAT", "HEAT: driven hot, a little lopsided, as a hot transistor", kRoll);
    knob(escoriaKnob, param::escoria, "ESCORIA", "ESCORIA: the slag: the sample rate falls (the hack)",
         kRoll);
    knob(bitsKnob, param::bits, "BITS",
         "BITS: the steps of the sound get coarse, from a hair of grit to 3 bits", kRoll);
    knob(heatToneKnob, param::heatTone, "TONE", "HEAT TONE: the top of the heat taken off", kRoll);

    // 9. ENVELOPES.
    struct Envelope
    {
        // Index of the ATTACK row. DECAY, SUSTAIN and RELEASE are reached by adding 1, 2 and 3, so
        // each envelope's four rows must stay together and in that order in the parameter list.
        int first;
        const char* prefix;
        // A reference, not a copy. It is bound to kText or kRoll, which live as long as the
        // program, far longer than this local table.
        const juce::String& side;
    };
    // The order here is the order of envKnobs: entry 0 fills envKnobs[0], and so on. Moving an
    // entry would put one envelope's knobs on another's parameters.
    const Envelope envelopes[] = {{param::env1Attack, "ENV 1 (the filter): ", kText},
                                  {param::env2Attack, "ENV 2 (the amp): ", kText},
                                  {param::env3Attack, "ENV 3 (anywhere): ", kRoll}};
    // captions and stages are read with the same k and must stay in step. Both hold four entries,
    // so kEnvelopeRows must not go above 4, or the loop would read past their ends.
    const char* captions[] = {"A", "D", "S", "R"};
    const char* stages[] = {"ATTACK", "DECAY", "SUSTAIN", "RELEASE"};
    for (int e = 0; e < 3; ++e)
        for (int k = 0; k < param::kEnvelopeRows; ++k)
        {
            // The juce::String() is needed because two plain char pointers cannot be added. With e
            // = 1 and k = 2 the text becomes "ENV 2 (the amp): SUSTAIN".
            auto tip = juce::String(envelopes[e].prefix) + stages[k];
            // Stage 2 is SUSTAIN, a level and not a time, so it goes without the range in
            // milliseconds and seconds that the other three get.
            if (k != 2)
                tip += " (0.5 ms .. 10 s, analog curves)";
            // For e = 2 and k = 3 this binds envKnobs[2][3] to env3Attack + 3, with the caption
            // "R" and the style kRoll: the release of ENV 3.
            knob(envKnobs[e][k], envelopes[e].first + k, captions[k], tip, envelopes[e].side);
        }
    toggle(env3Key, param::env3On,
           "ENV 3: on / off (OFF keeps every setting). Its own envelope on any DEST, each voice its own",
           kRoll);
    // ENV 1 and ENV 2 have fixed work, the filter and the amp. ENV 3 can go anywhere, so it alone
    // needs a switch, a DEST and an AMOUNT that can turn negative.
    choice(env3DestBox, param::env3Dest,
           "ENV 3 DEST: where ENV 3 goes (PITCH: a drop for kicks and toms; SCAN, CUTOFF, FEEDBACK ...)");
    knob(env3AmountKnob, param::env3Amount, "AMOUNT",
         "ENV 3 AMOUNT: how far, either way (a PITCH DEST: up to two octaves)", kRoll);
    setBipolar(env3AmountKnob);

    // 10. VOICES and TEMPO.
    choice(voicesBox, param::voiceMode,
           "VOICES: POLY 2 .. 32 (chords; every voice a whole GRAVELOOM, the lanes move them together), MONO "
           "(one "
           "voice, the last note; a held key comes back; every note strikes), LEGATO (notes over each other "
           "only "
           "slide), UNISON (one note, eight voices stacked: DETUNE spreads them). 32 voices in all");
    knob(unisonKnob, param::unison, "UNISON",
         "UNISON: 1 .. 4 voices on every note, fanned out by DETUNE, in every mode. 32 voices in all, so a "
         "stack plays "
         "fewer notes at once (POLY 32 x 4 = 8 notes)",
         kText);
    knob(detuneKnob, param::detune, "DETUNE",
         "DETUNE: how far the UNISON voices spread in pitch and across left and right", kText);
    knob(glideKnob, param::glide, "GLIDE", "GLIDE: the pitch slides to each new note (0 .. 2 s)", kText);
    knob(bendKnob, param::bend, "BEND", "BEND: the pitch wheel's reach (0 .. 12 semitones)", kText);
    choice(wheelDestBox, param::wheelDest, "WHEEL DEST: where the mod wheel goes");
    knob(wheelKnob, param::wheelAmount, "WHEEL",
         "WHEEL AMOUNT: how far the mod wheel moves its DEST, either way", kText);
    // The mod wheel itself only pushes one way, so the direction comes from this knob: a negative
    // amount makes the wheel pull its DEST down.
    setBipolar(wheelKnob);
    knob(tempoKnob, param::tempo, "TEMPO",
         "TEMPO: the app's own clock (in a DAW, GRAVELOOM follows the song)", kText);

    // 11. TAPS.
    toggle(tapsKey, param::tapsOn,
           "TAPS: on / off (OFF keeps every setting). Three taps in time with the song: 1 leans left, 2 "
           "right, 3 in "
           "the middle, and feeds back",
           kRoll);
    // The tap rows are listed by name, so nothing here depends on where they sit in the parameter
    // list, unlike the envelope rows, which are counted on from ATTACK. Both tables need one entry
    // for each pass of the loop.
    const int tapTimes[] = {param::tap1Time, param::tap2Time, param::tap3Time};
    const int tapLevels[] = {param::tap1Level, param::tap2Level, param::tap3Level};
    for (int k = 0; k < 3; ++k)
    {
        // Serves as the start of both tooltips and as the level knob's caption, so k = 0 gives
        // "TAP 1" in all three places.
        const auto tap = "TAP " + juce::String(k + 1);
        choice(tapTime[k], tapTimes[k], tap + " TIME: in time with the song");
        knob(tapLevel[k], tapLevels[k], tap, tap + ": its level", kRoll);
    }
    // Only tap 3 feeds back, so there is one FEEDBACK and one TONE for the section, bound after
    // the loop.
    knob(tapsFeedbackKnob, param::tapsFeedback, "FEEDBACK", "TAPS FEEDBACK: tap 3 back into the line", kRoll);
    knob(tapsToneKnob, param::tapsTone, "TONE",
         "TAPS TONE: darkens the FEEDBACK, more each pass (the first taps stay as played)", kRoll);

    // 12. ECHO.
    toggle(echoKey, param::echoOn,
           "ECHO: on / off. The suite's echo (TAPE, DIGITAL, BUCKET, REVERSE), as every VORL product", kRoll);
    choice(echoTypeBox, param::echoType,
           "ECHO TYPE: TAPE (wow, it darkens), DIGITAL (clean), BUCKET (a bucket brigade: dark and grainy), "
           "REVERSE");
    choice(echoTimeBox, param::echoTime, "ECHO TIME: in time with the song");
    knob(echoFeedbackKnob, param::echoFeedback, "FEEDBACK", "ECHO FEEDBACK", kRoll);
    knob(echoLevelKnob, param::echoLevel, "LEVEL", "ECHO LEVEL", kRoll);

    // 13. SPACE.
    toggle(spaceKey, param::spaceOn,
           "SPACE: on / off. The suite's space (HALL, ROOM, PLATE, SPRING, SHIMMER, CLOUD)", kRoll);
    // The names in this tooltip are plain text with no link to the entries of the box. If a type
    // is added or renamed, change the wording here and in the SPACE key's tooltip too.
    choice(spaceTypeBox, param::spaceType, "SPACE TYPE: HALL, ROOM, PLATE, SPRING, SHIMMER, CLOUD");
    knob(spaceSizeKnob, param::spaceSize, "SIZE", "SPACE SIZE", kRoll);
    knob(spaceDecayKnob, param::spaceDecay, "DECAY", "SPACE DECAY (0.2 .. 30 s)", kRoll);
    knob(spaceLevelKnob, param::spaceLevel, "LEVEL", "SPACE LEVEL", kRoll);

    // 14. THE MIXER and MIX LOCK.
    knob(spreadKnob, param::spread, "SPREAD",
         "SPREAD: OSC 1 and WAVE 3 lean left, OSC 2 and WAVE 4 right: the two filters get different sounds",
         kText);
    knob(widthKnob, param::width, "WIDTH", "WIDTH: GRAVELOOM from mono (0) to extra wide (200 %)", kText);
    knob(outKnob, param::output, "OUT", "OUT: the level of everything that leaves GRAVELOOM", kText);
    // The tooltip names the three knobs bound just above. A control added to THE MIXER should be
    // named here if the lock covers it.
    toggle(mixLockKey, param::mixLock,
           "MIX LOCK: on = loading a preset leaves THE MIXER as it is (SPREAD, WIDTH, OUT)", kPill);

    // 15. MAROLA.
    toggle(marolaKey, param::marolaOn,
           "MAROLA: ON = the sound crosses between SHORES (A is the knobs now, B .. H are presets you took). "
           "THE "
           "MIXER and the LFOs never cross. Every knob's lit ring shows what is heard. OFF = the knobs "
           "alone; the "
           "shores stay",
           kRoll);
    choice(routeBox, param::marolaRoute, "ROUTE: how many shores the ferry visits, in order (A, B, C ...)");
    choice(crossingBox, param::marolaCrossing,
           "CROSSING: how long one shore-to-shore trip takes when you send the ferry. CUT = at once");
    toggle(tideKey, param::marolaTide, "TIDE: the ferry crosses on its own, locked to the song", kRoll);
    choice(tideRateBox, param::marolaTideRate, "TIDE RATE: how long one tide takes");
    choice(tideShapeBox, param::marolaTideShape, "TIDE SHAPE: SINE, RAMP, STEP, HOLD");
    toggle(marolaPadKey, param::marolaPad,
           "PAD: the shores on a square instead of a line. Corners W (the knobs), X (B), Y (C), Z (D): drag "
           "the puck",
           kPill);
    // The empty caption leaves the slider without a name beside it. The pad is one point held in
    // two parameters, so each axis has its own slider, and a controller can move one without
    // touching the other.
    knob(padXSlider, param::marolaPadX, {},
         "PAD X: the puck toward X (and Z). MIDI-learn it to play the pad from your controller", kText);
    // Set after knob(), so that this shape is the one that stands whatever style the helper gives
    // a Slider. The same goes for the vertical one below.
    padXSlider.setSliderStyle(juce::Slider::LinearHorizontal);
    // With PAD X this gives the corners: both low is W, only X up is X, only Y up is Y, and both
    // up is Z. A vertical JUCE slider has its maximum at the top, so Y grows upward.
    knob(padYSlider, param::marolaPadY, {}, "PAD Y: the puck toward Y (and Z)", kText);
    padYSlider.setSliderStyle(juce::Slider::LinearVertical);
    knob(ferryKnob, param::marolaPos, "FERRY",
         "MAROLA: where the ferry goes, from shore A to the last shore of the route", kRoll);
    // KEEP is an action and not a setting. Like REC it has no parameter to bind, so its style,
    // tooltip and click are set by hand.
    keepKey.getProperties().set("style", kPill);
    keepKey.setTooltip("KEEP: the blend you hear becomes the knobs (one undo step); the ferry rests at A");
    keepKey.onClick = [this] { keepBlend(); };
    content.addAndMakeVisible(keepKey);
    // The strip passes its messages up through this callback and so needs no knowledge of the
    // editor. It is hooked up before the strip is shown, so no message finds it empty.
    marolaStrip.onSay = [this](const juce::String& text) { say(text); };
    content.addAndMakeVisible(marolaStrip);

    // 16. The four LFO sets, each followed by its scope.
    for (int n = 0; n < param::kNumLfos; ++n)
    {
        const auto name = "LFO " + juce::String(n + 1);
        // The four keys differ only by number, so their text is made here from the same name that
        // opens the tooltip: n = 0 gives "LFO 1" in both.
        lfoKeys[n].setButtonText(name);
        // param::lfo() works as param::lane() does: LFO number and field in, parameter index out.
        // The button, the boxes, the knob and the scope of one pass all use the same n, which
        // keeps a set together.
        toggle(lfoKeys[n], param::lfo(n, param::lfoOn),
               name + ": on / off (OFF keeps every setting). It moves its TARGET, locked to the song, on top "
                      "of the "
                      "knob",
               kRoll);
        choice(lfoWave[n], param::lfo(n, param::lfoWave),
               "WAVE: SINE, TRIANGLE, SQUARE, SAW, RAMP; RANDOM (held), DRIFT (wandered between)");
        choice(lfoRate[n], param::lfo(n, param::lfoRate),
               "RATE: how long one cycle takes, in time with the song (1/32 .. 16 BARS)");
        choice(lfoTarget[n], param::lfo(n, param::lfoTarget),
               "TARGET: the knob this LFO moves. Two LFOs on one knob add up");
        // DEPTH swings the target both ways around where its knob stands, and a negative depth
        // turns the wave upside down. That is why it gets the bipolar mark.
        knob(lfoDepth[n], param::lfo(n, param::lfoDepth), "DEPTH",
             "DEPTH: how far it moves the knob, either way", kRoll);
        setBipolar(lfoDepth[n]);
        // The scope only shows, so it has no parameter and no tooltip here. Adding it inside the
        // loop keeps it right after the controls of its own LFO.
        content.addAndMakeVisible(lfoScopes[n]);
    }
}
