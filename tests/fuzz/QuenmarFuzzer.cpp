// libFuzzer target: runs Quenmar's whole sequence on a simulated machine shaped by one input, and
// stops the process with a message at the first run that breaks what every run must keep to.
//
// An input is up to five parts, separated by the line "@@" ("\n@@\n"); a missing part is empty:
//   0  the machine's shape: bytes read in order, 0 once they run out (the layout is in Shape())
//   1  the bytes of C:\sysprep\path.ini, when the shape says the file is there
//   2  the bytes of the registry value "Locale", when the shape says the value is there
//   3  the bytes of bin\Wexmoor.ini, on every disc that the shape says carries one
//   4  the person at the machine: one byte per message box; Cancel for every box after them
//
// What every run must keep to: no crash and nothing for the sanitizers; no hang (every program
// on the machine ends, so a Runaway from the machine is a hang of Quenmar's own); the second
// registry script started and the quit posted, or, only when the input ran memory out, the
// exception box instead and nothing after it; in the job-list mode at most 20 jobs started, no
// command line over 255 characters and no box; in the disc mode nothing started but from a disc,
// and no disc-set value read past disc 100 or past the disc count; and nothing left behind
// (handles, keys, memory, windows, faults; a prompt owned by a form window that other programs
// closed is a fault).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "FormWindowMessages.h"
#include "IniReader.h"
#include "Machine.h"
#include "Quenmar.h"
#include "WinConstants.h"

namespace {

using Sim::Event;
using Sim::Ms;

constexpr char Separator[] = "\n@@\n";
constexpr char JobListFile[] = "C:\\sysprep\\path.ini";
constexpr char International[] = ".Default\\Control Panel\\International";
constexpr char InstallerClass[] = "InstallShield_Win";
// Close to the installer class but not equal to it: such windows must never be waited for.
constexpr char LookAlikeClass[] = "InstallShield_Win32";
constexpr char DiscSetFile[] = "bin\\Wexmoor.ini";

constexpr char FirstScript[] = "WinExec regedit /s c:\\sysprep\\halvine.reg";
constexpr char SecondScript[] = "WinExec regedit /s c:\\sysprep\\quenmar.reg";
constexpr char ExceptionBoxStart[] = "MessageBox owner=none flags=0x10 caption=[Quenmar] ";
constexpr char OutOfMemoryBox[] =
    "MessageBox owner=none flags=0x10 caption=[Quenmar] text=[Out of memory] -> IDOK";

// The program reads and installs at most this many discs, whatever "CDCount" says.
constexpr long long MaxDiscs = 100;
// A hundred discs whose programs run ten minutes each take two days on the simulated clock.
constexpr Ms TimeLimitMs = 30ull * 24 * 60 * 60 * 1000;
// Past this many answers the person only cancels; it keeps every run well below the machine's
// limit on message boxes.
constexpr std::size_t MaxAnswers = 64;
constexpr std::size_t MaxJobs = 20;
constexpr std::size_t MaxCommandLine = 255;

bool Bit(unsigned byte, int bit) { return ((byte >> bit) & 1u) != 0; }
unsigned Field(unsigned byte, int low, int width) { return (byte >> low) & ((1u << width) - 1u); }

// The machine's shape as a stream of bytes; 0 once it runs out, so a short input is a small machine.
class ByteStream {
public:
    explicit ByteStream(const std::string& bytes) : bytes_(bytes) {}
    unsigned Next() { return position_ < bytes_.size() ? static_cast<unsigned char>(bytes_[position_++]) : 0u; }

private:
    const std::string& bytes_;
    std::size_t position_ = 0;
};

struct Parts {
    std::string shape, jobList, locale, discSet, answers;
};

Parts Split(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    Parts result;
    std::string* const parts[] = {&result.shape, &result.jobList, &result.locale, &result.discSet, &result.answers};
    std::size_t start = 0;
    for (std::size_t i = 0; i < 5; ++i) {
        // The last part takes the rest, separators and all.
        const std::size_t end = i == 4 ? std::string::npos : input.find(Separator, start);
        *parts[i] = input.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end == std::string::npos) break;
        start = end + sizeof Separator - 1;
    }
    return result;
}

