// The plug-in state block: what a round trip brings back, the block's format,
// the reader's fixtures (refused blocks, defaults, clamps, skipped entries,
// old ids, numbers that are not finite), the values text under a foreign
// locale, a fixed-seed mutation loop and state calls from a host's thread.

#include "ProcessorHost.h"
#include "TempHome.h"

#include "engines/freskavi/RackTree.h"
#include "plugin/gate/TextGate.h"
#include "sounds/KarvelinPresets.h"

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ParamIndex.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <functional>
#include <locale>
#include <thread>

namespace
{
using vorl::test::ProcessorHost;
using Processor = VorlKarvelinProcessor;

// Drives whole processors through their state calls and compares what comes out. The tests mostly
// start from fillEverything, take a block with stateOf and hand it to another processor with load;
// hand-made blocks come from blockOf, and textOf and treeOf open written ones. Results are checked
// on live fields, with a tolerance where numbers passed through text, or byte for byte with
// differenceOf. A block loaded on another thread reaches the parameters at once but the tree only
// when timerCallback runs on the message thread, so the thread tests call it before they look at
// the tree or the history.
constexpr int kWindValue =
    vorl::karvelin::param::wind(0, vorl::freskavi::slotOscPitch); // NORTE OSC PITCH, real -36..36
// The loops over the wind rows run from kFirstWindParam up to and including this row.
constexpr int kLastValue = vorl::karvelin::param::toFilter(3);
constexpr int kArpOn = vorl::karvelin::param::wind(3, vorl::freskavi::slotArpOn); // then its mode and rate
constexpr int kOldIdRow = vorl::karvelin::param::stepAct(0, 2); // stored as "l1a3" by older versions
// A row below the wind rows. A variation slot takes it from the parameters and ignores a stored
// value, while a shore reads it from its own text, so the tests use it to tell the two readers
// apart.
constexpr int kKarvelinValue = vorl::karvelin::param::slop;

const juce::String& idOf(int index)
{
    return vorl::karvelin::getParamSpec(index).id;
}

float defaultOf(int index)
{
    return vorl::karvelin::getParamSpec(index).defaultValue;
}

// Goes through getParameters rather than params, so the index may also be one of the pad axes that
// follow the table rows. The value is converted from its 0..1 position, which can differ from the
// stored plain value in the last digits; hence the tolerances in many callers. An index whose
// parameter is of another type throws, since the cast is to a reference.
float plain(Processor& p, int index)
{
    auto& param = dynamic_cast<juce::RangedAudioParameter&>(*p.getParameters()[index]);
    return param.convertFrom0to1(param.getValue());
}

juce::MemoryBlock stateOf(Processor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

void load(Processor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

// A block in the framework's wrapper around `text`, with `length` in place of
// the text's length when given.
juce::MemoryBlock blockOf(const juce::String& text, std::optional<juce::uint32> length = {})
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    // The stream writes integers with the low byte first, so this becomes the bytes 56 43 32 21
    // that the format test looks for.
    out.writeInt(0x21324356);
    // The length counts UTF-8 bytes, not characters, and leaves out the eight header bytes and the
    // closing zero. A text of 100 bytes gives a block of 109 with 100 stored here.
    out.writeInt(static_cast<int>(length.value_or(static_cast<juce::uint32>(text.getNumBytesAsUTF8()))));
    out.write(text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte(0);
    // The stream may have grown the block beyond what was written. Flushing trims it to the
    // written size before it is returned, which matters because the tests work from the block's
    // exact size.
    out.flush();
    return block;
}

// Skips the four magic and four length bytes and drops the closing zero, hence 8 and 9. It ignores
// the stored length and needs a block of at least nine bytes.
juce::String textOf(const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8(static_cast<const char*>(block.getData()) + 8,
                                  static_cast<int>(block.getSize()) - 9);
}

// Empty when the blocks are equal, else where they first part and the bytes
// around it.
std::string differenceOf(const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    if (a == b)
        return {};
    const std::string x(static_cast<const char*>(a.getData()), a.getSize());
    const std::string y(static_cast<const char*>(b.getData()), b.getSize());
    std::size_t at = 0;
    // Stops at the end of the shorter block, so when one is the start of the other the difference
    // is reported at the shorter one's size.
    while (at < x.size() && at < y.size() && x[at] == y[at])
        ++at;
    // Shows up to 60 bytes before the difference and 100 in all: a difference at 200 prints bytes
    // 140 to 239, one at 30 prints from 0. The start never lies past the end of either text, so
    // neither substr can throw.
    const std::size_t from = at > 60 ? at - 60 : 0;
    return "sizes " + std::to_string(x.size()) + " and " + std::to_string(y.size()) +
           ", first difference at " + std::to_string(at) + ": [" + x.substr(from, 100) + "] against [" +
           y.substr(from, 100) + "]";
}

// The root of a written block, parsed through the gate; invalid if none.
juce::ValueTree treeOf(const juce::MemoryBlock& block)
{
    // The sizes are unsigned, so without this check a block shorter than nine bytes would make the
    // subtraction below wrap to a huge length.
    if (block.getSize() <= 9)
        return {};
    const auto xml =
        vorl::freskavi::parseXmlSafely(static_cast<const char*>(block.getData()) + 8, block.getSize() - 9);
    return xml != nullptr ? juce::ValueTree::fromXml(*xml) : juce::ValueTree();
}

juce::ValueTree midiMapOf(const juce::String& links)
{
    return juce::ValueTree::fromXml("<MIDI_MAP version=\"1\">" + links + "</MIDI_MAP>");
}

// (channel, controller, target) of every link.
std::vector<std::array<int, 3>> linksOf(Processor& p)
{
    std::vector<std::array<int, 3>> out;
    for (const auto& link : p.midiMap->getLinks())
        out.push_back({link.channel, link.number, link.target});
    return out;
}

// A sound with something in every part the state carries.
void fillEverything(ProcessorHost& host)
{
    // The link on channel 2, controller 7 matters beyond this helper: the reader test expects
    // exactly this one to survive a block that has no MIDI_MAP.
    auto& p = *host;
    p.midiMap->fromTree(midiMapOf("<LINK channel=\"2\" cc=\"7\" param=\"" + idOf(kWindValue) + "\"/>"),
                        false);
    // The seed is fixed, so each filled host gets the same values and a failure can be repeated.
    juce::Random random(0x5eed);
    for (int i = 0; i < Processor::kNumHostParams; ++i)
    {
        auto* param = dynamic_cast<juce::RangedAudioParameter*>(p.getParameters()[i]);
        param->setValueNotifyingHost(random.nextFloat());
    }
    // The pad engine made the PAD node; the state carries it as it stands.
    auto padNode = p.parameters.state.getChildWithName("PAD");
    padNode.setProperty("mode", 2, nullptr);
    padNode.setProperty("name", "Corner Walk", nullptr);
    p.rack = vorl::karvelin::getFactoryPresets()[130].rack;
    p.publish();
    p.selectVariation(3);
    // host.set takes a plain value, so the position 0.123 is converted first. It is set while
    // variation 3 is current; 6 is selected last and is the current variation the round trip
    // expects back.
    host.set(kWindValue, p.params[kWindValue]->convertFrom0to1(0.123f));
    p.selectVariation(6);
    Processor::Shores shores;
    // Only two shores are filled, so the round trip can also check that the empty ones stay empty.
    for (std::size_t i : {2u, 5u})
    {
        Processor::Shore shore{"SHORE " + juce::String(i), p.presentValues()};
        for (int j = 0; j < Processor::kNumParams; ++j)
        {
            const auto& spec = vorl::karvelin::getParamSpec(j);
            // Plain values spread evenly over the row's range: on NORTE OSC PITCH, -36 to 36, a
            // random 0.25 gives -36 + 0.25 * 72 = -18. Nothing is rounded to a step, so a toggle
            // or choice row in a shore may hold a fraction, and the round trip must keep it.
            shore.values[static_cast<std::size_t>(j)] = spec.min + random.nextFloat() * (spec.max - spec.min);
        }
        shores[i] = shore;
    }
    p.putShores(shores);
    // None of the values from here on is the one the reader falls back to (INIT, 0, -1, 0, 0,
    // true, false, 1), so a field that is lost on the way shows up as a difference.
    p.presetName = "Glass Choir";
    p.factory = 77;
    p.shownPage = 2;
    p.focusLayer = 3;
    p.midiChannel = 5;
    p.programChange = false;
    p.midiThru = true;
    p.outChannel = 9;
}

// Six significant digits are off by at most 5 parts in a million, so a relative 1e-5 covers the
// rounding of the values texts: 1234567 is written as 1.23457e+06, 3 away, where about 12 is
// allowed. Below 1 the tolerance stays at 1e-5, so that a value of zero does not demand an exact
// match.
void expectNearSix(float a, float b, int row)
{
    EXPECT_NEAR(a, b, 1.0e-5 * std::max(1.0f, std::abs(b))) << "row " << row;
}
} // namespace

// A state read saves its MIDI map: each test keeps the file in a home of its
// own.
class PluginState : public ::testing::Test
{
    // The framework builds a new fixture for each test, so the home exists before the test's
    // processors and outlives them.
    vorl::test::TempHome home;
};

TEST_F(PluginState, ARoundTripBringsBackTheWholeInstrumentWithAnEmptyHistory)
{
    ProcessorHost a;
    fillEverything(a);
    const auto block = stateOf(*a);

    // Both read the same block, but only b has been used before. Equal bytes from the two at the
    // end show that nothing of b's earlier state leaks into what it writes.
    ProcessorHost b, c;
    b->toggleHold(); // a history to clear
    load(*b, block);
    load(*c, block);

    for (int i = 0; i < Processor::kNumHostParams; ++i)
        expectNearSix(plain(*b, i), plain(*a, i), i);
    EXPECT_EQ(b->parameters.state.getChildWithName("PAD")["name"].toString(), "Corner Walk");
    EXPECT_EQ(b->rack, a->rack);
    EXPECT_EQ(b->currentVariation, 6);
    for (std::size_t s = 0; s < 8; ++s)
    {
        ASSERT_EQ(b->variations[s].has_value(), a->variations[s].has_value()) << "slot " << s;
        if (!a->variations[s])
            continue;
        EXPECT_EQ(b->variations[s]->rack, a->variations[s]->rack);
        // Only the wind rows are compared with the source's slot, since a slot stores no others.
        for (int i = vorl::karvelin::kFirstWindParam; i <= kLastValue; ++i)
            expectNearSix(b->variations[s]->values[static_cast<std::size_t>(i)],
                          a->variations[s]->values[static_cast<std::size_t>(i)], i);
        // Entries 0..412 of a slot come from the parameters.
        EXPECT_EQ(b->variations[s]->values[kKarvelinValue], b->presentValues()[kKarvelinValue]);
    }
    EXPECT_EQ(b->presetName, "Glass Choir");
    EXPECT_EQ(b->factory, 77);
    EXPECT_EQ(b->shownPage, 2);
    EXPECT_EQ(b->focusLayer, 3);
    EXPECT_EQ(b->midiChannel.load(), 5);
    EXPECT_FALSE(b->programChange.load());
    EXPECT_TRUE(b->midiThru.load());
    EXPECT_EQ(b->outChannel.load(), 9);
    for (std::size_t s = 0; s < b->shores.size(); ++s)
    {
        ASSERT_EQ(b->shores[s].has_value(), s == 2 || s == 5) << "shore " << s;
        if (!b->shores[s])
            continue;
        EXPECT_EQ(b->shores[s]->name, a->shores[s]->name);
        for (int i = 0; i < Processor::kNumParams; ++i)
        {
            // fillEverything gave these rows random values too, yet they come back at their
            // defaults. The reader does take HOLD when a shore's text names it, as the reader test
            // shows, so they are left out before the text is written, not while it is read.
            const bool kept = i == vorl::karvelin::param::hold ||
                              (i >= vorl::karvelin::param::mixLock && i <= vorl::karvelin::param::tempo);
            expectNearSix(b->shores[s]->values[static_cast<std::size_t>(i)],
                          kept ? defaultOf(i) : a->shores[s]->values[static_cast<std::size_t>(i)], i);
        }
    }
    EXPECT_EQ(linksOf(*b), linksOf(*a));
    EXPECT_EQ(linksOf(*b).size(), 1u);
    EXPECT_FALSE(b->undoManager.canUndo());

    EXPECT_EQ(stateOf(*b), stateOf(*c)) << "the same block gives the same bytes";
}

// A host may move a parameter with setValue alone (no listener hears of it);
// reading a block must still bring back the stored value, also when it is
// the one the tree last heard of.
TEST_F(PluginState, ParametersMovedSilentlyByTheHostComeBack)
{
    ProcessorHost host;
    auto& p = *host;
    // KEY RESET is a toggle: a host may leave it between its steps, on the
    // side of the stored one.
    namespace param = vorl::karvelin::param;
    for (const int row : {param::seqOn, param::keyReset, param::heatOn, param::heat, kWindValue, kLastValue})
    {
        auto& param = dynamic_cast<juce::RangedAudioParameter&>(*p.getParameters()[row]);
        const float stored = param.getValue();
        const auto block = stateOf(p);
        // The first position stays on the stored value's side of one half, the second is the far
        // end. A toggle stored as 1 is moved to 0.77, which still counts as on, and then to 0. The
        // first case catches a reader that compares only the rounded value and leaves 0.77
        // standing.
        for (const float moved : {stored > 0.5f ? 0.77f : 0.23f, stored > 0.5f ? 0.0f : 1.0f})
        {
            param.setValue(moved);
            p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
            EXPECT_FLOAT_EQ(param.getValue(), stored) << "row " << row << " moved to " << moved;
        }
    }
}

// A block read into a fresh instance and written again gives the same bytes,
// however often, and so does a block read again after a host moved
// parameters with setValue alone: reading keeps each stored plain value
// instead of the one its normalised position maps back to.
TEST_F(PluginState, ReadingAndWritingAgainGivesTheSameBytes)
{
    ProcessorHost source;
    fillEverything(source);
    // Plain values as a host or an older version may have stored them, not
    // only the ones a normalised position maps back to.
    auto tree = treeOf(stateOf(*source));
    juce::Random random(0x7e57);
    // Only rows without a step are changed. The factor of up to 1.0000003 nudges a float by a few
    // of its last places, to numbers that a 0..1 position may not map back to. The limit to
    // range.end is needed because the reader clamps, and a value clamped on reading would be
    // written back as different bytes.
    for (auto child : tree)
        if (const auto* p = source->parameters.getParameter(child["id"].toString()); p != nullptr)
            if (const auto& range = p->getNormalisableRange(); range.interval == 0.0f)
                child.setProperty(
                    "value", std::min(range.end, p->convertFrom0to1(random.nextFloat()) * (1.0f + 3.0e-7f)),
                    nullptr);
    juce::MemoryBlock first;
    juce::AudioProcessor::copyXmlToBinary(*tree.createXml(), first);

    juce::MemoryBlock block = first;
    // Each round reads what the previous one wrote, so a small drift would show in one round or
    // add up over the four.
    for (int round = 0; round < 4; ++round)
    {
        ProcessorHost fresh;
        load(*fresh, block);
        const auto again = stateOf(*fresh);
        EXPECT_EQ(differenceOf(again, block), "") << "round " << round;
        block = again;
    }

    ProcessorHost host;
    auto& p = *host;
    load(p, first);
    const auto firstValues = p.presentValues();
    for (int round = 0; round < 3; ++round)
    {
        // Round 0 moves rows 0, 3, 6 and so on, round 1 starts at row 1 and round 2 at row 2, so
        // after three rounds each parameter has been moved once while its neighbours kept their
        // stored values.
        for (int i = round; i < Processor::kNumHostParams; i += 3)
            p.getParameters()[i]->setValue(random.nextFloat());
        load(p, first);
        EXPECT_EQ(differenceOf(stateOf(p), first), "") << "round " << round;
        // Exact equality on purpose: a value rebuilt from its normalised position could differ in
        // the last bit.
        EXPECT_EQ(p.presentValues(), firstValues) << "round " << round;
    }

    // Read on a host's thread: answered from the tree waiting for the message
    // thread, then from the tree it took, the same bytes.
    ProcessorHost threaded;
    // The thread is joined at once, so nothing runs at the same time; what counts is that the load
    // does not happen on the message thread. The tree then waits until timerCallback below takes
    // it.
    std::thread([&] { load(*threaded, first); }).join();
    EXPECT_EQ(differenceOf(stateOf(*threaded), first), "") << "the tree waiting";
    threaded->timerCallback();
    EXPECT_EQ(differenceOf(stateOf(*threaded), first), "") << "the tree taken";
    EXPECT_EQ(threaded->presentValues(), firstValues);
}

TEST_F(PluginState, TheBlockIsTheXmlWrapperWithOneLineOfText)
{
    ProcessorHost host;
    fillEverything(host);
    const auto block = stateOf(*host);
    const auto* bytes = static_cast<const juce::uint8*>(block.getData());

    // Stops the test here if the block is too short, because the checks below read the header and
    // subtract nine from the size.
    ASSERT_GT(block.getSize(), 9u);
    EXPECT_EQ(std::memcmp(bytes, "\x56\x43\x32\x21", 4), 0);
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), block.getSize() - 9);
    EXPECT_EQ(bytes[block.getSize() - 1], 0);
    const juce::String text = textOf(block);
    EXPECT_EQ(static_cast<std::size_t>(text.getNumBytesAsUTF8()), block.getSize() - 9);
    // The declaration is followed by a space where a line break would usually stand, which keeps
    // the whole text on one line.
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VORL_KARVELIN "));
    EXPECT_FALSE(text.containsAnyOf("\r\n"));

