// The MIDI key: what the controller is linked to, the controller maps on
// disk (load one, unload it, undo the last change of the map), forgetting
// every link, the MIDI settings the project keeps (channel, program change)
// and the way to the devices. While a learn is armed the key cancels it.
//
// The controller maps are those `findControllerMaps` lists, with the names it
// read in the same search: each map file is read once per menu, and again
// only when it is chosen. The result checks its id against the list the menu
// was built from.
//
// The Controllers folder opens in the desktop's file browser through a
// program started from an argument list ("xdg-open" and the folder's path),
// never through a shell: the path reaches the program as it is, whatever
// quotes, "$(" or backticks it holds.
//
// Message thread only. The audio thread reads the link tables, the channel
// and the program change switch while they change; every write here is a
// single atomic store per entry (inside the MIDI map's own functions).

#include "ui/editor/KarvelinEditor.h"

namespace
{
using vorl::karvelin::ui::MenuLine;

enum LinkItem : int
{
    forgetAllItem = 1,
    omniItem = 1000, // 1001 .. 1016: CHANNEL 1 .. 16
    programChangeItem = 1020,
    portsItem = 1041,
    hostPortsItem = 1063,
    unloadItem = 2000,
    undoItem = 2001,
    folderItem = 2002,
    firstMapItem = 2010
};
} // namespace

void VorlKarvelinEditor::showMidiLinks()
{
    auto& map = *processor.midiMap;
    if (map.learnTarget.load() >= 0)
    {
        map.learnTarget.exchange(-1);
        say("MIDI LEARN  |  CANCELLED");
        return;
    }

    MapFiles maps;
    auto menu = midiLinksMenu(maps);
    if (openMenu)
        openMenu(menu, &midiKey, [this, maps](int id) { midiLinkChosen(id, maps); });
}

VorlKarvelinEditor::MenuList VorlKarvelinEditor::midiLinksMenu(MapFiles& maps) const
{
    const auto& map = *processor.midiMap;
    MenuList menu;

    menu.push_back(MenuLine::heading("Right-click any knob, switch or fader > MIDI LEARN"));
    const auto links = map.getLinks();
    const auto listed = std::min(links.size(), static_cast<std::size_t>(kMaxListedLinks));
    for (std::size_t i = 0; i < listed; ++i)
    {
        const auto& link = links[i];
        menu.push_back(MenuLine::note(vorl::MidiMap::describeControl(link) + "   >   " +
                                      processor.describeMidiTarget(link.target) +
                                      (link.fromControllerMap ? "   (MAP)" : "")));
    }
    if (links.size() > listed)
        menu.push_back(MenuLine::note("... and " + juce::String(links.size() - listed) + " more"));
    if (links.empty())
        menu.push_back(MenuLine::note("Nothing learned yet"));

    maps = map.findControllerMaps();
    if (maps.size() > static_cast<std::size_t>(kMaxMenuMaps))
        maps.resize(static_cast<std::size_t>(kMaxMenuMaps));

    menu.push_back(MenuLine::heading("CONTROLLER" +
                                     (map.mapName.isNotEmpty() ? "  |  " + map.mapName.toUpperCase() : "")));
    for (std::size_t j = 0; j < maps.size(); ++j)
        menu.push_back(MenuLine::item(firstMapItem + static_cast<int>(j), maps[j].name, true,
                                      maps[j].name == map.mapName));
    if (maps.empty())
        menu.push_back(MenuLine::note("No controller maps yet (Music / Keloran Works / Controllers)"));

    menu.push_back(
        MenuLine::item(unloadItem, "NONE  -  unload the controller map", map.mapName.isNotEmpty()));
    menu.push_back(MenuLine::item(undoItem, "UNDO the last MIDI map change", map.undoSnapshot.isValid()));
    menu.push_back(MenuLine::item(folderItem, "Show the Controllers folder"));

    menu.push_back(MenuLine::separator());
    menu.push_back(MenuLine::note("PROGRAM CHANGE picks a factory preset"));
    menu.push_back(MenuLine::item(forgetAllItem, "Forget all MIDI learn", !links.empty()));

    menu.push_back(MenuLine::separator());
    menu.push_back(MenuLine::heading("MIDI SETTINGS  (kept with the project)"));
    const int channel = processor.midiChannel.load();
    MenuList channels;
    channels.push_back(MenuLine::item(omniItem, "OMNI  (every channel)", true, channel == 0));
    for (int n = 1; n <= vorl::MidiMap::kNumChannels; ++n)
        channels.push_back(MenuLine::item(omniItem + n, "CHANNEL " + juce::String(n), true, channel == n));
    menu.push_back(MenuLine::sub(
        "LISTENS ON:  " + (channel == 0 ? juce::String("OMNI") : juce::String(channel)), channels));
    menu.push_back(MenuLine::item(programChangeItem, "PROGRAM CHANGE PICKS PRESETS", true,
                                  processor.programChange.load()));

    // Only the standalone application's holder sets the device hook.
    if (processor.showDeviceSettings)
        menu.push_back(MenuLine::item(portsItem, "PORTS ...  (the standalone's audio and MIDI devices)"));
    else
        menu.push_back(MenuLine::item(
            hostPortsItem, "PORTS: the host's (in a DAW or any host, the host routes MIDI)", false));
    return menu;
}

