// The sizes of the program's job table and the locale key, taken from the core itself, so that
// what the checks say is cut is what the program cuts.
#pragma once

#include "Main.h"

namespace Check {

constexpr int MaxJobs = TFormQuenmar::MaxJobs;
constexpr unsigned CommandBuffer = sizeof(TFormQuenmar::JobCommand[0]);  // 255 characters and the NUL
constexpr unsigned TitleBuffer = sizeof(TFormQuenmar::JobTitle[0]);      // 31 characters and the NUL
constexpr unsigned TagBuffer = 32;      // the language tag, as ReadJobList reads it
constexpr unsigned SectionBuffer = 32;  // tag + "Path"
constexpr unsigned WatchSeconds = 120;  // the installer watch: 120 probes, one a second
constexpr char JobListSection[] = "OS_Language_Tag";

// The section the jobs of a locale key are read from: the tag (cut to 31 characters) followed by
// "Path", cut to 31 characters.
struct JobSection {
    std::string tag;
    std::string section;
};

}  // namespace Check
