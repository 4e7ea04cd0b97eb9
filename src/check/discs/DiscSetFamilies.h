// The families of the disc-set checks, each on the disc-set file as the program reads it: the
// count of discs, each disc's setup, and the keys that are never read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "CheckedFile.h"
#include "DiscChecks.h"
#include "FindingSink.h"
#include "Plan.h"

namespace Check {

// What every family looks at: the file, the set read from it, the disc folders as given, and
// CDCount's line (none when it is missing; countAt 0 then), where findings about the whole set stand.
struct DiscSetView {
    const CheckedFile& file;
    const DiscSet& set;
    const std::vector<std::string>& discs;
    const std::optional<Sim::Ini::Line> countLine;
    int countAt;
    const DiscPlan* plan;  // null: the findings that need the dry run are left out
};

// QC212 or QC205, QC206, QC207: CDCount as it reads, and the disc folders given for it.
void CheckDiscCount(const DiscSetView& view, FindingSink& sink);
// For each disc up to the count, QC210 and QC204 on the default chain, or QC203, QC209, QC202 and
// QC204 on its own SetupK.
void CheckDiscSetups(const DiscSetView& view, FindingSink& sink);
// QC208: a SetupK or MessageK of [Recovery] that the program never reads.
void CheckUnreadDiscKeys(const DiscSetView& view, FindingSink& sink);

}  // namespace Check
