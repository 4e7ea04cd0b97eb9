// The codes of the checks: each with its severity and a one-line title, for reports and help.
#pragma once

#include <string>
#include <vector>

#include "Finding.h"

namespace Check {

struct CodeInfo {
    const char* code;
    Severity severity;
    std::string title;  // with the program's own numbers and names
};

const std::vector<CodeInfo>& AllCodes();
// Null for a code that does not exist.
const CodeInfo* FindCode(const std::string& code);

// A finding of this code; the severity comes from the table.
Finding MakeFinding(const std::string& code, const std::string& file, int line, std::string message,
                    std::string hint);

}  // namespace Check
