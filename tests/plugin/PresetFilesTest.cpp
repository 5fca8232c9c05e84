// Preset files read into values: this product's own files and FRESKAVI's,
// what is refused (other roots, text that is no document, things at the path
// that are not small regular files), how ids and values are taken, and a
// fixed-seed mutation loop over a file the product saved.

#include "ProcessorHost.h"
#include "TempHome.h"

#include "engines/freskavi/WindParams.h"
#include "engines/karvelin/ParamIndex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>

namespace
{
using vorl::test::ProcessorHost;
using vorl::test::TempHome;
using Processor = VorlKarvelinProcessor;

// These are row indices of the parameter table. They key Case::different, and the helpers below
// look up ids and defaults by them, so the cases follow the table when a row's id or default
// changes.
constexpr int kCutoff = vorl::karvelin::param::cutoff;
constexpr int kKarvelinOn = vorl::karvelin::param::karvelinOn;
constexpr int kNorteLevel = vorl::karvelin::param::wind(0, vorl::freskavi::slotLevel);
// Both arguments count from 0 while the stored id counts from 1, so (0, 2) is the row that "l1a3"
// has to reach.
constexpr int kLane1Act3 = vorl::karvelin::param::stepAct(0, 2); // stored by older versions as "l1a3"

juce::String idOf(int index)
{
    return vorl::karvelin::getParamSpec(index).id;
}

float defaultOf(int index)
{
    return vorl::karvelin::getParamSpec(index).defaultValue;
}

// Raw bytes, so that a case can hold text that is not UTF-8.
std::string param(int index, const std::string& value, const char* type = "PARAM")
{
    // The value goes in without escaping, so a quote or an ampersand in it would change the
    // markup. With type "PARAM" and value "500" the result is <PARAM id="..." value="500"/>.
    std::string out = "<";
    out.append(type).append(" id=\"").append(idOf(index).toStdString());
    out.append("\" value=\"").append(value).append("\"/>");
    return out;
}

// What sits at the preset's path.
enum class Kind
{
    text,
    folder,
    fifo,
    missing,
};

// One row of the table test. When read is false, different is not looked at; when read is true, an
// empty map means that every parameter must come back at its default.
struct Case
{
    const char* what;
    Kind kind;
    std::string text;
    bool read;                      // whether values come back
    std::map<int, float> different; // values that are not the row's default
};
} // namespace

TEST(PresetFiles, TheFolderLiesInTheProductFolderAndIsNotCreated)
{
    TempHome home;
    const juce::File folder = Processor::getUserPresetFolder();
    EXPECT_EQ(
        folder,
        home.music().getChildFile("Keloran Works").getChildFile("VORL KARVELIN").getChildFile("Presets"));
    // Asking for the path must have no side effect on disk.
    EXPECT_FALSE(folder.exists());
}

