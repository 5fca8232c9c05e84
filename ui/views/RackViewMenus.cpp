// The rack editor's four menus: a module's (duplicate, reset its knobs,
// remove it), an input's (the cables into it, each with its amount, mute and
// removal), a choice knob's, and the floor's add menu by category.
//
// Every menu is shown asynchronously and its result works on the rack as it
// is when the choice is made: modules are found again by id, cables by
// value, and a result whose view, module or cable is gone does nothing.
// Each change is one named undo step: `changeRack` with a copy of the rack,
// or, for a knob bound to a front parameter, a named transaction around the
// parameter's change gesture.

#include "ui/views/RackView.h"

#include "engines/karvelin/Params.h"
#include "plugin/PluginProcessor.h"
#include "plugin/UndoNames.h"

#include <algorithm>
#include <cmath>

namespace vorl::freskavi::ui
{

namespace
{

// PopupMenu reports 0 when it is dismissed, so the ids start at 1. chooseModule tests the range
// from the first to the last of these and treats what is neither of the first two as a removal, so
// they must stay consecutive and in this order.
constexpr int kDuplicate = 1, kResetKnobs = 2, kRemove = 3;
constexpr int kNoCables = -1;
// For example, the second cable has n = 1 and base 2000: its 50% amount, index 4 of kAmounts, is
// item 2004, its mute 2100 and its removal 2101. Starting at 1000 keeps the first cable's items
// clear of 0, the result of a dismissed menu.
constexpr int kCableBase = 1000; // cable n's items: 1000 n + 1000 + s
// Offsets 0 to 9 belong to the amounts, so these two must stay above 9 and below 1000, or they
// would be read as an amount or as the next cable.
constexpr int kMute = 100, kPull = 101;

const juce::String kDot = "  |  ";
constexpr const char* kWindNames[kNumWinds] = {"NORTE", "SUR", "ORIENTE", "PONIENTE"};

// Rounds instead of truncating, so a product that lands just under a whole number does not show
// one percent too little; -0.25 gives -25.
int percent(float amount)
{
    return static_cast<int>(std::nearbyint(100.0f * amount));
}

// The reference points into the rack passed in, here a local copy, so edits through it reach the
// processor only when that copy goes to changeRack. An out-of-range layer lands on the first or
// last wind.
Patch& patchOf(Rack& rack, int layer)
{
    return rack.patches[static_cast<std::size_t>(std::clamp(layer, 0, kNumWinds - 1))];
}

// Null when no module has the id. The pointer goes stale as soon as a module is added to or erased
// from the patch.
Module* moduleIn(Patch& patch, int id)
{
    const auto found = std::find_if(patch.modules.begin(), patch.modules.end(),
                                    [id](const Module& m) { return m.id == id; });
    return found != patch.modules.end() ? &*found : nullptr;
}

// Options without a target make JUCE open the menu at the mouse position.
juce::PopupMenu::Options atMouse()
{
    return juce::PopupMenu::Options();
}

} // namespace

// --- module menu ---

juce::PopupMenu RackView::moduleMenu(int moduleId) const
{
    juce::PopupMenu menu;
    const auto* m = findModule(moduleId);
    if (m == nullptr)
        return menu;
    menu.addSectionHeader(nameOf(*m));
    menu.addItem(kDuplicate, "DUPLICATE");
    menu.addItem(kResetKnobs, "RESET KNOBS  (back to the start)");
    // A module with a front role gets a longer warning, since removing it leaves that role unheld
    // until roleFor gives it to a new module.
    menu.addItem(kRemove, m->role == kRoleNone ? juce::String("REMOVE")
                                               : "REMOVE  (the front's " + getRoleName(m->role) +
                                                     " goes dark until one comes back)");
    return menu;
}

void RackView::showModuleMenu(int moduleId)
{
    if (findModule(moduleId) == nullptr)
        return;
    // The menu outlives this call, and the view may be deleted while it is open; the SafePointer
    // then turns null. The module's id is captured, not its address, because the patch can change
    // meanwhile.
    juce::Component::SafePointer<RackView> self(this);
    moduleMenu(moduleId).showMenuAsync(atMouse(),
                                       [self, moduleId](int result)
                                       {
                                           if (self != nullptr)
                                               self->chooseModule(moduleId, result);
                                       });
}

void RackView::chooseModule(int moduleId, int result)
{
    const auto* source = findModule(moduleId);
    if (source == nullptr || result < kDuplicate || result > kRemove)
        return;
    // Taken as a copy up front because the messages still need it after changeRack, when the
    // module may be gone.
    const auto name = nameOf(*source);
    const auto& spec = getModuleSpec(source->type);
    Rack copy = processor.rack;
    auto& target = patchOf(copy, layer);

    if (result == kDuplicate)
    {
        if (static_cast<int>(target.modules.size()) >= kMaxModules)
        {
            say("ZE ZIDUZ" + kDot + "THE LAYER IS FULL");
            return;
        }
        // The search starts at the source's own cell and ignores no module, so the source counts
        // as an obstacle and the twin cannot land on top of it.
        const auto cell = freeCellNear(
            {static_cast<int>(std::nearbyint(source->x)), static_cast<int>(std::nearbyint(source->y))},
            spec.width, target);
        if (!cell)
        {
            say("ZE ZIDUZ" + kDot + "NO ROOM LEFT ON THE FLOOR");
            return;
        }
        // The twin is made without a role, so two modules never end up holding the same front role
        // through a duplicate. Its cables are not copied.
        auto twin = makeModule(target, source->type, static_cast<float>(cell->x), static_cast<float>(cell->y),
                               kRoleNone);
        // Values are read through the processor, not from source->p, because a knob bound to a
        // front parameter shows that parameter's value. The twin thus starts with what the source
        // shows.
        for (int k = 0; k < kMaxKnobs; ++k)
            twin.p[static_cast<std::size_t>(k)] = processor.getModuleValue(layer, moduleId, k);
        target.modules.push_back(twin);
        processor.changeRack(copy, "DUPLICATE  " + name);
    }
    else if (result == kResetKnobs)
    {
        if (source->role != kRoleNone)
        {
            // Starting from the present values and replacing just the bound ones lets all the
            // knobs reset in a single step while the other parameters keep their values.
            auto values = processor.presentValues();
            for (int k = 0; k < spec.numKnobs; ++k)
                if (const int parameter = processor.boundParameter(layer, moduleId, k); parameter >= 0)
                    values[static_cast<std::size_t>(parameter)] =
                        vorl::karvelin::getParamSpec(parameter).defaultValue;
            (void)processor.parameters.copyState(); // earlier changes stay in their own step
            // The copyState that follows pushes the new values into the state tree at once, so
            // they belong to this named step and not to whatever change comes next.
            processor.setValues(values, vorl::karvelin::ui::HistoryPanel::name("RESET KNOBS  " + name));
            (void)processor.parameters.copyState();
        }
        else
        {
            // Cannot be null: the copy was taken from the same rack in which the module was just
            // found.
            auto* m = moduleIn(target, moduleId);
            for (int k = 0; k < spec.numKnobs; ++k)
                m->p[static_cast<std::size_t>(k)] = spec.knobs[static_cast<std::size_t>(k)].def;
            processor.changeRack(copy, "RESET KNOBS  " + name);
        }
    }
    else
    {
        // Cables at either end of the module and its MORPH reaches go together with it, so nothing
        // in the new rack refers to a missing id. All of it travels in one changeRack, which is
        // why one undo restores the lot.
        auto& cables = target.cables;
        cables.erase(std::remove_if(cables.begin(), cables.end(),
                                    [moduleId](const Cable& c)
                                    { return c.a == moduleId || c.b == moduleId; }),
                     cables.end());
        // Morph targets of all winds share one list, so the wind is compared as well as the id; a
        // module with the same id in another wind keeps its reaches.
        const int wind = std::clamp(layer, 0, kNumWinds - 1);
        copy.morphs.erase(std::remove_if(copy.morphs.begin(), copy.morphs.end(),
                                         [&](const MorphTarget& t)
                                         { return t.layer == wind && t.module == moduleId; }),
                          copy.morphs.end());
        target.modules.erase(std::remove_if(target.modules.begin(), target.modules.end(),
                                            [moduleId](const Module& m) { return m.id == moduleId; }),
                             target.modules.end());
        processor.changeRack(copy, "REMOVE  " + name);
        say("REMOVE" + kDot + name + kDot + "UNDO BRINGS IT BACK, CABLES AND ALL");
    }
    repaint();
}

// --- input menu ---

std::vector<Cable> RackView::cablesInto(int moduleId, int input) const
{
    // Holds copies, not pointers, because the list must survive changes to the patch while the
    // menu is open. A cable's position here becomes the n of its item ids.
    std::vector<Cable> listed;
    for (const auto& c : patch().cables)
        if (c.b == moduleId && c.bp == input)
            listed.push_back(c);
    return listed;
}

juce::PopupMenu RackView::inputMenu(int moduleId, int input, const std::vector<Cable>& listed) const
{
    juce::PopupMenu menu;
    const auto* m = findModule(moduleId);
    if (m == nullptr)
        return menu;
    const auto& spec = getModuleSpec(m->type);
    menu.addSectionHeader(nameOf(*m) + "  " +
                          spec.inputs[static_cast<std::size_t>(std::clamp(input, 0, kMaxInputs - 1))].name);
    if (listed.empty())
    {
        // Disabled, so an unconnected input shows a hint that cannot be chosen.
        menu.addItem(kNoCables, "NO CABLES: DRAG AN OUTPUT HERE", false);
        return menu;
    }
    for (std::size_t n = 0; n < listed.size(); ++n)
    {
        const auto& c = listed[n];
        // A cable whose source module is not found still gets its submenu, titled with just its
        // amount and state, so it can be muted or pulled.
        juce::String title = "FROM ";
        if (const auto* source = findModule(c.a))
            title << nameOf(*source) << " "
                  << getModuleSpec(source->type)
                         .outputs[static_cast<std::size_t>(std::clamp(c.ap, 0, kMaxOutputs - 1))]
                         .name;
        title << "   " << percent(c.amount) << "%";
        if (c.muted)
            title << "  MUTED";
        if (c.front >= 0)
            title << "  (THE FRONT LFO'S DEST)";

        const int base = kCableBase * static_cast<int>(n) + kCableBase;
        juce::PopupMenu items;
        // The index j is both the id offset and the place in kAmounts that chooseInput reads back,
        // so this count, the array and the check there must change together.
        for (int j = 0; j < 10; ++j)
        {
            // An amount between the presets ticks nothing: 0.6 shows as 60% in the title with no
            // item marked.
            const float amount = kAmounts[static_cast<std::size_t>(j)];
            items.addItem(base + j, "AMOUNT " + juce::String(percent(amount)) + "%", true,
                          std::abs(c.amount - amount) <= 0.0001f);
        }
        items.addSeparator();
        items.addItem(base + kMute, c.muted ? "UNMUTE" : "MUTE  (it stays, silent)");
        items.addItem(base + kPull, "PULL IT OUT");
        menu.addSubMenu(title, items);
    }
    return menu;
}

void RackView::showInputMenu(int moduleId, int input)
{
    if (findModule(moduleId) == nullptr)
        return;
    // The same snapshot builds the menu and goes to the callback, so the cable numbers in the ids
    // mean the same on both sides. It is moved into the callback after the menu is built.
    auto listed = cablesInto(moduleId, input);
    auto menu = inputMenu(moduleId, input, listed);
    juce::Component::SafePointer<RackView> self(this);
    menu.showMenuAsync(atMouse(),
                       [self, listed = std::move(listed)](int result)
                       {
                           if (self != nullptr)
                               self->chooseInput(listed, result);
                       });
}

void RackView::chooseInput(const std::vector<Cable>& listed, int result)
{
    // Turns away both a dismissed menu (0) and the hint item (-1).
    if (result < kCableBase)
        return;
    // Undoes the id: 2004 / 1000 - 1 gives cable 1, and the remainder 4 picks the amount 0.5.
    const int n = result / kCableBase - 1;
    if (n < 0 || n >= static_cast<int>(listed.size()))
        return;
    const int s = result - kCableBase * (result / kCableBase);
    const Cable& wanted = listed[static_cast<std::size_t>(n)];

    Rack copy = processor.rack;
    auto& cables = patchOf(copy, layer).cables;
    // If the patch holds two equal cables, the first is the one edited, whichever entry was
    // picked.
    const auto found = std::find(cables.begin(), cables.end(), wanted);
    if (found == cables.end())
        return; // changed or pulled while the menu was open

    juce::String label;
    if (s >= 0 && s < 10)
    {
        found->amount = kAmounts[static_cast<std::size_t>(s)];
        label = "CABLE AMOUNT " + juce::String(percent(found->amount)) + "%";
    }
    else if (s == kMute)
    {
        // The label is chosen before the flip, so it names the state the cable is about to have.
        label = found->muted ? "CABLE UNMUTED" : "CABLE MUTED";
        found->muted = !found->muted;
    }
    else if (s == kPull)
    {
        cables.erase(found);
        label = "CABLE PULLED";
    }
    else
    {
        // An offset that matches no item leaves before changeRack, so no empty undo step is made.
        return;
    }
    processor.changeRack(copy, label);
    say(label + kDot + "UNDO TAKES IT BACK");
    repaint();
}

// --- choice menu ---

juce::PopupMenu RackView::choiceMenu(int moduleId, int knob) const
{
    juce::PopupMenu menu;
    const auto* m = findModule(moduleId);
    if (m == nullptr)
        return menu;
    // The names of an OSC's knob 1 depend on the mode in its knob 0, so they are looked up from
    // that knob's present value.
    const auto names = m->type == kOsc && knob == 1
                           ? getOscWaveNames(static_cast<int>(processor.getModuleValue(layer, moduleId, 0)))
                           : getChoices(m->type, knob);
    menu.addSectionHeader(nameOf(*m) + "  " + knobLabel(*m, knob));
    const int ticked = static_cast<int>(std::nearbyint(processor.getModuleValue(layer, moduleId, knob)));
    // Ids are the choice index plus one, keeping 0 for a dismissed menu; chooseChoice subtracts it
    // again, so the third entry, id 3, sets the value 2.
    for (int i = 0; i < names.size(); ++i)
        menu.addItem(i + 1, names[i], true, i == ticked);
    return menu;
}

void RackView::showChoiceMenu(int moduleId, int knob)
{
    if (findModule(moduleId) == nullptr)
        return;
    juce::Component::SafePointer<RackView> self(this);
    choiceMenu(moduleId, knob)
        .showMenuAsync(atMouse(),
                       [self, moduleId, knob](int result)
                       {
                           if (self != nullptr)
                               self->chooseChoice(moduleId, knob, result);
                       });
}

void RackView::chooseChoice(int moduleId, int knob, int result)
{
    const auto* m = findModule(moduleId);
    if (m == nullptr || result <= 0)
        return;
    const auto value = static_cast<float>(result - 1);
    const auto label = nameOf(*m) + "  " + knobLabel(*m, knob);
    if (const int parameter = processor.boundParameter(layer, moduleId, knob); parameter >= 0)
    {
        // The named transaction opens before the gesture, setFront needs the gesture open, and the
        // closing copyState writes the value into the state tree while this step is still the
        // current one.
        beginNamedStep(label);
        auto* p = processor.params[static_cast<std::size_t>(parameter)];
        p->beginChangeGesture();
        setFront(parameter, value);
        p->endChangeGesture();
        (void)processor.parameters.copyState();
    }
    else
    {
        // An unbound knob's value lives in the rack itself, so it changes through an edited copy.
        processor.changeRack(withKnob(moduleId, knob, value), label);
    }
    repaint();
}

// --- add menu ---

juce::PopupMenu RackView::addMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader("ADD A MODULE  (" + juce::String(kWindNames[std::clamp(layer, 0, kNumWinds - 1)]) +
                          ")");
    const auto& current = patch();
    for (int category = 0; category < kNumCategories; ++category)
    {
        juce::PopupMenu items;
        for (int type = 0; type < kNumModuleTypes; ++type)
        {
            const auto& spec = getModuleSpec(type);
            if (spec.category != category)
                continue;
            juce::String text = spec.name;
            // Worked out for the patch as it is when the menu opens; chooseAdd asks again, so the
            // role finally given can differ from this text.
            if (const int role = roleFor(type, current); role != kRoleNone)
                text << "   (BACK ON THE FRONT AS " << getRoleName(role) << ")";
            // The id comes from the type alone, so chooseAdd needs no category to decode it.
            items.addItem(type + 1, text);
        }
        menu.addSubMenu(getCategoryName(category), items);
    }
    return menu;
}

