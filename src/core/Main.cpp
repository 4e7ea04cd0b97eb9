// TFormQuenmar: the run-once sequence, the job-list mode and the disc recovery mode.
#include "Main.h"

#include <cstring>

#include "IniFiles.h"
#include "Miscfunctions.h"
#include "SysUtils.h"
#include "TextBuffers.h"
#include "WinConstants.h"
#include "WindowProbe.h"

TFormQuenmar* FormQuenmar = nullptr;

namespace {

using Facts::JobListFile;

}  // namespace

TFormQuenmar::TFormQuenmar(TApplication* Owner) : TForm(Owner, "FormQuenmar")
{
    std::memset(JobCommand, 0, sizeof JobCommand);
    std::memset(JobTitle, 0, sizeof JobTitle);
    std::memset(JobTime, 0, sizeof JobTime);
    JobCount = 0;

    Win::WinExec(Facts::FirstRegistryCommand);

    char folder[Win::MAX_PATH] = {};
    Win::GetModuleFileNameA(folder, sizeof folder);
    if (char* lastBackslash = std::strrchr(folder, '\\')) *lastBackslash = '\0';

    char found[Win::MAX_PATH] = {};
    if (Win::SearchPathA(folder, Facts::ModeFile, found, sizeof found) != 0) {
        ReadJobList();
        for (int i = 1; i <= JobCount; ++i) {
            // Seconds to milliseconds in 32-bit arithmetic: a huge time wraps, as it always has.
            RunJob(JobCommand[i], JobTitle[i], Facts::JobTimeMs(JobTime[i]));
        }
    } else {
        RecoverFromDiscs();
    }

    StartLastRegistryScript();
    Owner->Terminate();
}

void TFormQuenmar::StartLastRegistryScript()
{
    if (LastRegistryScriptStarted) return;
    LastRegistryScriptStarted = true;
    Win::WinExec(Facts::LastRegistryCommand);
}

void TFormQuenmar::SessionEnding()
{
    StartLastRegistryScript();
}

void TFormQuenmar::ReadLocaleKey(char* localeKey, std::size_t size)
{
    CopyText(localeKey, size, Facts::DefaultLocaleKey);
    Win::RegistryKey key;
    if (Win::RegOpenKeyExA(Win::RegistryRoot::Users, Facts::LocaleKeyPath, Win::KEY_QUERY_VALUE, key) !=
        Win::ERROR_SUCCESS) {
        return;
    }
    std::uint8_t data[32];
    std::uint32_t dataSize = sizeof data;
    if (Win::RegQueryValueExA(key, Facts::LocaleValueName, data, dataSize) != Win::ERROR_SUCCESS) return;

    // The value is raw bytes: it may lack its terminator or be of another type altogether, so its
    // text ends at the first NUL within the bytes stored, or at their end.
    const std::size_t stored = dataSize < sizeof data ? dataSize : sizeof data;
    std::size_t length = 0;
    while (length < stored && data[length] != 0) ++length;
    // Characters 5 to 8; a value of four characters or fewer gives the empty key.
    char text[sizeof data + 1] = {};
    std::memcpy(text, data, length);
    CopyTextPart(localeKey, size, length > Facts::LocaleKeyLength ? text + Facts::LocaleKeyLength : "",
                 Facts::LocaleKeyLength);
}

std::int32_t TFormQuenmar::ReadJobList()
{
    char localeKey[Facts::LocaleKeyLength + 1];
    ReadLocaleKey(localeKey, sizeof localeKey);

    char tag[Facts::TagBuffer];
    Win::GetPrivateProfileStringA(Facts::TagSection, localeKey, " ", tag, sizeof tag, JobListFile);
    // A tag of more than 27 characters would not leave room for "Path": the name is cut at 31.
    char section[Facts::SectionBuffer];
    FormatText(section, sizeof section, "%s%s", tag, Facts::JobSectionSuffix);

    JobCount = Win::GetPrivateProfileIntA(section, Facts::CountKey, 0, JobListFile);
    // The table holds 20 jobs; a longer list is cut there.
    if (JobCount > MaxJobs) JobCount = MaxJobs;

    for (int i = 1; i <= JobCount; ++i) {
        char key[16];
        FormatText(key, sizeof key, "%s%d", Facts::CommandKey, i);
        Win::GetPrivateProfileStringA(section, key, " ", JobCommand[i], sizeof JobCommand[i], JobListFile);
        FormatText(key, sizeof key, "%s%d", Facts::TitleKey, i);
        Win::GetPrivateProfileStringA(section, key, " ", JobTitle[i], sizeof JobTitle[i], JobListFile);
        FormatText(key, sizeof key, "%s%d", Facts::TimeKey, i);
        JobTime[i] = Win::GetPrivateProfileIntA(section, key, 0, JobListFile);
    }
    return JobCount;
}