TEST(PresetFiles, EachKindOfFileGivesItsValuesOrNothing)
{
    const std::string own = "<VORL_KARVELIN presetName=\"MINE\">";
    // The sibling root turns kKarvelinOn to 0 although the file does not mention it, and a value
    // in the file overrides that: the case that writes 1 expects no difference, so 1 is also the
    // default. The three non-finite texts fail in different ways: "nan" is no number, 1e99999
    // overflows even a double, and 1e39 fits a double but exceeds the float maximum of about
    // 3.4e38.
    const Case cases[] = {
        {"own file",
         Kind::text,
         own + param(kCutoff, "1234.5") + param(kNorteLevel, "0.25") + "<RACK/></VORL_KARVELIN>",
         true,
         {{kCutoff, 1234.5f}, {kNorteLevel, 0.25f}}},
        {"own file, a child of any type",
         Kind::text,
         own + param(kCutoff, "777", "ANYTHING") + "</VORL_KARVELIN>",
         true,
         {{kCutoff, 777.0f}}},
        {"own file without parameters gives the defaults", Kind::text, "<VORL_KARVELIN/>", true, {}},
        {"sibling file: THE KARVELIN off",
         Kind::text,
         std::string("<VORL_FRESKAVI>") + param(kNorteLevel, "0.5") + "</VORL_FRESKAVI>",
         true,
         {{kKarvelinOn, 0.0f}, {kNorteLevel, 0.5f}}},
        {"sibling file that turns THE KARVELIN on",
         Kind::text,
         std::string("<VORL_FRESKAVI>") + param(kKarvelinOn, "1") + "</VORL_FRESKAVI>",
         true,
         {}},
        {"other root",
         Kind::text,
         std::string("<VORL_OTHER>") + param(kCutoff, "100") + "</VORL_OTHER>",
         false,
         {}},
        {"empty file", Kind::text, "", false, {}},
        {"not XML", Kind::text, "cutoff=100", false, {}},
        {"not UTF-8", Kind::text, "<VORL_KARVELIN name=\"\xff\"/>", false, {}},
        {"a legacy id",
         Kind::text,
         own + "<PARAM id=\"l1a3\" value=\"2\"/></VORL_KARVELIN>",
         true,
         {{kLane1Act3, 2.0f}}},
        {"out-of-range values stay as written",
         Kind::text,
         own + param(kCutoff, "1e7") + param(kNorteLevel, "-3") + "</VORL_KARVELIN>",
         true,
         {{kCutoff, 1.0e7f}, {kNorteLevel, -3.0f}}},
        {"the later of two wins",
         Kind::text,
         own + param(kCutoff, "500") + param(kCutoff, "600") + "</VORL_KARVELIN>",
         true,
         {{kCutoff, 600.0f}}},
        {"not finite takes the default",
         Kind::text,
         own + param(kCutoff, "nan") + param(kNorteLevel, "1e99999") + param(kKarvelinOn, "1e39") +
             "</VORL_KARVELIN>",
         true,
         {}},
        {"unknown ids, children without a value and nested children are skipped",
         Kind::text,
         own + "<PARAM id=\"nothing\" value=\"5\"/><PARAM id=\"" + idOf(kCutoff).toStdString() +
             "\"/><VARIATIONS>" + param(kNorteLevel, "0.1") + "</VARIATIONS></VORL_KARVELIN>",
         true,
         {}},
        {"a folder", Kind::folder, {}, false, {}},
        {"a FIFO", Kind::fifo, {}, false, {}},
        {"no file", Kind::missing, {}, false, {}},
    };

    // The home is declared before the host so that it is in place when the processor is built and
    // is destroyed only after it.
    TempHome home;
    ProcessorHost host;
    // The const reference makes the compiler check that reading a preset file needs no mutable
    // processor.
    const auto& p = *host;
    // The counter gives each case a path of its own, so a folder or FIFO left by one case cannot
    // stand in the way of the next, and the missing case finds nothing at its path.
    int n = 0;
    for (const auto& c : cases)
    {
        const juce::File file = home.folder.getChildFile("case" + juce::String(n++) + ".karvelin");
        switch (c.kind)
        {
        case Kind::text:
            ASSERT_TRUE(file.replaceWithData(c.text.data(), c.text.size())) << c.what;
            break;
        case Kind::folder:
            ASSERT_TRUE(file.createDirectory().wasOk());
            break;
        case Kind::fifo:
            // A plain open of a FIFO for reading blocks until a writer appears. None ever does
            // here, so a reader that did this would hang the test instead of failing it.
            ASSERT_EQ(::mkfifo(file.getFullPathName().toRawUTF8(), 0600), 0);
            break;
        case Kind::missing:
            break;
        }

        const auto values = p.filePresetValues(file);
        ASSERT_EQ(values.has_value(), c.read) << c.what;
        if (!values)
            continue;
        // Every row is compared, not just the ones the file names, so a value that lands in the
        // wrong row fails too.
        for (int i = 0; i < Processor::kNumParams; ++i)
        {
            const auto found = c.different.find(i);
            // Exact comparison works because the numbers expected from the files, such as 1234.5
            // and 0.25, have exact float representations, and defaults must come back untouched.
            EXPECT_EQ((*values)[static_cast<std::size_t>(i)],
                      found != c.different.end() ? found->second : defaultOf(i))
                << c.what << ", row " << i;
        }
    }
}

TEST(PresetFiles, AFileOverTheSizeLimitIsNotRead)
{
    TempHome home;
    ProcessorHost host;
    const juce::File file = home.folder.getChildFile("large.karvelin");
    juce::String text = "<VORL_KARVELIN>" + juce::String(param(kCutoff, "700"));
    // Each pad is 6 bytes and the division drops at most 5, which the root tags alone make up for.
    // With a limit of 1000 there would be 166 pads, 996 bytes, and the two root tags add 31. The
    // document stays well-formed with an accepted root, leaving its size as the reason for
    // refusal.
    text += juce::String::repeatedString("<PAD/>", static_cast<int>(vorl::MidiMap::kMaxFileBytes / 6));
    text += "</VORL_KARVELIN>";
    ASSERT_TRUE(file.replaceWithText(text));
    EXPECT_FALSE(host->filePresetValues(file).has_value());
}