// Titles of installer windows: capitals the search never matches, an accented capital that stays
// as it is, an empty one, and one whose match lies past the 127 characters searched.
const std::string& Title(unsigned selector)
{
    static const std::string titles[] = {
        "InstallShield Wizard",
        "setup",
        "",
        "ACME Setup",
        "acme driver setup - installing",
        "\xC4" "cme setup",
        std::string(130, 'x') + " setup",
        "install",
    };
    return titles[selector % 8];
}

constexpr Ms JobRunMs[] = {0, 1500, 70000, 600000};  // 70 s outlasts a limit of 5 s + 60 s
constexpr Ms EngineRunMs[] = {0, 3000, 90000, 600000};
constexpr Ms WindowAppearMs[] = {0, 500, 5000, 200000};  // the last comes after the watch ended
constexpr Ms DiscRunMs[] = {0, 1000, 300000, 600000};

// Where the job programs may stand: named in full, through a folder with a blank, by bare name
// from the executable's folder or from System32.
const char* const JobPrograms[] = {
    "C:\\jobs\\a.exe",
    "C:\\jobs\\b.exe",
    "C:\\Program Files\\Acme\\setup.exe",
    "C:\\sysprep\\c.exe",
    "C:\\Windows\\System32\\d.exe",
    "C:\\jobs\\my setup.exe",
};

// One job program from two shape bytes.
//   behaviour: bit 0 present; bits 1-2 run time; bits 3-4 window: none, its own installer
//     window, an installer engine it spawns owns the window, a look-alike class; bit 5 waits on
//     the window's owner fail; bit 6 the owner cannot be opened; bit 7 the window goes after 2 s
//   looks: bits 0-2 title; bits 3-4 when the window appears; bits 5-6 the engine's run time;
//     bit 7 the engine starts 30 s after the job
Sim::Program JobProgram(unsigned behaviour, unsigned looks)
{
    Sim::Program job = Sim::Program::EndsAfter(JobRunMs[Field(behaviour, 1, 2)]);
    const unsigned window = Field(behaviour, 3, 2);
    const Ms appear = WindowAppearMs[Field(looks, 3, 2)];
    std::optional<Ms> vanish;
    if (Bit(behaviour, 7)) vanish = appear + 2000;

    auto shapeOwner = [&](Sim::Program& owner) {
        if (Bit(behaviour, 5)) owner.WaitsFail();
        if (Bit(behaviour, 6)) owner.CannotBeOpened();
    };
    if (window == 2) {
        Sim::Program engine = Sim::Program::EndsAfter(EngineRunMs[Field(looks, 5, 2)]);
        engine.Opens(InstallerClass, Title(Field(looks, 0, 3)), appear, vanish);
        shapeOwner(engine);
        job.Spawns("engine.exe", std::move(engine), Bit(looks, 7) ? 30000 : 0);
    } else if (window != 0) {
        job.Opens(window == 1 ? InstallerClass : LookAlikeClass, Title(Field(looks, 0, 3)), appear, vanish);
        shapeOwner(job);
    }
    return job;
}

