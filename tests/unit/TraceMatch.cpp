// Comparing the simulated machine's trace with an expected list.
#include "TraceMatch.h"

#include <algorithm>
#include <sstream>

namespace {

// Long traces (a runaway loop) are shown around the mark only.
void PrintLines(std::ostringstream& out, const char* title, const std::vector<std::string>& lines, std::size_t mark)
{
    constexpr std::size_t Around = 12;
    out << title << " (" << lines.size() << " lines):\n";
    // The test comes before the subtraction because an unsigned mark below 12 would wrap around.
    // With mark 20 in 100 lines, from is 8 and to is 32: twelve lines before the mark, then the
    // marked one and eleven after.
    const std::size_t from = mark > Around ? mark - Around : 0;
    const std::size_t to = std::min(lines.size(), mark + Around);
    if (from > 0) out << "    ... " << from << " lines before\n";
    for (std::size_t i = from; i < to; ++i) out << (i == mark ? " >> " : "    ") << lines[i] << "\n";
    // The loop cannot reach this mark: the list ended while the other still had lines.
    if (mark == lines.size()) out << " >> (end)\n";
    if (to < lines.size()) out << "    ... " << lines.size() - to << " lines after\n";
}

}  // namespace

::testing::AssertionResult TraceIs(const std::vector<std::string>& actual, const std::vector<std::string>& expected)
{
    // Given both ends, the search stops at the shorter list's end, so a missing or extra tail also
    // counts as a difference.
    const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    if (a == actual.end() && e == expected.end()) return ::testing::AssertionSuccess();
    // Both iterators advance in step, so this index fits either list and is at most its size.
    const std::size_t first = static_cast<std::size_t>(a - actual.begin());
    std::ostringstream out;
    out << "the trace differs at line " << first + 1 << "\n";
    PrintLines(out, "expected", expected, first);
    PrintLines(out, "actual", actual, first);
    return ::testing::AssertionFailure() << out.str();
}

std::size_t CountOf(const std::vector<std::string>& lines, const std::string& line)
{
    // std::count returns a signed type, but a count is never negative, so the cast keeps its
    // value.
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}
