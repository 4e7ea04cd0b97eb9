// Everything one run of the tool found and planned, and the formats it is written in.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Finding.h"
#include "Plan.h"
#include "TextBlocks.h"

namespace Check {

struct Report {
    std::vector<Finding> findings;
    std::vector<JobPlan> jobPlans;
    // When set, the job plans as the text form writes them, in place of jobPlans: all that the
    // text form needs of a plan, far smaller than the plan (KeptPlans.h).
    std::optional<TextBlocks> writtenPlans;
    std::optional<DiscPlan> discPlan;
    // false: the registry scripts were not looked at (discs without --sysprep or --image).
    bool scriptsChecked = false;
    // The image given with --image; none for a sysprep folder or discs alone.
    std::optional<ImageFacts> image;
    // The code page of the files' text: messages, hints and plans are ANSI text in it, and the
    // formats write them in UTF-8. File names are the host's, already UTF-8.
    unsigned codePage = 1252;
    // The host folder the tool ran in, absolute: what relative file names are relative to.
    std::string currentFolder;
};

const char* ToolVersion();

// The report with its texts as the formats write them: UTF-8, decoded from the code page, and
// every control character escaped (CodePages.h); file names checked as UTF-8 the same way.
Report Displayed(const Report& report);
// One job plan so, its text in `codePage`.
JobPlan Displayed(const JobPlan& plan, unsigned codePage);

// A displayed job plan as the text form writes it: its heading line ("Plan for locale ...", after
// a blank line), then the rest, which locales that share the plan's run also share.
void WriteJobPlanHeading(const JobPlan& shown, std::ostream& out);
void WriteJobPlanBody(const JobPlan& shown, std::ostream& out);

// Findings as "file:line: severity CODE: message" with the hint under each, then one plan per
// locale (or the disc plan), then the counts.
void WriteText(const Report& report, std::ostream& out);
// MSBuild's canonical diagnostics, "file(line): warning QC110: message", one a line.
void WriteMsbuild(const Report& report, std::ostream& out);
// The one JSON object that docs/checks.md describes.
nlohmann::ordered_json ToJson(const Report& report);
// The same without the registry's values (an empty list) when `withValues` is false.
nlohmann::ordered_json ToJson(const Report& report, bool withValues);
// The JSON object as its dump(2) writes it, with a line end: the registry's values, which may be
// millions, written one after another as they are listed.
void WriteJson(const Report& report, std::ostream& out);
// SARIF 2.1.0, one run.
nlohmann::ordered_json ToSarif(const Report& report);

// A host path as a SARIF artifact location: an absolute one as a file URI (file:///tmp/x,
// file:///Z:/x for a Windows path), a relative one as a relative reference to the run's current
// folder; percent-encoded.
struct ArtifactUri {
    std::string uri;
    bool relative = false;
};
ArtifactUri SarifArtifactUri(const std::string& hostPath);

}  // namespace Check
