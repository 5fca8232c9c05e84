#include "plugin/gate/TextGate.h"
#include "engines/freskavi/RackTree.h"

#include "fuzz/RackInvariants.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace vorl::freskavi;

namespace
{

std::string nested(const std::string& open, const std::string& close, int levels)
{
    std::string text;

    for (int i = 0; i < levels; ++i)
        text += open;

    for (int i = 0; i < levels; ++i)
        text += close;

    return text;
}

std::string elementWithAttributes(int count, const char* prefix = "a")
{
    std::string text = "<E";

    for (int i = 0; i < count; ++i)
        text.append(" ").append(prefix).append(std::to_string(i)).append("=\"1\"");

    return text + "/>";
}

bool acceptsXml(const std::string& text)
{
    return checkXmlText(text.data(), text.size()).wasOk();
}

bool acceptsJson(const std::string& text)
{
    return checkJsonText(text.data(), text.size()).wasOk();
}

// A stored rack as the product writes it in a preset file: declaration, CR LF
// and attribute lines wrapped at 60 characters.
std::string presetLikeXml()
{
    Rack rack = makeDefaultRack();
    rack.patches[1].sample = juce::String::fromUTF8("/m\xc3\xbcsica/Choir & \"Pad\" <1>.wav");
    rack.morphs.push_back({0, 6, 1, 2, -0.5f});
    const auto xml = rackToTree(rack).createXml();
    return xml->toString().toStdString(); // JUCE's defaults: CR LF, wrapped at 60
}

std::string productLikeJson()
{
    auto* control = new juce::DynamicObject();
    control->setProperty("id", juce::String::fromUTF8("Kn\xc3\xb6"
                                                      "b \"1\"\\"));
    control->setProperty("cc", 74);
    control->setProperty("min", -0.000123456789012345678);
    control->setProperty("max", 1.0e-300);
    control->setProperty("big", juce::int64(-999999999999999999));
    juce::Array<juce::var> controls;
    controls.add(juce::var(control));
    controls.add(juce::var());
    controls.add(true);
    auto* root = new juce::DynamicObject();
    root->setProperty("vorlmap", 1);
    root->setProperty("name", "Desk");
    root->setProperty("controls", controls);
    return juce::JSON::toString(juce::var(root)).toStdString();
}

} // namespace

// The two inputs that break JUCE's XML parser: an over-read on broken UTF-8
// and an endless loop on a processing instruction before text in an element.
TEST(TextGate, RefusesTheInputsThatBreakTheXmlParser)
{
    const char overRead[] = {'\xfc', '<', 'Q', '\xfc'};
    const std::string endless = "<a><?x?>b</a>";
    ASSERT_EQ(endless.size(), 13u);

    EXPECT_FALSE(checkXmlText(overRead, sizeof(overRead)).wasOk());
    EXPECT_EQ(parseXmlSafely(overRead, sizeof(overRead)), nullptr);
    EXPECT_FALSE(acceptsXml(endless));
    EXPECT_EQ(parseXmlSafely(juce::String(endless)), nullptr);
    EXPECT_TRUE(
        checkXmlText(endless.data(), endless.size()).getErrorMessage().contains("processing instruction"));

    // Texts that end inside a construct the gate looks ahead for, in buffers
    // of exactly their size (the sanitizer build sees any read beyond).
    for (const std::string text :
         {"<.x:>?b<", "<a><!DOCTY", "<a>&#x10", "<a b='&am", "<a><![CDA", "<!-", "<?x"})
    {
        const std::vector<char> exact(text.begin(), text.end());
        EXPECT_FALSE(checkXmlText(exact.data(), exact.size()).wasOk()) << text;
    }

    const std::pair<std::string, bool> json[] = {
        {"[\"ab", false}, {"[\"\\", false}, {"-", false}, {"[1e+", true}, {"[12", true}};

    for (const auto& [text, accepted] : json)
    {
        const std::vector<char> exact(text.begin(), text.end());
        EXPECT_EQ(checkJsonText(exact.data(), exact.size()).wasOk(), accepted) << text;
    }
}

