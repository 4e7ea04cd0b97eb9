// The simulated machine's inner state, shared by its builders (Machine.cpp) and the files that
// implement the seam on it (SeamSupport.cpp and the Sim*.cpp files); tests use Machine.h instead.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "CommandLine.h"
#include "FileTree.h"
#include "Machine.h"
#include "Platform.h"

namespace Sim {

struct DriveState {
    unsigned type = 0;
    FileTree files;                // a drive's own files; optical drives use `medium`
    std::optional<Medium> medium;  // optical drives only
    bool trayOpen = false;
    Ms readyAtMs = 0;  // an optical drive reads its medium from then on
    bool openFails = false;
    bool refusesRequests = false;
    std::int64_t totalBytes = 80LL * 1024 * 1024 * 1024;
    bool Optical() const;
};

struct WindowRecord {
    Win::WindowHandle handle = 0;
    std::string className;
    std::string title;
    Win::ProcessId owner = 0;
    Ms appearAtMs = 0;
    std::optional<Ms> vanishAtMs;
    bool destroyed = false;
    bool visible = false;
};

struct HandleRecord {
    enum class Kind { Process, Device, Key } kind = Kind::Process;
    Win::ProcessId pid = 0;
    char drive = 0;
    RegistryRootKey root = RegistryRootKey::Users;
    std::string key;
};

struct Answer {
    int answer = 0;
    std::function<void(Machine&)> whileShown;
    std::function<void(Machine&)> afterAnswer;
};

// ---- Messages from other programs ----------------------------------------------------------
// The loops that serve the thread's queue, which differ in what a WM_QUIT does to them.
enum class QueueServer { Wait, MessageBox, MessageLoop };

// What waits on the queue: a message, another program's ShowWindow or SetWindowPos on the form's
// window (which Windows carries out on the window's thread, as a sent message), or the system's
// end of the session.
enum class QueuedKind { Message, ShowWindow, SetWindowPos, SessionEnd };

struct QueuedMessage {
    Ms dueMs = 0;
    MessageTarget target = MessageTarget::FormWindow;
    unsigned message = 0;
    std::uintptr_t wParam = 0;
    bool sent = false;
    QueuedKind kind = QueuedKind::Message;
};
// ---------------------------------------------------------------------------------------------

struct State {
    // Room for a job list's run from the start: a job's installer watch alone records a few
    // hundred calls, and a trace grown one doubling at a time moves every entry each time.
    explicit State(Machine& owner) : machine(owner) { trace.reserve(512); }

    Machine& machine;

    Ms now = 0;
    Ms timeLimitMs = 24ull * 60 * 60 * 1000;
    std::uint64_t callsSinceTimeMoved = 0;
    bool hung = false;  // Runaway was thrown: the guards stay quiet while the program unwinds

    std::string modulePath;
    std::map<char, DriveState> drives;
    std::string currentFolder;  // empty: the folder of modulePath
    std::vector<std::string> pathFolders;
    bool otherDrivesUnknown = false;

    std::map<Win::ProcessId, ProcessRecord> processes;
    std::vector<Win::ProcessId> startedByProgram;
    Win::ProcessId nextPid = 1000;
    Win::ProcessId selfPid = 0;

    std::vector<WindowRecord> windows;  // z-order, top first
    Win::WindowHandle nextWindow = 0x10010;
    Win::WindowHandle formWindow = 0;
    // What the form window's procedure calls at the session's end (CreateFormWindow).
    Win::SessionEndHandler onSessionEnd = nullptr;
    void* sessionEndContext = nullptr;
    // The session ended and the process with it: ProcessEnded was thrown, and what the program
    // does while it unwinds is no longer recorded.
    bool processEnded = false;
    bool formWindowCreated = false;
    bool formWindowFails = false;
    std::function<void(Machine&, Win::WindowHandle)> onWindowVisit;

    std::map<Win::RawHandle, HandleRecord> handles;
    Win::RawHandle nextHandle = 0x100;

    Registry registry;
    std::vector<Machine::RegistryImport> registryImports;
    bool registryEditorLate = false;
    std::vector<std::shared_ptr<const RegScript::Script>> importsPending;  // read, not yet applied (registryEditorLate)
    std::vector<std::shared_ptr<const RegScript::Script>> importsLanded;   // applied, in that order

    std::deque<Answer> answers;
    Machine::Person person;
    std::size_t boxesShown = 0;
    bool quitPosted = false;  // PostQuitMessage's request waits on the thread's queue

