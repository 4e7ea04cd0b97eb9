// One job of a job section as the checks of its keys see it: the file, the section Windows reads
// the job from, and the job's number.
#pragma once

#include <string>

#include "CheckedFile.h"

namespace Check {

struct JobEntry {
    const CheckedFile& file;
    const IniIndex::Section& section;
    int number;  // from 1

    const std::string& SectionName() const { return section.header->name; }
    // The job's key of this name: "Path3" for Facts::CommandKey.
    std::string Key(const char* name) const { return name + std::to_string(number); }
    // The line Windows reads the key from; null when there is none.
    const Sim::Ini::Line* KeyLine(const char* name) const { return file.index.Key(SectionName(), Key(name)); }
    // Where a finding about the key stands: the key's line, or the section's header without it.
    int LineOf(const char* name) const
    {
        const Sim::Ini::Line* line = KeyLine(name);
        return line != nullptr ? line->number : section.header->number;
    }
};

}  // namespace Check