TEST(TextGate, XmlCases)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool accepted;
    };

    const std::string preset = presetLikeXml();
    const std::string deepest = nested("<a>", "</a>", kMaxOutsideTextDepth);

    const Case cases[] = {
        {"preset as written", preset, true},
        {"one line, no declaration",
         rackToTree(makeDefaultRack())
             .toXmlString(juce::XmlElement::TextFormat().singleLine().withoutHeader())
             .toStdString(),
         true},
        {"byte order mark", "\xef\xbb\xbf" + preset, true},
        {"ends at a NUL", preset + std::string(1, '\0') + "\xff<?x?>", true},
        {"prolog comments and instructions",
         "<?xml version=\"1.0\"?><!-- c --><?style x?>\n<R a='1'/>\n<!-- end -->", true},
        {"text, CDATA, comments, references",
         "<R>a &amp; b &lt;&#x10FFFF;&#1114111;&quot;&apos;&gt;<![CDATA[<?x?>]]><!--<?y?>--> c<S/></R>",
         true},
        {"deepest nesting", deepest, true},
        {"most attributes", elementWithAttributes(kMaxOutsideTextFields), true},

        {"empty", "", false},
        {"text only", "hello", false},
        {"broken UTF-8 at the end", "<R a=\"\xe2\x82\"/>", false},
        {"lone continuation byte", "<R>\x80</R>", false},
        {"DOCTYPE", "<!DOCTYPE R [<!ENTITY e \"<R>\">]><R>&e;</R>", false},
        {"doctype in lower case inside", "<R><!doctype x></R>", false},
        {"instruction in an element", "<R><S/><?x?></R>", false},
        {"instruction after the root", "<R/><?x?>", false},
        {"text after the root", "<R/>x", false},
        {"unknown entity", "<R>&e;</R>", false},
        {"entity in an attribute", "<R a=\"&nbsp;\"/>", false},
        {"character beyond Unicode", "<R>&#x110000;</R>", false},
        {"character zero", "<R a=\"&#0;\"/>", false},
        {"long decimal reference", "<R>&#00000065;</R>", false},
        {"'<' in an attribute", "<R a=\"</R>\"/>", false},
        {"unquoted attribute", "<R a=1/>", false},
        {"attributes without a blank", "<R a=\"1\"b=\"2\"/>", false},
        {"unclosed", "<R><S>", false},
        {"unterminated comment", "<R><!-- </R>", false},
        {"unterminated CDATA", "<R><![CDATA[</R>", false},
        {"non-ASCII name", "<R\xc3\xa9/>", false},
        {"blank after '<'", "< R/>", false},
        {"too deep", nested("<a>", "</a>", kMaxOutsideTextDepth + 1), false},
        {"too many attributes", elementWithAttributes(kMaxOutsideTextFields + 1), false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(acceptsXml(c.text), c.accepted)
            << checkXmlText(c.text.data(), c.text.size()).getErrorMessage();

        // What is let through parses as JUCE parses it alone.
        if (c.accepted)
        {
            const auto safe = parseXmlSafely(c.text.data(), c.text.size());
            const auto plain = juce::XmlDocument::parse(
                juce::String::fromUTF8(c.text.data(), static_cast<int>(c.text.size())));
            ASSERT_NE(safe, nullptr);

            if (plain != nullptr) // the plain parser does not skip a byte order mark
            {
                EXPECT_TRUE(safe->isEquivalentTo(plain.get(), false));
            }
        }
        else
        {
            EXPECT_EQ(parseXmlSafely(c.text.data(), c.text.size()), nullptr);
        }
    }

    // Names become pooled identifiers: many elements of few attributes each
    // still may not bring in more than the cap of different names.
    std::string manyNames = "<R>";

    for (int i = 0; i < kMaxOutsideTextNames / 100 + 1; ++i)
    {
        const std::string prefix = std::string("n").append(std::to_string(i)).append("_");
        manyNames += elementWithAttributes(100, prefix.c_str());
    }

    EXPECT_FALSE(acceptsXml(manyNames + "</R>"));

    // The stored rack reads back through the gate.
    const auto xml = parseXmlSafely(juce::String(preset));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(rackFromTree(juce::ValueTree::fromXml(*xml)).patches[1].sample,
              juce::String::fromUTF8("/m\xc3\xbcsica/Choir & \"Pad\" <1>.wav"));
}

