// libFuzzer target for the stored-rack reader. The first byte picks how the
// rest is used: as XML text (preset files and the state's XML, through the
// gate every reader of outside text uses), or as a script
// of edits on a stored default rack that sets properties to ints, doubles,
// bools and raw byte texts (which need not be UTF-8) and copies and removes
// nodes. Whatever comes in, the rack read back must keep every invariant.
//
// JUCE's own binary ValueTree reader is left out on purpose: it reserves
// whatever child count a damaged header claims, which is JUCE's to bound.

#include "engines/freskavi/RackTree.h"
#include "plugin/gate/TextGate.h"

#include "fuzz/FuzzTimeout.h"
#include "fuzz/RackInvariants.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace
{

struct Script
{
    const uint8_t* data;
    size_t size;

    bool done() const { return size == 0; }

    uint8_t byte()
    {
        if (size == 0)
            return 0;

        --size;
        return *data++;
    }

    template <typename T> T value()
    {
        T v{};
        const size_t n = std::min(sizeof(T), size);
        std::memcpy(&v, data, n);
        data += n;
        size -= n;
        return v;
    }
};

const char* const kProperties[] = {"layer", "next",  "sample", "id",    "type",  "x",    "y",
                                   "role",  "p",     "a",      "ap",    "b",     "bp",   "amount",
                                   "muted", "front", "module", "param", "group", "range"};

juce::ValueTree editTree(Script script)
{
    auto rack = vorl::freskavi::makeDefaultRack();
    rack.morphs.push_back({0, 6, 1, 2, 0.5f});
    juce::ValueTree tree = vorl::freskavi::rackToTree(rack);

    while (!script.done())
    {
        juce::ValueTree node = tree;

        for (int depth = script.byte() % 3; depth > 0 && node.getNumChildren() > 0; --depth)
            node = node.getChild(script.byte() % node.getNumChildren());

        const juce::Identifier name(kProperties[script.byte() % std::size(kProperties)]);

        switch (script.byte() % 7)
        {
        case 0:
            node.setProperty(name, script.value<int>(), nullptr);
            break;
        case 1:
            node.setProperty(name, script.value<double>(), nullptr);
            break;
        case 2:
            node.setProperty(name, script.value<juce::int64>(), nullptr);
            break;
        case 3:
            node.setProperty(name, (script.byte() & 1) != 0, nullptr);
            break;
        case 4:
        {
            char text[33]{};
            const size_t length = script.byte() % 32;

            for (size_t i = 0; i < length; ++i)
                text[i] = static_cast<char>(script.byte() | 1); // never an early terminator

            node.setProperty(name, juce::String(juce::CharPointer_UTF8(text)), nullptr);
            break;
        }
        case 5:
            if (node.getParent().isValid() && tree.getNumChildren() < 2000)
                node.getParent().appendChild(node.createCopy(), nullptr);
            break;
        default:
            if (node.getNumChildren() > 0)
                node.removeChild(script.byte() % node.getNumChildren(), nullptr);
            break;
        }
    }

    return tree;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    juce::ValueTree tree;

    if ((data[0] & 1) == 0)
    {
        if (const auto element = vorl::freskavi::parseXmlSafely(data + 1, size - 1))
            tree = juce::ValueTree::fromXml(*element);
    }
    else
    {
        tree = editTree({data + 1, size - 1});
    }

    const auto rack = vorl::freskavi::rackFromTree(tree);
    const auto fault = vorl::test::findRackFault(rack);

    if (!fault.empty())
    {
        std::fprintf(stderr, "invalid rack: %s\n", fault.c_str());
        std::abort();
    }

    return 0;
}