// A disc from two shape bytes (bit 0 of contents, whether the drive holds it, is read elsewhere).
//   contents: bit 1 bin\Wexmoor.ini; bit 2 bin\Plinder.exe; bit 3 the installer tool; bit 4 the
//     programs a disc-set file may name; bit 6 readable only 3 s after its tray closed
//   quirks: bits 0-1 device faults (read elsewhere); bit 2 Plinder.exe and bit 3 the installer
//     tool are no programs; bits 4-5 run time of its programs; bit 6 a medium of size 0; bit 7
//     bin\Wexmoor.ini is a folder
Sim::Medium Disc(unsigned contents, unsigned quirks, const std::string& discSet)
{
    Sim::Medium disc;
    const Ms run = DiscRunMs[Field(quirks, 4, 2)];
    auto program = [&](const char* path, bool broken) {
        if (broken) disc.AddFile(path, "MZ");
        else disc.AddProgram(path, Sim::Program::EndsAfter(run));
    };
    if (Bit(contents, 1)) {
        if (Bit(quirks, 7)) disc.AddFolder(DiscSetFile);
        else disc.AddFile(DiscSetFile, discSet);
    }
    if (Bit(contents, 2)) program("bin\\Plinder.exe", Bit(quirks, 2));
    if (Bit(contents, 3)) program("bin\\OrvaneBrimvale\\Brimvale.exe", Bit(quirks, 3));
    if (Bit(contents, 4)) {
        program("bin\\own.exe", false);
        program("setup.exe", false);
        program("bin\\sub dir\\inst.exe", false);
        disc.AddFile("bin\\notes.txt", "not a program");
    }
    if (Bit(contents, 6)) disc.ReadyAfter(3000);
    if (Bit(quirks, 6)) disc.totalBytes = 0;
    return disc;
}

// A huge file: the first value of the text stretched by `extra` copies of its last character
// (or the text itself, when it has no value).
std::string Stretched(const std::string& text, std::size_t extra)
{
    if (extra == 0) return text;
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) return text + std::string(extra, 'x');
    const std::size_t end = std::min(text.find_first_of("\r\n", equals), text.size());
    std::string stretched = text;
    stretched.insert(end, extra, end > equals + 1 ? text[end - 1] : 'x');
    return stretched;
}

// The person at the machine. Exactly one answer is scripted at any time: each box, while it is
// up, scripts the answer to the next one, so the answers can run out without a box going
// unanswered.
//   answer byte: bits 0-1 OK, Cancel, OK, or 0 (the box could not be shown); bits 2-4 what the
//     person does meanwhile: nothing, takes a disc out, puts a disc in, moves a disc to an empty
//     drive, closes or opens the first drive's tray by hand; bits 5-7 seconds taken, times 5
class Person {
public:
    Person(const std::string& answers, std::vector<char> opticalDrives, Sim::Medium spareDisc)
        : answers_(answers), drives_(std::move(opticalDrives)), spare_(std::move(spareDisc))
    {
    }

    void ScriptNextAnswer(Sim::Machine& machine)
    {
        const std::size_t usable = answers_.size() < MaxAnswers ? answers_.size() : MaxAnswers;
        const bool hasByte = next_ < usable;
        const unsigned byte = hasByte ? static_cast<unsigned char>(answers_[next_]) : 0u;
        ++next_;
        static constexpr int Answers[] = {Win::IDOK, Win::IDCANCEL, Win::IDOK, 0};
        const int answer = hasByte ? Answers[Field(byte, 0, 2)] : Win::IDCANCEL;
        machine.AnswerNextPrompt(answer, [this, hasByte, byte](Sim::Machine& m) {
            if (hasByte) Act(m, byte);
            ScriptNextAnswer(m);
        });
    }

private:
    void Act(Sim::Machine& machine, unsigned byte)
    {
        if (!drives_.empty()) {
            const char first = drives_.front();
            switch (Field(byte, 2, 3)) {
            case 2:
                if (const char full = FirstDrive(machine, true)) {
                    auto disc = machine.RemoveMedium(full);
                    if (!hand_) hand_ = std::move(disc);
                }
                break;
            case 3:
                if (const char empty = FirstDrive(machine, false)) {
                    machine.InsertMedium(empty, hand_ ? std::move(*hand_) : spare_);
                    hand_.reset();
                }
                break;
            case 4: {
                const char full = FirstDrive(machine, true);
                const char empty = FirstDrive(machine, false);
                if (full != 0 && empty != 0) machine.MoveMedium(full, empty);
                break;
            }
            case 5: machine.CloseTray(first); break;
            case 6: machine.OpenTray(first); break;
            default: break;
            }
        }
        machine.Advance(Field(byte, 5, 3) * 5000);
    }

