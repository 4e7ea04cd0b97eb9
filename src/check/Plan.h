// What Quenmar will do with the files, as the dry run on the simulated machine saw it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Check {

struct JobStep {
    int job = 0;
    std::string command;  // exactly as passed to CreateProcessA
    std::string program;  // the file Windows runs; when not found, the first one it looks for
    std::optional<bool> found;  // none: it lies outside what was given and was not looked up
    std::string title;          // the title fragment as read
    std::optional<double> limitSeconds;  // the wait for the job's process; none: no limit
    unsigned watchSeconds = 0;           // the installer watch after it (0 when it never started)
    // For a program named relative to the current folder (.\setup.exe): the folder taken as the
    // current one, C:\sysprep; empty for any other.
    std::string currentFolder;
};

struct JobPlan {
    std::string locale;   // as given
    std::string section;  // the section the jobs come from
    std::vector<JobStep> steps;
    std::optional<double> worstCaseSeconds;  // none: no upper bound
    std::string problem;  // why the run stopped early, when it did
};

struct DiscStep {
    enum class Kind { Command, Prompt, Error } kind = Kind::Command;
    int disc = 0;  // the disc of the set that Quenmar is at
    std::string command;
    std::string program;
    bool found = false;
    int fromDisc = 0;  // for a program started: the disc whose copy of it ran (0 when none started)
    std::string caption;
    std::string text;
    std::string answer;  // for a prompt: "OK" with the disc put in, or "Cancel"
    int inserted = 0;    // for a prompt answered OK: the disc put in
};

struct DiscPlan {
    std::vector<DiscStep> steps;
    std::string problem;
};

}  // namespace Check