TEST(TextGate, JsonCases)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool accepted;
    };

    std::string manyKeys = "{";

    for (int i = 0; i <= kMaxOutsideTextFields; ++i)
        manyKeys += (i > 0 ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);

    const Case cases[] = {
        {"as JUCE writes it", productLikeJson(), true},
        {"strings hide brackets and signs", "[\"[[[-\", '\\'-[', \"\\\"]\"]", true},
        {"longest numbers", "[-999999999999999999, 1.5e-999999999, 0.00012345678901234567]", true},
        {"deepest nesting", nested("[", "]", kMaxOutsideTextDepth), true},

        {"not UTF-8", "[\"\xc3\"]", false},
        {"minus at the end", "-", false},
        {"minus before the end", "[-", false},
        {"minus before a blank", "[- 1]", false},
        {"integer too long", "[1234567890123456789]", false},
        {"exponent too long", "[1e1234567890]", false},
        {"unterminated string", "[\"abc", false},
        {"escape at the end", "[\"\\", false},
        {"too deep", nested("[", "]", kMaxOutsideTextDepth + 1), false},
        {"too deep in objects", nested("{\"a\":", "}", kMaxOutsideTextDepth + 1), false},
        {"too many keys", manyKeys + "}", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        juce::var value;
        const auto result = parseJsonSafely(c.text.data(), c.text.size(), value);
        EXPECT_EQ(acceptsJson(c.text), c.accepted) << result.getErrorMessage();

        if (c.accepted)
        {
            EXPECT_TRUE(result.wasOk()) << result.getErrorMessage();
            EXPECT_EQ(juce::JSON::toString(value),
                      juce::JSON::toString(juce::JSON::parse(juce::String(c.text))));
        }
        else
        {
            EXPECT_TRUE(result.failed());
            EXPECT_TRUE(value.isVoid());
        }
    }

    // Text the gate lets through but JUCE cannot parse keeps the parser's own
    // error text.
    juce::var value;
    const std::string broken = "{\"a\" 1}";
    const auto result = parseJsonSafely(broken.data(), broken.size(), value);
    EXPECT_TRUE(result.failed());
    EXPECT_TRUE(result.getErrorMessage().contains("Expected ':'")) << result.getErrorMessage();
    EXPECT_EQ(parseJsonSafely(juce::String(productLikeJson()))["name"], juce::var("Desk"));
}

// JUCE's parser copies an attribute's value once per reference in it: the
// gate holds references in one value, and the copying over the document, far
// above what the product writes and far below what takes seconds.
TEST(TextGate, CharacterReferencesInAttributeValuesAreBounded)
{
    const auto attribute = [](int references, const std::string& between = {})
    {
        std::string value;
        for (int i = 0; i < references; ++i)
            value.append("&amp;").append(between);
        return value;
    };
    const auto element = [](const std::vector<std::string>& values)
    {
        std::string text = "<A";
        for (size_t i = 0; i < values.size(); ++i)
            text.append(" a").append(std::to_string(i)).append("=\"").append(values[i]).append("\"");
        return text + "/>";
    };

    // The issue's file: 4 MB of references in one value (25 s in the parser).
    const std::string fourMegabytes = element({attribute(838000)});
    EXPECT_GT(fourMegabytes.size(), 4000000u);
    EXPECT_FALSE(acceptsXml(fourMegabytes));
    EXPECT_TRUE(
        checkXmlText(fourMegabytes.data(), fourMegabytes.size()).getErrorMessage().contains("references"));

    const std::string most = element({attribute(kMaxAttributeReferences)});
    EXPECT_TRUE(acceptsXml(most));
    const auto parsed = parseXmlSafely(most.data(), most.size());
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->getStringAttribute("a0"), juce::String::repeatedString("&", kMaxAttributeReferences));
    EXPECT_FALSE(acceptsXml(element({attribute(kMaxAttributeReferences + 1)})));

    // Few references in a long value cost as much: 128 of them spread through
    // 12 MB of text.
    EXPECT_FALSE(acceptsXml(element({attribute(128, std::string(96 * 1024, 'x'))})));
    EXPECT_TRUE(acceptsXml(element({attribute(8, std::string(96 * 1024, 'x'))})));

    // Over the document: values each within the per-value bound add up.
    EXPECT_TRUE(acceptsXml(element(std::vector<std::string>(4, attribute(kMaxAttributeReferences)))));
    EXPECT_FALSE(acceptsXml(element(std::vector<std::string>(64, attribute(kMaxAttributeReferences)))));

    // Element text is read in one stream and has no such cost.
    const std::string text = "<A>" + attribute(838000) + "</A>";
    EXPECT_TRUE(acceptsXml(text));

    // What the product writes passes with room to spare: JUCE writes control
    // characters as references, so 32 texts of 4,096 tabs each.
    juce::XmlElement written("R");
    for (int i = 0; i < 32; ++i)
        written.setAttribute("t" + juce::String(i), juce::String::repeatedString("\t", 4096));
    const auto writtenText = written.toString(juce::XmlElement::TextFormat().singleLine()).toStdString();
    EXPECT_TRUE(acceptsXml(writtenText))
        << checkXmlText(writtenText.data(), writtenText.size()).getErrorMessage();
}