    const auto tree = treeOf(block);
    EXPECT_EQ(tree["version"].toString(), "0.3.12");
    juce::StringArray order;
    for (const auto& child : tree)
        if (!child.hasType("PARAM"))
            order.add(child.getType().toString());
    EXPECT_EQ(order.joinIntoString(" "), "PAD RACK VARIATIONS MIDI_MAP MIDI_SETTINGS MAROLA");
    int params = 0;
    for (const auto& child : tree)
        params += child.hasType("PARAM") ? 1 : 0;
    // The count includes the four pad axes, which are stored as PARAM nodes like the table rows.
    EXPECT_EQ(params, Processor::kNumHostParams);
}

TEST_F(PluginState, RefusedBlocksChangeNothing)
{
    ProcessorHost source;
    fillEverything(source);
    const juce::String text = textOf(stateOf(*source));
    const juce::String foreign = text.replace("VORL_KARVELIN", "OTHER_PRODUCT");

    juce::MemoryBlock eightBytes = blockOf(text);
    eightBytes.setSize(8);
    juce::MemoryBlock wrongMagic = blockOf(text);
    static_cast<char*>(wrongMagic.getData())[0] = 'X';
    // 65 MiB of zeros, one more than the limit, behind the magic and length of a good block.
    juce::MemoryBlock huge(65u << 20, true);
    std::memcpy(huge.getData(), blockOf(text).getData(), 8);

    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases{
        {"8 bytes", eightBytes},
        {"wrong magic", wrongMagic},
        {"L = 0", blockOf(text, 0u)},
        {"L beyond a block cut inside the text",
         [&]
         {
             // The 20 bytes cut off are the closing zero and 19 characters of text. The root's end
             // tag is 16 characters long, so it goes entirely and the root is never closed. The
             // next test shows that the same oversized length is accepted when the text is whole.
             auto cut = blockOf(text, 0xffffffffu);
             cut.setSize(cut.getSize() - 20);
             return cut;
         }()},
        {"not XML", blockOf("<?xml version=\"1.0\"?> <VORL_KARVELIN presetName=\"x\"")},
        {"not UTF-8",
         blockOf(juce::String("<VORL_KARVELIN presetName=\"") + juce::String::charToString(0xe9))},
        {"foreign root", blockOf(foreign)},
        {"larger than 64 MB", huge},
    };

    for (const auto& [name, block] : cases)
    {
        SCOPED_TRACE(name);
        ProcessorHost host;
        // The processor gets a setting that is not the default and one undo step, so a refusal
        // that came only after part of the state was reset, or after the history was cleared,
        // would be noticed.
        host->midiChannel = 3;
        host->toggleHold();
        const auto before = stateOf(*host);
        load(*host, block);
        EXPECT_EQ(stateOf(*host), before);
        EXPECT_TRUE(host->undoManager.canUndo());
    }
    ProcessorHost host;
    // There is nothing to compare: the call only has to return when given no data with a size that
    // claims some.
    host->setStateInformation(nullptr, 100);
}

