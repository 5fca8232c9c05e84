// The pad panel at work: presses, drags and releases on the field and the
// bars, the wheel, ESC, the buttons, the target, template and drive menus and
// the template name dialog.
//
// A press with the pad on opens a hold: `handDown` set on the engine (which
// pauses the drive and the touch time-out), a touch begun and change gestures
// begun on the four axis parameters; the release always ends it. The panel
// opens no undo transaction of its own: `Engine::set` joins the one that is
// open. Asynchronous menus and the dialog keep a safe pointer to the panel
// and do nothing once it is gone.

#include "PadPanel.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vorl::pad
{

namespace
{

// These two must equal the constants of the same names in PadPanel.cpp, where the field and the
// bar tracks are drawn; otherwise a press sets a value other than the one under the pointer.
constexpr int kFieldInset = 8;
constexpr int kBarEnds = 22;

// Ctrl counts as a popup click on every platform, so a Ctrl press opens the MIDI menu and does not
// start a drag.
bool isPopupClick(const juce::MouseEvent& e)
{
    return e.mods.isRightButtonDown() || e.mods.isCtrlDown();
}

// Builds the names the slots are stored under: "t0".."t3" for axis targets, "c0".."c3" for corner
// targets and "d0".."d3" for corner directions.
juce::String propertyKey(const char* prefix, int i)
{
    return juce::String(prefix) + juce::String(i);
}

// "   (CORNERS)" marks a corner template in the factory list.
juce::String factoryItemName(const Template& t)
{
    return t.corners ? t.name + "   (CORNERS)" : t.name;
}

} // namespace

// --- helpers ---

float Panel::barValue(const juce::Rectangle<int>& bar, int y) const
{
    // The track leaves 22 px free at both ends. For a bar at y = 42 that is 246 px high, h is 202:
    // a press at 266 gives 0, at 64 gives 1 and at 165 gives 101 / 202 = 0.5. Presses beyond the
    // track clamp to its ends, and the divisor of at least 1 covers a bar too short to have one.
    const int h = std::max(bar.getHeight() - 2 * kBarEnds, 0);
    return std::clamp(static_cast<float>(bar.getY() + kBarEnds + h - y) / static_cast<float>(std::max(h, 1)),
                      0.0f, 1.0f);
}

// The inverse of toField. With the inner field at 256, 50 and 256 x 230 in size, a press at (320,
// 107.5) gives x = 64 / 256 = 0.25 and y = 172.5 / 230 = 0.75. The clamp lets a drag run past the
// edge with the dot resting on it.
juce::Point<float> Panel::fieldValues(juce::Point<float> p) const
{
    // A field with no inner room gives the middle of both axes: nothing to
    // divide by.
    const float w = static_cast<float>(std::max(padArea.getWidth() - 2 * kFieldInset, 0));
    const float h = static_cast<float>(std::max(padArea.getHeight() - 2 * kFieldInset, 0));
    const float x = w > 0.0f ? (p.x - static_cast<float>(padArea.getX() + kFieldInset)) / w : 0.5f;
    const float y = h > 0.0f ? (static_cast<float>(padArea.getY() + kFieldInset) + h - p.y) / h : 0.5f;
    return {std::clamp(x, 0.0f, 1.0f), std::clamp(y, 0.0f, 1.0f)};
}

// The clamp here is what callers lean on: the wheel and the Alt or Shift drag pass sums that can
// leave 0..1.
void Panel::writeAxis(int axis, float value)
{
    if (auto* p = engine.axisParams[static_cast<std::size_t>(std::clamp(axis, 0, kNumAxes - 1))])
        p->setValueNotifyingHost(std::clamp(value, 0.0f, 1.0f));
}

// Ends a touch through the engine, without the hand's release: handDown and the drag markers stay
// as they are. The buttons call it before they change what the pad moves.
void Panel::closeTouch()
{
    if (engine.touching)
        engine.endTouch();
}

// A slot without a target has default 0, so a double-click on such a bar empties it.
float Panel::defaultOf(int target) const
{
    if (target < 0 || target >= static_cast<int>(engine.targets.size()))
        return 0.0f;
    return std::clamp(engine.targets[static_cast<std::size_t>(target)]->getDefaultValue(), 0.0f, 1.0f);
}

void Panel::sayText(const juce::String& text) const
{
    if (say)
        say(text);
}

// --- the mouse, the wheel and the keys ---

void Panel::mouseDown(const juce::MouseEvent& e)
{
    const auto at = e.getPosition();
    // handDown goes up first, so the drive is already paused when the touch begins. The gestures
    // begun here are ended in endHold, which keys on handDown; both must walk the same parameters
    // for the pairs to match.
    const auto holdDown = [this]
    {
        engine.handDown = true;
        engine.beginTouch();
        for (auto* p : engine.axisParams)
            if (p != nullptr)
                p->beginChangeGesture();
    };

    // The bars are empty in corner mode, so these tests fail there and the press goes on to the
    // field.
    if (zBar.contains(at) || wBar.contains(at))
    {
        const int axis = zBar.contains(at) ? 2 : 3;
        // Asked before the ON test, so MIDI learn can be reached while the pad is off. It returns
        // before holdDown, so the release that follows finds no hold to end.
        if (isPopupClick(e))
        {
            if (midiMenu)
                midiMenu({axis}, "PAD " + axisLetter(axis), this);
            return;
        }
        if (!engine.isOn())
        {
            sayText("PAD IS OFF  |  PRESS ON");
            return;
        }
        holdDown();
        dragBar = axis;
        // The second press of a double-click writes the target's default. If the mouse then moves
        // while still down, mouseDrag goes back to following the pointer.
        const float value = e.getNumberOfClicks() >= 2 ? defaultOf(engine.axisTarget(axis))
                                                       : barValue(axis == 2 ? zBar : wBar, at.y);
        writeAxis(axis, value);
        sayBar(axis);
        repaint();
        return;
    }

    if (padArea.contains(at))
    {
        if (isPopupClick(e))
        {
            if (midiMenu)
                midiMenu({0, 1, 2, 3}, "THE PAD", this);
            return;
        }
        if (!engine.isOn())
        {
            sayText("PAD IS OFF  |  PRESS ON");
            return;
        }
        holdDown();
        padDragAxis = -1;
        // Alt moves Z and Shift moves W, with Alt winning when both are held. This press changes
        // no value; it notes where the drag starts. In corner mode the modifiers are ignored and
        // the dot jumps to the pointer as usual.
        if (!engine.isCorners() && (e.mods.isAltDown() || e.mods.isShiftDown()))
        {
            padDragAxis = e.mods.isAltDown() ? 2 : 3;
            padDragStartValue = axisValue(padDragAxis);
            padDragStartY = at.y;
        }
        else
        {
            const auto v = fieldValues(e.position);
            writeAxis(0, v.x);
            writeAxis(1, v.y);
        }
        repaint();
    }
}

void Panel::mouseDrag(const juce::MouseEvent& e)
{
    // A popup click or a press on a pad that is off opened no hold, so its drag must not write
    // anything.
    if (!engine.handDown)
        return;
    if (dragBar >= 0)
    {
        writeAxis(dragBar, barValue(dragBar == 2 ? zBar : wBar, e.getPosition().y));
        sayBar(dragBar);
    }
    else if (padDragAxis >= 0)
    {
        // One field height is the whole travel; up raises.
        const float travel = static_cast<float>(padDragStartY - e.getPosition().y) /
                             static_cast<float>(std::max(padArea.getHeight(), 1));
        // Counted from the press rather than added up step by step: dragging up 123 px on a 246 px
        // field takes 0.3 to 0.8. After an overshoot, the same pointer position gives the same
        // value again.
        writeAxis(padDragAxis, padDragStartValue + travel);
    }
    else
    {
        const auto v = fieldValues(e.position);
        writeAxis(0, v.x);
        writeAxis(1, v.y);
    }
}

void Panel::mouseUp(const juce::MouseEvent&)
{
    endHold();
    repaint();
}

// The release and the destructor both come here. Clearing handDown before the rest makes a second
// call harmless: the gestures are ended once and letGo runs once per hold.
void Panel::endHold()
{
    padDragAxis = -1;
    dragBar = -1;
    if (!engine.handDown)
        return;
    engine.handDown = false;
    for (auto* p : engine.axisParams)
        if (p != nullptr)
            p->endChangeGesture();
    letGo();
}

// Three endings: with the drive on, the dot stays and the drive restarts around it; with no touch
// open, nothing is left to do; otherwise the touch is undone or kept according to HOLD.
void Panel::letGo()
{
    if (engine.isDriveOn())
    {
        // The drive carries on from where the hand left the dot.
        engine.driveCentre = {axisValue(0), axisValue(1)};
        // Phase 0 together with the new centre starts the shape afresh around the dot, and -1 does
        // the same for the drift walk.
        engine.drivePhase = 0.0;
        engine.driftSegment = -1;
        // Returning here skips the spring-back below, which would pull the dot away from the
        // centre just set.
        if (engine.touching)
            engine.endTouch();
        return;
    }

    if (!engine.touching)
        return;
    const bool hold = engine.isHold();
    const bool corners = engine.isCorners();
    const int tx = engine.axisTarget(0);
    const int ty = engine.axisTarget(1);
    const int tz = engine.axisTarget(2);
    const int tw = engine.axisTarget(3);
    // Marked closed before values are written back, so whatever those writes set off finds no
    // touch open. The touched list itself stays filled until the loop over it is done.
    engine.touching = false;
    for (const auto& entry : engine.touched)
    {
        auto* p = engine.targets[static_cast<std::size_t>(entry.target)];
        // A target moved only by Z or W keeps its value: the bars set a
        // value, they do not spring back.
        const bool barOnly = !corners && (entry.target == tz || entry.target == tw) && entry.target != tx &&
                             entry.target != ty;
        // With HOLD off, a target that stood at 0.3 when touched and was moved to 0.8 returns to
        // 0.3. A target shared by Z and X counts as moved by the dot and returns too. The gesture
        // is ended in either case, or the host would see it stay open.
        if (!hold && !barOnly)
            p->setValueNotifyingHost(entry.start);
        p->endChangeGesture();
    }
    // Just X and Y go back, so the dot returns to where the touch began; Z and W stay, in line
    // with the bar targets kept above.
    if (!hold)
    {
        const std::array<float, 2> start{engine.touchStart.x, engine.touchStart.y};
        for (int a = 0; a < 2; ++a)
        {
            auto* p = engine.axisParams[static_cast<std::size_t>(a)];
            if (p == nullptr)
                continue;
            // quiet is up for this one write. Afterwards the axis is marked as not dirty and as
            // seen at the value read back from the parameter, which can differ slightly from the
            // one written, so the engine's record agrees with the parameter.
            engine.quiet = true;
            p->setValueNotifyingHost(start[static_cast<std::size_t>(a)]);
            engine.quiet = false;
            engine.axisDirty[static_cast<std::size_t>(a)] = false;
            engine.axisSeen[static_cast<std::size_t>(a)] = p->getValue();
        }
    }
    engine.touched.clear();
    // The panel's timer compares this number and does a full refresh at its next tick.
    ++engine.revision;
}

// Over a bar the wheel moves that bar; over the field it moves Z, or W with Shift. In corner mode
// the bars are empty and the field is left out, so the axis stays -1 and nothing is written.
void Panel::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto at = e.getPosition();
    int axis = -1;
    if (zBar.contains(at))
        axis = 2;
    else if (wBar.contains(at))
        axis = 3;
    else if (padArea.contains(at) && !engine.isCorners())
        axis = e.mods.isShiftDown() ? 3 : 2;
    if (axis < 0)
        return;
    // The larger movement counts, because some systems turn a Shift + wheel into a horizontal
    // scroll and report it in deltaX.
    const float step = std::abs(wheel.deltaY) > std::abs(wheel.deltaX) ? wheel.deltaY : wheel.deltaX;
    // A wheel step of 0.1 moves the axis by 0.05.
    writeAxis(axis, axisValue(axis) + step * 0.5f);
}

