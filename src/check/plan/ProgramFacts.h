// The core's facts (Facts.h) as the checks use and word them: the derived numbers, names and
// command lines, never a copy of one.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "Facts.h"

namespace Check {

using Facts::CommandBuffer;
using Facts::MaxDiscs;
using Facts::MaxJobs;
using Facts::SectionBuffer;
using Facts::TagBuffer;
using Facts::TitleBuffer;

// The longest command line, title fragment and tag that are read whole.
constexpr unsigned MaxCommandLength = CommandBuffer - 1;
constexpr unsigned MaxTitleLength = TitleBuffer - 1;
constexpr unsigned MaxSectionLength = SectionBuffer - 1;
// The longest tag that leaves room for the suffix in the section's name.
inline unsigned MaxWholeTagLength() { return MaxSectionLength - static_cast<unsigned>(std::strlen(Facts::JobSectionSuffix)); }
// How long the installer watch looks after a job, at its longest, in whole seconds.
constexpr unsigned WatchSeconds =
    static_cast<unsigned>(Facts::InstallerProbes) * Facts::InstallerProbeIntervalMs / 1000u;
// The largest TimeN whose wait limit still fits in 32 bits, and the margin in whole seconds.
constexpr std::uint32_t LargestExactTime = (0xFFFFFFFFu - Facts::JobWaitMarginMs) / 1000u;
constexpr std::uint32_t WaitMarginSeconds = Facts::JobWaitMarginMs / 1000u;

// Where the image holds Quenmar.exe unless --exe says otherwise.
constexpr char QuenmarExeFile[] = "C:\\sysprep\\Quenmar.exe";

// The job list's folder ("C:\sysprep") and its name in it ("path.ini").
std::string JobListFolder();
std::string JobListName();
// The section of a tag: the tag followed by the suffix, cut as the program cuts it.
std::string JobSectionOf(const std::string& tag);
// "Path3" for the key "Path".
inline std::string Numbered(const char* key, long long number) { return key + std::to_string(number); }

// The file that finds a disc on the default chain.
inline const char* ChainDiscFile() { return Facts::DefaultChain[0].program; }
// A relative Windows path ("bin\x.exe") with forward slashes, as shown for a host folder.
std::string WithSlashes(const std::string& relative);

}  // namespace Check
