// Checks of Num, the count of jobs that a job section holds.
#include "JobKeyChecks.h"

#include "Codes.h"
#include "ProgramFacts.h"

namespace Check {

// The result is the last job number of CheckJobList's loop, so 0 means that no job of the section
// is checked.
int CheckJobCount(const CheckedFile& file, const IniIndex::Section& section, std::vector<Finding>& findings)
{
    const auto add = [&](const char* code, int line, std::string message, std::string hint) {
        findings.push_back(MakeFinding(code, file.name, line, std::move(message), std::move(hint)));
    };
    const std::string& name = section.header->name;
    const std::string key = Facts::CountKey;
    const Sim::Ini::Line* numLine = file.index.Key(name, key);
    // A missing key reads as 0, just like Num=0; numLine tells the two apart, and decides whether
    // the finding stands at the header or at the key.
    const int count = ReadNumber(file, name, key, 0);
    const std::string most = std::to_string(MaxJobs);
    if (numLine == nullptr) {
        add("QC103", section.header->number,
            "[" + name + "] has no " + key + " key: Quenmar reads it as 0 and runs no job",
            "add " + key + "= with the number of jobs");
        return 0;
    }
    const std::string asRead = ReadWholeValue(file, name, key);
    if (count <= 0) {
        add("QC103", numLine->number,
            key + "=" + numLine->value + " is read as " + std::to_string(count) + ": [" + name + "] runs no job",
            "write the number of jobs, 1 to " + most);
        return 0;
    }
    // Reached only with a count above 0, so a value gets QC103 or QC124, not both. There is no
    // return here, since the jobs still run and the count may also be too large for QC102.
    if (!IsPlainNumber(asRead)) {
        add("QC124", numLine->number,
            key + "=" + numLine->value + " is not a plain number: Quenmar reads it as " + std::to_string(count),
            "write the number of jobs as digits only");
    }
    if (count > MaxJobs) {
        add("QC102", numLine->number,
            key + "=" + std::to_string(count) + ": Quenmar runs jobs 1 to " + most + " only; jobs " +
                std::to_string(MaxJobs + 1) + " to " + std::to_string(count) + " never run",
            "split the list, or leave out what need not run: at most " + most + " jobs");
    }
    // Keeps the checks to the jobs that run: a count of MaxJobs + 2 is reported for the last two,
    // and MaxJobs is returned.
    return count > MaxJobs ? MaxJobs : count;
}

}  // namespace Check
