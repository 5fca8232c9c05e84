// libFuzzer target for the gate in front of JUCE's XML and JSON parsers. Each
// input is tried as both: whatever the gate lets through is parsed, turned into
// a value tree and written out again, with JUCE itself under the sanitizers.
// The gate must never let through a text the parsers mishandle: no report, no
// hang (FuzzTimeout.h), no crash.

#include "plugin/gate/TextGate.h"

#include "fuzz/FuzzTimeout.h"

#include <juce_data_structures/juce_data_structures.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (const auto xml = vorl::freskavi::parseXmlSafely(data, size))
    {
        const auto tree = juce::ValueTree::fromXml(*xml);
        (void)tree.toXmlString();
        (void)xml->toString();
    }

    juce::var json;

    if (vorl::freskavi::parseJsonSafely(data, size, json).wasOk())
        (void)juce::JSON::toString(json);

    return 0;
}