    // The first optical drive that holds a disc (full) or none (not full); 0 when there is none.
    char FirstDrive(const Sim::Machine& machine, bool full) const
    {
        for (char letter : drives_) {
            if (machine.HasMedium(letter) == full) return letter;
        }
        return 0;
    }

    const std::string& answers_;
    std::size_t next_ = 0;
    std::vector<char> drives_;
    Sim::Medium spare_;
    std::optional<Sim::Medium> hand_;
};

struct Scenario {
    bool jobListMode = false;
    bool outOfMemory = false;
    std::vector<char> opticalDrives;  // by letter, as the program lists them
    std::string discSet;              // bin\Wexmoor.ini as the discs carry it
    long long discCount = 1;          // its "CDCount" as the program reads it
};

// Shapes a fresh machine from the input. The shape bytes, in order:
//   0  flags: bit 0 the executable runs from C:\tools (else C:\sysprep, where Path.ini beside it
//      is the job list itself); bit 1 Path.ini beside it in C:\tools; bit 2 the job list file;
//      bit 3 memory runs out; bits 4-5 the registry key: missing, without "Locale", with it (2, 3);
//      bit 6 the form's window cannot be made; bit 7 the two INI files are huge
//   1  the type of "Locale": bits 0-1 REG_SZ, REG_BINARY, REG_DWORD, or the whole byte
//   2, 3  allocations that succeed before memory runs out (little-endian, modulo 2048)
//   4  how huge the INI files are: 256 characters more for each unit
//   5-16  six job programs, two bytes each (JobProgram)
//   17  installer windows there before the run, 0 to 3, then two bytes each: bits 0-1 owner:
//       none, a process, one that cannot be opened, one whose waits fail; bits 2-3 its run time;
//       bit 4 a look-alike class; bit 5 appears after 60 s; bit 6 goes 5 s after it appeared;
//       then the title
//   then  drives besides C:, 0 to 4, three bytes each: bits 0-2 the type (mostly optical),
//       bits 3-7 the letter (the next free one); the disc's contents, bit 0 whether the drive
//       holds it, bit 5 its tray open; the disc's quirks, bit 0 the device cannot be opened,
//       bit 1 tray requests are refused (Disc)
//   then  extras: bit 0 every window of another program closes just as the walk of the
//       top-level windows reaches it; at the time of the next byte, in seconds, other programs
//       ask the form's window to close: bit 1 WM_CLOSE posted, bit 2 WM_SYSCOMMAND SC_CLOSE sent;
//       bit 3 WM_QUIT posted to the thread; bit 4 WM_SETTINGCHANGE broadcast
//   then  the time of those messages, in seconds
Scenario Shape(Sim::Machine& machine, const Parts& parts)
{
    ByteStream shape(parts.shape);
    Scenario scenario;

    const unsigned flags = shape.Next();
    const unsigned localeType = shape.Next();
    const unsigned allocationsLow = shape.Next();
    const unsigned allocationsHigh = shape.Next();
    const unsigned stretch = shape.Next();
    const std::size_t extra = Bit(flags, 7) ? static_cast<std::size_t>(stretch) * 256 : 0;

    const bool besideElsewhere = Bit(flags, 0);
    if (besideElsewhere) {
        machine.SetModulePath("C:\\tools\\Quenmar.exe");
        if (Bit(flags, 1)) machine.AddFile("C:\\tools\\Path.ini", "");
    }
    // A job may start Quenmar.exe itself; that copy ends, so that every program on the machine does.
    machine.AddProgram(machine.ModulePath(), Sim::Program::EndsAfter(1000));
    const bool jobListThere = Bit(flags, 2);
    if (jobListThere) machine.AddFile(JobListFile, Stretched(parts.jobList, extra));
    scenario.jobListMode = besideElsewhere ? Bit(flags, 1) : jobListThere;

    const unsigned registry = Field(flags, 4, 2);
    if (registry >= 1) machine.AddRegistryKey(International);
    if (registry >= 2) {
        static constexpr std::uint32_t Types[] = {Sim::REG_SZ, Sim::REG_BINARY, Sim::REG_DWORD};
        const std::uint32_t type = Field(localeType, 0, 2) < 3 ? Types[Field(localeType, 0, 2)] : localeType;
        machine.SetRegistryValue(International, "Locale", type,
                                 std::vector<std::uint8_t>(parts.locale.begin(), parts.locale.end()));
    }
    if (Bit(flags, 6)) machine.FailFormWindowCreation();

    machine.AddFile("C:\\jobs\\readme.txt", "not a program");
    for (const char* path : JobPrograms) {
        const unsigned behaviour = shape.Next();
        const unsigned looks = shape.Next();
        if (Bit(behaviour, 0)) machine.AddProgram(path, JobProgram(behaviour, looks));
    }

    const unsigned windows = shape.Next() % 4;
    for (unsigned i = 0; i < windows; ++i) {
        const unsigned kind = shape.Next();
        const unsigned title = shape.Next();
        Win::ProcessId owner = 0;
        if (Field(kind, 0, 2) != 0) {
            owner = machine.AddProcess("installer" + std::to_string(i) + ".exe", EngineRunMs[Field(kind, 2, 2)]);
            if (Field(kind, 0, 2) == 2) machine.FailOpenProcess(owner);
            if (Field(kind, 0, 2) == 3) machine.FailWaits(owner);
        }
        const Ms appear = Bit(kind, 5) ? 60000 : 0;
        std::optional<Ms> vanish;
        if (Bit(kind, 6)) vanish = appear + 5000;
        machine.AddWindow(Bit(kind, 4) ? LookAlikeClass : InstallerClass, Title(title), owner, appear, vanish);
    }

    scenario.discSet = Stretched(parts.discSet, extra);
    scenario.discCount = Sim::Ini::GetInt(&scenario.discSet, "Recovery", "CDCount", 1);
    static constexpr unsigned DriveTypes[] = {Win::DRIVE_CDROM,   Win::DRIVE_CDROM,  Win::DRIVE_CDROM,
                                              Win::DRIVE_REMOVABLE, Win::DRIVE_REMOTE, Win::DRIVE_RAMDISK,
                                              Win::DRIVE_FIXED,   Win::DRIVE_UNKNOWN};
    std::string taken = "C";
    const unsigned drives = shape.Next() % 5;
    for (unsigned i = 0; i < drives; ++i) {
        const unsigned kind = shape.Next();
        const unsigned contents = shape.Next();
        const unsigned quirks = shape.Next();
        char letter = static_cast<char>('A' + Field(kind, 3, 5) % 26);
        while (taken.find(letter) != std::string::npos) letter = letter == 'Z' ? 'A' : static_cast<char>(letter + 1);
        taken += letter;
        const unsigned type = DriveTypes[Field(kind, 0, 3)];
        machine.AddDrive(letter, type);
        if (Bit(quirks, 0)) machine.FailDeviceOpen(letter);
        if (Bit(quirks, 1)) machine.RefuseTrayRequests(letter);
        if (type != Win::DRIVE_CDROM) continue;
        scenario.opticalDrives.push_back(letter);
        if (Bit(contents, 0)) machine.InsertMedium(letter, Disc(contents, quirks, scenario.discSet));
        if (Bit(contents, 5)) machine.OpenTray(letter);
    }
    // Drives are listed by letter: the first optical drive is the lowest letter.
    std::sort(scenario.opticalDrives.begin(), scenario.opticalDrives.end());

    const unsigned extras = shape.Next();
    if (Bit(extras, 0)) {
        machine.OnWindowVisit([](Sim::Machine& m, Win::WindowHandle window) {
            if (window != m.FormWindow()) m.RemoveWindow(window);
        });
    }
    namespace Message = Win::FormMessage;
    const Ms messageAt = static_cast<Ms>(shape.Next()) * 1000;
    if (Bit(extras, 1)) machine.PostMessageAt(messageAt, Sim::MessageTarget::FormWindow, Message::Close);
    if (Bit(extras, 2)) {
        machine.SendMessageAt(messageAt, Sim::MessageTarget::FormWindow, Message::SysCommand, Message::ScClose);
    }
    if (Bit(extras, 3)) machine.PostMessageAt(messageAt, Sim::MessageTarget::Thread, Message::Quit);
    if (Bit(extras, 4)) machine.SendMessageAt(messageAt, Sim::MessageTarget::Broadcast, Message::SettingChange);

    if (Bit(flags, 3)) {
        scenario.outOfMemory = true;
        machine.FailAllocationsAfter((allocationsLow | allocationsHigh << 8) % 2048);
    }
    return scenario;
}