void RackView::showAddMenu(juce::Point<float> at)
{
    // Dividing and dropping the fraction finds the cell under the point: (300, 150) gives 2.08 and
    // 1.44, so column 2, row 1. It is fixed now, so scrolling while the menu is open does not move
    // the target.
    const juce::Point<int> cell{static_cast<int>(at.x / kCellW), static_cast<int>(at.y / kCellH)};
    // A one-pixel screen area anchors the menu to the given point, wherever the mouse is by then.
    const auto area =
        localAreaToGlobal(juce::Rectangle<int>(juce::roundToInt(at.x), juce::roundToInt(at.y), 1, 1));
    juce::Component::SafePointer<RackView> self(this);
    addMenu().showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea(area),
                            [self, cell](int result)
                            {
                                if (self != nullptr)
                                    self->chooseAdd(cell, result);
                            });
}

void RackView::chooseAdd(juce::Point<int> cell, int result)
{
    if (result <= 0 || result > kNumModuleTypes)
        return;
    const int type = result - 1;
    const auto& spec = getModuleSpec(type);
    Rack copy = processor.rack;
    auto& target = patchOf(copy, layer);
    if (static_cast<int>(target.modules.size()) >= kMaxModules)
    {
        say("ZE ZIDUZ" + kDot + "32 MODULES IS THE MOST A LAYER HOLDS");
        return;
    }
    // The chosen cell is just the starting point: if the module's full width does not fit there,
    // it goes to the nearest ring that has room.
    const auto free = freeCellNear(cell, spec.width, target);
    if (!free)
    {
        say("ZE ZIDUZ" + kDot + "NO ROOM LEFT ON THE FLOOR");
        return;
    }
    // Must be asked before the module is added, since the new module would then hold the role
    // itself and the answer would change.
    const int role = roleFor(type, target);
    target.modules.push_back(makeModule(target, static_cast<ModuleType>(type), static_cast<float>(free->x),
                                        static_cast<float>(free->y), static_cast<Role>(role)));
    processor.changeRack(copy, "ADD  " + juce::String(spec.name));
    say("ADD" + kDot + spec.name + kDot +
        (role == kRoleNone ? juce::String("PATCH IT IN") : "THE FRONT'S " + getRoleName(role) + " AGAIN"));
    repaint();
}

} // namespace vorl::freskavi::ui
