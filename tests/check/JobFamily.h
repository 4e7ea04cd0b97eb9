// The tables of one family of job-list checks: a small job list, and the family's check run on
// every job of its [Path] section that Quenmar runs, as the job list's checks run it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "CheckedFile.h"
#include "Finding.h"
#include "JobEntry.h"
#include "TableRow.h"

struct JobFamilyCase : TableRow {
    std::string text;                   // "\n" line ends, written as CRLF
    std::vector<std::string> expected;  // "CODE:line", sorted
};

using JobCheck = std::function<void(const Check::JobEntry& job, std::vector<Check::Finding>& findings)>;

// The findings of `check` on jobs 1 to Num (at most the job table's size) of [Path] in `file`.
// Every finding must have a message and a hint.
std::vector<Check::Finding> CheckEachJob(const Check::CheckedFile& file, const JobCheck& check);