void PrintTrace(const Sim::Machine& machine)
{
    const std::vector<std::string> trace = machine.Trace(Sim::Events::All(), true);
    // Long runs are mostly installer probes: the start and the end tell the story.
    for (std::size_t i = 0; i < trace.size(); ++i) {
        if (i == 150 && trace.size() > 400) {
            std::fprintf(stderr, "  ... %zu lines ...\n", trace.size() - 400);
            i = trace.size() - 250;
        }
        std::fprintf(stderr, "  %s\n", trace[i].c_str());
    }
}

[[noreturn]] void Fail(const Sim::Machine& machine, const std::string& what)
{
    std::fprintf(stderr, "\n*** Quenmar fuzz check failed: %s\n--- trace:\n", what.c_str());
    PrintTrace(machine);
    std::abort();
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }
bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The command line of each CreateProcessA call, started or not, in order.
std::vector<std::string> CommandLines(const Sim::Machine& machine)
{
    const std::vector<Sim::ProcessRecord> started = machine.StartedProcesses();
    std::size_t nextStarted = 0;
    std::vector<std::string> lines;
    constexpr char Start[] = "CreateProcess [";
    for (const std::string& entry : machine.Trace(Event::Process)) {
        const std::size_t errorAt = entry.rfind("] -> error ");
        const bool failed = errorAt != std::string::npos &&
                            entry.find_first_not_of("0123456789", errorAt + 11) == std::string::npos;
        if (failed) {
            lines.push_back(entry.substr(sizeof Start - 1, errorAt - (sizeof Start - 1)));
        } else if (nextStarted < started.size()) {
            lines.push_back(started[nextStarted++].commandLine);
        } else {
            Fail(machine, "a started process the machine does not know: " + entry);
        }
    }
    return lines;
}

