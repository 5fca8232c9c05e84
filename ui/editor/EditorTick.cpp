// The editor's 33 ms tick and the hint line.
//
// One tick, in order: the standalone window's fixes, the pad key, REC and
// HOLD on a wind page, the preset name, RANDOM, the MIDI key, THE KARVELIN's
// snapshot into its views, the MAROLA pad switch, the brand's glow, the REC
// key, the hint line, the heard marks, the wind record and the wind page,
// the LFO scopes, the section lights and the status line's expiry.
//
// Everything the audio thread writes is read here one value at a time,
// without a lock; the wind record is copied under the wind engine's view
// lock, which the tick only tries, so the message thread never waits on the
// audio thread (a busy lock shows last tick's record once more).

#include "engines/freskavi/ModuleSpec.h"
#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ModTables.h"
#include "engines/karvelin/ParamIndex.h"
#include "engines/karvelin/Params.h"
#include "ui/controls/Shown.h"
#include "ui/editor/KarvelinEditor.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace
{

namespace param = vorl::karvelin::param;
namespace fk = vorl::freskavi;

constexpr juce::uint32 kFreshMs = 399;  // a block's values count as heard up to this age
constexpr float kHeardDiffers = 0.004f; // of a knob's travel
constexpr float kHeardMoves = 0.0015f;  // a mark moves only by more than this
constexpr double kFirstTickSeconds = 1.0 / 30.0;
constexpr double kLongestTickSeconds = 0.2;
const juce::Rectangle<int> kBrandGlow{20, 10, 360, 36};
const juce::Rectangle<int> kHintStripKarvelin{24, 112, 716, 28};

// A float cut to an integer toward zero and then clamped, NaN giving `lo`.
int cutTo(float v, int lo, int hi) noexcept
{
    if (!(v > static_cast<float>(lo)))
        return lo;
    if (v >= static_cast<float>(hi))
        return hi;
    return static_cast<int>(v);
}

// The nearest integer, clamped, NaN giving `lo`.
int roundTo(float v, int lo, int hi) noexcept
{
    if (!(v > static_cast<float>(lo)))
        return lo;
    if (v >= static_cast<float>(hi))
        return hi;
    return juce::roundToInt(v);
}

// Shown here means visible up to the editor: `isShowing` would also ask for
// a window on the desktop, which a host may not have given yet.
bool shownInEditor(const juce::Component* c, const juce::Component* editor) noexcept
{
    for (; c != nullptr && c != editor; c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    return c == editor;
}

std::optional<juce::Rectangle<int>>& lastFitPrinted()
{
    static std::optional<juce::Rectangle<int>> rect; // one for the whole program
    return rect;
}

bool windowCheckOn()
{
    return juce::SystemStats::getEnvironmentVariable("VORL_WINDOW_CHECK", {}).isNotEmpty();
}

juce::String rectText(juce::Rectangle<int> r)
{
    return juce::String(r.getX()) + " " + juce::String(r.getY()) + " " + juce::String(r.getWidth()) + " " +
           juce::String(r.getHeight());
}

void printLine(const juce::String& line)
{
    std::fputs((line + "\n").toRawUTF8(), stdout);
    std::fflush(stdout);
}

const char* yesNo(bool b)
{
    return b ? "yes" : "no";
}

} // namespace

// --- values ---

float VorlKarvelinEditor::rawValue(int index) const
{
    return vorl::karvelin::ui::rawValue(processor, juce::jlimit(0, vorl::karvelin::kNumParams - 1, index));
}

float VorlKarvelinEditor::shownValue(int index) const
{
    const int i = juce::jlimit(0, vorl::karvelin::kNumParams - 1, index);
    if (processor.blockValuesMs == 0)
        return rawValue(i);
    return vorl::karvelin::ui::shownValue(processor, i);
}

// --- hint line ---

juce::String VorlKarvelinEditor::hintNow() const
{
    const auto raw = [this](int index) { return rawValue(index); };

    // 1. Nothing played yet, and HOLD is not sounding anything either.
    if (processor.mainEngine.noteOnCount.load(std::memory_order_relaxed) == 0 &&
        processor.windEngine.noteOns.load(std::memory_order_relaxed) == 0 && raw(param::hold) < 0.5f)
        return "NO NOTES YET  |  PLAY ONE, OR DOUBLE-CLICK THE MELT (HOLD)";

    // 2. Something must go into the filter, and OUT must let it out.
    const bool sources =
        raw(param::osc1Level) > 0.01f || raw(param::osc2Level) > 0.01f || raw(param::noise) > 0.01f ||
        (raw(param::wavesOn) > 0.5f && (raw(param::wave3Level) > 0.01f || raw(param::wave4Level) > 0.01f));
    if (!sources)
        return "EVERY OSCILLATOR LEVEL IS DOWN  |  NOTHING GOES INTO THE FILTER";
    if (raw(param::output) < -23.0f)
        return "OUT IS ALL THE WAY DOWN";

    // 3.
    if (raw(param::seqOn) < 0.5f && cutTo(raw(param::trig), -1000, 1000) != 0)
        return "TRIG IS ON BUT SEQ IS OFF  |  NOTHING STRIKES";

    // 4. Recording into a lane that has nowhere to go.
    if (processor.recLane >= 0)
    {
        const int lane = juce::jlimit(0, param::kNumLanes - 1, shownLane);
        if (cutTo(raw(param::lane(lane, param::laneDest)), -1, 61) <= 0)
            return "REC  |  THIS LANE GOES NOWHERE";
    }

    // 5.
    if (raw(param::marolaOn) > 0.5f)
    {
        bool anyShore = false;
        for (size_t s = 1; s < processor.shores.size(); ++s)
            anyShore = anyShore || processor.shores[s].has_value();
        if (!anyShore)
            return "MAROLA ON, NO SHORES YET  |  CLICK B TO TAKE A PRESET";
    }

    // 6. An LFO moving a knob of a section that is switched off.
    static const std::pair<const char*, int> switchedParts[] = {
        {"WAVES", param::wavesOn}, {"FEEDBACK", param::fbOn}, {"HEAT", param::heatOn},
        {"TAPS", param::tapsOn},   {"ECHO", param::echoOn},   {"SPACE", param::spaceOn},
    };
    for (int n = 0; n < param::kNumLfos; ++n)
    {
        if (raw(param::lfo(n, param::lfoOn)) < 0.5f)
            continue;
        const int t = cutTo(raw(param::lfo(n, param::lfoTarget)), 0, vorl::karvelin::kNumLfoTargets - 1);
        const int p = vorl::karvelin::kLfoTargets[static_cast<size_t>(t)].param;
        const juce::String part = vorl::karvelin::partOf(p);
        for (const auto& [name, onSwitch] : switchedParts)
            if (part == name && raw(onSwitch) < 0.5f)
                return "LFO " + juce::String(n + 1) + " MOVES " +
                       vorl::karvelin::getParamSpec(p).name.toUpperCase() + "  |  " + part +
                       " IS OFF, SO NOTHING IS HEARD";
    }
    return {};
}

void VorlKarvelinEditor::updateHint()
{
    auto text = hintNow();
    if (text == hintText)
        return;
    hintText = std::move(text);
    content.repaint(page < 0 ? kHintStripKarvelin : windHeaderRect);
}

// --- REC ---

juce::String VorlKarvelinEditor::recText(int lane)
{
    return lane >= 0 ? "REC " + juce::String(lane + 1) : juce::String("REC");
}

void VorlKarvelinEditor::updateRecKey()
{
    const int lane = processor.recLane;
    if (lane == recLaneShown)
        return;
    recLaneShown = lane;
    recKey.setToggleState(lane >= 0, juce::dontSendNotification);
    const auto text = recText(lane);
    if (recKey.getButtonText() != text)
    {
        recKey.setButtonText(text);
        recKey.repaint();
    }
    content.repaint(recKey.getBounds().expanded(8));
}

// --- heard marks ---

void VorlKarvelinEditor::updateHeard(juce::uint32 nowMs)
{
    const juce::uint32 stamp = processor.blockValuesMs.load(std::memory_order_relaxed);
    const juce::uint32 age = nowMs - stamp;
    const bool fresh = stamp != 0 && age <= kFreshMs;
    const auto block = [this](int index)
    { return processor.blockValues[static_cast<size_t>(index)].load(std::memory_order_relaxed); };
    static const juce::Identifier heard("heard");

    for (const auto& [slider, index] : boundKnobs)
    {
        if (!shownInEditor(slider, this))
            continue;
        auto* p = processor.params[static_cast<size_t>(index)];
        std::optional<float> mark;
        if (fresh && p != nullptr)
        {
            const float h = p->convertTo0to1(block(index));
            if (std::abs(h - p->getValue()) > kHeardDiffers)
                mark = h;
        }
        auto& props = slider->getProperties();
        const juce::var* current = props.getVarPointer(heard);
        const bool had = current != nullptr && !current->isVoid();
        if (had != mark.has_value())
        {
            if (mark)
                props.set(heard, *mark);
            else
                props.remove(heard);
            slider->repaint();
        }
        else if (mark && std::abs(static_cast<float>(*current) - *mark) > kHeardMoves)
        {
            props.set(heard, *mark);
            slider->repaint();
        }
    }

    for (const auto& [button, index] : boundToggles)
    {
        const float b = block(index);
        const bool differs = fresh && (b >= 0.5f) != (rawValue(index) >= 0.5f);
        auto& props = button->getProperties();
        if (differs != props.contains(heard))
        {
            if (differs)
                props.set(heard, b >= 0.5f);
            else
                props.remove(heard);
            button->repaint();
        }
    }

    for (const auto& [box, index] : boundChoices)
    {
        if (!shownInEditor(box, this))
            continue;
        // The name comes from the box's own items (id k + 1), which for a
        // choice are the table's names and for OSC WAVE the names its mode
        // gives: an integer parameter has no names in the table, and the
        // table's empty text would blank the box.
        const int items = box->getNumItems();
        const int heardChoice = roundTo(block(index), -1, items);
        const int ownChoice = roundTo(rawValue(index), -1, items);
        const bool differs = fresh && heardChoice != ownChoice;
        const int k = differs ? heardChoice : ownChoice;
        const juce::String name =
            k >= 0 && k < items ? box->getItemText(box->indexOfItemId(k + 1)) : juce::String();

        auto& props = box->getProperties();
        const bool wasHeard = static_cast<bool>(props.getWithDefault(heard, false));
        for (auto* child : box->getChildren())
            if (auto* label = dynamic_cast<juce::Label*>(child))
                if (wasHeard != differs || label->getText() != name)
                {
                    props.set(heard, differs);
                    label->setText(name, juce::dontSendNotification);
                    box->repaint();
                }
    }
}

// --- wind record and the FRONT's roles ---

bool VorlKarvelinEditor::copyWindView(bool wait)
{
    auto& lock = processor.windEngine.viewLock;
    if (wait)
        lock.enter();
    else if (!lock.tryEnter())
        return false;
    std::memcpy(&windViewCopy, &processor.windEngine.view, sizeof(windViewCopy));
    lock.exit();
    return true;
}

int VorlKarvelinEditor::frontRoleOfSlot(int slot) noexcept
{
    if (slot >= fk::slotOscMode && slot <= fk::slotOscLevel)
        return fk::kRoleOsc;
    if (slot == fk::slotNoiseColour || slot == fk::slotNoiseLevel)
        return fk::kRoleNoise;
    if (slot >= fk::slotFltType && slot <= fk::slotFltVel)
        return fk::kRoleFilter;
    if (slot >= fk::slotFA && slot <= fk::slotFR)
        return fk::kRoleFilterEnv;
    if (slot >= fk::slotAA && slot <= fk::slotAVel)
        return fk::kRoleAmpEnv;
    if (slot >= fk::slotLfoWave && slot <= fk::slotLfoAmount)
        return fk::kRoleLfo;
    return fk::kRoleNone;
}

void VorlKarvelinEditor::enableFrontByRoles(const std::vector<juce::Component*>& components,
                                            const vorl::freskavi::Patch& patch)
{
    bool has[16]{};
    for (const auto& m : patch.modules)
        if (m.role >= 0 && m.role < 16)
            has[m.role] = true;

    for (auto* c : components)
    {
        if (c == nullptr)
            continue;
        const juce::var* target = c->getProperties().getVarPointer("midiTarget");
        if (target == nullptr || !target->isInt())
            continue;
        const int index = static_cast<int>(*target);
        if (index < vorl::karvelin::kFirstWindParam || index >= param::kFirstSharedWindRow)
            continue;
        const int role = frontRoleOfSlot((index - vorl::karvelin::kFirstWindParam) % param::kWindRows);
        if (role < 0)
            continue;
        const bool enable = has[role];
        if (c->isEnabled() != enable)
            c->setEnabled(enable);
    }
}

// --- the pace of the animated views ---

double VorlKarvelinEditor::advancePace(Pace& pace, double nowMs, bool showing, bool& repaintNow) noexcept
{
    double dt = kFirstTickSeconds;
    if (pace.started)
    {
        dt = (nowMs - pace.lastMs) / 1000.0;
        dt = std::isfinite(dt) ? std::clamp(dt, 0.0, kLongestTickSeconds) : 0.0;
    }
    pace.started = true;
    pace.lastMs = nowMs;
    repaintNow = false;

    if (!showing)
    {
        pace.dt = 0.0;
        return 0.0;
    }
    pace.dt = dt;
    pace.running += dt;
    ++pace.frames;
    switch (pace.mode)
    {
    case 0:
        repaintNow = true;
        return dt;
    case 1:
        if (pace.frames % 2 == 0)
        {
            repaintNow = true;
            return 2.0 * dt;
        }
        repaintNow = pace.hold;
        return dt;
    default:
        repaintNow = pace.hold;
        return dt;
    }
}

// --- the standalone window ---

juce::String VorlKarvelinEditor::fitLine(juce::Rectangle<int> window, juce::Rectangle<int> editor)
{
    const bool inside = editor.getX() >= window.getX() && editor.getY() >= window.getY() &&
                        editor.getRight() <= window.getRight() && editor.getBottom() <= window.getBottom();
    return "VORL FIT  window " + rectText(window) + "  editor " + rectText(editor) + "  inside " +
           (inside ? "yes" : "NO");
}

juce::Rectangle<int> VorlKarvelinEditor::placeInside(juce::Rectangle<int> window, juce::Rectangle<int> area)
{
    // The top 32 units stay free for the desktop's own bar over the window.
    const int aw = area.getWidth();
    const int ah = area.getHeight() - 32;
    if (aw <= 0 || ah <= 0)
        return window;
    const int w = std::min(window.getWidth(), aw);
    const int h = std::min(window.getHeight(), ah);
    const int x = juce::jlimit(area.getX(), area.getX() + std::max(0, aw - window.getWidth()), window.getX());
    const int y = juce::jlimit(area.getY() + 32, area.getY() + 32 + std::max(0, ah - window.getHeight()),
                               window.getY());
    return {x, y, w, h};
}

void VorlKarvelinEditor::fixStandaloneWindow()
{
    // 1. The window, not the editor, keeps the size in bounds: free ratio,
    // no practical maximum.
    if (auto* limits = getConstrainer(); limits != nullptr && isResizable())
        if (limits->getFixedAspectRatio() != 0.0 || limits->getMaximumWidth() <= 16383)
        {
            limits->setFixedAspectRatio(0.0);
            limits->setSizeLimits(limits->getMinimumWidth(), limits->getMinimumHeight(),
                                  std::max(16384, limits->getMinimumWidth()),
                                  std::max(16384, limits->getMinimumHeight()));
        }

    auto* top = getTopLevelComponent();
    const bool check = windowCheckOn();

    // 2. The fit check.
    if (check && top != this && isShowing())
    {
        const auto editorRect = getScreenBounds();
        if (lastFitPrinted() != editorRect)
        {
            lastFitPrinted() = editorRect;
            printLine(fitLine(top->getScreenBounds(), editorRect));
        }
    }

    // 3. The platform's own title bar, once, and a place inside the display.
    auto* window = dynamic_cast<juce::DocumentWindow*>(top);
    if (windowFixed || window == nullptr || top == this || !window->isOnDesktop() ||
        window->isUsingNativeTitleBar())
        return;
    windowFixed = true;
    window->setTitleBarButtonsRequired(juce::DocumentWindow::allButtons, true);
    window->setUsingNativeTitleBar(true);
    window->setResizable(true, false);

    auto* inner = window->getContentComponent();
    const auto now = inner != nullptr ? inner->getScreenBounds() : window->getScreenBounds();
    const auto placed = placeInside(now, vorl::fit::freeArea(window));
    window->setBounds(placed);

    if (auto* peer = window->getPeer(); peer != nullptr && check)
    {
        const int style = peer->getStyleFlags();
        printLine(juce::String("VORL WINDOW  native ") + yesNo(window->isUsingNativeTitleBar()) + "  close " +
                  yesNo((style & juce::ComponentPeer::windowHasCloseButton) != 0) + "  minimise " +
                  yesNo((style & juce::ComponentPeer::windowHasMinimiseButton) != 0) + "  zoom " +
                  yesNo((style & juce::ComponentPeer::windowHasMaximiseButton) != 0) + "  edges resize " +
                  yesNo((style & juce::ComponentPeer::windowIsResizable) != 0) + "  bounds " +
                  rectText(placed));
    }
}

// --- the tick ---

void VorlKarvelinEditor::timerCallback()
{
    tick();
}

void VorlKarvelinEditor::tick()
{
    const juce::uint32 nowMs = juce::Time::getMillisecondCounter();

    // 1.
    if (processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        fixStandaloneWindow();

    // 2. The pad key: the panel is open, or the pad moves on its own.
    {
        bool lit = padPanel != nullptr;
        if (!lit && processor.pad != nullptr)
            lit = processor.pad->isOn() && (processor.pad->isDriveOn() || processor.pad->isHold());
        if (padKey.getToggleState() != lit)
            padKey.setToggleState(lit, juce::dontSendNotification);
    }

    // 3.
    if (page >= 0)
    {
        recKey.setVisible(processor.recLane >= 0);
        holdKey.setVisible(rawValue(param::hold) > 0.5f);
    }

    // 4.
    if (presetKey.getButtonText() != processor.presetName)
    {
        presetKey.setButtonText(processor.presetName);
        presetKey.repaint();
    }

    // 5. RANDOM: the dock's ORIGINAL key, and the MIDI action's roll.
    randomTick();

    // 6.
    {
        const bool learning = processor.midiMap != nullptr && processor.midiMap->learnTarget.load() >= 0;
        if (midiKey.getToggleState() != learning)
            midiKey.setToggleState(learning, juce::dontSendNotification);
    }

    // 7. THE KARVELIN's snapshot into the melt, the step keys and MAROLA.
    const float glowBefore = viewCopy.glow;
    processor.mainEngine.copyView(viewCopy);
    karvelinView.take(viewCopy);
    {
        bool repaintNow = false;
        const bool showing = shownInEditor(&karvelinView, this);
        const double seconds =
            advancePace(meltPace, juce::Time::getMillisecondCounterHiRes(), showing, repaintNow);
        karvelinView.tickSeconds = meltPace.dt;
        karvelinView.clock = meltPace.running;
        const float level = juce::jlimit(0.0f, 1.0f, viewCopy.outPeak * 1.4f);
        karvelinView.faults.update(std::isfinite(level) ? level : 0.0f, static_cast<float>(seconds));
        if (repaintNow)
            karvelinView.repaint();
    }
    stepKeys.view = viewCopy;
    stepKeys.repaint();
    marolaStrip.repaint();

    // 8. MAROLA's pad switched by automation lays the section out again.
    if ((rawValue(param::marolaPad) > 0.5f) != padShown)
    {
        layoutContent();
        content.repaint(sectionRects[11]);
    }

    // 9.
    if (std::abs(viewCopy.glow - glowBefore) > 0.01f)
        content.repaint(kBrandGlow);

    // 10, 11, 12.
    updateRecKey();
    updateHint();
    updateHeard(nowMs);

    // 13. The winds' record; the chips' meters follow it.
    copyWindView(false);
    content.repaint(layerStripRect.expanded(2));

    // 14. The wind page: the record into its views, the FRONT controls by
    // the patch's modules, the VARIATION keys and MORPH.
    if (page >= 0 && page < fk::kNumWinds)
    {
        const auto w = static_cast<size_t>(page);
        if (rackShown)
        {
            rackView.display = windViewCopy;
            rackView.repaint();
        }
        else
        {
            freskaviView.display = windViewCopy;
            bool repaintNow = false;
            const double seconds = advancePace(windsPace, juce::Time::getMillisecondCounterHiRes(),
                                               shownInEditor(&freskaviView, this), repaintNow);
            if (windsPace.dt > 0.0)
            {
                float loudest = 0.0f;
                for (float peak : windViewCopy.peaks)
                    if (std::isfinite(peak))
                        loudest = std::max(loudest, peak);
                freskaviView.tickMs = windsPace.lastMs;
                freskaviView.elapsed = windsPace.running;
                freskaviView.ticks = windsPace.frames;
                freskaviView.faults.update(juce::jlimit(0.0f, 1.0f, 3.0f * loudest),
                                           static_cast<float>(seconds));
                if (repaintNow)
                    freskaviView.repaint();
            }
            refreshWaveNames(page);
            enableFrontByRoles(fronts[w].components, processor.rack.patches[w]);
            content.repaint(frontOverviewRect);
        }

        for (int k = 0; k < kNumVariations; ++k)
        {
            auto& key = variationKeys[static_cast<size_t>(k)];
            const bool current = processor.currentVariation == k;
            if (key.getToggleState() != current)
                key.setToggleState(current, juce::dontSendNotification);
        }
        showMorph();

        std::array<juce::uint8, 16> nowFlags{};
        for (int n = 0; n < fk::kNumWinds; ++n)
        {
            nowFlags[static_cast<size_t>(n)] = rawValue(param::wind(n, fk::slotOn)) > 0.5f ? 1 : 0;
            nowFlags[static_cast<size_t>(4 + n)] = rawValue(param::wind(n, fk::slotArpOn)) > 0.5f ? 1 : 0;
        }
        nowFlags[8] = rawValue(param::karvelinOn) > 0.5f ? 1 : 0;
        if (nowFlags != layerFlags)
        {
            layerFlags = nowFlags;
            content.repaint();
        }
        content.repaint(morphRect);
    }

    // 15.
    for (auto& scope : lfoScopes)
        scope.push(); // writes the ring and repaints

    // 16. A section switched on or off relights its panel.
    {
        static constexpr int switches[] = {param::wavesOn, param::fbOn,    param::heatOn, param::tapsOn,
                                           param::echoOn,  param::spaceOn, param::env3On, param::marolaOn,
                                           param::seqOn,   param::hold};
        std::array<juce::uint8, 12> lights{};
        for (size_t i = 0; i < std::size(switches); ++i)
            lights[i] = rawValue(switches[i]) > 0.5f ? 1 : 0;
        for (int n = 0; n < param::kNumLfos; ++n)
            if (rawValue(param::lfo(n, param::lfoOn)) > 0.5f)
                lights[10] = 1;
        if (lights != lightsKey)
        {
            lightsKey = lights;
            content.repaint();
        }
    }

    // 17.
    expireStatus(nowMs);
}
