// The LV2 description's scale points moved from normalised positions to the
// plain values of each parameter's range, on blocks laid out as the
// framework's manifest writer lays them out.

#include "plugin/lv2/ScalePoints.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
using vorl::vein::Lv2DescriptionError;
using vorl::vein::placeScalePoints;

// A parameter block as the writer prints it: range, then one scale point per
// step at k / (n - 1).
std::string block(const std::string& symbol, const std::string& minimum, const std::string& maximum,
                  const std::vector<std::string>& labels)
{
    // The text stops right after the maximum with no terminator, because what follows depends on
    // the labels: a full stop ends a continuous parameter, a semicolon leads on to its scale
    // points. The default is simply the minimum.
    std::string text = "plug:" + symbol +
                       "\n"
                       "\ta lv2:Parameter ;\n"
                       "\trdfs:label \"" +
                       symbol +
                       "\" ;\n"
                       "\tpg:group plug:osc ;\n"
                       "\trdfs:range atom:Float ;\n"
                       "\tlv2:default " +
                       minimum + " ;\n\tlv2:minimum " + minimum + " ;\n\tlv2:maximum " + maximum;
    if (labels.empty())
        return text + " .\n\n";

    text += "\t ;\n\tlv2:portProperty lv2:enumeration ;\n\tlv2:scalePoint ";
    for (std::size_t i = 0; i < labels.size(); ++i)
    {
        char position[32];
        // Three labels give 0, 0.5 and 1. A single label divides zero by zero, so its position is
        // not a number.
        std::snprintf(position, sizeof(position), "%g",
                      static_cast<double>(i) / static_cast<double>(labels.size() - 1));
        text += (i != 0 ? ", [\n" : "[\n");
        text += "\t\trdfs:label \"" + labels[i] + "\" ;\n\t\trdf:value " + position + " ;\n\t]";
    }
    return text + " .\n\n";
}

// Each scale point as "label=value", in the order written.
std::vector<std::string> pointsOf(const std::string& text)
{
    std::vector<std::string> points;
    // The two leading tabs matter: the parameter's own label has one tab and so is not taken for a
    // scale point.
    const std::string label = "\t\trdfs:label \"", value = "\" ;\n\t\trdf:value ";
    for (auto at = text.find(label); at != std::string::npos; at = text.find(label, at + 1))
    {
        const auto name = at + label.size();
        // Points just past the value delimiter, so taking its size off again gives the end of the
        // label. Every label found must be followed by a value, since a failed search is not
        // checked for.
        const auto number = text.find(value, name) + value.size();
        points.push_back(text.substr(name, number - value.size() - name) + "=" +
                         text.substr(number, text.find(" ;", number) - number));
    }
    return points;
}

const std::string kPrefixes = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                              "@prefix plug:  <https://example.com/plug:> .\n\n";

TEST(Lv2ScalePoints, EachPointSitsAtItsPlainValueOnTheRange)
{
    struct Case
    {
        const char* what;
        std::string minimum, maximum;
        std::vector<std::string> labels;
        std::vector<std::string> expected;
    };
    // Expected values are minimum + k * (maximum - minimum) / (n - 1): with five labels on -2 to
    // 2, "b" is -2 + 1 * 4 / 4 = -1. They are compared as text, so 0.3 must be printed without
    // stray rounding digits.
    const std::vector<Case> cases{
        {"three-way choice", "0", "2", {"SINE", "SAW", "PULSE"}, {"SINE=0", "SAW=1", "PULSE=2"}},
        {"nine-way choice",
         "0",
         "8",
         {"A", "B", "C", "D", "E", "F", "G", "H", "I"},
         {"A=0", "B=1", "C=2", "D=3", "E=4", "F=5", "G=6", "H=7", "I=8"}},
        {"toggle", "0", "1", {"Off", "On"}, {"Off=0", "On=1"}},
        {"range off zero", "-2", "2", {"a", "b", "c", "d", "e"}, {"a=-2", "b=-1", "c=0", "d=1", "e=2"}},
        {"fractional range", "-0.1", "0.3", {"lo", "hi"}, {"lo=-0.1", "hi=0.3"}},
    };

    for (const auto& c : cases)
        EXPECT_EQ(pointsOf(placeScalePoints(kPrefixes + block("p", c.minimum, c.maximum, c.labels))),
                  c.expected)
            << c.what;
}

TEST(Lv2ScalePoints, LeavesEverythingElseAsWrittenAndAgainChangesNothing)
{
    const std::string continuous = block("cutoff", "20", "20000", {});
    const std::string choice = block("wave", "0", "2", {"SINE", "SAW", "PULSE"});
    const std::string tail = "plug:osc\n\ta pg:Group ;\n\tlv2:symbol \"osc\" .\n";
    const std::string text = kPrefixes + continuous + choice + tail;

    const auto placed = placeScalePoints(text);
    EXPECT_EQ(placed.substr(0, kPrefixes.size() + continuous.size()), kPrefixes + continuous);
    // Measured from the end, because turning 0.5 into 1 shortens the text before the tail.
    EXPECT_EQ(placed.substr(placed.size() - tail.size()), tail);

    auto expected = choice;
    // The order and the longer second pattern both matter. Once SAW has become 1, two points read
    // "rdf:value 1 ;", and only the closing "] ." singles out PULSE, the last one, to become 2.
    for (const auto& [from, to] : {std::pair{"rdf:value 0.5 ;", "rdf:value 1 ;"},
                                   std::pair{"rdf:value 1 ;\n\t] .", "rdf:value 2 ;\n\t] ."}})
        expected.replace(expected.find(from), std::string(from).size(), to);
    EXPECT_EQ(placed.substr(kPrefixes.size() + continuous.size(), expected.size()), expected);

    // Values must follow from a point's place in the list, not from the number already written:
    // scaling again would turn 1 and 2 into 2 and 4.
    EXPECT_EQ(placeScalePoints(placed), placed);
    EXPECT_EQ(placeScalePoints(""), "");
}

TEST(Lv2ScalePoints, RefusesPointsItCannotPlace)
{
    auto noRange = block("wave", "0", "2", {"SINE", "SAW", "PULSE"});
    // Takes out the whole minimum line, leaving the default and the maximum, so the range has only
    // one end.
    noRange.erase(noRange.find("\tlv2:minimum"), std::string("\tlv2:minimum 0 ;\n").size());
    // One point leaves n - 1 at zero, so there is no step to place it by.
    const auto single = block("one", "0", "0", {"ONLY"});
    auto unended = block("wave", "0", "2", {"SINE", "SAW", "PULSE"});
    // Drops the semicolon after the middle value, so that number has no terminator where one is
    // expected.
    unended.replace(unended.find("rdf:value 0.5 ;"), std::string("rdf:value 0.5 ;").size(),
                    "rdf:value 0.5\n");

    // Each block is passed on its own, so one refusal cannot hide another block being accepted.
    for (const auto& text : {noRange, single, unended})
        EXPECT_THROW(placeScalePoints(kPrefixes + text), Lv2DescriptionError) << text;
}

} // namespace