// Returning false lets the key travel on to the parent component, which happens for other keys,
// for ESC with a modifier and when no close handler is set. The handler may destroy the panel, so
// no member is used after it.
bool Panel::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey || key.getModifiers().isAnyModifierKeyDown() ||
        !onClose)
        return false;
    onClose();
    return true;
}

// --- buttons ---

void Panel::pressDirection(int corner)
{
    closeTouch();
    engine.set(propertyKey("d", corner), !engine.cornerDown(corner));
    // A changed direction means the pad no longer matches the template it came from, so the shown
    // template name is dropped. Choosing a target and RANDOM do the same.
    engine.set("template", juce::String());
    refresh();
}

void Panel::pressReset()
{
    // The drive is stopped first, or it would go on moving the dot that is being centred.
    engine.setDrive(false);
    closeTouch();
    writeAxis(0, 0.5f);
    writeAxis(1, 0.5f);
    const bool corners = engine.isCorners();
    for (int axis = 2; axis < kNumAxes; ++axis)
    {
        // In corner mode Z and W have no axis target to take a default from and go to 0. In axes
        // mode a target whose default is 0.7 puts its bar at 70%.
        const int t = corners ? -1 : engine.axisTarget(axis);
        writeAxis(axis, t >= 0 ? defaultOf(t) : 0.0f);
    }
    // Ends a touch in case the axis writes above opened one, so that no touch is left open without
    // a hand on the pad.
    closeTouch();
    sayText("PAD  |  RESET  |  THE DOT IN THE MIDDLE, Z / W TO DEFAULT, DRIVE OFF");
    refresh();
}

