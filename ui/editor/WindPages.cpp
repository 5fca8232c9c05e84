// The layer chips and the wind pages: `buildLayers` makes and binds every
// control of the chips, the FRONT and ZE ZIDUZ tabs, the winds view, the rack
// view in its viewport, the key strip, the four cards and FRONT panels, the
// MORPH box, MACRO 1 and 2 and the VARIATION keys, and records which
// components belong to which kind of page.
//
// A wind's 48 slots and its TO FILTER switch are the same for every wind:
// the tables below give each control's slot, caption, tooltip and look once,
// in binding order, and the build walks them four times. Slots 0 and 1 sit
// on the wind's chip, 2 to 5 and TO FILTER on its card, the rest on FRONT.

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ParamIndex.h"
#include "ui/editor/KarvelinEditor.h"
#include "ui/views/MidiMenu.h"

#include <set>

namespace
{
namespace param = vorl::karvelin::param;
namespace fk = vorl::freskavi;

using Editor = VorlKarvelinEditor;

// Values for the "style" property of the controls. Some are set on a control directly; kText and
// kLight are also handed to `knob` and `toggle` as their last argument.
const juce::String kText = "text";
const juce::String kLight = "light";
const juce::String kTab = "tab";
const juce::String kPill = "pill";

// Leaves a button alone when its caption is already right, so calling it again with the same text
// causes no repaint.
void setTextOnce(juce::Button& button, const juce::String& text)
{
    if (button.getButtonText() != text)
    {
        button.setButtonText(text);
        button.repaint();
    }
}

// --- the card and FRONT tables ---

enum class Kind
{
    // The kind decides which class bindRow expects behind the row: `knob` a Knob, `choice` a
    // juce::ComboBox, `toggle` a Switch. It has to agree with the member that cardControl or
    // frontControl returns for the slot.
    knob,
    choice,
    toggle,
    sampleKeys, // LOAD and SNOW: bound by the build itself, no parameter
};

// One table line, shared by the four winds, so it holds a slot and never a parameter index. The
// build turns it into one per wind: the PAN row becomes param::wind(0, slotPan) for the first wind
// and param::wind(3, slotPan) for the last.
struct Row
{
    Kind kind;
    // A -1 must be handled before param::wind is called, as it is no row of a wind. The card loop
    // swaps it for param::toFilter, and the FRONT loop never asks for an index on the sample keys
    // row.
    int slot;            // the wind slot 0..47; -1 for TO FILTER and the sample keys
    const char* caption; // knobs only
    // In a named row the text starts with a space, because it is joined straight onto the wind's
    // name.
    const char* tooltip; // after the wind's name when `named`
    bool named;
    // Becomes the "bipolar" property of the control. It marks the knobs whose range has a middle,
    // such as PITCH with -36 to +36.
    bool bipolar;
};

// clang-format off
const Row kCardRows[] = {
    {Kind::knob, fk::slotPan, "PAN", " PAN", true, true},
    {Kind::knob, fk::slotOctave, "OCT", " OCTAVE: the whole layer up or down (-3 .. +3)", true, true},
    {Kind::knob, fk::slotKeyLow, "LOW",
     " KEY LOW: the lowest key the wind takes (THE KEYS below shows every layer's)", true, false},
    {Kind::knob, fk::slotKeyHigh, "HIGH", " KEY HIGH: the highest key the wind takes", true, false},
    {Kind::toggle, -1, "",
     " TO FILTER: the wind also goes through THE KARVELIN's FILTER (04: CUTOFF, RES, POLES, DRIVE, SPLIT, and "
     "the lanes and LFOs on them), after its own. Off keeps it as it was", true, false},
};

// The order here is the order in which the controls are bound and LOAD and SNOW are added to the
// content, not the order of the slots. Captions may repeat: A, D, S and R appear once for the
// filter envelope and once for the amp envelope, and only slot and tooltip tell them apart. A new
// row also needs a case in frontControl and an entry in the panel's `components` list.
const Row kFrontRows[] = {
    {Kind::choice, fk::slotOscMode, "",
     "OSC MODE: ANALOG (saw, pulse, triangle, sine, MORPH, x2, SUPER), TABLE (the eight home-made tables), "
     "SAMPLE (a sound you load, or the built-in snow), FM (two operators; no preset uses it)", false, false},
    {Kind::choice, fk::slotOscWave, "",
     "WAVE: in ANALOG the wave, in TABLE the table, in SAMPLE how it loops, in FM the ratio", false, false},
    {Kind::knob, fk::slotOscPitch, "PITCH", "OSC PITCH: in semitones (-36 .. +36)", false, true},
    {Kind::knob, fk::slotOscFine, "FINE", "OSC FINE: in cents", false, true},
    {Kind::knob, fk::slotOscShape, "SHAPE",
     "SHAPE: ANALOG the pulse width or the morph (the middle is the plain wave); TABLE the scan; SAMPLE where "
     "it starts; FM the modulator's feedback", false, false},
    {Kind::knob, fk::slotOscDetune, "DETUNE",
     "DETUNE: a second copy, detuned (in FM: the modulator beats against the carrier)", false, false},
    {Kind::knob, fk::slotOscMod, "MOD", "MOD: ANALOG hard SYNC; TABLE WARP; SAMPLE the loop's LENGTH; FM the DEPTH",
     false, false},
    {Kind::knob, fk::slotOscLevel, "LEVEL", "OSC LEVEL: into the filter", false, false},
    {Kind::knob, fk::slotNoiseLevel, "NOISE", "NOISE: into the filter with the OSC", false, false},
    {Kind::knob, fk::slotNoiseColour, "COLOUR", "NOISE COLOUR: white to dark", false, false},
    {Kind::sampleKeys, -1, "", "", false, false},
    {Kind::choice, fk::slotFltType, "",
     "FILTER TYPE: LP 12 (open), LP 24 (round), LADDER (driven, it sings by itself near 100 %), BP, HP, NOTCH",
     false, false},
    {Kind::knob, fk::slotCutoff, "CUTOFF", "CUTOFF (the sun in LA FRESKAVI)", false, false},
    {Kind::knob, fk::slotRes, "RES", "RESONANCE: how the filter rings at the cut", false, false},
    {Kind::knob, fk::slotFltDrive, "DRIVE", "DRIVE: pushed into the filter: it saturates before it rings", false,
     false},
    {Kind::knob, fk::slotFltEnv, "ENV",
     "ENV: how far the FILTER ENV opens it (below 0: closes it), up to eight octaves", false, true},
    {Kind::knob, fk::slotFltKey, "KEY", "KEY: the filter follows the keys (100 % = an octave per octave)", false,
     false},
    {Kind::knob, fk::slotFltVel, "VEL", "VEL: how much how hard you play opens the ENV", false, false},
    {Kind::choice, fk::slotVoiceMode, "",
     "VOICE: POLY (every voice a whole patch), MONO (the newest note; a held key comes back), LEGATO (notes over "
     "each other slide)", false, false},
    {Kind::knob, fk::slotVoices, "VOICES", "VOICES: how many notes at once in POLY (1 .. 16); the oldest is stolen",
     false, false},
    {Kind::knob, fk::slotUnison, "UNISON", "UNISON: 1 .. 4 voices on every note", false, false},
    {Kind::knob, fk::slotUniDetune, "SPREAD",
     "SPREAD: how far the UNISON voices drift in pitch and across left and right", false, false},
    {Kind::knob, fk::slotGlide, "GLIDE", "GLIDE: the pitch slides to each new note (0 .. 2 s)", false, false},
    {Kind::knob, fk::slotBend, "BEND", "BEND: the pitch wheel's reach (0 .. 24 semitones)", false, false},
    {Kind::knob, fk::slotFA, "A", "FILTER ENV ATTACK", false, false},
    {Kind::knob, fk::slotFD, "D", "FILTER ENV DECAY", false, false},
    {Kind::knob, fk::slotFS, "S", "FILTER ENV SUSTAIN", false, false},
    {Kind::knob, fk::slotFR, "R", "FILTER ENV RELEASE", false, false},
    {Kind::knob, fk::slotAA, "A", "AMP ENV ATTACK", false, false},
    {Kind::knob, fk::slotAD, "D", "AMP ENV DECAY", false, false},
    {Kind::knob, fk::slotAS, "S", "AMP ENV SUSTAIN", false, false},
    {Kind::knob, fk::slotAR, "R", "AMP ENV RELEASE", false, false},
    {Kind::knob, fk::slotAVel, "VEL", "AMP VEL: how much how hard you play sets how loud", false, false},
    {Kind::choice, fk::slotLfoWave, "",
     "LFO WAVE: SINE, TRIANGLE, SAW, RAMP, SQUARE, S&H (held), DRIFT (wandered between)", false, false},
    {Kind::choice, fk::slotLfoSync, "",
     "LFO SYNC: FREE (RATE in Hz) or in time with the song (4 BAR .. 1/32, T = triplet)", false, false},
    {Kind::choice, fk::slotLfoDest, "",
     "LFO DEST: where it goes: PITCH, CUTOFF, SHAPE, AMP, PAN (in ZE ZIDUZ: the dashed cables)", false, false},
    {Kind::knob, fk::slotLfoRate, "RATE", "LFO RATE (FREE)", false, false},
    {Kind::knob, fk::slotLfoAmount, "AMOUNT", "LFO AMOUNT: how far it reaches its DEST", false, false},
    {Kind::toggle, fk::slotArpOn, "",
     "ARP: the wind's keys become a pattern in time with the song (off keeps every setting)", false, false},
    {Kind::choice, fk::slotArpMode, "", "ARP MODE: UP, DOWN, UP DOWN, RANDOM, AS PLAYED", false, false},
    {Kind::choice, fk::slotArpRate, "", "ARP RATE: 1/4 .. 1/32, T = triplet", false, false},
    {Kind::knob, fk::slotArpOct, "OCTAVES", "ARP OCTAVES: 1 .. 4", false, false},
    {Kind::knob, fk::slotArpGate, "GATE", "ARP GATE: how long each step sounds", false, false},
};
// clang-format on

juce::Component& cardControl(Editor::WindCard& card, int slot)
{
    // The -1 of the TO FILTER row ends in the default branch. A new card knob needs its own case,
    // or its row would be bound to the TO FILTER switch instead.
    switch (slot)
    {
    case fk::slotPan:
        return card.pan;
    case fk::slotOctave:
        return card.oct;
    case fk::slotKeyLow:
        return card.low;
    case fk::slotKeyHigh:
        return card.high;
    default:
        return card.toFilter;
    }
}

// Finds the member behind a slot and returns it as a plain Component, so one loop can walk knobs,
// boxes and switches alike; bindRow casts it back to the class its kind needs.
juce::Component& frontControl(Editor::Front& f, int slot)
{
    switch (slot)
    {
    case fk::slotVoiceMode:
        return f.voice;
    case fk::slotVoices:
        return f.voices;
    case fk::slotUnison:
        return f.unison;
    case fk::slotUniDetune:
        return f.spread;
    case fk::slotGlide:
        return f.glide;
    case fk::slotBend:
        return f.bend;
    case fk::slotOscMode:
        return f.oscMode;
    case fk::slotOscWave:
        return f.wave;
    case fk::slotOscPitch:
        return f.pitch;
    case fk::slotOscFine:
        return f.fine;
    case fk::slotOscShape:
        return f.shape;
    case fk::slotOscDetune:
        return f.detune;
    case fk::slotOscMod:
        return f.mod;
    case fk::slotOscLevel:
        return f.level;
    case fk::slotNoiseColour:
        return f.colour;
    case fk::slotNoiseLevel:
        return f.noise;
    case fk::slotFltType:
        return f.filterType;
    case fk::slotCutoff:
        return f.cutoff;
    case fk::slotRes:
        return f.res;
    case fk::slotFltDrive:
        return f.drive;
    case fk::slotFltEnv:
        return f.env;
    case fk::slotFltKey:
        return f.key;
    case fk::slotFltVel:
        return f.vel;
    case fk::slotFA:
        // Both envelope arrays hold attack, decay, sustain and release at 0 to 3, in that order.
        return f.filterEnv[0];
    case fk::slotFD:
        return f.filterEnv[1];
    case fk::slotFS:
        return f.filterEnv[2];
    case fk::slotFR:
        return f.filterEnv[3];
    case fk::slotAA:
        return f.ampEnv[0];
    case fk::slotAD:
        return f.ampEnv[1];
    case fk::slotAS:
        return f.ampEnv[2];
    case fk::slotAR:
        return f.ampEnv[3];
    case fk::slotAVel:
        return f.ampVel;
    case fk::slotLfoWave:
        return f.lfoWave;
    case fk::slotLfoRate:
        return f.rate;
    case fk::slotLfoSync:
        return f.lfoSync;
    case fk::slotLfoDest:
        return f.lfoDest;
    case fk::slotLfoAmount:
        return f.amount;
    case fk::slotArpOn:
        return f.arp;
    case fk::slotArpMode:
        return f.arpMode;
    case fk::slotArpRate:
        return f.arpRate;
    case fk::slotArpOct:
        return f.octaves;
    // GATE is the default as well as the case for slotArpGate. A row whose slot has no case would
    // therefore bind GATE a second time and leave its own control unbound.
    default:
        return f.gate;
    }
}

} // namespace

