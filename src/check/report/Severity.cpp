// The table of severity names.
#include "Severity.h"

namespace Check {

namespace {

struct SeverityText {
    Severity severity;
    const char* name;
};

// SARIF 2.1.0 spells its levels the same way.
constexpr SeverityText SeverityNames[] = {
    {Severity::Error, "error"},
    {Severity::Warning, "warning"},
    {Severity::Note, "note"},
};

}  // namespace

const char* SeverityName(Severity severity)
{
    for (const SeverityText& entry : SeverityNames) {
        if (entry.severity == severity) return entry.name;
    }
    return "note";
}

}  // namespace Check