void Panel::pressRandom()
{
    if (engine.offerRandom)
    {
        std::vector<int> pool;
        // Leaves out switches and short choice lists, which have fewer than 17 steps.
        for (int p = 0; p < static_cast<int>(engine.targets.size()); ++p)
            if (engine.targets[static_cast<std::size_t>(p)]->getNumSteps() >= 17)
                pool.push_back(p);

        // Four different targets are needed; with a smaller pool the pad keeps what it has.
        if (pool.size() >= static_cast<std::size_t>(kNumAxes))
        {
            // A Fisher-Yates shuffle: the last of the first n entries is swapped with one drawn
            // from 0..n-1, itself included, then n shrinks. Taking the first four afterwards gives
            // four different targets without having to check for repeats.
            for (int n = static_cast<int>(pool.size()); n >= 2; --n)
                std::swap(pool[static_cast<std::size_t>(n - 1)],
                          pool[static_cast<std::size_t>(random.nextInt(n))]);

            closeTouch();
            const bool corners = engine.isCorners();
            juce::StringArray names;
            for (int u = 0; u < kNumAxes; ++u)
            {
                const int t = pool[static_cast<std::size_t>(u)];
                // Stores the parameter's ID, not its position, so the saved pad does not depend on
                // the order of the target list. Only the current mode's four slots are replaced.
                engine.set(propertyKey(corners ? "c" : "t", u),
                           engine.targets[static_cast<std::size_t>(t)]->getParameterID());
                if (corners)
                    engine.set(propertyKey("d", u), random.nextBool());
                names.add(targetName(t));
            }
            engine.set("template", juce::String());
            sayText("PAD  |  RANDOM  |  " + names.joinIntoString(" / "));
        }
    }
    refresh();
}