TEST(PresetFiles, AFileTheProductSavedGivesBackEveryValue)
{
    TempHome home;
    ProcessorHost host;
    auto& p = *host;
    juce::Random random(0x5eed);
    // A draw from 0 to 1 converted by the parameter itself stays within that parameter's range.
    // The host takes plain values and normalises them again.
    for (int i = 0; i < Processor::kNumParams; ++i)
        host.set(i, p.params[static_cast<std::size_t>(i)]->convertFrom0to1(random.nextFloat()));
    p.selectVariation(2); // a VARIATIONS child with values of its own
    // Taken after the variation is selected, so that it describes the same state that is saved
    // below.
    const auto expected = p.presentValues();

    const juce::File file = home.folder.getChildFile("saved.karvelin");
    ASSERT_TRUE(p.makeStateTree().createXml()->writeTo(file));

    const auto values = p.filePresetValues(file);
    ASSERT_TRUE(values.has_value());
    // The values have passed through decimal text, so a difference of a few units in the last
    // place is accepted.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ((*values)[i], expected[i]) << "row " << i;
}

TEST(PresetFiles, MutatedFilesGiveNothingOrFiniteValues)
{
    TempHome home;
    ProcessorHost host;
    auto& p = *host;
    const juce::MemoryBlock original = [&]
    {
        juce::MemoryOutputStream out;
        p.makeStateTree().createXml()->writeTo(out);
        return out.getMemoryBlock();
    }();

    const juce::File file = home.folder.getChildFile("mutated.karvelin");
    // With a fixed seed the edits are the same on every run, so a reported round number can be
    // reproduced.
    juce::Random random(0x5eed);
    const char* noise[] = {"<",
                           ">",
                           "\"",
                           "=",
                           " ",
                           "&",
                           "&#0;",
                           "nan",
                           "-",
                           "1e9999999999",
                           "\xff",
                           "\0",
                           "VORL_FRESKAVI",
                           "id=\"",
                           "value=\"",
                           "/>",
                           "<![CDATA[",
                           "<?x?>"};
    int read = 0;
    for (int round = 0; round < 1500; ++round)
    {
        // Each round starts from the intact file, so damage does not pile up from round to round.
        juce::MemoryBlock block = original;
        // Makes one to four edits, each applied to the result of the one before.
        for (int e = 1 + random.nextInt(4); e > 0; --e)
        {
            // Pointer and size are fetched again for each edit because setSize and insert can move
            // the data and change its length.
            auto* bytes = static_cast<char*>(block.getData());
            const int size = static_cast<int>(block.getSize());
            // nextInt needs a positive bound, and an earlier cut at position 0 can leave the block
            // empty.
            const int at = size > 0 ? random.nextInt(size) : 0;
            switch (random.nextInt(4))
            {
            case 0:
                if (size > 0)
                    bytes[at] = static_cast<char>(random.nextInt(256));
                break;
            case 1:
                // Cuts the file off at the chosen position, as an interrupted write would.
                block.setSize(static_cast<std::size_t>(at));
                break;
            case 2:
            {
                const char* word = noise[random.nextInt(static_cast<int>(std::size(noise)))];
                // strlen gives 0 for the "\0" entry, so the minimum of 1 is what gets its NUL byte
                // inserted.
                block.insert(word, std::max<std::size_t>(1, std::strlen(word)), static_cast<std::size_t>(at));
                break;
            }
            default:
                // Numbers broken in place keep the document well-formed.
                for (int i = at; i < std::min(size, at + 400); ++i)
                    if (bytes[i] >= '0' && bytes[i] <= '9')
                    {
                        // Only the first digit found within 400 bytes is replaced, by one of the
                        // six characters listed. A value of 0.25 hit at its first digit can become
                        // 9.25, which still parses, or n.25, which does not.
                        bytes[i] = "9-e.0n"[random.nextInt(6)];
                        break;
                    }
            }
        }
        ASSERT_TRUE(file.replaceWithData(block.getData(), block.getSize()));

        const auto values = p.filePresetValues(file);
        // Refusing a damaged file is a valid outcome; only files that are accepted have their
        // values checked.
        if (!values)
            continue;
        ++read;
        for (std::size_t i = 0; i < values->size(); ++i)
            ASSERT_TRUE(std::isfinite((*values)[i])) << "round " << round << ", row " << i;
    }
    // Without this floor, a reader that refused every file would pass, since the finiteness check
    // would never run.
    EXPECT_GT(read, 100) << "the loop should mostly reach the value reader";
}
