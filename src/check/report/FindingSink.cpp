// The findings sink: the severity from the code's row, the cap per code and its summing up.
#include "FindingSink.h"

#include <stdexcept>

namespace Check {

// The list is held by reference, so findings go straight into the caller's vector, which must
// outlive the sink.
FindingSink::FindingSink(std::vector<Finding>& list, std::string shown, int capPerCode)
    : list_(list), shown_(std::move(shown)), cap_(capPerCode)
{
}

void FindingSink::Add(Code code, int line, std::string message, std::string hint)
{
    AddAt(shown_, code, line, std::move(message), std::move(hint));
}

void FindingSink::AddAt(const std::string& where, Code code, int line, std::string message, std::string hint)
{
    const CodeRow& row = RowOf(code);
    if (row.reserved) throw std::logic_error(std::string("the code ") + row.name + " is reserved: no check gives it");
    // With no cap the first test stops the count, so counts_ stays empty and SumUpCapped adds
    // nothing. With a cap of 3, the fourth finding is counted but not kept.
    if (cap_ > 0 && ++counts_[code] > cap_) return;
    Finding finding;
    finding.code = code;
    finding.severity = row.severity;
    finding.file = where;
    finding.line = line;
    finding.message = std::move(message);
    finding.hint = std::move(hint);
    list_.push_back(std::move(finding));
}

void FindingSink::Count(Code code, int more)
{
    if (more <= 0) return;
    // Counts are accepted here only if they end past the cap: otherwise a finding would be missing
    // with no summary to tell of it.
    if (cap_ <= 0 || counts_[code] + more <= cap_) throw std::logic_error("findings counted but not past the cap");
    counts_[code] += more;
}

// Call it once, after the last Add or Count: the counts are not reset, so a second call would
// repeat the summaries.
void FindingSink::SumUpCapped()
{
    for (const auto& [code, count] : counts_) {
        if (count <= cap_) continue;
        Finding finding;
        finding.code = code;
        finding.severity = RowOf(code).severity;
        finding.file = shown_;
        finding.message = std::to_string(count - cap_) + " more lines like the " + std::to_string(cap_) + " above";
        finding.hint = "fix the ones above first";
        list_.push_back(std::move(finding));
    }
}

}  // namespace Check