void Panel::showChoice(juce::Button& under, const juce::String& title, int count, int current,
                       juce::String (*name)(int), std::function<void(int)> action)
{
    juce::PopupMenu menu;
    menu.addSectionHeader(title);
    // Ids start at 1 because a dismissed menu returns 0; the callback takes the 1 off again.
    for (int i = 0; i < count; ++i)
        menu.addItem(1 + i, name(i), true, i == current);
    juce::Component::SafePointer<Panel> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&under),
                       [self, action = std::move(action)](int r)
                       {
                           // This check has to come before the action, which holds a bare pointer
                           // to the panel.
                           if (self == nullptr || r <= 0)
                               return;
                           action(r - 1);
                           self->refresh();
                       });
}

// --- the target menu ---

juce::PopupMenu Panel::targetMenu(int slot)
{
    const bool corners = engine.isCorners();
    const int current = engine.target(slot);
    juce::PopupMenu menu;
    if (corners)
    {
        menu.addSectionHeader("CORNER " + cornerLetter(slot));
    }
    else
    {
        static constexpr const char* kWhere[kNumAxes] = {" (left / right)", " (down / up)",
                                                         " (the bar at the pad's right, or scroll)",
                                                         " (the bar at the pad's left, or Shift+scroll)"};
        const auto letter = axisLetter(slot);
        menu.addSectionHeader(letter + kWhere[std::clamp(slot, 0, kNumAxes - 1)]);
        // Offered in axes mode alone: there a slot is an axis parameter that MIDI can be linked
        // to, while a corner slot is not.
        menu.addItem(kMidiLearnItem, "MIDI LEARN " + letter + "  -  right-click the pad for all four");
    }
    menu.addItem(kNothingItem, "NOTHING", true, current < 0);
    menu.addSeparator();

    // Grouped by section, each group where its section first appears.
    juce::StringArray sections;
    std::vector<juce::PopupMenu> groups;
    for (int p = 0; p < static_cast<int>(engine.targets.size()); ++p)
    {
        // Without a sectionOf hook, all targets fall into one unnamed section, which the code
        // below turns into a flat list.
        const auto section = engine.sectionOf ? engine.sectionOf(p) : juce::String();
        int g = sections.indexOf(section);
        if (g < 0)
        {
            // sections and groups grow together, so one index serves both.
            g = sections.size();
            sections.add(section);
            groups.emplace_back();
        }
        groups[static_cast<std::size_t>(g)].addItem(1 + p, targetName(p), true, p == current);
    }
    if (sections.size() == 1 && sections[0].isEmpty())
    {
        // Copies the single group's items into the main menu, ids and ticks included, so the
        // results read the same with or without submenus.
        for (juce::PopupMenu::MenuItemIterator it(groups.front()); it.next();)
            menu.addItem(it.getItem());
    }
    else
    {
        for (int g = 0; g < sections.size(); ++g)
            menu.addSubMenu(sections[g].isEmpty() ? juce::String("OTHER") : sections[g],
                            groups[static_cast<std::size_t>(g)]);
    }
    return menu;
}

