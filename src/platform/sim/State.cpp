// The simulated machine's inner state: clock, files, processes, windows and handles.
#include "State.h"

#include <algorithm>
#include <stdexcept>

#include "Paths.h"
#include "WinConstants.h"

namespace Sim {

// Keeps the simulated machine's state as plain records with times in them. Nothing fires when a
// time comes: processes, windows and discs hold the moments they start, end, appear or become
// ready, and each query compares them with `now`. So StartProcess can enter a program's windows
// and children at once, far ahead of the clock. Paths are split into a drive and the rest; reads
// go through ReadableVolume, builders' writes through WritableTree. Mistakes end up in Fault,
// which feeds both the trace and the list of faults.
bool DriveState::Optical() const { return type == Win::DRIVE_CDROM; }

void State::Fault(std::string text)
{
    // The trace takes a copy first, because the next line moves the text away. Once processEnded
    // is set, Record drops the entry but the list still grows.
    Record(FaultNote{text});
    faults.push_back(std::move(text));
}

void State::Hang(const std::string& why)
{
    Fault("the program would hang: " + why);
    // Set before the throw, so that it already holds while the stack unwinds.
    hung = true;
    throw Runaway("the program would hang: " + why);
}

void State::Advance(Ms ms) { AdvanceTo(now + ms); }

void State::AdvanceTo(Ms time)
{
    // A time that is not later changes nothing: the clock does not run back here, and
    // callsSinceTimeMoved is not reset.
    if (time <= now) return;
    if (time > timeLimitMs) {
        // The clock stops at the limit first, so the fault's trace entry carries that time.
        // Reaching the limit exactly, 86400000 ms by default, is still allowed.
        now = timeLimitMs;
        Hang("the simulated clock ran past its limit of " + std::to_string(timeLimitMs) + " ms");
    }
    now = time;
    callsSinceTimeMoved = 0;
}

DriveState* State::Drive(char letter)
{
    // Drives are keyed by capital letters, so small ones are folded first: 'd' is 100 - 97 + 65 =
    // 68, 'D'.
    const auto it = drives.find(static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter));
    return it == drives.end() ? nullptr : &it->second;
}

// Casting const away is sound here because the other overload only searches the map.
const DriveState* State::Drive(char letter) const { return const_cast<State*>(this)->Drive(letter); }

DriveState& State::DriveOrThrow(char letter)
{
    DriveState* drive = Drive(letter);
    if (drive == nullptr) throw std::invalid_argument(std::string("no drive ") + letter + ":");
    return *drive;
}

const FileTree* State::ReadableVolume(char letter) const
{
    const DriveState* drive = Drive(letter);
    if (drive == nullptr) return nullptr;
    if (!drive->Optical()) return &drive->files;
    // The moment readyAtMs itself already counts as ready. A missing disc, an open tray and a disc
    // still spinning up look the same to the caller.
    if (!drive->medium || drive->trayOpen || now < drive->readyAtMs) return nullptr;
    return &drive->medium->files;
}

std::string State::CurrentFolder() const { return currentFolder.empty() ? FolderOf(modulePath) : currentFolder; }

// Without a current folder of its own, the machine gives the module's folder for both
// applicationFolder and currentFolder.
SearchContext State::ProgramSearch() const
{
    SearchContext context;
    context.applicationFolder = FolderOf(modulePath);
    context.currentFolder = CurrentFolder();
    context.path = pathFolders;
    return context;
}

const FileTree::Entry* State::Lookup(const std::string& path) const
{
    // The ANSI file functions take paths shorter than MAX_PATH only.
    if (path.size() >= 260) return nullptr;
    const auto split = SplitPath(path, CurrentFolder());
    if (!split) return nullptr;
    const FileTree* volume = ReadableVolume(split->drive);
    return volume != nullptr ? volume->Find(split->below) : nullptr;
}

// Missing also covers a drive that cannot be read now, so a file on a disc turns Missing while the
// tray is open.
FileKind State::KindOf(const std::string& path) const
{
    const FileTree::Entry* entry = Lookup(path);
    if (entry == nullptr) return FileKind::Missing;
    if (entry->folder) return FileKind::Folder;
    return entry->program ? FileKind::Program : FileKind::File;
}

// The tree pointer is never null and points into `drives`, whose map entries stay put when others
// are added. Whether the path exists is not checked.
std::pair<FileTree*, std::string> State::WritableTree(const std::string& path)
{
    const auto split = SplitPath(path, CurrentFolder());
    if (!split) throw std::invalid_argument("not a path on a drive: '" + path + "'");
    DriveState& drive = DriveOrThrow(split->drive);
    if (drive.Optical()) throw std::invalid_argument("'" + path + "' is on an optical drive: give a Medium its files");
    return {&drive.files, split->below};
}

void State::SetTray(DriveState& drive, bool open)
{
    // Closing a closed tray must not start the disc's delay again.
    if (drive.trayOpen == open) return;
    drive.trayOpen = open;
    // Closed at 5000 with a readyAfterMs of 3000, the disc can be read from 8000 on.
    if (!open && drive.medium) drive.readyAtMs = now + drive.medium->readyAfterMs;
}