void VorlKarvelinEditor::sayMidiSettings()
{
    const int channel = processor.midiChannel.load();
    say("MIDI  |  CHANNEL " + (channel == 0 ? juce::String("OMNI") : juce::String(channel)) +
        "  |  PROGRAM CHANGE " + (processor.programChange.load() ? "ON" : "OFF"));
}

void VorlKarvelinEditor::midiLinkChosen(int id, const MapFiles& maps)
{
    auto& map = *processor.midiMap;

    if (id >= omniItem && id <= omniItem + vorl::MidiMap::kNumChannels)
    {
        processor.midiChannel.store(id - omniItem);
        sayMidiSettings();
    }
    else if (id == programChangeItem)
    {
        processor.programChange.store(!processor.programChange.load());
        sayMidiSettings();
    }
    else if (id == portsItem)
    {
        if (processor.showDeviceSettings)
            processor.showDeviceSettings();
        say("MIDI  |  PORTS");
    }
    else if (id == forgetAllItem)
    {
        map.forgetAll();
        say("MIDI LEARN  |  ALL LINKS FORGOTTEN  |  UNDO IS IN THIS MENU");
    }
    else if (id == unloadItem)
    {
        map.unloadControllerMap();
        say("CONTROLLER  |  NONE  |  YOUR OWN LINKS STAY  |  UNDO IS IN THE MIDI MENU");
    }
    else if (id == undoItem)
    {
        map.undoLastChange();
        say("MIDI  |  UNDONE  |  " +
            (map.mapName.isNotEmpty() ? map.mapName.toUpperCase() : "NO CONTROLLER MAP"));
    }
    else if (id == folderItem)
    {
        showControllersFolder();
    }
    else if (id >= firstMapItem && id < firstMapItem + kMaxMenuMaps)
    {
        const auto j = static_cast<std::size_t>(id - firstMapItem);
        if (j >= maps.size())
            return;
        const auto& file = maps[j].file;
        juce::var json;
        const auto read = vorl::MidiMap::readControllerMap(file, json);
        if (read.failed())
        {
            say("CONTROLLER  |  NOT A VORL MAP: " + read.getErrorMessage().toUpperCase());
            return;
        }
        say("CONTROLLER  |  " + map.loadControllerMap(json, file.getFileNameWithoutExtension()).message);
    }
}

void VorlKarvelinEditor::showControllersFolder()
{
    const auto folder = vorl::MidiMap::controllersFolder();
    bool opened = false;
    if (folder.isDirectory() || folder.createDirectory().wasOk())
    {
#if JUCE_LINUX || JUCE_BSD
        // JUCE's own ways of opening a folder here (startAsProcess,
        // revealToUser) run "/bin/sh -c" over a command line built from the
        // path.
        opened = startProgram && startProgram({"xdg-open", folder.getFullPathName()});
#else
        opened = folder.startAsProcess();
#endif
    }
    say(opened ? "CONTROLLER  |  THE CONTROLLERS FOLDER"
               : "CONTROLLER  |  THE CONTROLLERS FOLDER  |  COULD NOT OPEN IT");
}
