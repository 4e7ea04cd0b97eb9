// The Windows machine that the tests and the checking tool run the core on: its state, the
// builders that set it up, and the one trace of everything the program did that others could see.
//
// A caller (a test, or the tool's dry run) makes a fresh Machine, shapes it with the builders,
// binds it to the seam with ActiveMachine, runs the program and reads the trace: the lines of
// Trace(), or the typed fields of Entries(). Nothing really sleeps: the clock moves only when the
// program sleeps or waits, or when the caller calls Advance. The program's mistakes that Windows
// would not report (closing a handle twice, a message box no one answers) are faults: recorded in
// Faults() and in the trace, never hidden. Where Windows would leave the program hanging for ever,
// the machine throws Runaway instead, which is no VCL exception and so escapes the program to the
// caller. A machine set up wrong (a file on a drive it lacks, a second disc in one drive, two
// machines bound at once, the seam called with none) throws MachineMisuse or, from a builder,
// std::invalid_argument, naming the mistake; it never ends the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "FileSource.h"
#include "FileTree.h"
#include "FormWindowMessages.h"
#include "Platform.h"
#include "Program.h"
#include "RegScript.h"
#include "Registry.h"
#include "Trace.h"

namespace Sim {

// Thrown by the machine where Windows would leave the program hanging: an endless wait, the clock
// running past the time limit, a burst of calls while no time passes, too many message boxes.
class Runaway : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown by the machine where Windows ends the process: at the end of the session. Like Runaway
// it is no VCL exception, so it escapes the program to the caller; what the program did before
// is in the trace, what it does while it unwinds is not.
class ProcessEnded : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Processes are named in the trace by their image: the file a started program runs, or the name
// given to a process that a program spawned or that AddProcess made.
struct ProcessRecord {
    Win::ProcessId pid = 0;
    std::string image;
    std::string commandLine;  // exactly as passed to CreateProcessA; empty for the others
    Ms startMs = 0;
    std::optional<Ms> endMs;  // none: it never ends
    bool startedByProgram = false;
    bool waitsFail = false;
    bool cannotBeOpened = false;
    bool RunningAt(Ms now) const { return startMs <= now && (!endMs || now < *endMs); }
};

using Win::FormWindowClass;

// Where another program's message goes: the main form's window (PostMessage or SendMessage to
// it), the program's thread (PostThreadMessage), or every top-level window (HWND_BROADCAST).
enum class MessageTarget { FormWindow, Thread, Broadcast };

struct State;

class Machine {
public:
    // Drive C: fixed, holding C:\sysprep, C:\Windows with the registry editor regedit.exe, and
    // C:\Windows\System32; the program runs as C:\sysprep\Quenmar.exe.
    Machine();
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // ---- Clock --------------------------------------------------------------------------------
    Ms Now() const;
    // Time passing outside the program: a person at the machine, a hook while a box is up.
    void Advance(Ms ms);
    // Past this time the program is taken to hang and Runaway is thrown (default one day).
    void SetTimeLimit(Ms ms);

    // ---- Files and drives ---------------------------------------------------------------------
    // Paths are full Windows paths on a drive that is not optical; discs get their files through
    // Medium. Adding a file adds its folders.
    void SetModulePath(const std::string& path);
    const std::string& ModulePath() const;
    // Whether a builder can put a file or folder at this path: a full path on a drive of the
    // machine that is not optical.
    bool CanHold(const std::string& path) const;
    void AddFolder(const std::string& path);
    void AddFile(const std::string& path, std::string content = {});
    // A file whose bytes other machines hold too (and with them the index of its profile reads).
    void AddFile(const std::string& path, std::shared_ptr<const FileContent> content);
    void AddProgram(const std::string& path, Program program);
    // A registry script, read already (RegScript::Read and Summarize), that the registry editor
    // imports as it is: machines that import the same large file share one reading of it.
    void AddRegScript(const std::string& path, std::shared_ptr<const RegScript::ReadOnce> script);
    bool RemoveFile(const std::string& path);
    // The program's current folder (relative paths count from it; by default the executable's
    // folder) and the folders of its PATH (none by default), which CreateProcessA searches for a
    // bare name after the executable's folder, the current folder and the system folders.
    void SetCurrentFolder(const std::string& path);
    // Puts a source of files behind a drive that is not optical (an optical drive's disc takes
    // one with Medium::From): a path that the drive's own entries miss is asked of the source,
    // and every file of the source runs as `program` when started.
    void MountSource(char letter, std::shared_ptr<FileSource> source, Program program);
    // Paths on drives that the machine lacks count as not told (FileSource's Unknown) rather than
    // missing: for a tool that was given only part of a machine.
    void TakeOtherDrivesAsNotTold();
    void SetPathFolders(std::vector<std::string> folders);

