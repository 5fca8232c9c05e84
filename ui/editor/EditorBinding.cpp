// Binding a control to its parameter (knob, toggle, choice), and the status
// line with the part keys' tooltips.

#include "engines/karvelin/ParamIndex.h"
#include "ui/editor/KarvelinEditor.h"

namespace
{

namespace param = vorl::karvelin::param;

const vorl::karvelin::ParamSpec& specOf(int index)
{
    // Clamped, so -1 gives the first row and kNumParams the last. This covers the spec alone: the
    // binders store the index as they got it, and updateHeard() later uses it unclamped, so
    // callers must pass a valid one.
    return vorl::karvelin::getParamSpec(juce::jlimit(0, vorl::karvelin::kNumParams - 1, index));
}

// The crossing's controls (and, for knobs, TEMPO) are bound like any other
// but never light as heard, so they stay out of the bound-control lists.
bool isCrossingControl(int index)
{
    // Both ends count, which relies on the crossing's rows standing together in the table.
    return index >= param::kFirstMarolaRow && index <= param::kLastMarolaRow;
}

} // namespace

// Meant to be called once per knob, as each call appends an attachment and list entries. The lists
// hold plain pointers, so the slider must stay alive as long as they are used.
void VorlKarvelinEditor::knob(Knob& slider, int index, const juce::String& caption,
                              const juce::String& tooltip, const juce::String& side)
{
    slider.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    slider.setPopupDisplayEnabled(true, true, nullptr, 2000);
    slider.setTooltip(tooltip);
    slider.getProperties().set("side", side);
    // enableFrontByRoles() finds a wind's controls by this property and skips values that are not
    // integers.
    slider.getProperties().set("midiTarget", index);

    const auto& spec = specOf(index);
    // An id without a parameter still adds an entry, a null one, so positions in the list keep
    // matching the order of the calls.
    if (processor.parameters.getParameter(spec.id) != nullptr)
        sliderAttachments.push_back(
            std::make_unique<SliderAttachment>(processor.parameters, spec.id, slider));
    else
        sliderAttachments.push_back(nullptr);

    // Double-click, or a click with alt held, returns to the default.
    slider.setDoubleClickReturnValue(true, spec.defaultValue, juce::ModifierKeys::altModifier);

    content.addAndMakeVisible(slider);
    // updateHeard() walks this list on each tick to mark where the sounding value differs from the
    // knob's own. A knob left out still follows its parameter through the attachment.
    if (!isCrossingControl(index) && index != param::tempo)
        boundKnobs.emplace_back(&slider, index);
    if (caption.isNotEmpty())
        knobCaptions.emplace_back(&slider, caption);
}

void VorlKarvelinEditor::toggle(Switch& button, int index, const juce::String& tooltip,
                                const juce::String& style)
{
    // The attachment passes on the button's toggle state, so without this a click would leave the
    // parameter as it was.
    button.setClickingTogglesState(true);
    button.getProperties().set("style", style);
    button.setTooltip(tooltip);

    const auto& spec = specOf(index);
    // A text set by the caller wins; the table's name fills in for an empty one.
    if (button.getButtonText().isEmpty())
    {
        button.setButtonText(spec.name);
        button.repaint();
    }
    // A target set beforehand is kept, unlike in knob() and choice(). A button that already
    // carries target 40 and is bound to index 12 switches 12 but keeps 40 as its MIDI target.
    if (!button.getProperties().contains("midiTarget"))
        button.getProperties().set("midiTarget", index);

    if (processor.parameters.getParameter(spec.id) != nullptr)
        buttonAttachments.push_back(
            std::make_unique<ButtonAttachment>(processor.parameters, spec.id, button));
    else
        buttonAttachments.push_back(nullptr);

    content.addAndMakeVisible(button);
    // updateHeard() compares these at the 0.5 threshold, and visits them even while they are
    // hidden.
    if (!isCrossingControl(index))
        boundToggles.emplace_back(&button, index);
}

void VorlKarvelinEditor::choice(juce::ComboBox& box, int index, const juce::String& tooltip)
{
    const auto& spec = specOf(index);
    // Ids start at 1 because a ComboBox keeps 0 for "nothing selected". Choice 0 has id 1, and
    // updateHeard() counts on the same k + 1. A spec without choices adds no items.
    for (int i = 0; i < spec.choices.size(); ++i)
        box.addItem(spec.choices[i], i + 1);
    box.setTooltip(tooltip);
    box.getProperties().set("midiTarget", index);

    // Comes after the items, since the attachment selects the current choice as it is made and
    // needs them there.
    if (processor.parameters.getParameter(spec.id) != nullptr)
        comboAttachments.push_back(std::make_unique<ComboAttachment>(processor.parameters, spec.id, box));
    else
        comboAttachments.push_back(nullptr);

    content.addAndMakeVisible(box);
    if (!isCrossingControl(index))
        boundChoices.emplace_back(&box, index);
}

