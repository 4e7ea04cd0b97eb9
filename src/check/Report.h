// Everything one run of the tool found and planned, and the formats it is written in.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Finding.h"
#include "Plan.h"

namespace Check {

struct Report {
    std::vector<Finding> findings;
    std::vector<JobPlan> jobPlans;
    std::optional<DiscPlan> discPlan;
    // false: the registry scripts were not looked at (discs without --sysprep or --image).
    bool scriptsChecked = false;
    // The code page of the files' text: messages, hints and plans are ANSI text in it, and the
    // formats write them in UTF-8. File names are the host's, already UTF-8.
    unsigned codePage = 1252;
};

const char* ToolVersion();

// The report with its texts as the formats write them: UTF-8, decoded from the code page, and
// every control character escaped (CodePages.h); file names checked as UTF-8 the same way.
Report Displayed(const Report& report);

// Findings as "file:line: severity CODE: message" with the hint under each, then one plan per
// locale (or the disc plan), then the counts.
void WriteText(const Report& report, std::ostream& out);
// MSBuild's canonical diagnostics, "file(line): warning QC110: message", one a line.
void WriteMsbuild(const Report& report, std::ostream& out);
// The one JSON object that docs/checks.md describes.
nlohmann::ordered_json ToJson(const Report& report);
// SARIF 2.1.0, one run.
nlohmann::ordered_json ToSarif(const Report& report);

}  // namespace Check