Win::ProcessId State::StartProcess(const std::string& image, const std::string& commandLine, const Program& program,
                                   Ms startAt, bool byProgram)
{
    ProcessRecord record;
    record.pid = nextPid;
    nextPid += 4;
    record.image = image;
    record.commandLine = commandLine;
    record.startMs = startAt;
    if (program.runMs) record.endMs = startAt + *program.runMs;
    record.startedByProgram = byProgram;
    record.waitsFail = program.waitsFail;
    record.cannotBeOpened = program.cannotBeOpened;
    const Win::ProcessId pid = record.pid;
    // Entered before the children, which draw their ids from the same counter: a parent 1000 has a
    // first child 1004, and that child's own children come before its sibling.
    processes[pid] = record;

    for (const WindowSpec& window : program.windows) {
        std::optional<Ms> vanish;
        // Counted from the process's start, not from the window's appearance: start 1000, appear
        // after 500 and vanish after 2000 give a window from 1500 until 3000.
        if (window.vanishAfterMs) vanish = startAt + *window.vanishAfterMs;
        AddWindow(window.className, window.title, pid, startAt + window.appearAfterMs, vanish);
    }
    for (const Program& child : program.spawns) {
        // Delays add up down the tree: a child 200 ms after a parent at 1000 starts at 1200, and
        // its own child 300 ms later at 1500.
        StartProcess(child.name.empty() ? image + " (child)" : child.name, std::string(), child,
                     startAt + child.startAfterMs, false);
    }
    return pid;
}

std::string State::Label(Win::ProcessId pid) const
{
    const auto it = processes.find(pid);
    return it != processes.end() ? it->second.image : "pid " + std::to_string(pid);
}

Win::WindowHandle State::AddWindow(const std::string& className, const std::string& title, Win::ProcessId owner,
                                   Ms appearAt, std::optional<Ms> vanishAt)
{
    WindowRecord window;
    window.handle = nextWindow;
    nextWindow += 0x10;
    window.className = className;
    window.title = title;
    window.owner = owner;
    window.appearAtMs = appearAt;
    window.vanishAtMs = vanishAt;
    // The newest record goes on top of the z-order, whatever its appearAtMs. The insertion moves
    // the others, so pointers from LiveWindow or FindWindow do not outlive it.
    windows.insert(windows.begin(), window);
    return window.handle;
}

bool State::Exists(const WindowRecord& window) const
{
    if (window.destroyed || now < window.appearAtMs) return false;
    // The end is exclusive: at vanishAtMs the window is already gone.
    if (window.vanishAtMs && now >= *window.vanishAtMs) return false;
    // A window goes with the process that owns it.
    const auto owner = processes.find(window.owner);
    // An owner that is not in `processes` cannot end, so its window stays.
    return owner == processes.end() || owner->second.RunningAt(now);
}

const WindowRecord* State::LiveWindow(Win::WindowHandle handle) const
{
    for (const WindowRecord& window : windows) {
        if (window.handle == handle) return Exists(window) ? &window : nullptr;
    }
    return nullptr;
}

// Unlike LiveWindow, this also finds windows that are destroyed, gone or yet to appear.
WindowRecord* State::FindWindow(Win::WindowHandle handle)
{
    const auto it = std::find_if(windows.begin(), windows.end(),
                                 [handle](const WindowRecord& window) { return window.handle == handle; });
    return it == windows.end() ? nullptr : &*it;
}

Win::RawHandle State::OpenHandle(HandleRecord record)
{
    const Win::RawHandle handle = nextHandle;
    // Values run 0x100, 0x104, 0x108; Handle tells closed from unknown handles by this start and
    // step.
    nextHandle += 4;
    handles[handle] = std::move(record);
    return handle;
}

const HandleRecord* State::Handle(Win::RawHandle handle, HandleRecord::Kind kind, const char* function)
{
    const auto it = handles.find(handle);
    if (it != handles.end() && it->second.kind == kind) return &it->second;
    // Handles are never reused here, so a value below the next one was open once and is closed.
    const bool wasOpen = handle >= 0x100 && handle < nextHandle && handle % 4 == 0;
    // A handle still in the map can only have failed on its kind. The number is printed in
    // decimal, 0x104 as 260.
    Fault(std::string(function) + " on " + (it != handles.end() ? "a handle of another kind" : wasOpen ? "a closed handle" : "an unknown handle") +
          " (" + std::to_string(handle) + ")");
    return nullptr;
}

CloseHandleCall State::Closing(const HandleRecord& record) const
{
    // Only the fields of the record's kind are filled; the others keep their defaults. They are
    // copies, so the entry outlives the handle's record.
    CloseHandleCall call;
    switch (record.kind) {
    case HandleRecord::Kind::Process:
        call.handle = HandleKind::Process;
        call.process = Label(record.pid);
        break;
    case HandleRecord::Kind::Device:
        call.handle = HandleKind::Device;
        call.drive = record.drive;
        break;
    case HandleRecord::Kind::Key:
        call.handle = HandleKind::Key;
        call.key = record.key;
        break;
    }
    return call;
}

std::string State::Describe(const HandleRecord& record) const
{
    switch (record.kind) {
    case HandleRecord::Kind::Process: return Label(record.pid);
    case HandleRecord::Kind::Device: return std::string("device ") + record.drive + ":";
    case HandleRecord::Kind::Key: return "key " + record.key;
    }
    return std::string();
}

}  // namespace Sim