    std::optional<std::size_t> allocationsLeft;
    std::unordered_set<void*> liveBlocks;

    std::vector<TraceEntry> trace;
    std::vector<std::string> faults;

    // ---- Messages from other programs, and the calls of the seam (SimMessages.cpp) ----------
    std::vector<QueuedMessage> messages;  // in the order they fall due
    // By the seam's function name, a literal, kept by its address: counted on every call of the
    // seam, where a lookup by the name's text cost more than many a call itself. The same name
    // may stand at more than one address; CallCount adds them up.
    std::unordered_map<const char*, std::size_t> calls;
    // What a loop serving the thread's queue does: delivers each message that falls due until
    // `until`, in order, the clock moving to its time (the clock stays at the last message's
    // time). A WM_QUIT posted by another program, or PostQuitMessage's request once no posted
    // message waits, is handled as `server` does: a wait drops it and goes on; a message box's
    // modal loop ends there and posts it again (PostQuitMessage); the message loop ends there.
    // True when a WM_QUIT ended the serving.
    bool ServeMessagesUntil(Ms until, QueueServer server = QueueServer::Wait);
    // -----------------------------------------------------------------------------------------

    // A trace entry with its fields, of the kind that the fields' type is for (Trace.h).
    template <class Fields>
    void Record(Fields fields)
    {
        if (processEnded) return;
        // A late import lands before the step that follows it, so the trace still reads in order.
        LandImports();
        trace.push_back({now, Fields::Kind, std::move(fields)});
    }
    // A mistake of the program that Windows would not report; recorded, the run goes on.
    void Fault(std::string text);
    // The program would hang here on Windows: recorded as a fault, then Runaway is thrown.
    [[noreturn]] void Hang(const std::string& why);
    void Advance(Ms ms);
    void AdvanceTo(Ms time);

    DriveState* Drive(char letter);
    const DriveState* Drive(char letter) const;
    DriveState& DriveOrThrow(char letter);
    // The files that can be read on this drive now: a drive's own, or the disc in an optical drive
    // whose tray is closed and which has become ready. Null otherwise.
    const FileTree* ReadableVolume(char letter) const;
    // The file or folder at a path (relative ones count from the program's folder); null when it
    // is missing or its drive cannot be read now.
    const FileTree::Entry* Lookup(const std::string& path) const;
    FileKind KindOf(const std::string& path) const;
    // The bytes of the file at a path, read from its volume's source the first time; null when it
    // is missing, a folder, or its drive cannot be read now.
    const FileContent* ContentOf(const std::string& path) const;
    // Whether the machine cannot tell what stands at a path: its volume's source holds no answer,
    // or the path lies on a drive the machine lacks while such drives count as not told.
    bool Unknown(const std::string& path) const;
    std::string CurrentFolder() const;
    // Where CreateProcessA looks for the program of a command line.
    SearchContext ProgramSearch() const;
    // The fixed-drive tree and path below its root that a builder writes to; throws for paths on
    // missing or optical drives.
    std::pair<FileTree*, std::string> WritableTree(const std::string& path);
    void SetTray(DriveState& drive, bool open);

    // WinExec of the registry editor: "regedit /s FILE..." imports each FILE (SimRegedit.cpp).
    void RunRegistryEditor(const std::string& commandLine);
    // Applies the imports a late registry editor has read (registryEditorLate).
    void LandImports();

    Win::ProcessId StartProcess(const std::string& image, const std::string& commandLine, const Program& program,
                                Ms startAt, bool byProgram);
    std::string Label(Win::ProcessId pid) const;

    Win::WindowHandle AddWindow(const std::string& className, const std::string& title, Win::ProcessId owner,
                                Ms appearAt, std::optional<Ms> vanishAt);
    bool Exists(const WindowRecord& window) const;
    const WindowRecord* LiveWindow(Win::WindowHandle handle) const;
    WindowRecord* FindWindow(Win::WindowHandle handle);

    Win::RawHandle OpenHandle(HandleRecord record);
    // The open handle of this kind, or null (and a fault naming `function`).
    const HandleRecord* Handle(Win::RawHandle handle, HandleRecord::Kind kind, const char* function);
    std::string Describe(const HandleRecord& record) const;
    // The trace's fields of closing the handle.
    CloseHandleCall Closing(const HandleRecord& record) const;
};

State& StateOf(Machine& machine);

}  // namespace Sim
