/*
 * Cuts the description at blank lines and copies it through block by block. In a block that
 * mentions a scale point, the number on each matching value line is replaced by one worked out
 * from that block's own minimum and maximum. Nothing carries over from block to block, and text is
 * returned only after the last one, so an exception yields no partial description.
 */
#include "plugin/lv2/ScalePoints.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace vorl::vein
{
namespace
{
// The writer puts each subject's statements in one block and ends the block
// with a blank line; scale points are nested in their parameter's block.
constexpr std::string_view kBlockEnd = "\n\n";
constexpr std::string_view kScalePoint = "lv2:scalePoint";
// The newline and tab count pin the nesting depth: two tabs match a value inside a scale point,
// one tab the parameter's own range.
constexpr std::string_view kValue = "\n\t\trdf:value ";
constexpr std::string_view kMinimum = "\n\tlv2:minimum ";
constexpr std::string_view kMaximum = "\n\tlv2:maximum ";

std::optional<double> numberAfter(std::string_view block, std::string_view key)
{
    const auto at = block.find(key);
    if (at == std::string_view::npos)
        return std::nullopt;
    // strtod needs a terminated string, which a view into the block is not, so a short piece is
    // copied; substr shortens it near the block's end.
    const std::string text(block.substr(at + key.size(), 40));
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str())
        return std::nullopt;
    return value;
}

std::string subjectOf(std::string_view block)
{
    const auto start = block.find_first_not_of('\n');
    if (start == std::string_view::npos)
        return {};
    return std::string(block.substr(start, block.find('\n', start) - start));
}

std::string formatted(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", value);
    return text;
}

std::string placeInBlock(std::string_view block)
{
    std::vector<std::size_t> values; // where each point's number starts
    for (auto at = block.find(kValue); at != std::string_view::npos; at = block.find(kValue, at + 1))
        values.push_back(at + kValue.size());

    const auto minimum = numberAfter(block, kMinimum);
    const auto maximum = numberAfter(block, kMaximum);
    if (!minimum || !maximum)
        throw Lv2DescriptionError("LV2 description: " + subjectOf(block) + " has scale points but no range");
    // Two points at least also keep the divisor `last` below from being zero.
    if (values.size() < 2)
        throw Lv2DescriptionError("LV2 description: " + subjectOf(block) +
                                  " has fewer than two scale points");

    std::string out;
    out.reserve(block.size() + 8 * values.size());
    std::size_t copied = 0;
    const double last = static_cast<double>(values.size() - 1);
    for (std::size_t k = 0; k < values.size(); ++k)
    {
        // The number must end in " ;" on its own line; otherwise the search would run into a later
        // statement and swallow the text between.
        const auto end = block.find(" ;", values[k]);
        if (end == std::string_view::npos || block.find('\n', values[k]) < end)
            throw Lv2DescriptionError("LV2 description: " + subjectOf(block) + " has an unended scale point");
        out.append(block.substr(copied, values[k] - copied));
        // The last point is the maximum itself, not a sum that may miss it.
        const double position = static_cast<double>(k) / last;
        // With range 0 to 4 and three points, the positions 0, 0.5 and 1 give 0, 2 and 4.
        out += formatted(k + 1 == values.size() ? *maximum : *minimum + (*maximum - *minimum) * position);
        copied = end;
    }
    out.append(block.substr(copied));
    return out;
}
} // namespace

std::string placeScalePoints(std::string_view description)
{
    std::string out;
    out.reserve(description.size() + description.size() / 16);

    std::size_t start = 0;
    while (start < description.size())
    {
        auto end = description.find(kBlockEnd, start);
        // The blank line stays with its block, so untouched blocks join up again byte for byte.
        end = end == std::string_view::npos ? description.size() : end + kBlockEnd.size();
        const auto block = description.substr(start, end - start);
        if (block.find(kScalePoint) != std::string_view::npos)
            out += placeInBlock(block);
        else
            out.append(block);
        start = end;
    }
    return out;
}

} // namespace vorl::vein
