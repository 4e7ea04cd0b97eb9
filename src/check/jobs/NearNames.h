// Names written near those Quenmar reads: a section or key it never reads, misspelt from one it
// does ([OS_Language_Tags], [Recovry], Titel1). QC125 for sections.
#pragma once

#include <string>
#include <vector>

#include "CheckedFile.h"
#include "Finding.h"

namespace Check {

// Whether `written` reads as a slip for `read`: not the same name (without regard to case), but
// the same but for blanks, underscores or a plural s, or within two edits (an insertion, deletion,
// change or swap of neighbours each), one for a name of fewer than 8 characters, where two edits
// reach other real names ([ESPPath] and [ENGPath]).
bool IsNearName(const std::string& written, const std::string& read);

// A section Quenmar reads, and what follows when the file lacks it.
struct ReadSection {
    std::string name;
    std::string whenMissing;  // "every language runs [Path]"
};

// QC125 for every section of the file that Quenmar never reads and whose name is near one of
// `read`; returns those sections.
std::vector<const IniIndex::Section*> CheckNearSections(const CheckedFile& file, const std::vector<ReadSection>& read,
                                                        std::vector<Finding>& findings);

}  // namespace Check
