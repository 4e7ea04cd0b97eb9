// The help of each check, as docs/checks.md gives it (its example and its fix), for the reports
// that carry it: SARIF's rules.
#pragma once

#include <string>
#include <vector>

namespace Check {

struct CheckHelp {
    std::string markdown;  // the check's section of docs/checks.md, its heading in bold
    std::string text;      // the same as plain text: no code fences, no backticks
};

// The help of a code ("QC101"); null for a code that docs/checks.md does not describe.
const CheckHelp* HelpOf(const std::string& code);
// Every code that docs/checks.md describes, in the order of its headings.
std::vector<std::string> DocumentedCodes();

}  // namespace Check