    // A drive of any DRIVE_* type; an optical one (DRIVE_CDROM) starts empty with its tray closed.
    // GetLogicalDriveStringsA lists drives by letter, as Windows does.
    void AddDrive(char letter, unsigned type);
    // Puts a disc into an optical drive. With the tray closed the drive reads it readyAfterMs from
    // now; with the tray open, readyAfterMs after the tray closes.
    void InsertMedium(char letter, Medium medium);
    std::optional<Medium> RemoveMedium(char letter);
    void MoveMedium(char from, char to);
    // A person's hand on the tray; the program's requests go through DeviceIoControl instead.
    void OpenTray(char letter);
    void CloseTray(char letter);
    bool TrayOpen(char letter) const;
    bool HasMedium(char letter) const;
    // Injected faults: CreateFileA on the drive's device fails; the drive refuses tray requests.
    void FailDeviceOpen(char letter);
    void RefuseTrayRequests(char letter);

    // ---- Processes and windows ----------------------------------------------------------------
    Win::ProcessId SelfPid() const;
    // A process that the program did not start, running from now on (runMs none: for ever).
    Win::ProcessId AddProcess(const std::string& name, std::optional<Ms> runMs);
    void FailOpenProcess(Win::ProcessId pid);
    void FailWaits(Win::ProcessId pid);
    const ProcessRecord* FindProcess(Win::ProcessId pid) const;
    // The first process with this image (compared without case), 0 when there is none.
    Win::ProcessId PidOf(const std::string& image) const;
    // The processes that the program's CreateProcessA calls started, in order.
    std::vector<ProcessRecord> StartedProcesses() const;

    // A top-level window placed on top of the z-order, existing from appearAtMs until vanishAtMs
    // (and never longer than its owner, when the owner is a known process). Owner 0 is allowed.
    Win::WindowHandle AddWindow(const std::string& className, const std::string& title, Win::ProcessId owner,
                                Ms appearAtMs = 0, std::optional<Ms> vanishAtMs = std::nullopt);
    void RemoveWindow(Win::WindowHandle window);
    void PlaceWindowBelow(Win::WindowHandle window, Win::WindowHandle reference);
    // The windows that exist now, top of the z-order first.
    std::vector<Win::WindowHandle> WindowsTopDown() const;
    // Called during EnumWindows before each window is handed to the program; it may add and
    // remove windows (the walk works on the list taken when it began, as Windows' does).
    void OnWindowVisit(std::function<void(Machine&, Win::WindowHandle)> hook);
    // The main form's window while it exists, else 0.
    Win::WindowHandle FormWindow() const;
    bool FormWindowWasCreated() const;
    void FailFormWindowCreation();

    // ---- Messages from other programs ---------------------------------------------------------
    // Another program posts or sends a message to the program at the time given. The program
    // takes it while it serves its thread's queue: in its waits (WaitForSingleObject, Sleep), in
    // the modal loop of a message box while the box is up, and in its message loop; one that falls
    // due at another time is taken at the next of them. A message for the form's window reaches
    // the form window's procedure (ReactToFormMessage, with DefWindowProc's handling of WM_CLOSE
    // and SC_CLOSE), one for the thread reaches no window, a broadcast reaches the form's window
    // if it exists; one for a form window that does not exist when the message falls due is lost.
    // A WM_QUIT, to whatever target, reaches no window: a wait drops it; a box's modal loop ends
    // on it, the box returning IDOK before anyone answered, and posts it again (PostQuitMessage);
    // the message loop ends on it. Each delivery is a trace line of kind Message.
    void PostMessageAt(Ms atMs, MessageTarget target, unsigned message, std::uintptr_t wParam = 0);
    // The same, sent (SendMessage): the sender waits until the program has taken it.
    void SendMessageAt(Ms atMs, MessageTarget target, unsigned message, std::uintptr_t wParam = 0);
    // Another program calls ShowWindow (with any command that shows) or SetWindowPos with
    // SWP_SHOWWINDOW on the form's window at the time given. Windows carries either out on the
    // window's thread, as a sent message: the form's procedure gets WM_WINDOWPOSCHANGING with
    // SWP_SHOWWINDOW, and the window shows unless the procedure takes that flag off. DefWindowProc
    // does the same for the system menu's Restore, Maximize and Minimize. A shown form window is
    // a fault: it is an empty window that the person cannot close.
    enum class ShowCall { ShowWindow, SetWindowPos };
    void ShowFormWindowAt(Ms atMs, ShowCall call);
    bool FormWindowVisible() const;
    // The session ends at the time given (the person logs off or shuts down): the system sends
    // WM_QUERYENDSESSION to the form's window and, when it agrees, WM_ENDSESSION with TRUE, and
    // then ends the process (ProcessEnded is thrown) wherever the program is. Taken like a sent
    // message; with no form window the process is ended without a message.
    void EndSessionAt(Ms atMs);
    // Messages posted or sent that the program has not taken yet.
    std::size_t PendingMessages() const;
    // How often the program called the seam's function of this name ("GetPrivateProfileStringA").
    std::size_t CallCount(const std::string& function) const;