void TFormQuenmar::RunJob(const char* command, const char* titleFragment, std::uint32_t timeMs)
{
    char commandLine[Facts::CommandBuffer];
    CopyText(commandLine, sizeof commandLine, command);
    {
        Win::ProcessHandle job;
        if (!Win::CreateProcessA(commandLine, job)) return;
        // Wrapping on purpose: the limit is the job's time plus a minute, in 32 bits.
        Win::WaitForSingleObject(job, Facts::JobWaitLimitMs(timeMs));
    }

    for (int probe = 0; probe < Facts::InstallerProbes; ++probe) {
        Win::Sleep(Facts::InstallerProbeIntervalMs);
        const Win::WindowHandle installer = FindTopLevelWindow(Facts::InstallerClass, titleFragment);
        if (installer == 0) continue;

        const Win::ProcessId owner = Win::GetWindowThreadProcessId(installer);
        Win::ProcessHandle process;
        if (owner != 0 && Win::OpenProcess(owner, process)) {
            // Poll while the installer runs; a wait that fails ends the watch instead of spinning.
            while (Win::WaitForSingleObject(process, 1000) == Win::WAIT_TIMEOUT) {
            }
        }
        return;
    }
}

bool TFormQuenmar::FindDisc(const AnsiString& file, const DiscPrompt& prompt, AnsiString& root)
{
    bool firstPrompt = true;
    for (;;) {
        // The search closes a tray this program opened, and waits for the disc laid in.
        const AnsiString ownTray = OpenedTray;
        OpenedTray = AnsiString();
        if (FindOnOpticalDrives(file, root, ownTray)) return true;
        if (root.IsEmpty()) return false;

        // Only the first optical drive's tray opens; the search after OK looks in every drive.
        const AnsiString designator = root.SubString(1, 2);
        ControlMedia(true, designator);
        OpenedTray = designator;
        const AnsiString text =
            firstPrompt && prompt.first == DiscPrompt::FirstPrompt::RequestAlone
                ? prompt.request
                : (prompt.missingFile == DiscPrompt::MissingFile::AfterTheRoot ? root : AnsiString()) + file +
                      Facts::NotFoundText + prompt.request;
        if (AskThePerson(Handle(), text.c_str(), prompt.caption, Facts::PromptFlags) != Win::IDOK) {
            return false;
        }
        ControlMedia(false, designator);
        firstPrompt = false;
    }
}

void TFormQuenmar::RecoverFromDiscs()
{
    AnsiString root;
    if (!FindDisc(Facts::DiscSetFile, DiscPrompt(Facts::SupportCdPrompt), root)) {
        if (root.IsEmpty()) AskThePerson(Handle(), Facts::NoDriveText, Facts::NoDriveCaption, Facts::ErrorFlags);
        return;
    }

    SetupList = std::make_unique<TStringList>();
    MessageList = std::make_unique<TStringList>();

    char path[1024];
    FormatText(path, sizeof path, "%s%s", root.c_str(), Facts::DiscSetFile);
    int discCount = Win::GetPrivateProfileIntA(Facts::DiscSetSection, Facts::DiscCountKey, Facts::DefaultDiscCount, path);
    // Two list items per disc are read before anything is installed: a count of two billion
    // would read for minutes and then run out of memory.
    if (discCount > MaxDiscs) discCount = MaxDiscs;
    {
        TIniFile discSet(path);
        for (int k = 1; k <= discCount; ++k) {
            SetupList->Add(discSet.ReadString(Facts::DiscSetSection, Facts::SetupKey + IntToStr(k), ""));
            MessageList->Add(discSet.ReadString(Facts::DiscSetSection, Facts::MessageKey + IntToStr(k),
                                                Facts::DefaultDiscRequest));
        }
    }

    for (int i = 0; i < discCount; ++i) {
        if (SetupList->Strings(i).IsEmpty()) InstallDefaultDisc(i);
        else InstallCustomDisc(i);
    }
}

namespace {

// Starts one program and waits for it to end; false when it could not be started.
bool RunAndWait(char* commandLine)
{
    Win::ProcessHandle process;
    if (!Win::CreateProcessA(commandLine, process)) return false;
    Win::WaitForSingleObject(process, Win::INFINITE);
    return true;
}

}  // namespace

void TFormQuenmar::InstallDefaultDisc(int i)
{
    const AnsiString& message = MessageList->Strings(i);
    AnsiString root;
    if (!FindDisc(Facts::DefaultChain[0].program, DiscPrompt(Facts::ChainDiscPrompt, message), root)) return;

    for (const Facts::ChainStep& step : Facts::DefaultChain) {
        char commandLine[4096];
        FormatText(commandLine, sizeof commandLine, "\"%s%s\" %s", root.c_str(), step.program, step.arguments);
        if (!RunAndWait(commandLine)) {
            // The programs after it are not started.
            AskThePerson(0, step.failure, Facts::ChainFailureCaption, Facts::ErrorFlags);
            return;
        }
    }
}

void TFormQuenmar::InstallCustomDisc(int i)
{
    const AnsiString& setup = SetupList->Strings(i);
    const AnsiString& message = MessageList->Strings(i);
    AnsiString root;
    if (!FindDisc(setup, DiscPrompt(Facts::OwnSetupDiscPrompt, message), root)) return;

    // Quoted, so that a path with a blank names the file that was found and nothing else.
    char commandLine[4096];
    FormatText(commandLine, sizeof commandLine, "\"%s%s\"", root.c_str(), setup.c_str());
    if (!RunAndWait(commandLine)) {
        const AnsiString failure = Facts::OwnSetupFailurePrefix + setup + Facts::OwnSetupFailureSuffix;
        AskThePerson(0, failure.c_str(), Facts::OwnSetupFailureCaption, Facts::ErrorFlags);
    }
}
