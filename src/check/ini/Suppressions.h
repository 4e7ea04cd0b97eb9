// The "; quenmar-check: disable=QC101,QC116" comments of a file, in any case: before the first
// section they silence the codes for the whole file, elsewhere for the next line that is not a
// comment or blank.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Finding.h"
#include "IniIndex.h"

namespace Check {

class Suppressions {
public:
    explicit Suppressions(const IniIndex& index);
    bool Silences(const Finding& finding) const;

private:
    std::set<std::string> wholeFile_;
    std::map<int, std::set<std::string>> byLine_;
};

}  // namespace Check
