// The core's facts in the forms the checks need.
#include "ProgramFacts.h"

#include "Paths.h"

namespace Check {

std::string JobListFolder() { return Sim::FolderOf(Facts::JobListFile); }

std::string JobListName() { return Sim::FileNameOf(Facts::JobListFile); }

std::string JobSectionOf(const std::string& tag) { return (tag + Facts::JobSectionSuffix).substr(0, MaxSectionLength); }

std::string WithSlashes(const std::string& relative)
{
    std::string shown = relative;
    for (char& c : shown) {
        if (c == '\\') c = '/';
    }
    return shown;
}

}  // namespace Check
