// The program's facts, kept once: the sizes of its tables and buffers, its limits and waits, the
// files it looks for, the default chain and the prompts. The program reads them from here, and so
// does anything that must say what the program will do (the checking tool), so that the two
// cannot drift apart.
//
// Operating-system independent code only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "FormWindowMessages.h"
#include "WinConstants.h"

namespace Facts {

// ---- The run-once sequence --------------------------------------------------------------------

// Where the program lies, and the registry editor that imports its two scripts.
constexpr char ProgramPath[] = "C:\\sysprep\\Quenmar.exe";
constexpr char RegistryEditorPath[] = "C:\\Windows\\regedit.exe";
// The class of the program's form, whose window the VCL registers under this name.
constexpr const char* FormClass = Win::FormWindowClass;

// The two registry scripts, imported silently by the registry editor, which WinExec starts
// before and after the mode and never waits for.
constexpr char FirstRegistryScript[] = "c:\\sysprep\\halvine.reg";
constexpr char LastRegistryScript[] = "c:\\sysprep\\quenmar.reg";

// A command line built at compile time: the parts one after another.
template <std::size_t Size>
struct CommandText {
    char text[Size] = {};
    constexpr const char* c_str() const { return text; }
};
template <std::size_t Left, std::size_t Right>
constexpr CommandText<Left + Right - 1> Concatenated(const char (&left)[Left], const char (&right)[Right])
{
    CommandText<Left + Right - 1> joined;
    for (std::size_t i = 0; i + 1 < Left; ++i) joined.text[i] = left[i];
    for (std::size_t i = 0; i < Right; ++i) joined.text[Left - 1 + i] = right[i];
    return joined;
}
constexpr char SilentImport[] = "regedit /s ";
constexpr auto FirstRegistryCommand = Concatenated(SilentImport, FirstRegistryScript);
constexpr auto LastRegistryCommand = Concatenated(SilentImport, LastRegistryScript);
// A file of this name beside the executable chooses the job-list mode.
constexpr char ModeFile[] = "Path.ini";

// ---- The job list -----------------------------------------------------------------------------

constexpr char JobListFile[] = "C:\\sysprep\\path.ini";
constexpr char TagSection[] = "OS_Language_Tag";
// A job section is the tag followed by this; a language without a tag reads it alone.
constexpr char JobSectionSuffix[] = "Path";
constexpr char CountKey[] = "Num";
// Job N's keys are these followed by N, from 1 ("Path1").
constexpr char CommandKey[] = "Path";
constexpr char TitleKey[] = "Title";
constexpr char TimeKey[] = "Time";

// The registry value whose characters 5 to 8 are the locale key, and the key used without it.
constexpr char LocaleKeyPath[] = ".Default\\Control Panel\\International";
constexpr char LocaleValueName[] = "Locale";
constexpr char DefaultLocaleKey[] = "0409";
constexpr unsigned LocaleKeyLength = 4;

// The job table holds this many jobs; a longer list is cut there.
constexpr int MaxJobs = 20;
// How many jobs a Num runs: a longer list is cut at the table's size, and none at all for 0 or
// less.
constexpr int JobsRun(int num) { return num > MaxJobs ? MaxJobs : num < 0 ? 0 : num; }
// The buffers the values are read into, terminator included: a longer value is cut to one less.
constexpr unsigned CommandBuffer = 256;
constexpr unsigned TitleBuffer = 32;
constexpr unsigned TagBuffer = 32;
constexpr unsigned SectionBuffer = 32;  // the tag and the suffix
// TIniFile::ReadString's buffer (the disc set's SetupK and MessageK): at most 2047 characters.
constexpr unsigned ProfileStringBuffer = 2048;

// ---- A job's wait and the installer watch -----------------------------------------------------

// A job's time in milliseconds as RunJob takes it: seconds times 1000 in 32 bits, wrapping as it
// always has.
constexpr std::uint32_t JobTimeMs(std::int32_t seconds) { return static_cast<std::uint32_t>(seconds) * 1000u; }
// The wait for a job's process: its time plus this margin, in 32 bits.
constexpr std::uint32_t JobWaitMarginMs = 60000;
// The limit of that wait for a time in milliseconds; Win::INFINITE for a time of 0. The sum is
// never INFINITE itself: the time is a multiple of 8, INFINITE less the margin is odd.
constexpr std::uint32_t JobWaitLimitMs(std::uint32_t timeMs)
{
    return timeMs != 0 ? timeMs + JobWaitMarginMs : Win::INFINITE;
}
// The limit of the wait for a job whose TimeN reads as `seconds`.
constexpr std::uint32_t JobWaitLimitForTime(std::int32_t seconds) { return JobWaitLimitMs(JobTimeMs(seconds)); }

// After a job, the watch looks this many times, this far apart, for an installer window of the
// class whose lower-cased title holds the job's fragment.
constexpr int InstallerProbes = 120;
constexpr std::uint32_t InstallerProbeIntervalMs = 1000;
constexpr char InstallerClass[] = "InstallShield_Win";

// ---- The disc set -----------------------------------------------------------------------------

// Disc 1 carries the disc-set file; it is found by it and read once from it.
constexpr char DiscSetFile[] = "bin\\Wexmoor.ini";
constexpr char DiscSetSection[] = "Recovery";
constexpr char DiscCountKey[] = "CDCount";
constexpr int DefaultDiscCount = 1;
// Disc K's keys are these followed by K, from 1 ("Setup2").
constexpr char SetupKey[] = "Setup";
constexpr char MessageKey[] = "Message";
// No disc set comes near this; a larger CDCount counts as this many.
constexpr int MaxDiscs = 100;
// How many discs a CDCount reads: at most MaxDiscs, and none for 0 or less.
constexpr int DiscsRead(int cdCount) { return cdCount > MaxDiscs ? MaxDiscs : cdCount < 0 ? 0 : cdCount; }

// The default chain of a disc without its own setup: each program below the drive root, its
// arguments and the error shown when it cannot be started, in the order they run. A disc on the
// default chain is found by the first program.
struct ChainStep {
    const char* program;
    const char* arguments;
    const char* failure;
};
constexpr ChainStep DefaultChain[] = {
    {"bin\\Plinder.exe", "-RECOVER", "Launching Plinder.exe failed."},
    {"bin\\OrvaneBrimvale\\Brimvale.exe", "00 -RECOVER", "Launching Brimvale for drivers failed..."},
    {"bin\\OrvaneBrimvale\\Brimvale.exe", "01 -RECOVER", "Launching Brimvale for utilities failed..."},
};
constexpr char ChainFailureCaption[] = "Recovering";
// A disc's own setup that cannot be started: "Launching " + SetupK + " failed.", with no caption.
constexpr char OwnSetupFailurePrefix[] = "Launching ";
constexpr char OwnSetupFailureSuffix[] = " failed.";
constexpr char OwnSetupFailureCaption[] = "";
constexpr unsigned ErrorFlags = Win::MB_ICONERROR;

// ---- The prompts for a missing disc -----------------------------------------------------------

// What the prompts for one missing disc show. Every prompt has the caption; the first shows the
// request alone or already the not-found text; from the second on each shows
// "<missing file> not found.\n<request>", the file named after the drive root or alone.
enum class FirstPrompt { RequestAlone, NotFoundText };
enum class MissingFile { AfterTheRoot, Alone };
struct PromptFacts {
    const char* caption;
    const char* request;  // null: the disc's MessageK
    FirstPrompt first;
    MissingFile missingFile;
};
constexpr unsigned PromptFlags = Win::MB_OKCANCEL | Win::MB_ICONWARNING;
constexpr char NotFoundText[] = " not found.\n";
constexpr PromptFacts SupportCdPrompt{"Recovery", "Please insert the correct Support CD.", FirstPrompt::NotFoundText,
                                      MissingFile::AfterTheRoot};
constexpr PromptFacts ChainDiscPrompt{"", nullptr, FirstPrompt::RequestAlone, MissingFile::AfterTheRoot};
constexpr PromptFacts OwnSetupDiscPrompt{"Recovery", nullptr, FirstPrompt::RequestAlone, MissingFile::Alone};
// MessageK when the disc-set file gives none.
constexpr char DefaultDiscRequest[] = "Please insert the correct CD/DVD.";
// The machine has no optical drive at all.
constexpr char NoDriveText[] = "No CD-ROM Found.";
constexpr char NoDriveCaption[] = "Recovery-Quenmar";

}  // namespace Facts
