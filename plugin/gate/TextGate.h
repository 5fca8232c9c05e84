#pragma once

// The gate in front of every reader of XML or JSON text that comes from
// outside: plug-in state blocks, preset files, "MIDI Map.xml", controller maps
// and pad templates. Readers call it on the message thread before they parse.
//
// JUCE's parsers trust their input more than outside text deserves: the XML
// parser reads past its buffer on text that is not UTF-8 and loops forever on a
// processing instruction inside an element, both parsers recurse once per level
// of nesting, the JSON parser reads past the end of a text that ends in a minus
// sign and overflows on integers of more than 18 digits, and every element name
// and property name becomes a pooled identifier found by linear search. The
// gate lets through only text that none of that can touch:
//
// - at most kMaxOutsideTextBytes bytes, valid UTF-8 (a leading UTF-8 byte order
//   mark is skipped; a NUL ends the text, as it ends a juce::String);
// - nesting at most kMaxOutsideTextDepth deep, at most kMaxOutsideTextFields
//   attributes an element or keys an object, at most kMaxOutsideTextNames
//   different names in all;
// - XML: a plain document, as JUCE writes it. Declaration, other processing
//   instructions and comments may come before the root element; after it come
//   only elements, attributes in quotes, text, comments, CDATA and the
//   references &amp; &quot; &apos; &lt; &gt; and &#n; / &#xn; of a character.
//   No processing instruction follows the prolog and there is no DOCTYPE;
// - XML attribute values: at most kMaxAttributeReferences references in one
//   value, and at most kMaxReferenceWork for the whole document (below);
// - JSON: numbers with at most 18 integer digits and 9 exponent digits, and a
//   minus sign always followed by a digit.
//
// None of the product's own files comes near any of these limits. What the gate
// refuses never reaches the parser: the parse helpers return null or void.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vorl::freskavi
{

constexpr std::size_t kMaxOutsideTextBytes = 16u << 20;
constexpr int kMaxOutsideTextDepth = 128;
constexpr int kMaxOutsideTextFields = 256;
constexpr int kMaxOutsideTextNames = 4096;

// XmlDocument builds an attribute's value piece by piece: every reference, and
// every run of text after one, is appended to the value read so far, and each
// append measures and copies all of it. So a value's cost grows with its
// pieces times its length: 838,000 "&amp;" in one value take 25 s, and 1,024
// references spread through a 16 MB value take 8 s. The gate adds up what
// the parser would copy (the decoded length of the value so far, at each
// piece after the first) over the whole document and refuses a text beyond
// kMaxReferenceWork bytes: the costliest text it lets through (64
// references spread through 16 MB) parses in about 0.3 s. A text of 4,096
// tabs, written as "&#9;", costs 8 MB of it.
constexpr int kMaxAttributeReferences = 16384;
constexpr std::uint64_t kMaxReferenceWork = std::uint64_t{1} << 30;

// Ok, or why the text is refused.
juce::Result checkXmlText(const void* data, std::size_t size);
juce::Result checkJsonText(const void* data, std::size_t size);

bool isAcceptableXml(const juce::String& text);
bool isAcceptableXml(const juce::MemoryBlock& data);
bool isAcceptableJson(const juce::String& text);
bool isAcceptableJson(const juce::MemoryBlock& data);

// The document element, or null when the gate refuses the text or it does not
// parse. A file larger than the size cap is not read at all.
std::unique_ptr<juce::XmlElement> parseXmlSafely(const void* data, std::size_t size);
std::unique_ptr<juce::XmlElement> parseXmlSafely(const juce::String& text);
std::unique_ptr<juce::XmlElement> parseXmlSafely(const juce::MemoryBlock& data);
std::unique_ptr<juce::XmlElement> parseXmlSafely(const juce::File& file);

// JSON::parse behind the gate: the value, or void when refused or unparsable.
// The Result form gives the gate's reason or the parser's own error text.
juce::Result parseJsonSafely(const void* data, std::size_t size, juce::var& result);
juce::var parseJsonSafely(const juce::String& text);
juce::var parseJsonSafely(const juce::MemoryBlock& data);
juce::Result parseJsonSafely(const juce::File& file, juce::var& result);

} // namespace vorl::freskavi