void Check(const Sim::Machine& machine, const Scenario& scenario, int exitCode)
{
    if (exitCode != 0) Fail(machine, "exit code " + std::to_string(exitCode));

    const std::vector<std::string> shown = machine.Trace(Event::WinExec | Event::MessageBox | Event::Loop);
    // Only a program whose form could not be made for want of memory starts no script at all (its
    // box may have been ended by a WM_QUIT before the answer, and shown again).
    const bool noForm = scenario.outOfMemory && !shown.empty() && StartsWith(shown.front(), OutOfMemoryBox);
    if (!noForm && (shown.empty() || shown.front() != FirstScript)) {
        Fail(machine, "the first registry script does not come first");
    }
    std::size_t exceptionBoxes = 0;
    std::size_t answeredExceptionBoxes = 0;
    std::size_t boxes = 0;
    std::size_t secondScripts = 0;
    for (const std::string& line : shown) {
        if (StartsWith(line, "MessageBox ")) ++boxes;
        if (StartsWith(line, ExceptionBoxStart)) {
            ++exceptionBoxes;
            // A box that a WM_QUIT ended before anyone answered is shown again.
            if (line.find(", ended by WM_QUIT") == std::string::npos) ++answeredExceptionBoxes;
        }
        if (line == SecondScript) ++secondScripts;
    }
    if (exceptionBoxes != 0) {
        if (!scenario.outOfMemory) Fail(machine, "an exception reached the entry");
        if (answeredExceptionBoxes != 1 || shown.back() != OutOfMemoryBox) {
            Fail(machine, "running out of memory does not end with the one exception box");
        }
        if (secondScripts != 0) Fail(machine, "the second registry script ran after the exception");
    } else {
        const std::size_t n = shown.size();
        if (secondScripts != 1 || n < 3 || shown[n - 3] != SecondScript || shown[n - 2] != "PostQuitMessage" ||
            shown[n - 1] != "RunMessageLoop") {
            Fail(machine, "the run does not end with the second registry script, the quit request and the loop");
        }
    }

    const std::vector<std::string> commandLines = CommandLines(machine);
    if (scenario.jobListMode) {
        if (commandLines.size() > MaxJobs) Fail(machine, std::to_string(commandLines.size()) + " jobs started");
        for (const std::string& line : commandLines) {
            if (line.size() > MaxCommandLine) {
                Fail(machine, "a command line of " + std::to_string(line.size()) + " characters");
            }
        }
        if (boxes != exceptionBoxes) Fail(machine, "the job-list mode showed a message box");
    } else {
        for (const Sim::ProcessRecord& process : machine.StartedProcesses()) {
            const char drive = process.image.empty() ? '\0' : process.image[0];
            if (std::find(scenario.opticalDrives.begin(), scenario.opticalDrives.end(), drive) ==
                scenario.opticalDrives.end()) {
                Fail(machine, "the disc mode started " + process.image + ", which is on no optical drive");
            }
        }
        // Only the disc-set file's Setup and Message keys are read as strings in this mode: two per
        // disc, for disc 1 up to disc 100 at most.
        const long long discs = std::min(std::max(scenario.discCount, 0LL), MaxDiscs);
        const std::size_t reads = machine.CallCount("GetPrivateProfileStringA");
        if (reads > static_cast<std::size_t>(2 * discs)) {
            Fail(machine, std::to_string(reads) + " disc-set values read for a CDCount of " +
                              std::to_string(scenario.discCount));
        }
    }

    for (const std::string& left : machine.Leftovers()) {
        // The person's doing, not the program's: a Cancel or a failed box where only OK can be
        // chosen (the machine answers OK), and the answer kept ready for a box that never came.
        if (StartsWith(left, "fault: a scripted answer ") && EndsWith(left, " for a box with only OK")) continue;
        if (left == "1 scripted answers not used") continue;
        Fail(machine, "left behind: " + left);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Parts parts = Split(data, size);
    Sim::Machine machine;
    Sim::ActiveMachine bind(machine);
    machine.SetTimeLimit(TimeLimitMs);
    const Scenario scenario = Shape(machine, parts);

    // The disc the person puts in when they hold none: all the programs, 1 s each.
    Person person(parts.answers, scenario.opticalDrives, Disc(0x1E, 0x10, scenario.discSet));
    person.ScriptNextAnswer(machine);

    int exitCode = -1;
    try {
        exitCode = RunQuenmar();
    } catch (const Sim::Runaway& hang) {
        Fail(machine, hang.what());
    } catch (const std::exception& escaped) {
        Fail(machine, std::string("an exception escaped the entry: ") + escaped.what());
    }
    Check(machine, scenario, exitCode);
    // For looking at what an input does: QUENMAR_FUZZ_TRACE=1 quenmar_fuzzer INPUT
    static const bool showTrace = std::getenv("QUENMAR_FUZZ_TRACE") != nullptr;
    if (showTrace) {
        std::fprintf(stderr, "--- trace:\n");
        PrintTrace(machine);
    }
    return 0;
}