void Panel::showTargetMenu(int slot)
{
    juce::Component::SafePointer<Panel> self(this);
    auto& button = targetButtons[static_cast<std::size_t>(std::clamp(slot, 0, kNumAxes - 1))];
    targetMenu(slot).showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&button),
                                   [self, slot](int r)
                                   {
                                       if (self != nullptr)
                                           self->targetChosen(slot, r);
                                   });
}

// The two special ids are sorted out before the result is taken as a position. MIDI LEARN returns
// early, since it changes neither the target nor the template name.
void Panel::targetChosen(int slot, int result)
{
    if (result <= 0)
        return;
    if (result == kMidiLearnItem)
    {
        if (midiMenu)
            midiMenu({slot}, "PAD " + axisLetter(slot),
                     &targetButtons[static_cast<std::size_t>(std::clamp(slot, 0, kNumAxes - 1))]);
        return;
    }
    const int t = result == kNothingItem ? -1 : result - 1;
    closeTouch();
    const bool inside = t >= 0 && t < static_cast<int>(engine.targets.size());
    // NOTHING and a position beyond the list both store an empty ID.
    engine.set(propertyKey(engine.isCorners() ? "c" : "t", slot),
               inside ? engine.targets[static_cast<std::size_t>(t)]->getParameterID() : juce::String());
    engine.set("template", juce::String());
    refresh();
}

// --- templates ---

juce::PopupMenu Panel::templatesMenu(const std::vector<Template>& yours)
{
    const auto current = engine.templateName();
    juce::PopupMenu menu;
    menu.addSectionHeader("PAD TEMPLATES");
    for (std::size_t i = 0; i < engine.templates.size(); ++i)
        menu.addItem(1 + static_cast<int>(i), factoryItemName(engine.templates[i]), true,
                     engine.templates[i].name == current);
    if (!yours.empty())
    {
        menu.addSectionHeader("YOURS");
        juce::PopupMenu remove;
        for (std::size_t j = 0; j < yours.size(); ++j)
        {
            menu.addItem(kYoursItem + static_cast<int>(j), yours[j].name, true, yours[j].name == current);
            remove.addItem(kDeleteItem + static_cast<int>(j), yours[j].name);
        }
        menu.addSubMenu("DELETE ONE OF YOURS", remove);
    }
    menu.addSeparator();
    menu.addItem(kSaveItem, "SAVE THIS PAD AS A TEMPLATE...");
    return menu;
}

