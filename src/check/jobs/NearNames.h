// Names written near those Quenmar reads: a section or key it never reads, misspelt from one it
// does ([OS_Language_Tags], [Recovry], Titel1). QC125 for sections.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "CheckedFile.h"
#include "Finding.h"

namespace Check {

// Whether `written` reads as a slip for `read`: not the same name (without regard to case), but
// the same but for blanks, underscores or a plural s, or within two edits (an insertion, deletion,
// change or swap of neighbours each), one for a name of fewer than 8 characters, where two edits
// reach other real names ([ESPPath] and [ENGPath]).
bool IsNearName(const std::string& written, const std::string& read);

// For each written name, the place in `read` of the first name it is near (as IsNearName judges,
// in the order of `read`), or NotNear: near none, or one of them itself (without regard to case).
// As fast as a look-up per name however many names are read: a file of thousands of language
// tags may hold thousands of sections named near them. The names read are indexed by what is left
// of each after one or two deletions, at most about `indexedVariants` of those at a time (the
// index takes 8 bytes each, plus its directory), so that many long names are indexed in parts,
// not held at once.
constexpr std::uint32_t NotNear = UINT32_MAX;
constexpr std::size_t IndexedVariants = std::size_t{1} << 19;
std::vector<std::uint32_t> FirstNearNames(const std::vector<std::string>& read, std::size_t writtenCount,
                                          const std::function<std::string_view(std::size_t)>& writtenAt,
                                          std::size_t indexedVariants = IndexedVariants);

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