// The order of the steps carries meaning. The sweep in step 1 must run before the chips exist, and
// `mark` is taken after them, so the chips land in neither page list. The reach scan comes last
// because it reads `boundKnobs` once the winds' knobs are bound. The lists are only appended to,
// so this is meant to run once per editor.
void VorlKarvelinEditor::buildLayers()
{
    // One callback for all the views; each gets its own copy, and every copy calls `say` on this
    // editor.
    const auto sayHook = [this](const juce::String& text) { say(text); };

    // 1. THE KARVELIN's own page: every child made so far except the top
    // bar, the thanks spot and what every page shares (ECHO, SPACE, THE
    // MIXER, MIX LOCK, the crossing, KEEP and the shores strip).
    {
        // Shared components that the parameter range below does not catch are listed by address. A
        // new key for the top bar has to be added here, or the sweep counts it as part of THE
        // KARVELIN's page.
        std::set<const juce::Component*> shared{&thanksSpot, &prevPresetKey, &nextPresetKey, &presetKey,
                                                &saveKey,    &midiKey,       &skinKey,       &randomKey,
                                                &undoKey,    &redoKey,       &historyKey,    &resetKey,
                                                &padKey,     &keepKey,       &marolaStrip};
        for (auto* c : content.getChildren())
        {
            // A component without this property yields a void value, for which isInt is false, so
            // it can only be shared by being in the set.
            const auto& target = c->getProperties()["midiTarget"];
            // Both ends are included: a control bound to echoOn or to kLastMarolaRow is shared,
            // one bound to the row just before echoOn is not.
            const bool sharedRow = target.isInt() && static_cast<int>(target) >= param::echoOn &&
                                   static_cast<int>(target) <= param::kLastMarolaRow;
            if (!sharedRow && shared.count(c) == 0)
                karvelinPageComponents.push_back(c);
        }
    }

    // 2. The layer chips.
    for (int j = 0; j < kNumChips; ++j)
    {
        auto& chip = layerChips[static_cast<size_t>(j)];
        // Chip 0 is THE KARVELIN and chip j is wind j - 1, so chip 1 is wind 0. The wind lookups
        // below sit in the other branch of each conditional and never see -1.
        const bool own = j == 0;
        const juce::String name = own ? "THE KARVELIN" : vorl::karvelin::ui::FreskaviView::windName(j - 1);
        const int onIndex = own ? param::karvelinOn : param::wind(j - 1, fk::slotOn);
        const int levelIndex = own ? param::karvelinLevel : param::wind(j - 1, fk::slotLevel);

        setTextOnce(chip.pageKey, name);
        chip.pageKey.getProperties().set("style", kTab);
        // The click only asks for a page; it does not flip the key's lit state by itself, so a
        // second click on the same tab cannot switch it off.
        chip.pageKey.setClickingTogglesState(false);
        chip.pageKey.setTooltip(
            own ? juce::String("THE KARVELIN: GRAVELOOM's own voice (four oscillators, ZED "
                               "OVIDE). Click: its page. cmd-0")
                : windTip(j - 1));
        // `j` is captured by value, as the loop is long over when the click comes. Chip 0 passes
        // -1, which is how showPage is asked for THE KARVELIN's own page.
        chip.pageKey.onClick = [this, j] { showPage(j - 1); };
        content.addAndMakeVisible(chip.pageKey);

        toggle(chip.onKey, onIndex,
               name + " ON: the layer plays (off keeps every setting" + (own ? ")" : " and its patch)"),
               kLight);

        knob(chip.level, levelIndex, {}, name + " LEVEL", kText);
        // Set after `knob` has bound the slider, so this style has the last word over any that the
        // binding gives it.
        chip.level.setSliderStyle(juce::Slider::LinearHorizontal);
    }

    // 3. Everything added from here on belongs to the wind pages.
    const int mark = content.getNumChildComponents();

    // 4. The tabs.
    frontTab.getProperties().set("style", kTab);
    frontTab.setClickingTogglesState(false);
    frontTab.setTooltip("FRONT: the wind's panel (Tab: ZE ZIDUZ)");
    frontTab.onClick = [this]
    {
        // Cleared before showPage runs. The page passed is the one already current, so the click
        // changes the view and keeps the wind.
        rackShown = false;
        showPage(page);
    };
    content.addAndMakeVisible(frontTab);
    rackTab.getProperties().set("style", kTab);
    rackTab.setClickingTogglesState(false);
    rackTab.setTooltip(
        "ZE ZIDUZ: the same wind as a patch. The front's knobs are its standard modules' knobs; "
        "add modules, pull and plug cables (Tab: FRONT)");
    rackTab.onClick = [this] { showRack(true); };
    content.addAndMakeVisible(rackTab);

    // 5. The rack view scrolls in its viewport by drag and wheel, without
    // scroll bars.
    rackViewport.setViewedComponent(&rackView, false);
    // The first two flags hide the bars and the last two allow scrolling without them; JUCE has
    // those off by default, and hidden bars would then stop the wheel too. The `false` given with
    // the viewed component leaves rackView owned by the editor, so the viewport does not delete
    // it.
    rackViewport.setScrollBarsShown(false, false, true, true);
    rackViewport.setScrollBarThickness(8);
    content.addAndMakeVisible(rackViewport);

    // 6. The rack view asks whose reach a knob gesture sets; the processor
    // asks for a repaint after a state, a preset, a variation or a rack
    // change.
    rackView.morphGroup = [this] { return morphEdit ? morphGroup : -1; };
    // The morphGroup callback above is evaluated each time it is called, so it follows EDIT and
    // the picked group without being set again: with group 2 picked it answers 2 while EDIT is on
    // and -1 once it is off.
    rackView.onSay = sayHook;
    processor.onRepaint = [this]
    {
        rackView.repaint();
        content.repaint();
    };

    // 7, 8. The winds view and the key strip.
    content.addAndMakeVisible(freskaviView);
    freskaviView.onSay = sayHook;
    // Opens the rack view in the same way as a click on the ZE ZIDUZ tab.
    freskaviView.onIce = [this] { showRack(true); };
    // The hook passes on the parameter and the component the menu belongs to; `sayHook` is
    // captured by value because it is a local of this build.
    freskaviView.onMidiMenu = [this, sayHook](int target, juce::Component* at)
    { vorl::karvelin::ui::showMidiMenu(processor, target, at, sayHook); };
    content.addAndMakeVisible(keysStrip);
    keysStrip.onSay = sayHook;

    // Binds one table row to one control. The caller works out the parameter index, since only it
    // knows the wind and whether the row has a slot at all.
    const auto bindRow = [this](const Row& row, juce::Component& control, int index, const juce::String& name)
    {
        // The PAN row gives the wind's name followed by " PAN"; an unnamed row such as CUTOFF
        // shows the same tooltip on all four winds.
        const juce::String tip = row.named ? name + row.tooltip : juce::String(row.tooltip);
        // Each cast gives null when the control is not of the class the kind calls for, and the
        // control then stays unbound without any message. Kind and member therefore have to be
        // changed together.
        switch (row.kind)
        {
        case Kind::knob:
            if (auto* k = dynamic_cast<Knob*>(&control))
                knob(*k, index, row.caption, tip, kText);
            if (row.bipolar)
                control.getProperties().set("bipolar", true);
            break;
        case Kind::choice:
            if (auto* box = dynamic_cast<juce::ComboBox*>(&control))
                choice(*box, index, tip);
            break;
        case Kind::toggle:
            if (auto* button = dynamic_cast<Switch*>(&control))
                toggle(*button, index, tip, kLight);
            break;
        // The FRONT loop handles this row itself and the card table has none, so the case is only
        // here to name every Kind.
        case Kind::sampleKeys:
            break;
        }
    };

    // 9. The four cards.
    for (int w = 0; w < kNumWinds; ++w)
    {
        auto& card = windCards[static_cast<size_t>(w)];
        const auto name = vorl::karvelin::ui::FreskaviView::windName(w);
        for (const auto& row : kCardRows)
            bindRow(row, cardControl(card, row.slot),
                    row.slot < 0 ? param::toFilter(w) : param::wind(w, row.slot), name);
        // These are plain pointers to members of the card, which stays their owner. The list is
        // written by hand: a control added to kCardRows has to be added here too.
        card.components = {&card.pan, &card.oct, &card.low, &card.high, &card.toFilter};
    }

    // 10. The four FRONT panels, each with its wave names.
    for (int w = 0; w < kNumWinds; ++w)
    {
        auto& front = fronts[static_cast<size_t>(w)];
        const auto name = vorl::karvelin::ui::FreskaviView::windName(w);
        for (const auto& row : kFrontRows)
        {
            // The items have to be in the box before bindRow binds it: a JUCE combo attachment
            // finds the item for a value from the number of items, so an empty box would have
            // nothing to select.
            if (row.slot == fk::slotOscWave)
            {
                // OSC WAVE is a number 0..7 whose names depend on OSC MODE, so
                // its row names no choices: the box gets its eight items here
                // (the attachment maps them onto 0..7) and refreshWaveNames
                // renames them by mode.
                const auto names = fk::getOscWaveNames(0);
                // JUCE keeps item id 0 for "nothing selected", so the ids run from 1 to 8 while
                // the values run from 0 to 7. A blank name falls back on its number: a blank at i
                // = 6 shows as "7".
                for (int i = 0; i < 8; ++i)
                    front.wave.addItem(names[i].isNotEmpty() ? names[i] : juce::String(i + 1), i + 1);
            }
            if (row.kind != Kind::sampleKeys)
            {
                auto& control = frontControl(front, row.slot);
                bindRow(row, control, param::wind(w, row.slot), name);
                // Leaves the loop body early, so the code below runs for the sample keys row
                // alone, once per panel.
                continue;
            }
            front.load.setTooltip(
                "LOAD: a sound of yours for SAMPLE (WAV, AIFF, FLAC). It is played from middle "
                "C. One undo step");
            // `w` is captured by value, so each panel's keys keep loading into their own wind.
            front.load.onClick = [this, w] { loadWindSample(w); };
            front.snow.setTooltip("SNOW: back to the built-in snow (a breathed tone)");
            front.snow.onClick = [this, w] { snowWindSample(w); };
            // LOAD and SNOW have no parameter and do not pass through bindRow, so their style and
            // their place in the content are set by hand.
            for (auto* key : {&front.load, &front.snow})
            {
                key->getProperties().set("style", kPill);
                content.addAndMakeVisible(key);
            }
        }
        // Grouped by type of control, unlike the table, so the position in this list says nothing
        // about slots. LOAD and SNOW are included although they have no slot.
        front.components = {
            &front.oscMode,      &front.wave,         &front.filterType,   &front.voice,
            &front.lfoWave,      &front.lfoSync,      &front.lfoDest,      &front.arpMode,
            &front.arpRate,      &front.pitch,        &front.fine,         &front.shape,
            &front.detune,       &front.mod,          &front.level,        &front.noise,
            &front.colour,       &front.cutoff,       &front.res,          &front.drive,
            &front.env,          &front.key,          &front.vel,          &front.voices,
            &front.unison,       &front.spread,       &front.glide,        &front.bend,
            &front.filterEnv[0], &front.filterEnv[1], &front.filterEnv[2], &front.filterEnv[3],
            &front.ampEnv[0],    &front.ampEnv[1],    &front.ampEnv[2],    &front.ampEnv[3],
            &front.ampVel,       &front.rate,         &front.amount,       &front.octaves,
            &front.gate,         &front.arp,          &front.load,         &front.snow};
        // The box was filled with the names of mode 0. This call comes after the whole panel is
        // bound, so the names can follow the mode the wind really has.
        refreshWaveNames(w);
    }

    // 11. The MORPH groups: a pick key and a SOURCE box each.
    for (int g = 0; g < kNumMorphGroups; ++g)
    {
        const juce::String n(g + 1);
        auto& key = morphKeys[static_cast<size_t>(g)];
        setTextOnce(key, n);
        key.getProperties().set("style", kLight);
        // A click picks the group through pickMorphGroup and does not toggle the key, so clicking
        // the picked group again leaves it lit.
        key.setClickingTogglesState(false);
        key.setTooltip(
            "MORPH " + n +
            ": pick this group. With EDIT on, turn any wind knob (here or in ZE ZIDUZ) to set how far "
            "its SOURCE moves it");
        key.onClick = [this, g] { pickMorphGroup(g); };
        content.addAndMakeVisible(key);

        choice(morphSources[static_cast<size_t>(g)], param::kFirstMorphSource + g,
               "MORPH " + n +
                   " SOURCE: what moves the group (WHEEL, VELOCITY, PRESSURE, EXPRESSION, MACRO 1, MACRO 2, "
                   "KEY, "
                   "SUSTAIN)");
    }

    // 12. EDIT and CLEAR.
    morphEditKey.getProperties().set("style", kLight);
    // Unlike the pick keys, this one is a real switch. JUCE flips the toggle state before it calls
    // onClick, so morphEditChanged already finds the new state.
    morphEditKey.setClickingTogglesState(true);
    morphEditKey.setTooltip(
        "MORPH EDIT: on = turning a wind's knob sets how far the chosen group moves it (an arc "
        "shows the reach), off = knobs turn as usual");
    morphEditKey.onClick = [this] { morphEditChanged(); };
    content.addAndMakeVisible(morphEditKey);
    morphClearKey.getProperties().set("style", kPill);
    morphClearKey.setTooltip("CLEAR: the chosen group lets go of every knob (one undo step)");
    morphClearKey.onClick = [this] { clearMorphGroup(); };
    content.addAndMakeVisible(morphClearKey);

    // 13. The two macros.
    knob(macro1Knob, param::macro1, "MACRO 1",
         "MACRO 1: a hand of yours for a MORPH group (MIDI-learn it, automate it)", kText);
    knob(macro2Knob, param::macro2, "MACRO 2", "MACRO 2: a second hand", kText);

    // 14. The VARIATION keys; a controller learns them as NEXT VARIATION.
    for (int v = 0; v < kNumVariations; ++v)
    {
        const juce::String n(v + 1);
        auto& key = variationKeys[static_cast<size_t>(v)];
        setTextOnce(key, n);
        key.getProperties().set("style", kLight);
        // The key does not light itself on a click; goToVariation asks the processor for the
        // change first.
        key.setClickingTogglesState(false);
        key.setTooltip(
            "VARIATION " + n +
            ": the winds' knobs and patches as another take (the karvelin stays). Click: go there (this "
            "one is kept); an empty one starts as a copy. Right-click: COPY HERE, EMPTY");
        key.onClick = [this, v] { goToVariation(v); };
        // Each key carries the same target whatever its number, so learning on key 1 or on key 8
        // gives the same action: a step to the next variation, not a jump to that key's own.
        key.getProperties().set("midiTarget", param::kFirstMidiAction + 5);
        content.addAndMakeVisible(key);
    }

    // 15. The wind pages' own components, in child order.
    for (int i = mark; i < content.getNumChildComponents(); ++i)
        windPageComponents.push_back(content.getChildComponent(i));

    // 16. The knobs a MORPH group can reach: a wind knob whose slot drives a
    // module knob.
    for (const auto& [slider, index] : boundKnobs)
    {
        // Leaves out the knobs below the winds' block, such as THE KARVELIN's, and those from the
        // rows the winds share onwards. What remains lies in the per-wind rows, which the division
        // below relies on.
        if (index < vorl::karvelin::kFirstWindParam || index >= param::kFirstSharedWindRow)
            continue;
        // The winds' rows follow each other in blocks of kWindRows, so the remainder is the slot
        // whichever wind it is: kFirstWindParam + kWindRows + 5 is slot 5 of the second wind.
        const auto slot = static_cast<size_t>((index - vorl::karvelin::kFirstWindParam) % param::kWindRows);
        // kBindings is indexed by slot and shared by all winds, so a slot is reachable on all four
        // or on none.
        if (fk::kBindings[slot].role != fk::kRoleNone)
            reachKnobs.emplace_back(slider, index);
    }
    // Checks in debug builds that tables and bindings agree. Adding or dropping a wind knob with a
    // module role means changing kReachKnobsPerWind as well.
    jassert(reachKnobs.size() == static_cast<size_t>(kNumWinds * kReachKnobsPerWind));
}

juce::String VorlKarvelinEditor::windTip(int w)
{
    // The order is that of the wind numbers, 0 NORTE to 3 PONIENTE. The clamp works from kNumWinds
    // and not from the table's length, so the table needs at least that many entries. A `w` of -1
    // gives NORTE's text and a 4 gives PONIENTE's.
    static const char* const tips[] = {
        "NORTE: the north wind. Click: its page (FRONT, ZE ZIDUZ). cmd-1",
        "SUR: the south wind. Click: its page. cmd-2",
        "ORIENTE: the east wind. Click: its page. cmd-3",
        "PONIENTE: the west wind. Click: its page. cmd-4",
    };
    // Clamped on both sides: a wind past PONIENTE must not read past the table.
    return tips[juce::jlimit(0, kNumWinds - 1, w)];
}