    // ---- Registry -----------------------------------------------------------------------------
    // Keys are paths below HKEY_USERS (".Default\Control Panel\International"); names and keys
    // compare without case. Setting a value adds its key and the keys above it.
    void AddRegistryKey(const std::string& key);
    void SetRegistryValue(const std::string& key, const std::string& name, std::uint32_t type,
                          std::vector<std::uint8_t> data);
    // A REG_SZ value, stored with its terminator unless `terminated` is false.
    void SetRegistryString(const std::string& key, const std::string& name, const std::string& text,
                           bool terminated = true);
    void SetRegistryDword(const std::string& key, const std::string& name, std::uint32_t value);
    // Every root: what the program and the registry editor (C:\Windows\regedit.exe, which WinExec
    // of "regedit /s FILE" runs) have left there.
    const Sim::Registry& Registry() const;
    // The scripts the registry editor was started on, in order: "regedit /s FILE" imports FILE at
    // once (on Windows the editor runs on its own and may finish after the program has gone on).
    struct RegistryImport {
        std::string file;  // as the command line names it
        bool found = false;  // false: missing or a folder, and nothing was imported
        RegScript::Summary summary;
        RegScript::Format format = RegScript::Format::NotAScript;
    };
    const std::vector<RegistryImport>& RegistryImports() const;
    // The scripts the registry editor carried out on the registry, in the order they landed.
    const std::vector<std::shared_ptr<const RegScript::Script>>& LandedScripts() const;
    // On Windows the registry editor takes longer to start than the program takes to read what
    // it reads next (the Locale value, the job list): with this set, an import lands at the
    // program's next recorded step (a process started, a wait, a sleep, a box, the next WinExec)
    // rather than at once, or when LandRegistryImports is called.
    void SetRegistryEditorLate(bool late);
    void LandRegistryImports();

    // ---- The person at the machine ------------------------------------------------------------
    // Answers the next message box. whileShown runs while the box is up, before the answer
    // returns: it may change the machine (insert, remove or move a disc, let time pass, post a
    // message). A WM_QUIT that falls due meanwhile ends the box first and the answer is lost; a
    // box that a WM_QUIT ends before it is shown takes no answer. A box
    // with only OK that finds no scripted answer is answered IDOK; any other box without an
    // answer is a fault and gets IDCANCEL.
    // afterAnswer runs once the answer has ended the box, before MessageBoxA returns: a message
    // it posts comes after the answer and waits for whatever serves the queue next.
    void AnswerNextPrompt(int answer, std::function<void(Machine&)> whileShown = {},
                          std::function<void(Machine&)> afterAnswer = {});
    std::size_t UnusedAnswers() const;
    // Answers every box that finds no scripted answer: `person` reads the box, may change the
    // machine as above, and returns the answer (a box with only OK gets IDOK whatever it says).
    using Person = std::function<int(Machine&, const std::string& caption, const std::string& text, unsigned flags)>;
    void AnswerPromptsWith(Person person);

    // ---- Memory (Win::AllocateMemory) ---------------------------------------------------------
    // After this many more successful allocations, every allocation fails.
    void FailAllocationsAfter(std::size_t successes);
    std::size_t LiveAllocations() const;

    // ---- Results ------------------------------------------------------------------------------
    // The trace lines of the given kinds in order; withTimes puts "@<ms> " before each.
    std::vector<std::string> Trace(Events kinds = Events::All(), bool withTimes = false) const;
    const std::vector<TraceEntry>& Entries() const;
    const std::vector<std::string>& Faults() const;
    std::vector<std::string> TakeFaults();
    // Kernel handles and registry keys the program holds open.
    std::size_t OpenHandleCount() const;
    // What a finished run should not leave behind: faults, open handles and keys, memory not
    // freed, windows of the program still there, scripted answers never used. Empty when clean.
    std::vector<std::string> Leftovers() const;

private:
    friend State& StateOf(Machine& machine);
    std::unique_ptr<State> state_;
};

// A machine used wrong: a second machine bound while one is, or the seam called with none bound.
class MachineMisuse : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Binds a machine to the seam for the scope's lifetime. Only one machine is bound at a time: a
// second one throws MachineMisuse, and so does a call of the seam with none bound (the heap's
// calls, which must not throw, fail instead: no memory, nothing freed into a machine).
class ActiveMachine {
public:
    explicit ActiveMachine(Machine& machine);
    ~ActiveMachine();
    ActiveMachine(const ActiveMachine&) = delete;
    ActiveMachine& operator=(const ActiveMachine&) = delete;
};

}  // namespace Sim
