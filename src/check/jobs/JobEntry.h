// One job of a job section as the checks of its keys see it: the file, the section Windows reads
// the job from, and the job's number.
#pragma once

#include <set>
#include <string>

#include "CheckedFile.h"
#include "Facts.h"
#include "Paths.h"

namespace Check {

struct JobEntry {
    const CheckedFile& file;
    const IniIndex::Section& section;
    int number;  // from 1
    // The job's keys that are missing but written under a name Quenmar never reads ("title2" for
    // Title02), folded: QC126 says at that line what the job goes without, so the checks of the
    // job do not say it a second time. Null: none.
    const std::set<std::string>* misspelt = nullptr;

    std::string SectionName() const { return std::string(section.Header().name); }
    // The job's key of this name: "Path3" for Facts::CommandKey.
    std::string Key(const char* name) const { return name + std::to_string(number); }
    // The line Windows reads the key from; none when there is none.
    std::optional<Sim::Ini::Line> KeyLine(const char* name) const { return file.index.Key(SectionName(), Key(name)); }
    // True when the key is missing and a misspelt key stands for it (see `misspelt`).
    bool Misspelt(const char* name) const
    {
        return misspelt != nullptr && !KeyLine(name) && misspelt->count(Sim::Folded(Key(name))) != 0;
    }
    // Where a finding about the key stands: the key's line; without it, the first line of the
    // job's other keys; the section's header only when the job has no key at all.
    int LineOf(const char* name) const
    {
        if (const std::optional<Sim::Ini::Line> line = KeyLine(name)) return line->number;
        int first = 0;
        for (const char* other : {Facts::CommandKey, Facts::TitleKey, Facts::TimeKey}) {
            const std::optional<Sim::Ini::Line> line = KeyLine(other);
            if (line && (first == 0 || line->number < first)) first = line->number;
        }
        return first != 0 ? first : section.Header().number;
    }
};

}  // namespace Check
