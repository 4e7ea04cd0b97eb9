// How grave a finding is, and the one name of each severity that every report format writes.
#pragma once

namespace Check {

enum class Severity { Error, Warning, Note };

// "error", "warning", "note": the text and JSON reports and SARIF's levels.
const char* SeverityName(Severity severity);

}  // namespace Check