void Panel::showTemplates()
{
    // The list is kept alive along with the open menu, because the result is an index into the
    // list the menu was built from, even if the stored templates change meanwhile.
    auto yours = std::make_shared<const std::vector<Template>>(engine.userTemplates());
    juce::Component::SafePointer<Panel> self(this);
    templatesMenu(*yours).showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&templatesButton),
                                        [self, yours](int r)
                                        {
                                            if (self != nullptr)
                                                self->templateChosen(r, *yours);
                                        });
}

// The ranges are tested in rising order, so each branch needs just its upper limit: 2003 fails the
// first two tests and deletes entry 3 of `yours`.
void Panel::templateChosen(int result, const std::vector<Template>& yours)
{
    if (result <= 0)
        return;
    if (result < kYoursItem)
    {
        const auto i = static_cast<std::size_t>(result - 1);
        if (i >= engine.templates.size())
            return;
        engine.applyTemplate(engine.templates[i], true);
        sayText("PAD  |  " + engine.templateName());
    }
    else if (result < kDeleteItem)
    {
        const auto j = static_cast<std::size_t>(result - kYoursItem);
        if (j >= yours.size())
            return;
        engine.applyTemplate(yours[j], true);
        sayText("PAD  |  " + engine.templateName());
    }
    else if (result < kSaveItem)
    {
        const auto j = static_cast<std::size_t>(result - kDeleteItem);
        if (j >= yours.size())
            return;
        // The stored list is read again and the entry removed by name. The index belongs to the
        // older list of the menu and could hit another template if the store has changed since.
        auto list = engine.userTemplates();
        const auto name = yours[j].name;
        list.erase(
            std::remove_if(list.begin(), list.end(), [&](const Template& t) { return t.name == name; }),
            list.end());
        engine.writeUserTemplates(list);
        sayText("PAD  |  TEMPLATE DELETED");
    }
    else
    {
        // Returns at once with the dialog still open; saveTemplateAs does its own refresh once a
        // name has been given.
        askTemplateName();
    }
    refresh();
}

void Panel::askTemplateName()
{
    auto* window = new juce::AlertWindow("SAVE THE PAD", "A name for this pad template",
                                         juce::MessageBoxIconType::NoIcon, this);
    window->addTextEditor("name", "MY PAD", {});
    window->addButton("SAVE", 1, juce::KeyPress(juce::KeyPress::returnKey));
    window->addButton("CANCEL", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    window->setAlwaysOnTop(true);

    juce::Component::SafePointer<Panel> self(this);
    juce::Component::SafePointer<juce::AlertWindow> dialog(window);
    // The last argument makes JUCE delete the window once it is dismissed, after the callback has
    // run. So the text can still be read in the callback, and nothing here deletes the window.
    window->enterModalState(true,
                            juce::ModalCallbackFunction::create(
                                [self, dialog](int result)
                                {
                                    if (result != 1 || self == nullptr || dialog == nullptr)
                                        return;
                                    self->saveTemplateAs(dialog->getTextEditorContents("name"));
                                }),
                            true);
}

void Panel::saveTemplateAs(const juce::String& typed)
{
    // Normalised before the comparison, so "my pad " replaces an existing "MY PAD" instead of
    // standing beside it. The replacement goes to the end of the list.
    const auto name = typed.trim().toUpperCase();
    if (name.isEmpty())
        return;

    auto list = engine.userTemplates();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Template& t) { return t.name == name; }),
               list.end());

    // The ids as PAD holds them, both modes' whatever the mode.
    const auto pad = engine.node();
    Template t;
    t.name = name;
    t.corners = engine.isCorners();
    for (int i = 0; i < kNumAxes; ++i)
    {
        const auto k = static_cast<std::size_t>(i);
        // A slot that has not been set reads as an empty string. Storing both sets lets a template
        // saved in one mode bring the other mode's targets with it.
        t.axis[k] = pad.getProperty(juce::Identifier(propertyKey("t", i))).toString();
        t.corner[k] = pad.getProperty(juce::Identifier(propertyKey("c", i))).toString();
        t.down[k] = engine.cornerDown(i);
    }
    list.push_back(t);
    engine.writeUserTemplates(list);
    // Set after the list is written, so the name the pad shows, and the tick in the templates
    // menu, belong to a template that is already stored.
    engine.set("template", name);
    sayText("PAD  |  SAVED AS " + name);
    refresh();
}

} // namespace vorl::pad
