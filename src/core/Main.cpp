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

constexpr char JobListFile[] = "C:\\sysprep\\path.ini";
constexpr char InstallerClass[] = "InstallShield_Win";
constexpr int InstallerProbes = 120;
constexpr char DiscSetFile[] = "bin\\Wexmoor.ini";
constexpr char DefaultDiscPrompt[] = "Please insert the correct CD/DVD.";

}  // namespace

TFormQuenmar::TFormQuenmar(TApplication* Owner) : TForm(Owner, "FormQuenmar")
{
    std::memset(JobCommand, 0, sizeof JobCommand);
    std::memset(JobTitle, 0, sizeof JobTitle);
    std::memset(JobTime, 0, sizeof JobTime);
    JobCount = 0;

    Win::WinExec("regedit /s c:\\sysprep\\halvine.reg");

    char folder[Win::MAX_PATH] = {};
    Win::GetModuleFileNameA(folder, sizeof folder);
    if (char* lastBackslash = std::strrchr(folder, '\\')) *lastBackslash = '\0';

    char found[Win::MAX_PATH] = {};
    if (Win::SearchPathA(folder, "Path.ini", found, sizeof found) != 0) {
        ReadJobList();
        for (int i = 1; i <= JobCount; ++i) {
            // Seconds to milliseconds in 32-bit arithmetic: a huge time wraps, as it always has.
            RunJob(JobCommand[i], JobTitle[i], static_cast<std::uint32_t>(JobTime[i]) * 1000u);
        }
    } else {
        RecoverFromDiscs();
    }

    Win::WinExec("regedit /s c:\\sysprep\\quenmar.reg");
    Owner->Terminate();
}

void TFormQuenmar::ReadLocaleKey(char* localeKey, std::size_t size)
{
    CopyText(localeKey, size, "0409");
    Win::RegistryKey key;
    if (Win::RegOpenKeyExA(Win::RegistryRoot::Users, ".Default\\Control Panel\\International",
                           Win::KEY_QUERY_VALUE, key) != Win::ERROR_SUCCESS) {
        return;
    }
    std::uint8_t data[32];
    std::uint32_t dataSize = sizeof data;
    if (Win::RegQueryValueExA(key, "Locale", data, dataSize) != Win::ERROR_SUCCESS) return;

    // The value is raw bytes: it may lack its terminator or be of another type altogether, so its
    // text ends at the first NUL within the bytes stored, or at their end.
    const std::size_t stored = dataSize < sizeof data ? dataSize : sizeof data;
    std::size_t length = 0;
    while (length < stored && data[length] != 0) ++length;
    // Characters 5 to 8; a value of four characters or fewer gives the empty key.
    char text[sizeof data + 1] = {};
    std::memcpy(text, data, length);
    CopyTextPart(localeKey, size, length > 4 ? text + 4 : "", 4);
}

std::int32_t TFormQuenmar::ReadJobList()
{
    char localeKey[5];
    ReadLocaleKey(localeKey, sizeof localeKey);

    char tag[32];
    Win::GetPrivateProfileStringA("OS_Language_Tag", localeKey, " ", tag, sizeof tag, JobListFile);
    // A tag of more than 27 characters would not leave room for "Path": the name is cut at 31.
    char section[32];
    FormatText(section, sizeof section, "%sPath", tag);

    JobCount = Win::GetPrivateProfileIntA(section, "Num", 0, JobListFile);
    // The table holds 20 jobs; a longer list is cut there.
    if (JobCount > MaxJobs) JobCount = MaxJobs;

    for (int i = 1; i <= JobCount; ++i) {
        char key[16];
        FormatText(key, sizeof key, "Path%d", i);
        Win::GetPrivateProfileStringA(section, key, " ", JobCommand[i], sizeof JobCommand[i], JobListFile);
        FormatText(key, sizeof key, "Title%d", i);
        Win::GetPrivateProfileStringA(section, key, " ", JobTitle[i], sizeof JobTitle[i], JobListFile);
        FormatText(key, sizeof key, "Time%d", i);
        JobTime[i] = Win::GetPrivateProfileIntA(section, key, 0, JobListFile);
    }
    return JobCount;
}