// --- status line ---

void VorlKarvelinEditor::say(const juce::String& text)
{
    statusText = text;
    // A new text restarts the time, even if the last one had not run out.
    statusMs = juce::Time::getMillisecondCounter();
    content.repaint(kStatusStrip);
}

bool VorlKarvelinEditor::statusHasExpired(juce::uint32 nowMs, juce::uint32 saidMs) noexcept
{
    // Unsigned subtraction stays right when the millisecond counter wraps: said at 4294967290 and
    // checked at 10, the age is 16. At exactly kStatusMs the text still stands.
    return static_cast<juce::uint32>(nowMs - saidMs) > kStatusMs;
}

void VorlKarvelinEditor::expireStatus(juce::uint32 nowMs)
{
    if (statusText.isEmpty())
        return;
    // While a MIDI target is being learned the text stays, however old. Its time is not renewed,
    // so an overdue text goes on the first tick after learning ends.
    const bool learning = processor.midiMap != nullptr && processor.midiMap->learnTarget.load() >= 0;
    if (!learning && statusHasExpired(nowMs, statusMs))
    {
        statusText.clear();
        content.repaint(kStatusStrip);
    }
}

juce::String VorlKarvelinEditor::partTip(const juce::String& key)
{
    // Both docks' chips draw on this table, which is why some texts speak of RANDOM and RESET
    // together. The keys have to match the chips' keys letter for letter.
    static const std::pair<const char*, const char*> tips[] = {
        {"VETAS",
         "VETAS: the sequencer: SEQ, TRIG, SCALE, KEY RESET, SWING, the four lanes and their 32 steps"},
        {"OSC", "OSC: OSC 1 and OSC 2 (PITCH FINE WAVE PW LEVEL), SYNC, SLOP, NOISE"},
        {"WAVES", "WAVES: its light, WAVE 3 and WAVE 4 (TABLE PITCH FINE SCAN LEVEL), RING"},
        {"FILTER", "FILTER: CUTOFF RES POLES DRIVE ENV AMOUNT KEY SPLIT HIGH PASS VELOCITY"},
        {"FEEDBACK", "FEEDBACK: its light, TUNE, AMOUNT, DAMP"},
        {"HEAT", "HEAT: its light, HEAT, ESCORIA, BITS, TONE"},
        {"ENVELOPES", "ENVELOPES: ENV 1 (filter), ENV 2 (amp), ENV 3 (its light, DEST, AMOUNT)"},
        {"VOICES",
         "VOICES: MONO / LEGATO / POLY, UNISON, DETUNE, GLIDE, BEND, the WHEEL (RANDOM leaves HOLD alone)"},
        {"TAPS", "TAPS: its light, the three taps' times and levels, FEEDBACK, TONE"},
        {"ECHO", "ECHO: its light, TYPE, TIME, FEEDBACK, LEVEL"},
        {"SPACE", "SPACE: its light, TYPE, SIZE, DECAY, LEVEL"},
        {"MIXER", "MIXER: SPREAD, WIDTH (RESET also puts back OUT)"},
        {"LFO", "LFO: the four LFOs: their lights, WAVE, RATE, TARGET, DEPTH"},
        {"SHORES", "SHORES: MAROLA's shores B .. H, emptied (A is always the knobs)"},
        {"WINDS", "WINDS: the four winds' sound (OSC, FILTER, ENVELOPES, LFO, VOICES, ARP) on the wind you "
                  "are looking "
                  "at, or all of them from THE KARVELIN's page. Never their ON, KEYS or BEND, never into FM"},
        {"RACK", "RACK: the knobs of the modules you added in ZE ZIDUZ (never the cables). RESET: the wind's "
                 "patch back "
                 "to the front's own"},
        {"MORPH", "MORPH: RESET only: the wind's morph reaches go (the sources stay)"},
        {"LAYERS", "LAYERS: RESET only: THE KARVELIN back on at full level on every key, every wind off and "
                   "back to the "
                   "start (its patch and morphs too)"},
    };
    for (const auto& [k, tip] : tips)
        if (key == k)
            return tip;
    // An unknown key comes back as its own tip, so the caller still has something to show.
    return key;
}
