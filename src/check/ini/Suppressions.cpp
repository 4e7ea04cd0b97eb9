// Reading the disable comments of a file.
#include "Suppressions.h"

#include <cctype>

namespace Check {

namespace {

// The codes of a disable comment ("; quenmar-check: disable=QC101, QC102"); empty for any other.
std::set<std::string> CodesOf(const std::string& comment)
{
    std::set<std::string> codes;
    std::size_t at = 1;  // after the ';'
    const auto skipBlanks = [&]() {
        while (at < comment.size() && std::isspace(static_cast<unsigned char>(comment[at]))) ++at;
    };
    // The words in any case: "; QUENMAR-CHECK: DISABLE=qc101" as well.
    const auto take = [&](const std::string& word) {
        if (at > comment.size() || comment.size() - at < word.size()) return false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(comment[at + i])) != word[i]) return false;
        }
        at += word.size();
        return true;
    };
    skipBlanks();
    if (!take("quenmar-check:")) return codes;
    skipBlanks();
    if (!take("disable=")) return codes;
    std::string code;
    for (; at <= comment.size(); ++at) {
        const char c = at < comment.size() ? comment[at] : ',';
        if (c == ',' || std::isspace(static_cast<unsigned char>(c))) {
            if (!code.empty()) codes.insert(code);
            code.clear();
        } else {
            code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return codes;
}

}  // namespace

Suppressions::Suppressions(const IniIndex& index)
{
    // A disable comment before the first section reaches the whole file; any other, the next
    // line held that is no comment (blank lines and other comments are not held).
    const std::size_t firstHeader = index.Sections().empty() ? index.HeldLines() : index.Sections().front().HeaderPlace();
    std::set<std::string> pending;
    const std::vector<std::uint32_t>& comments = index.Comments();
    for (std::size_t i = 0; i < comments.size(); ++i) {
        const std::size_t place = comments[i];
        // The scan keeps a comment's text, trimmed, as the line's name.
        const std::set<std::string> codes = CodesOf(std::string(index.LineAt(place).name));
        if (place < firstHeader) {
            wholeFile_.insert(codes.begin(), codes.end());
            continue;
        }
        pending.insert(codes.begin(), codes.end());
        const bool nextIsComment = i + 1 < comments.size() && comments[i + 1] == place + 1;
        if (nextIsComment) continue;
        if (place + 1 < index.HeldLines() && !pending.empty()) {
            byLine_[index.LineAt(place + 1).number].insert(pending.begin(), pending.end());
        }
        pending.clear();
    }
}

bool Suppressions::Silences(const Finding& finding) const
{
    const std::string code = CodeName(finding.code);
    if (wholeFile_.count(code) != 0) return true;
    const auto it = byLine_.find(finding.line);
    return it != byLine_.end() && it->second.count(code) != 0;
}

}  // namespace Check
