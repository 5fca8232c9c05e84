/*
 * Measures XML and JSON text against fixed limits before JUCE's parsers build anything from it.
 * Both checks start in checkCommon, which bounds the size, cuts out the text and tests its
 * encoding; a scanner then walks the bytes forward and stops with a failed juce::Result at the
 * first thing it refuses. The parse functions run the same check and then give the parser the same
 * cut of the bytes, so what was measured is what gets parsed. Spans and counted names point into
 * the caller's buffer, which must stay alive and unchanged until the call returns.
 */
#include "plugin/gate/TextGate.h"

#include <cstring>
#include <string_view>
#include <unordered_set>

namespace vorl::freskavi
{

namespace
{

// A half-open range of borrowed bytes. Both pointers null, the default, stands for no text and has
// length zero.
struct Span
{
    const char* begin = nullptr;
    const char* end = nullptr;
};

// The bytes the parsers would see: after a UTF-8 byte order mark, up to the
// first NUL or the end of the data.
Span textOf(const void* data, std::size_t size)
{
    const auto* begin = static_cast<const char*>(data);

    if (begin == nullptr)
        return {};

    // The mark is three bytes long, so size shrinks with it; otherwise the NUL search and the end
    // pointer below would run three bytes past the data.
    if (size >= 3 && std::memcmp(begin, "\xef\xbb\xbf", 3) == 0)
    {
        begin += 3;
        size -= 3;
    }

    const auto* nul = static_cast<const char*>(std::memchr(begin, 0, size));
    return {begin, nul != nullptr ? nul : begin + size};
}

juce::Result checkCommon(const void* data, std::size_t size, Span& text)
{
    // Tested before a single byte is read. The size is that of the whole buffer, so a byte order
    // mark and whatever follows a NUL count towards the limit as well.
    if (size > kMaxOutsideTextBytes)
        return juce::Result::fail("text too large");

    text = textOf(data, size);

    if (!juce::CharPointer_UTF8::isValidString(text.begin, static_cast<int>(text.end - text.begin)))
        return juce::Result::fail("text is not UTF-8");

    return juce::Result::ok();
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Names are counted across the document: each one becomes a pooled identifier.
class NameCounter
{
public:
    bool add(std::string_view name)
    {
        // Below the limit a name is stored, and a repeat leaves the set as it was. Once the set is
        // full, names already in it still pass and the first new one is refused.
        if (names.size() < static_cast<std::size_t>(kMaxOutsideTextNames))
        {
            names.insert(name);
            return true;
        }

        return names.count(name) != 0;
    }

private:
    // The views point into the scanned text and own nothing, so the text must outlive the counter.
    std::unordered_set<std::string_view> names;
};

// A strict reader of the plain XML that JUCE writes. It accepts a subset of
// what XmlDocument accepts, and within that subset the two agree on every
// element boundary, so the depth and counts it sees are the parser's.
class XmlScanner
{
public:
    // One scanner serves one scan: p only moves forward, and the depth, the names and the
    // reference work are never reset.
    explicit XmlScanner(Span text) : p(text.begin), end(text.end) {}

    juce::Result scan()
    {
        // The prolog: blanks, the declaration and other processing
        // instructions, comments.
        for (;;)
        {
            skipBlanks();

            if (startsWith("<?"))
            {
                if (!skipPast(2, "?>"))
                    return fail("unterminated processing instruction");
            }
            else if (startsWith("<!--"))
            {
                if (!skipPast(4, "-->"))
                    return fail("unterminated comment");
            }
            else
            {
                break;
            }
        }

        // Asked before the element test, which would also refuse a DOCTYPE, since '!' is not a
        // name character, but with a less exact reason.
        if (atDoctype())
            return fail("DOCTYPE");

        // Sets up what element() expects: p at '<' with a name character after it.
        if (!(remaining() >= 2 && *p == '<' && isNameChar(p[1])))
            return fail("no document element");

        if (!element())
            return fail(problem);

        // After the root: blanks and comments only.
        for (;;)
        {
            skipBlanks();

            if (p == end)
                return juce::Result::ok();

            if (!startsWith("<!--") || !skipPast(4, "-->"))
                return fail("text after the document element");
        }
    }

private:
    const char* p;
    const char* end;
    int depth = 0;
    std::uint64_t referenceWork = 0; // see kMaxReferenceWork
    NameCounter names;
    // This default is what the caller reads when name() finds no name character, because that path
    // returns false without setting a reason. An example is the tag `<a ="1">`.
    const char* problem = "malformed";

    static juce::Result fail(const char* why)
    {
        return juce::Result::fail(juce::String("XML refused: ") + why);
    }

    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    // ASCII letters, digits and four signs. Any other byte ends the name, and in an opening tag
    // the byte then fails as a malformed tag because no blank came before it.
    static bool isNameChar(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '_' || c == ':' ||
               c == '.' || c == '-';
    }

    // A DOCTYPE in any case, which XmlDocument would read as a DTD.
    bool atDoctype() const
    {
        static constexpr char kDoctype[] = "<!DOCTYPE";
        constexpr std::size_t length = sizeof(kDoctype) - 1;

        if (remaining() < length)
            return false;

        // Clearing bit 0x20 folds the case of letters: 'd' is 0x64 and becomes 0x44, which is 'D'.
        // The '<' and '!' lose the bit on both sides, so they still compare equal.
        for (std::size_t i = 0; i < length; ++i)
            if ((p[i] & ~0x20) != (kDoctype[i] & ~0x20))
                return false;

        return true;
    }

    std::size_t remaining() const { return static_cast<std::size_t>(end - p); }

    bool startsWith(const char* s) const
    {
        const auto n = std::strlen(s);
        return remaining() >= n && std::memcmp(p, s, n) == 0;
    }

    void skipBlanks()
    {
        while (p != end && isBlank(*p))
            ++p;
    }

    bool skipPast(std::size_t opener, const char* terminator)
    {
        // The opener is passed first so that the terminator cannot overlap it: in `<!-->` the
        // search starts at the final '>' and finds no end of comment.
        p += opener;
        const std::string_view rest(p, remaining());
        const auto at = rest.find(terminator);

        if (at == std::string_view::npos)
            return false;

        p += at + std::strlen(terminator);
        return true;
    }

    bool name()
    {
        const char* start = p;

        while (p != end && isNameChar(*p))
            ++p;

        // Nothing was read, and `problem` is left as it stands.
        if (p == start)
            return false;

        if (!names.add(std::string_view(start, static_cast<std::size_t>(p - start))))
        {
            problem = "too many different names";
            return false;
        }

        return true;
    }

    bool refuse(const char* why)
    {
        problem = why;
        return false;
    }

    // At '&': one of the five named references or a character by number.
    // `decodedBytes` gets the length of the character in UTF-8.
    bool reference(int& decodedBytes)
    {
        // Right as it stands for the five named references, which each decode to one ASCII
        // character.
        decodedBytes = 1;
        ++p;

        if (p != end && *p == '#')
        {
            ++p;
            const bool hex = p != end && (*p == 'x' || *p == 'X');

            if (hex)
                ++p;

            uint32_t value = 0;
            int digits = 0;

            for (; p != end && (hex ? isHexDigit(*p) : isDigit(*p)); ++p)
            {
                // Counted before the digit is added, so value stays far inside 32 bits: at most
                // 0xFFFFFF from six hex digits or 9999999 from seven decimal ones. Leading zeros
                // count as digits too.
                if (++digits > (hex ? 6 : 7))
                    return refuse("character reference too long");

                const char c = *p;
                // Setting bit 0x20 makes the letter lower case: 'F' becomes 'f', and 'f' - 'a' +
                // 10 gives 15.
                const uint32_t digit = isDigit(c) ? static_cast<uint32_t>(c - '0')
                                                  : static_cast<uint32_t>((c | 0x20) - 'a' + 10);
                value = value * (hex ? 16u : 10u) + digit;
            }

            if (digits == 0 || value == 0 || value > 0x10ffff || p == end || *p != ';')
                return refuse("bad character reference");

            // The UTF-8 length follows from the value: `&#65;` takes 1 byte, `&#233;` (0xE9) takes
            // 2 and `&#x20AC;` takes 3.
            decodedBytes = value < 0x80 ? 1 : value < 0x800 ? 2 : value < 0x10000 ? 3 : 4;
            ++p;
            return true;
        }

        // The semicolon is part of each entry, so `&lt` without one is refused as an unknown
        // entity.
        for (const char* known : {"amp;", "quot;", "apos;", "lt;", "gt;"})
        {
            if (startsWith(known))
            {
                p += std::strlen(known);
                return true;
            }
        }

        return refuse("unknown entity");
    }

    bool attributeValue()
    {
        if (p == end || (*p != '"' && *p != '\''))
            return refuse("attribute value without quotes");

        // The value ends at the same kind of quote that opened it; the other kind is plain text
        // inside.
        const char quote = *p++;
        int references = 0;
        std::uint64_t decoded = 0; // bytes of the value the parser has built so far

        while (p != end && *p != quote)
        {
            if (*p == '<')
                return refuse("'<' in an attribute value");

            // Each piece, a reference or a run of text, is appended to the
            // value so far, which the parser measures and copies.
            referenceWork += decoded;

            // The sum is a member and runs on over the whole document, while `decoded` starts
            // afresh with each value. For `ab&amp;cd` the three pieces add 0, 2 and 3, so this
            // value costs 5. The cost therefore grows much faster than the length when a long
            // value is cut into many pieces.
            if (referenceWork > kMaxReferenceWork)
                return refuse("too many character references for the size of the attribute values");

            if (*p == '&')
            {
                // Counted per value, unlike the work above; a value with exactly the limit still
                // passes.
                if (++references > kMaxAttributeReferences)
                    return refuse("too many character references in an attribute value");

                int bytes = 0;

                if (!reference(bytes))
                    return false;

                decoded += static_cast<std::uint64_t>(bytes);
            }
            else
            {
                const char* run = p;

                // The run takes at least one byte, since the loop and the tests above have ruled
                // out its stop characters, so the outer loop always advances. A '<' ends the run
                // and is refused on the next round.
                while (p != end && *p != quote && *p != '&' && *p != '<')
                    ++p;

                decoded += static_cast<std::uint64_t>(p - run);
            }
        }

        if (p == end)
            return refuse("unterminated attribute value");

        ++p;
        return true;
    }

    // At '<' and a name character.
    bool element()
    {
        // Tested on entry, so the limit also bounds how deep element() can call itself. Both
        // successful returns take the level off again; a refusal does not, because it ends the
        // whole scan.
        if (++depth > kMaxOutsideTextDepth)
            return refuse("nested too deeply");

        ++p;

        if (!name())
            return false;

        for (int fields = 0;;)
        {
            // Noted before the blanks are skipped, as an attribute needs one in front of it: `<a
            // x="1"y="2">` is refused. The two tag endings are tested first, so `<a x="1"/>`
            // passes without a blank.
            const bool spaced = p != end && isBlank(*p);
            skipBlanks();

            if (p == end)
                return refuse("unterminated tag");

            if (startsWith("/>"))
            {
                p += 2;
                --depth;
                return true;
            }

            if (*p == '>')
            {
                ++p;
                break;
            }

            if (!spaced)
                return refuse("malformed tag");

            if (++fields > kMaxOutsideTextFields)
                return refuse("too many attributes");

            if (!name())
                return false;

            skipBlanks();

            if (p == end || *p != '=')
                return refuse("attribute without a value");

            ++p;
            skipBlanks();

            if (!attributeValue())
                return false;
        }

        // The content of the element, up to its closing tag. Each round starts at the first byte
        // not yet read, and a child element has consumed its own closing tag when it returns.
        for (;;)
        {
            if (p == end)
                return refuse("unclosed element");

            if (*p == '&')
            {
                int bytes = 0; // element text is gathered in a stream: no copying cost

                if (!reference(bytes))
                    return false;

                continue;
            }

            if (*p != '<')
            {
                ++p;
                continue;
            }

            if (startsWith("</"))
            {
                p += 2;

                // Closing names go through the counter too; a name that was already seen uses up
                // no further room.
                if (!name())
                    return false;

                skipBlanks();

                if (p == end || *p != '>')
                    return refuse("malformed closing tag");

                ++p;
                --depth;
                return true;
            }

            if (startsWith("<!--"))
            {
                if (!skipPast(4, "-->"))
                    return refuse("unterminated comment");

                continue;
            }

            // The section is passed over whole, so an '&' or '<' inside it is not taken for a
            // reference or a tag.
            if (startsWith("<![CDATA["))
            {
                if (!skipPast(9, "]]>"))
                    return refuse("unterminated CDATA");

                continue;
            }

            if (startsWith("<?"))
                return refuse("processing instruction after the prolog");

            if (atDoctype())
                return refuse("DOCTYPE");

            // The forms that begin with "<!" or "<?" have been dealt with above; what remains must
            // be a child, and this secures the start that element() expects.
            if (remaining() < 2 || !isNameChar(p[1]))
                return refuse("malformed tag");

            if (!element())
                return false;
        }
    }
};

// Follows JUCE's JSON parser far enough to see every string, bracket and
// number it would read: strings open at either quote and a backslash escapes
// the next character, as there.
juce::Result scanJson(Span text)
{
    const auto fail = [](const char* why)
    { return juce::Result::fail(juce::String("JSON refused: ") + why); };

    // Per open level: whether it is an object and how many keys it has.
    struct Level
    {
        bool object;
        int keys;
    };

    // A fixed array with one entry per allowed level; levels[depth - 1] is the innermost open one.
    Level levels[kMaxOutsideTextDepth]{};
    int depth = 0;
    NameCounter names;
    const char* p = text.begin;
    const char* const end = text.end;
    const char* lastString = nullptr; // the text of the last string, for keys
    std::size_t lastStringLength = 0;

    while (p != end)
    {
        const char c = *p;

        if (c == '"' || c == '\'')
        {
            const char* start = ++p;

            while (p != end && *p != c)
            {
                // For `"a\"b"` the test steps from the backslash to the quote and the line below
                // steps over it, so the string ends at the last quote. A backslash as the final
                // byte leaves p at the end, which is reported as unterminated.
                if (*p == '\\' && ++p == end)
                    break;

                ++p;
            }

            if (p == end)
                return fail("unterminated string");

            // Kept as written, with escapes undecoded, so two spellings of one key count as two
            // names.
            lastString = start;
            lastStringLength = static_cast<std::size_t>(p - start);
            ++p;
            continue;
        }

        if (c == '[' || c == '{')
        {
            // Must come before the write below, which would otherwise go past the end of the
            // array.
            if (depth == kMaxOutsideTextDepth)
                return fail("nested too deeply");

            levels[depth++] = {c == '{', 0};
            ++p;
            continue;
        }

        if (c == ']' || c == '}')
        {
            // Keeps depth from falling below zero on a surplus closing bracket. Whether brackets
            // pair up is not judged here.
            if (depth > 0)
                --depth;

            ++p;
            continue;
        }

        if (c == ':')
        {
            // Keys are recognised by their colon, and the string read last is taken as the name. A
            // repeated key counts again towards the object's limit but not towards the different
            // names.
            if (depth > 0 && levels[depth - 1].object)
            {
                if (++levels[depth - 1].keys > kMaxOutsideTextFields)
                    return fail("too many keys in an object");

                if (lastString != nullptr && !names.add(std::string_view(lastString, lastStringLength)))
                    return fail("too many different names");
            }

            ++p;
            continue;
        }

        if (c == '-')
        {
            // The length is tested first so that p[1] is not read past the end. The number itself
            // is left to the next round.
            if (end - p < 2 || !isDigit(p[1]))
                return fail("minus sign without a number");

            ++p;
            continue;
        }

        if (isDigit(c))
        {
            int digits = 0;

            // Eighteen digits reach at most 999999999999999999, which fits a signed 64-bit
            // integer. Leading zeros count, while the digits of a fraction are not limited.
            for (; p != end && isDigit(*p); ++p)
                if (++digits > 18)
                    return fail("integer too long");

            if (p != end && *p == '.')
                for (++p; p != end && isDigit(*p);)
                    ++p;

            if (p != end && (*p == 'e' || *p == 'E'))
            {
                ++p;

                if (p != end && (*p == '+' || *p == '-'))
                    ++p;

                // Nine digits keep the exponent at or below 999999999, within a signed 32-bit
                // integer.
                for (digits = 0; p != end && isDigit(*p); ++p)
                    if (++digits > 9)
                        return fail("exponent too long");
            }

            // No step forward here: p already stands on the first byte after the number, which may
            // be a bracket or a comma that the next round must see.
            continue;
        }

        // Blanks, commas and the letters of words such as true pass unjudged.
        ++p;
    }

    return juce::Result::ok();
}

juce::String stringOf(Span text)
{
    // The length is given explicitly because the text need not end in a NUL.
    return juce::String::fromUTF8(text.begin, static_cast<int>(text.end - text.begin));
}

bool readSmallFile(const juce::File& file, juce::MemoryBlock& data)
{
    // The size is asked before loading, so an oversized file is never read into memory, and tested
    // again on the loaded data because the file may have grown in between.
    const auto size = file.getSize();
    return file.existsAsFile() && size >= 0 && static_cast<juce::uint64>(size) <= kMaxOutsideTextBytes &&
           file.loadFileAsData(data) && data.getSize() <= kMaxOutsideTextBytes;
}

} // namespace

juce::Result checkXmlText(const void* data, std::size_t size)
{
    Span text;
    const auto common = checkCommon(data, size, text);
    // The scanner runs only after the common check has passed and filled in `text`.
    return common.failed() ? common : XmlScanner(text).scan();
}

juce::Result checkJsonText(const void* data, std::size_t size)
{
    Span text;
    const auto common = checkCommon(data, size, text);
    return common.failed() ? common : scanJson(text);
}

bool isAcceptableXml(const juce::String& text)
{
    // The byte count leaves out the string's terminating NUL.
    return checkXmlText(text.toRawUTF8(), text.getNumBytesAsUTF8()).wasOk();
}

bool isAcceptableXml(const juce::MemoryBlock& data)
{
    return checkXmlText(data.getData(), data.getSize()).wasOk();
}

bool isAcceptableJson(const juce::String& text)
{
    return checkJsonText(text.toRawUTF8(), text.getNumBytesAsUTF8()).wasOk();
}

bool isAcceptableJson(const juce::MemoryBlock& data)
{
    return checkJsonText(data.getData(), data.getSize()).wasOk();
}

std::unique_ptr<juce::XmlElement> parseXmlSafely(const void* data, std::size_t size)
{
    if (checkXmlText(data, size).failed())
        return nullptr;

    // Null can thus mean a refusal by the check or a failure of the parser itself; callers that
    // need the reason must ask checkXmlText.
    return juce::XmlDocument::parse(stringOf(textOf(data, size)));
}

std::unique_ptr<juce::XmlElement> parseXmlSafely(const juce::String& text)
{
    return parseXmlSafely(text.toRawUTF8(), text.getNumBytesAsUTF8());
}

std::unique_ptr<juce::XmlElement> parseXmlSafely(const juce::MemoryBlock& data)
{
    return parseXmlSafely(data.getData(), data.getSize());
}

std::unique_ptr<juce::XmlElement> parseXmlSafely(const juce::File& file)
{
    juce::MemoryBlock data;
    return readSmallFile(file, data) ? parseXmlSafely(data) : nullptr;
}

juce::Result parseJsonSafely(const void* data, std::size_t size, juce::var& result)
{
    // Cleared before the check, so a refused text does not leave the caller's earlier value in
    // place.
    result = juce::var();
    const auto gate = checkJsonText(data, size);
    return gate.failed() ? gate : juce::JSON::parse(stringOf(textOf(data, size)), result);
}

juce::var parseJsonSafely(const juce::String& text)
{
    juce::var result;
    // A failure gives a void var and its reason is dropped; the overloads that return a
    // juce::Result keep it.
    return parseJsonSafely(text.toRawUTF8(), text.getNumBytesAsUTF8(), result).wasOk() ? result : juce::var();
}

juce::var parseJsonSafely(const juce::MemoryBlock& data)
{
    juce::var result;
    return parseJsonSafely(data.getData(), data.getSize(), result).wasOk() ? result : juce::var();
}

juce::Result parseJsonSafely(const juce::File& file, juce::var& result)
{
    juce::MemoryBlock data;

    if (!readSmallFile(file, data))
    {
        // The overload called below clears the result itself, but this path returns before
        // reaching it.
        result = juce::var();
        return juce::Result::fail("file cannot be read or is too large");
    }

    return parseJsonSafely(data.getData(), data.getSize(), result);
}

} // namespace vorl::freskavi
