// The checks of a recovery disc set (disc 1's disc-set file and the disc folders): QC201 to
// QC213, and the set as the program reads it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "CheckedFile.h"
#include "Finding.h"
#include "HostFiles.h"
#include "Plan.h"
#include "ProgramFacts.h"

namespace Check {

// Files larger than this are not checked: the tool reports that it cannot read them.
constexpr std::size_t MaxFileBytes = 64u << 20;

// The disc-set file as the program reads it: the count with its default, and each disc's setup
// and message for the discs up to the count (at most Facts::MaxDiscs are read).
struct DiscSet {
    int cdCount = Facts::DefaultDiscCount;
    int count = 0;  // discs read: the count, at least 0 and at most Facts::MaxDiscs
    std::vector<std::string> setups;
    std::vector<std::string> messages;
    // Every file the program may look for on a disc of this set.
    std::vector<std::string> NamesOnDisc() const;
};

// QC213 for each folder of a disc that holds names differing only in case (BIN and bin).
// The names go into the message in `codePage`, as the messages' other text from the files.
std::vector<Finding> CaseTwinFindings(const std::vector<CaseTwins>& twins, unsigned codePage);

// file: disc 1's disc-set file, or null when it is missing (the set then has no disc).
DiscSet ReadDiscSet(const CheckedFile* file);

// discs are the discs' folders as given; a missing disc-set file is reported at disc 1's folder,
// since a file that does not exist is no place a reader can open. plan is the dry run's plan of the same discs: the findings about what Quenmar runs from which
// disc (QC210, and no QC204 for a disc that is never looked at) come from it, so that they agree
// with the plan beside them; without it they are left out.
std::vector<Finding> CheckDiscSet(const CheckedFile* file, const std::vector<std::string>& discs, const DiscPlan* plan = nullptr);

}  // namespace Check