// A stored length larger than the block is cut to the block: the text there
// is read when it is whole, up to a zero byte inside it or the block's end.
TEST_F(PluginState, ALengthBeyondTheBlockIsCutToTheBlock)
{
    ProcessorHost source;
    fillEverything(source);
    const juce::String text = textOf(stateOf(*source));
    const auto length = static_cast<juce::uint32>(text.getNumBytesAsUTF8());

    // Dropping the last byte leaves the text running right up to the block's end, so the reader
    // has to stop there without finding a zero.
    auto withoutZero = blockOf(text, length + 1000);
    withoutZero.setSize(withoutZero.getSize() - 1);
    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases{
        {"two bytes beyond, the zero byte inside", blockOf(text, length + 2)},
        {"the largest length", blockOf(text, 0xffffffffu)},
        {"no zero byte at the end", withoutZero},
    };
    for (const auto& [name, block] : cases)
    {
        SCOPED_TRACE(name);
        ProcessorHost host;
        load(*host, block);
        EXPECT_EQ(differenceOf(stateOf(*host), stateOf(*source)), "");
    }
}

TEST_F(PluginState, TheReaderDefaultsClampsSkipsAndMigrates)
{
    const juce::String head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
    const auto param = [](const juce::String& id, const juce::String& value)
    { return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>"; };
    const auto wind = [](float v) { return idOf(kWindValue) + "=" + juce::String(v); };

    struct Case
    {
        // The check runs on a processor that was filled first and then read the xml, so a default
        // seen in it was restored by the reader and not merely left over from construction.
        const char* name;
        juce::String xml;
        std::function<void(Processor&)> check;
    };
    const std::vector<Case> cases{
        {"missing children and properties", "<VORL_KARVELIN/>",
         [](Processor& p)
         {
             EXPECT_EQ(p.presetName, "INIT");
             EXPECT_EQ(p.factory, 0);
             EXPECT_EQ(p.shownPage, -1);
             EXPECT_EQ(p.focusLayer, 0);
             EXPECT_EQ(p.rack, vorl::freskavi::makeDefaultRack());
             EXPECT_EQ(p.currentVariation, 0);
             for (const auto& slot : p.variations)
                 EXPECT_FALSE(slot.has_value());
             EXPECT_EQ(p.midiChannel.load(), 0);
             EXPECT_TRUE(p.programChange.load());
             EXPECT_FALSE(p.midiThru.load());
             EXPECT_EQ(p.outChannel.load(), 1);
             EXPECT_FLOAT_EQ(plain(p, kWindValue), defaultOf(kWindValue));
             EXPECT_EQ(linksOf(p), (std::vector<std::array<int, 3>>{{2, 7, kWindValue}}))
                 << "no MIDI_MAP keeps the links";
             for (const auto& shore : p.shores)
                 EXPECT_FALSE(shore.has_value()) << "no MAROLA empties the shores";
         }},
        {"clamps above",
         "<VORL_KARVELIN factory=\"1000\" shownPage=\"7\" focusLayer=\"9\">"
         "<MIDI_SETTINGS channel=\"17\" outChannel=\"99\" programChange=\"0\" thru=\"1\"/>"
         "<VARIATIONS current=\"12\"/></VORL_KARVELIN>",
         [](Processor& p)
         {
             // Each number is limited to its own range instead of being dropped: factory 1000
             // becomes 150, current 12 becomes 7, and both channels stop at 16.
             EXPECT_EQ(p.factory, 150);
             EXPECT_EQ(p.shownPage, 3);
             EXPECT_EQ(p.focusLayer, 3);
             EXPECT_EQ(p.midiChannel.load(), 16);
             EXPECT_EQ(p.outChannel.load(), 16);
             EXPECT_FALSE(p.programChange.load());
             EXPECT_TRUE(p.midiThru.load());
             EXPECT_EQ(p.currentVariation, 7);
         }},
        {"clamps below",
         "<VORL_KARVELIN factory=\"-5\" shownPage=\"-9\" focusLayer=\"x\">"
         "<MIDI_SETTINGS channel=\"-3\" outChannel=\"0\"/></VORL_KARVELIN>",
         [](Processor& p)
         {
             // The lower limits differ: the input channel goes down to 0, the output channel only
             // to 1, and the page to -1. A focusLayer that is not a number reads as 0.
             EXPECT_EQ(p.factory, 0);
             EXPECT_EQ(p.shownPage, -1);
             EXPECT_EQ(p.focusLayer, 0);
             EXPECT_EQ(p.midiChannel.load(), 0);
             EXPECT_EQ(p.outChannel.load(), 1);
         }},
        {"variation indices outside 0..7 and wrong children are skipped",
         "<VORL_KARVELIN><VARIATIONS current=\"2\"><VARIATION index=\"8\" values=\"" + wind(0.1f) +
             "\"/><VARIATION index=\"-1\"/><VARIATION values=\"\"/><OTHER index=\"1\"/>"
             "<VARIATION index=\"2\" values=\"" +
             wind(0.1f) + "\"/><VARIATION index=\"2\" values=\"" + wind(0.2f) +
             "\"/></VARIATIONS></VORL_KARVELIN>",
         [](Processor& p)
         {
             // Index 8, index -1, a missing index and a child of another type each leave no slot.
             // A missing index must not count as 0, or slot 0 would be filled here.
             for (std::size_t s = 0; s < 8; ++s)
                 EXPECT_EQ(p.variations[s].has_value(), s == 2) << "slot " << s;
             ASSERT_TRUE(p.variations[2].has_value());
             EXPECT_FLOAT_EQ(p.variations[2]->values[kWindValue], 0.2f) << "a later slot replaces";
             EXPECT_EQ(p.variations[2]->rack, vorl::freskavi::makeDefaultRack());
             EXPECT_EQ(p.currentVariation, 2);
         }},
        {"values texts: clamps, rows outside the winds, junk pairs, not finite",
         "<VORL_KARVELIN><VARIATIONS><VARIATION index=\"0\" values=\"" + idOf(kWindValue) + "=1e30  " +
             idOf(kKarvelinValue) + "=0.9 nonsense=3 " + idOf(kLastValue) + "=nan " + idOf(kArpOn) + " " +
             idOf(kArpOn + 1) + "=inf " + idOf(kArpOn + 2) +
             "=1e99999999999\"/></VARIATIONS></VORL_KARVELIN>",
         [](Processor& p)
         {
             ASSERT_TRUE(p.variations[0].has_value());
             const auto& v = p.variations[0]->values;
             // 1e30 is outside the range but finite, so it is clamped to the top, 36. The values
             // below that are not finite get the row's default instead.
             EXPECT_EQ(v[kWindValue], vorl::karvelin::getParamSpec(kWindValue).max);
             EXPECT_EQ(v[kKarvelinValue], p.presentValues()[kKarvelinValue]);
             EXPECT_EQ(v[kLastValue], defaultOf(kLastValue));
             const int arpOn = kArpOn;
             // An id with no "=" is not skipped: it reads as zero, limited to the row's range.
             EXPECT_FLOAT_EQ(v[arpOn], std::clamp(0.0f, vorl::karvelin::getParamSpec(arpOn).min,
                                                  vorl::karvelin::getParamSpec(arpOn).max));
             EXPECT_EQ(v[arpOn + 1], defaultOf(arpOn + 1));
             // The exponent is far too large for a float, so this number overflows and is treated
             // like the "inf" before it.
             EXPECT_EQ(v[arpOn + 2], defaultOf(arpOn + 2));
         }},
        {"shores: indices outside 1..7 skipped, old ids and values texts",
         "<VORL_KARVELIN><MAROLA><SHORE index=\"0\" values=\"\"/><SHORE index=\"8\"/><SHORE/>"
         "<OTHER index=\"3\"/><SHORE index=\"4\" name=\"Dusk\" values=\"l1a3=2 " +
             idOf(kWindValue) + "=nan " + idOf(vorl::karvelin::param::hold) +
             "=1\"/></MAROLA></VORL_KARVELIN>",
         [](Processor& p)
         {
             // Shores count from 1, so index 0 is skipped here although it is a valid index for a
             // variation.
             for (std::size_t s = 0; s < p.shores.size(); ++s)
                 EXPECT_EQ(p.shores[s].has_value(), s == 4) << "shore " << s;
             ASSERT_TRUE(p.shores[4].has_value());
             EXPECT_EQ(p.shores[4]->name, "Dusk");
             EXPECT_EQ(p.shores[4]->values[kOldIdRow], 2.0f);
             EXPECT_EQ(p.shores[4]->values[kWindValue], defaultOf(kWindValue));
             EXPECT_EQ(p.shores[4]->values[vorl::karvelin::param::hold], 1.0f)
                 << "a shore reads every row it is given";
             // A row the text does not name gets its default. In a variation the same row would
             // follow the present parameters.
             EXPECT_EQ(p.shores[4]->values[kKarvelinValue], defaultOf(kKarvelinValue));
         }},
        {"an old step-act id and values that are not finite",
         "<VORL_KARVELIN>" + param("l1a3", "2") + param(idOf(kWindValue), "nan") +
             param(idOf(kKarvelinValue), "-inf") + param("padX", "inf") +
             param(idOf(kWindValue + 48), "0.25e0000000000000001") +
             "<MIDI_MAP><LINK channel=\"1\" cc=\"20\" param=\"l1a3\"/></MIDI_MAP></VORL_KARVELIN>",
         [](Processor& p)
         {
             EXPECT_FLOAT_EQ(plain(p, kOldIdRow), 2.0f);
             EXPECT_FLOAT_EQ(plain(p, kWindValue), defaultOf(kWindValue));
             EXPECT_FLOAT_EQ(plain(p, kKarvelinValue), defaultOf(kKarvelinValue));
             // The first index after the table rows is the pad's X axis, whose default is 0.5. Its
             // "inf" is replaced by that default, as in a table row.
             EXPECT_FLOAT_EQ(plain(p, Processor::kNumParams), 0.5f);
             // The exponent is 1 with many zeros in front, so the text means 0.25e1 = 2.5. Judging
             // the exponent by its number of digits would go wrong here.
             EXPECT_NEAR(plain(p, kWindValue + 48), 2.5f, 1.0e-4f);
             int oldIds = 0;
             // The old id must be gone from the tree as well, not just understood: a node left
             // under it would be written into the next state.
             for (const auto& child : p.parameters.state)
                 oldIds += child["id"].toString() == "l1a3" ? 1 : 0;
             EXPECT_EQ(oldIds, 0);
             EXPECT_EQ(linksOf(p), (std::vector<std::array<int, 3>>{{1, 20, kOldIdRow}}));
             EXPECT_TRUE(p.midiMap->defaultFile().existsAsFile()) << "a map from a state is saved";
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProcessorHost host;
        fillEverything(host);
        load(*host, blockOf(head + c.xml));
        // Each of these blocks is accepted, however odd its content, and an accepted block clears
        // the history; a refused one leaves it alone.
        EXPECT_FALSE(host->undoManager.canUndo());
        c.check(*host);
    }
}

TEST_F(PluginState, ValuesTextsUseThePointUnderAForeignLocale)
{
    struct Comma final : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    // The locale takes ownership of the new facet. A locale built this way has no name, so the C
    // library's locale is set separately below; number formatting may go through either.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Comma));
    // Copied into a string because a later setlocale call may overwrite the text this pointer
    // refers to.
    const std::string previousC = std::setlocale(LC_ALL, nullptr);
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;

    ProcessorHost host;
    auto& p = *host;
    p.selectVariation(1);
    // Written straight into the slot, past any range check, to get three forms of number: a plain
    // decimal, one large enough for thousands separators and one small enough for an exponent.
    p.variations[1]->values[kWindValue] = 0.55f;
    p.variations[1]->values[kWindValue + 1] = 1234567.0f;
    p.variations[1]->values[kWindValue + 2] = 0.00005f;
    const auto block = stateOf(p);

    // Restored before the checks so they run under the normal locale. The C locale comes last,
    // since std::locale::global may change it too when the locale it is given has a name.
    std::locale::global(previous);
    std::setlocale(LC_ALL, previousC.c_str());

    // getChild goes by position, not by the index property: slot 0 is written first, then slot 1.
    const juce::String values = treeOf(block).getChildWithName("VARIATIONS").getChild(1)["values"].toString();
    // The space in the pattern is part of the check: it shows that the number ends there, with no
    // padding zeros after 0.55.
    EXPECT_TRUE(values.contains(idOf(kWindValue) + "=0.55 ")) << (german ? "de_DE" : "numpunct only");
    EXPECT_TRUE(values.contains(idOf(kWindValue + 1) + "=1.23457e+06 "));
    EXPECT_TRUE(values.contains(idOf(kWindValue + 2) + "=5e-05 "));
    EXPECT_FALSE(values.contains(","));
}

// The largest block the reader accepts comes back whole: read, written again
// and read once more it gives the same bytes. Its texts are made of
// characters XML writes as references of several bytes (a tab as "&#9;", ">"
// as "&gt;", "\xdf\xbf" as "&#2047;"), in every text the state stores and in
// properties and children of another version, up to the reader's size limit;
// bounded as they are read, they cannot push the written block past it.
TEST_F(PluginState, TheLargestAcceptedStateComesBackWhole)
{
    ProcessorHost source;
    fillEverything(source);
    auto& s = *source;
    // `head` followed by `count` times `c`.
    const auto run = [](const char* head, std::size_t count, char c)
    { return std::string(head).append(count, c); };
    // One slash and limit minus one times ">" make a path of exactly the longest accepted size,
    // which must survive unshortened.
    const std::string longestPath = run("/", vorl::freskavi::kMaxSamplePathBytes - 1, '>');
    auto rack = s.rack;
    for (auto& patch : rack.patches)
        patch.sample = longestPath;
    rack.patches[1].sample = "@PATH@";
    s.rack = rack;
    for (auto& slot : s.variations)
        slot = Processor::Variation{s.presentValues(), rack};
    Processor::Shores shores;
    // Starts at 1 because the reader skips a shore with index 0.
    for (std::size_t i = 1; i < shores.size(); ++i)
        shores[i] = Processor::Shore{"@SHORE@", s.presentValues()};
    s.putShores(shores);
    s.presetName = "@NAME@";
    s.parameters.state.getChildWithName("PAD").setProperty("template", "@PAD@", nullptr);
    s.midiMap->fromTree(midiMapOf("<CONTROLLER_MAP name=\"@MAP@\"><LINK channel=\"1\" cc=\"9\" param=\"" +
                                  idOf(kWindValue) + "\"/></CONTROLLER_MAP>"),
                        false);

    std::string text = textOf(stateOf(s)).toStdString();
    const auto put = [&text](const std::string& marker, const std::string& with)
    {
        // The search goes on behind the inserted text, so a replacement is never searched itself
        // and the loop ends even if it contained the marker.
        for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + with.size()))
            text.replace(at, marker.size(), with);
    };
    // 2 MiB of tabs would grow to 8 MiB if written back in full, as each becomes the four bytes
    // "&#9;".
    put("@NAME@", std::string(2u << 20, '\t'));
    put("@SHORE@", std::string(256u << 10, '>'));
    std::string wide;
    // 524288 characters of two bytes each make 1 MiB here, and 3.5 MiB when each is written as a
    // seven-byte reference.
    for (int i = 0; i < (1 << 19); ++i)
        wide += "\xdf\xbf";
    put("@PAD@", wide);
    put("@MAP@", std::string(1u << 20, '\t'));
    put("@PATH@", run("/", 1u << 20, '>'));
    put("<PARAM id=\"bend\"", run("<PARAM note=\"", 64u << 10, '\t').append("\" id=\"bend\""));
    const std::string extra = run("<EXTRA note=\"", 4000, '\t').append("\"/>");
    std::string extras;
    // Adds children while one more still keeps the text below the limit, so it ends less than one
    // child short of it and is not refused for its size.
    while (text.size() + extras.size() + extra.size() < vorl::freskavi::kMaxOutsideTextBytes)
        extras += extra;
    text.insert(text.rfind("</VORL_KARVELIN>"), extras);

    ProcessorHost host;
    load(*host, blockOf(juce::String::fromUTF8(text.data(), static_cast<int>(text.size()))));
    // Of the two million tabs 256 are kept. The cut is counted in characters, so the bytes written
    // for them can be several times that.
    EXPECT_EQ(host->presetName.length(), 256);
    EXPECT_TRUE(host->presetName.containsOnly("\t"));
    ASSERT_TRUE(host->shores[3].has_value());
    EXPECT_EQ(host->shores[3]->name.length(), 256);
    EXPECT_EQ(host->rack.patches[0].sample, juce::String(longestPath));
    EXPECT_TRUE(host->rack.patches[1].sample.isEmpty()) << "a path longer than a path can be names no file";

    const auto written = stateOf(*host);
    // Had the long texts been kept whole, the references would have made the written block larger
    // than the one read, and the next read could refuse it.
    EXPECT_LT(written.getSize(), vorl::freskavi::kMaxOutsideTextBytes / 4);
    ProcessorHost again;
    load(*again, written);
    EXPECT_EQ(differenceOf(stateOf(*again), written), "");
}

TEST_F(PluginState, MutatedBlocksNeverBreakTheProcessor)
{
    ProcessorHost source;
    fillEverything(source);
    const auto original = stateOf(*source);

    // One processor takes all the damaged blocks in turn, so harm left behind by an early one can
    // still surface in a later one or in the checks at the end.
    ProcessorHost host;
    juce::Random random(0x5eed);
    const char* noise[] = {"<",        ">",  "\"",           "=",    " ",  "&",         "&#0;",
                           "nan",      "-",  "1e9999999999", "\xff", "\0", "VARIATION", "SHORE",
                           "index=\"", "/>", "<![CDATA["};
    for (int round = 0; round < 3000; ++round)
    {
        // Each round starts again from the intact block; the edits add up only within a round, one
        // to four of them.
        juce::MemoryBlock block = original;
        auto* bytes = static_cast<char*>(block.getData());
        const int edits = 1 + random.nextInt(4);
        for (int e = 0; e < edits; ++e)
        {
            const int size = static_cast<int>(block.getSize());
            const int at = random.nextInt(size);
            switch (random.nextInt(5))
            {
            case 0:
                bytes[at] = static_cast<char>(random.nextInt(256));
                break;
            case 1:
                block.setSize(static_cast<std::size_t>(std::max(0, at)));
                break;
            case 2:
            {
                const char* word = noise[random.nextInt(static_cast<int>(std::size(noise)))];
                // The entry holding a zero byte has a string length of 0, so the minimum of 1 is
                // what gets that byte inserted at all.
                block.insert(word, std::max<std::size_t>(1, std::strlen(word)), static_cast<std::size_t>(at));
                break;
            }
            case 3:
                block.removeSection(static_cast<std::size_t>(at),
                                    static_cast<std::size_t>(random.nextInt(64)));
                break;
            default:
                // Digits keep the text well-formed more often than not.
                for (int i = at; i < std::min(size, at + 200); ++i)
                    if (bytes[i] >= '0' && bytes[i] <= '9')
                    {
                        // Only the first digit found within 200 bytes is replaced, which bends one
                        // number into something like "-", "e" or "n" and leaves the markup around
                        // it intact.
                        bytes[i] = "9-e.0n"[random.nextInt(6)];
                        break;
                    }
            }
            // Resizing, inserting or removing may move the block's memory, so the pointer has to
            // be fetched again before the next edit.
            bytes = static_cast<char*>(block.getData());
        }
        load(*host, block);
    }

    // Whatever the last accepted block left behind, the processor must still give finite audio,
    // write a well-formed state and take the original again.
    const auto& out = host.block(512, 2);
    EXPECT_TRUE(vorl::test::measure(out).finite);
    const auto tree = treeOf(stateOf(*host));
    ASSERT_TRUE(tree.isValid());
    EXPECT_TRUE(tree.hasType("VORL_KARVELIN"));
    load(*host, original);
    EXPECT_EQ(host->presetName, "Glass Choir");
}

TEST_F(PluginState, StateCallsFromAHostThreadWhileTheEditorChangesTheRack)
{
    ProcessorHost host;
    fillEverything(host);
    auto& p = *host;
    const auto block = stateOf(p);

    std::atomic<bool> done{false};
    std::thread hostThread(
        [&]
        {
            for (int i = 0; i < 12; ++i)
            {
                juce::MemoryBlock written;
                p.getStateInformation(written);
                p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
                p.setCurrentProgram(1 + i % 5);
                (void)p.makeStateTree();
            }
            done = true;
        });

    auto a = vorl::freskavi::makeDefaultRack();
    auto b = a;
    // The two racks differ in a single value, so each call in the loop below brings a change and
    // not the rack already in place.
    b.patches[0].modules[2].p[4] = 0.75f;
    // Runs until the host's thread is done, but at least ten times, so the rack is changed even if
    // that thread finishes first.
    for (int i = 0; !done.load() || i < 10; ++i)
    {
        p.changeRack(i % 2 == 0 ? a : b, "RACK");
        p.timerCallback();
    }
    hostThread.join();

    const auto tree = treeOf(stateOf(p));
    EXPECT_TRUE(tree.isValid());
    // Racks compiled along the way must have been let go again: however many changes were made, no
    // more than two may remain.
    EXPECT_LE(p.compiledRacks.size(), 2u);
}

// A host's thread reads states and chooses programs while the message thread
// moves a parameter and lets the tree write its nodes through the undo
// manager, as the tree's timer does: the undo manager is not thread-safe, so
// the host's calls must leave the tree and the history to the message thread
// (finishHostCalls, which the timer runs too).
TEST_F(PluginState, HostThreadStateAndProgramCallsLeaveTheTreeAndHistoryToTheMessageThread)
{
    ProcessorHost host;
    fillEverything(host);
    auto& p = *host;
    const auto block = stateOf(p);

    std::atomic<bool> done{false};
    std::thread hostThread(
        [&]
        {
            // The calls are mixed: a state on each turn, a program from 1 to 7 on every third and
            // a read on every fifth, so they meet the message thread in varying order.
            for (int i = 0; i < 60; ++i)
            {
                load(p, block);
                if (i % 3 == 0)
                    p.setCurrentProgram(1 + i % 7);
                if (i % 5 == 0)
                {
                    juce::MemoryBlock written;
                    p.getStateInformation(written);
                }
            }
            done = true;
        });
    for (int i = 0; !done.load() || i < 10; ++i)
    {
        host.set(kKarvelinValue, i % 2 == 0 ? 0.2f : 0.8f);
        (void)p.parameters.copyState();
        // The timer runs only on every eighth turn, so the host's calls often have to wait, and
        // new ones arrive before earlier ones were taken.
        if (i % 8 == 0)
            p.timerCallback();
    }
    hostThread.join();
    // Takes whatever the host's last calls left waiting, so the steps below start with nothing
    // pending.
    p.timerCallback();

    // One read on the host's thread: the sound has it at once, the state is
    // answered from it, and the history is cleared once the message thread
    // has taken the tree.
    p.loadFactoryPreset(9);
    const float windValue = treeOf(block).getChildWithProperty("id", idOf(kWindValue))["value"];
    const auto stored = [&](const juce::ValueTree& tree)
    { return static_cast<float>(tree.getChildWithProperty("id", idOf(kWindValue))["value"]); };
    std::thread([&] { load(p, block); }).join();
    EXPECT_EQ(p.presetName, "Glass Choir");
    EXPECT_NEAR(plain(p, kWindValue), windValue, 1.0e-4f);
    // The parameter already has the new value here while the tree still holds the preset's, so the
    // two disagree until the timer runs. The state written next must follow the block and not this
    // older tree.
    EXPECT_NE(stored(p.parameters.state), windValue) << "the tree waits for the message thread";
    const auto answered = treeOf(stateOf(p));
    EXPECT_EQ(answered["presetName"].toString(), "Glass Choir");
    EXPECT_EQ(stored(answered), windValue);
    p.timerCallback();
    EXPECT_FALSE(p.undoManager.canUndo());
    EXPECT_EQ(stored(p.parameters.state), windValue);

    // One program on the host's thread: its sound at once, its undo step
    // from the message thread, and one undo brings the state's sound back.
    const auto before = p.presentValues();
    const auto& preset = vorl::karvelin::getFactoryPresets()[5];
    std::thread([&] { p.setCurrentProgram(5); }).join();
    EXPECT_EQ(p.getCurrentProgram(), 5);
    EXPECT_NEAR(plain(p, vorl::karvelin::param::cutoff), preset.values[vorl::karvelin::param::cutoff],
                1.0e-3f * preset.values[vorl::karvelin::param::cutoff]);
    p.timerCallback();
    const auto steps = p.undoManager.getUndoDescriptions();
    // Exactly one step: the state read before cleared the history, so this can only be the program
    // change.
    ASSERT_EQ(steps.size(), 1);
    EXPECT_EQ(vorl::karvelin::ui::HistoryPanel::label(steps[0]), "PRESET  " + preset.name);
    ASSERT_TRUE(p.undoManager.undo());
    EXPECT_EQ(p.presetName, "Glass Choir");
    EXPECT_NEAR(plain(p, vorl::karvelin::param::cutoff), before[vorl::karvelin::param::cutoff],
                1.0e-3f * before[vorl::karvelin::param::cutoff]);
}