TEST(TextGate, SizeCapForTextsAndFiles)
{
    const std::string wrap = "<R>";
    std::string large = wrap + std::string(kMaxOutsideTextBytes - wrap.size() - 4, 'x') + "</R>";
    ASSERT_EQ(large.size(), kMaxOutsideTextBytes);
    EXPECT_TRUE(acceptsXml(large));
    large.insert(3, "x");
    EXPECT_FALSE(acceptsXml(large));
    EXPECT_TRUE(checkXmlText(large.data(), large.size()).getErrorMessage().contains("large"));

    juce::MemoryBlock block(kMaxOutsideTextBytes + 1, true);
    block.copyFrom("[1]", 0, 3); // a NUL follows, but the size alone refuses it
    EXPECT_FALSE(isAcceptableJson(block));
    EXPECT_TRUE(isAcceptableJson(juce::MemoryBlock("[1]", 3)));

    const auto dir = juce::File::getSpecialLocation(juce::File::tempDirectory)
                         .getChildFile("karvelin-textgate-" + juce::Uuid().toDashedString());
    ASSERT_TRUE(dir.createDirectory());
    const auto small = dir.getChildFile("map.vorlmap");
    ASSERT_TRUE(small.replaceWithText("{\"vorlmap\": 1}"));
    juce::var value;
    EXPECT_TRUE(parseJsonSafely(small, value).wasOk());
    EXPECT_EQ(value["vorlmap"], juce::var(1));

    // A sparse file one byte over the cap is refused before it is read.
    const auto huge = dir.getChildFile("huge.xml");
    ASSERT_TRUE(huge.replaceWithText("<R/>"));
    std::filesystem::resize_file(huge.getFullPathName().toStdString(), kMaxOutsideTextBytes + 1);
    EXPECT_EQ(parseXmlSafely(huge), nullptr);
    EXPECT_TRUE(parseJsonSafely(huge, value).failed());
    EXPECT_EQ(parseXmlSafely(dir.getChildFile("missing.xml")), nullptr);
    dir.deleteRecursively();
}

// Fixed-seed mutations of good and bad texts in front of both parsers and the
// rack reader. A fault shows as a crash or a hang (the test's time limit),
// and under the sanitizer build as a report.
TEST(TextGate, MutatedTextsNeverReachTheParsersUnsafely)
{
    std::mt19937 rng(13013);
    const auto pick = [&rng](size_t n)
    { return static_cast<size_t>(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };

    const std::vector<std::string> seeds = {
        presetLikeXml(),           "<a><?x?>b</a>",
        std::string("\xfc<Q\xfc"), "<R>a &amp; b<![CDATA[x]]><!--c--><S t='1'/></R>",
        productLikeJson(),         "[-1, \"a\\\"b\", {\"k\": [1.5e3, true, null]}]",
    };
    const std::vector<std::string> pieces = {
        "<?x?>",
        "<!DOCTYPE a>",
        "&#x110000;",
        "&#65;",
        "&e;",
        "<!--",
        "-->",
        "<![CDATA[",
        "]]>",
        "<a>",
        "</a>",
        "/>",
        "\"",
        "'",
        "\\",
        "-",
        "[",
        "{",
        "]",
        "}",
        ":",
        "1234567890123456789",
        "e99999999999",
        std::string("\xfc"),
        std::string("\xe2\x82"),
        std::string("\xf0\x9f\x98\x80"),
        std::string(1, '\0'),
        nested("<a>", "", 40),
        nested("[", "", 40),
    };

    int parsedXml = 0;
    int parsedJson = 0;

    for (int round = 0; round < 4000; ++round)
    {
        std::string text = seeds[pick(seeds.size())];

        for (size_t edits = 1 + pick(3); edits-- > 0;)
        {
            const size_t at = pick(text.size() + 1);

            switch (pick(4))
            {
            case 0:
                text.erase(at, pick(16));
                break;
            case 1:
                text.insert(at, pieces[pick(pieces.size())]);
                break;
            case 2:
                text.insert(at, 1, static_cast<char>(pick(256)));
                break;
            default:
                if (!text.empty())
                    text[pick(text.size())] ^= static_cast<char>(1 << pick(8));
                break;
            }
        }

        if (const auto xml = parseXmlSafely(text.data(), text.size()))
        {
            ++parsedXml;
            const auto rack = rackFromTree(juce::ValueTree::fromXml(*xml));
            ASSERT_EQ(vorl::test::findRackFault(rack), "") << "round " << round;
        }

        parsedJson += parseJsonSafely(juce::MemoryBlock(text.data(), text.size())).isVoid() ? 0 : 1;
    }

    // The mutations must still get texts through, or they test nothing.
    EXPECT_GT(parsedXml, 100);
    EXPECT_GT(parsedJson, 100);
}