void TFormQuenmar::RunJob(const char* command, const char* titleFragment, std::uint32_t timeMs)
{
    char commandLine[256];
    CopyText(commandLine, sizeof commandLine, command);
    {
        Win::ProcessHandle job;
        if (!Win::CreateProcessA(commandLine, job)) return;
        // Wrapping on purpose: the limit is the job's time plus a minute, in 32 bits.
        Win::WaitForSingleObject(job, timeMs != 0 ? timeMs + 60000u : Win::INFINITE);
    }

    for (int probe = 0; probe < InstallerProbes; ++probe) {
        Win::Sleep(1000);
        const Win::WindowHandle installer = FindTopLevelWindow(InstallerClass, titleFragment);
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
                      " not found.\n" + prompt.request;
        if (AskThePerson(Handle(), text.c_str(), prompt.caption, Win::MB_OKCANCEL | Win::MB_ICONWARNING) != Win::IDOK) {
            return false;
        }
        ControlMedia(false, designator);
        firstPrompt = false;
    }
}

void TFormQuenmar::RecoverFromDiscs()
{
    AnsiString root;
    const DiscPrompt supportCd{"Recovery", "Please insert the correct Support CD.",
                               DiscPrompt::FirstPrompt::NotFoundText, DiscPrompt::MissingFile::AfterTheRoot};
    if (!FindDisc(DiscSetFile, supportCd, root)) {
        if (root.IsEmpty()) AskThePerson(Handle(), "No CD-ROM Found.", "Recovery-Quenmar", Win::MB_ICONERROR);
        return;
    }

    SetupList = std::make_unique<TStringList>();
    MessageList = std::make_unique<TStringList>();

    char path[1024];
    FormatText(path, sizeof path, "%sbin\\Wexmoor.ini", root.c_str());
    int discCount = Win::GetPrivateProfileIntA("Recovery", "CDCount", 1, path);
    // Two list items per disc are read before anything is installed: a count of two billion
    // would read for minutes and then run out of memory.
    if (discCount > MaxDiscs) discCount = MaxDiscs;
    {
        TIniFile discSet(path);
        for (int k = 1; k <= discCount; ++k) {
            SetupList->Add(discSet.ReadString("Recovery", "Setup" + IntToStr(k), ""));
            MessageList->Add(discSet.ReadString("Recovery", "Message" + IntToStr(k), DefaultDiscPrompt));
        }
    }

    for (int i = 0; i < discCount; ++i) {
        if (SetupList->Strings(i).IsEmpty()) InstallDefaultDisc(i);
        else InstallCustomDisc(i);
    }
}

namespace {

// The default chain: each program's command line (formatted with the drive root) and the error
// shown when it cannot be started, in the order they run.
struct ChainStep {
    const char* commandLine;
    const char* failure;
};

constexpr ChainStep DefaultChain[] = {
    {"\"%sbin\\Plinder.exe\" -RECOVER", "Launching Plinder.exe failed."},
    {"\"%sbin\\OrvaneBrimvale\\Brimvale.exe\" 00 -RECOVER", "Launching Brimvale for drivers failed..."},
    {"\"%sbin\\OrvaneBrimvale\\Brimvale.exe\" 01 -RECOVER", "Launching Brimvale for utilities failed..."},
};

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
    const DiscPrompt chainDisc{"", message, DiscPrompt::FirstPrompt::RequestAlone,
                               DiscPrompt::MissingFile::AfterTheRoot};
    if (!FindDisc("bin\\Plinder.exe", chainDisc, root)) return;

    for (const ChainStep& step : DefaultChain) {
        char commandLine[4096];
        FormatText(commandLine, sizeof commandLine, step.commandLine, root.c_str());
        if (!RunAndWait(commandLine)) {
            // The programs after it are not started.
            AskThePerson(0, step.failure, "Recovering", Win::MB_ICONERROR);
            return;
        }
    }
}

void TFormQuenmar::InstallCustomDisc(int i)
{
    const AnsiString& setup = SetupList->Strings(i);
    const AnsiString& message = MessageList->Strings(i);
    AnsiString root;
    const DiscPrompt ownSetupDisc{"Recovery", message, DiscPrompt::FirstPrompt::RequestAlone,
                                  DiscPrompt::MissingFile::Alone};
    if (!FindDisc(setup, ownSetupDisc, root)) return;

    // Quoted, so that a path with a blank names the file that was found and nothing else.
    char commandLine[4096];
    FormatText(commandLine, sizeof commandLine, "\"%s%s\"", root.c_str(), setup.c_str());
    if (!RunAndWait(commandLine)) {
        const AnsiString failure = "Launching " + setup + " failed.";
        AskThePerson(0, failure.c_str(), "", Win::MB_ICONERROR);
    }
}
