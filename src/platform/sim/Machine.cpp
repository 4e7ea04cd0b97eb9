// The simulated machine's builders and the inspection of what the program did.
#include "Machine.h"

#include <algorithm>
#include <stdexcept>

#include "Paths.h"
#include "State.h"
#include "WinConstants.h"

namespace Sim {

// Builds and inspects a simulated Windows machine whose whole condition lies in one State object,
// owned by Machine and handed out by StateOf to code that needs more than the public methods.
// Builders change that State, and the inspection methods read the same State, so they show the
// machine as it is at the moment of the call. File builders first have WritableTree turn a full
// path into a file tree and the path below it, then leave the work to that tree. A drive must
// therefore be added before anything is put on it. Misuse caught here is thrown as
// std::invalid_argument, naming the drive or call.
State& StateOf(Machine& machine) { return *machine.state_; }

namespace {

// Folds a lower-case letter to upper case, so 'd' becomes 'D' (100 - 97 + 65 = 68), and throws for
// anything outside A to Z. AddDrive relies on this to keep one entry per drive whichever case the
// caller used.
char DriveLetter(char letter)
{
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') throw std::invalid_argument(std::string("not a drive letter: ") + letter);
    return letter;
}

// Returns a reference to the machine's own drive entry, so callers change the drive itself and not
// a copy. A missing drive and a drive of another type both end in an exception, which lets the
// disc and tray methods go on without checks of their own.
DriveState& OpticalDrive(State& state, char letter)
{
    DriveState& drive = state.DriveOrThrow(letter);
    if (!drive.Optical()) throw std::invalid_argument(std::string("drive ") + letter + ": is not an optical drive");
    return drive;
}

}  // namespace

Machine::Machine() : state_(std::make_unique<State>(*this))
{
    // Drive C must exist before the folders and programs below can be placed on it.
    AddDrive('C', Win::DRIVE_FIXED);
    AddFolder("C:\\sysprep");
    AddFolder("C:\\Windows\\System32");
    AddProgram("C:\\Windows\\regedit.exe", Program::EndsAfter(0));
    state_->modulePath = "C:\\sysprep\\Quenmar.exe";
    AddProgram(state_->modulePath, Program::NeverEnds());
    // The process comes last because its image is the module path set just above. The pid kept
    // here is what SetModulePath and Leftovers later use to recognise the program itself.
    state_->selfPid = state_->StartProcess(state_->modulePath, std::string(), Program::NeverEnds(), 0, false);
}

// Defaulted here and not in the class, because the unique_ptr's deleter needs the complete State
// type, which the class declaration only names.
Machine::~Machine() = default;

// ---- Clock ------------------------------------------------------------------------------------

Ms Machine::Now() const { return state_->now; }
void Machine::Advance(Ms ms) { state_->Advance(ms); }
void Machine::SetTimeLimit(Ms ms) { state_->timeLimitMs = ms; }

// ---- Files and drives -------------------------------------------------------------------------

void Machine::SetModulePath(const std::string& path)
{
    const std::string old = state_->modulePath;
    AddProgram(path, Program::NeverEnds());
    // Two spellings that differ only in case name the same file. Without this test, a change from
    // "Quenmar.exe" to "QUENMAR.EXE" in the same folder would delete the program just added.
    if (!SameName(old, path)) RemoveFile(old);
    state_->modulePath = path;
    // The running process keeps its pid and start time; only its image follows the new path, so
    // PidOf finds it under the new name.
    state_->processes[state_->selfPid].image = path;
}

const std::string& Machine::ModulePath() const { return state_->modulePath; }

// Tells a caller beforehand whether a builder would accept the path: one that cannot be split, a
// drive the machine lacks and an optical drive each give false. It does not look at whether
// something is there already.
bool Machine::CanHold(const std::string& path) const
{
    const std::optional<DrivePath> split = SplitPath(path, state_->CurrentFolder());
    if (!split) return false;
    const DriveState* drive = state_->Drive(split->drive);
    return drive != nullptr && !drive->Optical();
}

void Machine::AddFolder(const std::string& path)
{
    auto [tree, below] = state_->WritableTree(path);
    tree->AddFolder(below);
}

void Machine::AddFile(const std::string& path, std::string content)
{
    auto [tree, below] = state_->WritableTree(path);
    tree->AddFile(below, std::move(content));
}

void Machine::AddFile(const std::string& path, std::shared_ptr<const FileContent> content)
{
    auto [tree, below] = state_->WritableTree(path);
    tree->AddFile(below, std::move(content));
}

void Machine::AddProgram(const std::string& path, Program program)
{
    auto [tree, below] = state_->WritableTree(path);
    tree->AddProgram(below, std::move(program));
}

void Machine::AddRegScript(const std::string& path, std::shared_ptr<const RegScript::ReadOnce> script)
{
    auto [tree, below] = state_->WritableTree(path);
    tree->AddRegScript(below, std::move(script));
}

bool Machine::RemoveFile(const std::string& path)
{
    auto [tree, below] = state_->WritableTree(path);
    return tree->Remove(below);
}

void Machine::SetCurrentFolder(const std::string& path) { state_->currentFolder = path; }
void Machine::SetPathFolders(std::vector<std::string> folders) { state_->pathFolders = std::move(folders); }

void Machine::AddDrive(char letter, unsigned type)
{
    letter = DriveLetter(letter);
    // Checked first because the indexing below would quietly reuse an existing entry and change
    // the type of a drive already in use.
    if (state_->Drive(letter) != nullptr) throw std::invalid_argument(std::string("drive ") + letter + ": exists");
    state_->drives[letter].type = type;
}

void Machine::MountSource(char letter, std::shared_ptr<FileSource> source, Program program)
{
    DriveState& drive = state_->DriveOrThrow(letter);
    if (drive.Optical()) throw std::invalid_argument(std::string("drive ") + letter + ": is optical: give its disc a source");
    drive.files.Mount(std::move(source), std::move(program));
}

void Machine::TakeOtherDrivesAsNotTold() { state_->otherDrivesUnknown = true; }

void Machine::InsertMedium(char letter, Medium medium)
{
    DriveState& drive = OpticalDrive(*state_, letter);
    if (drive.medium) throw std::invalid_argument(std::string("drive ") + letter + ": holds a disc already");
    // Recorded before the move below, which may leave `medium` without its disc. The check for a
    // disc comes earlier still, so a refused insertion leaves no trace entry.
    state_->Record(MediumChange{letter, true, medium.disc});
    drive.medium = std::move(medium);
    // With the tray closed, a disc inserted at 5000 with readyAfterMs 3000 is ready at 8000. With
    // the tray open no time is set here, since the wait counts from its closing.
    if (!drive.trayOpen) drive.readyAtMs = state_->now + drive.medium->readyAfterMs;
}

std::optional<Medium> Machine::RemoveMedium(char letter)
{
    DriveState& drive = OpticalDrive(*state_, letter);
    std::optional<Medium> medium = std::move(drive.medium);
    // Moving from an optional leaves it engaged with a moved-from value, so without the reset
    // HasMedium would still report a disc.
    drive.medium.reset();
    if (medium) state_->Record(MediumChange{letter, false, medium->disc});
    return medium;
}

// Built from a removal and an insertion, so the trace shows two medium changes. Naming the same
// letter twice takes the disc out and puts it back, and with the tray closed its ready time starts
// afresh.
void Machine::MoveMedium(char from, char to)
{
    std::optional<Medium> medium = RemoveMedium(from);
    if (!medium) throw std::invalid_argument(std::string("drive ") + from + ": holds no disc to move");
    InsertMedium(to, std::move(*medium));
}

void Machine::OpenTray(char letter) { state_->SetTray(OpticalDrive(*state_, letter), true); }
void Machine::CloseTray(char letter) { state_->SetTray(OpticalDrive(*state_, letter), false); }
// Can use the non-const OpticalDrive from a const method because a const unique_ptr still gives
// access to a non-const State. A drive that is not optical throws here and does not count as a
// closed tray.
bool Machine::TrayOpen(char letter) const { return OpticalDrive(*state_, letter).trayOpen; }
bool Machine::HasMedium(char letter) const { return OpticalDrive(*state_, letter).medium.has_value(); }
// Accepts a drive of any type, unlike the tray methods above, which insist on an optical one.
void Machine::FailDeviceOpen(char letter) { state_->DriveOrThrow(letter).openFails = true; }
void Machine::RefuseTrayRequests(char letter) { state_->DriveOrThrow(letter).refusesRequests = true; }

// ---- Processes and windows --------------------------------------------------------------------

Win::ProcessId Machine::SelfPid() const { return state_->selfPid; }

Win::ProcessId Machine::AddProcess(const std::string& name, std::optional<Ms> runMs)
{
    Program program;
    program.runMs = runMs;
    return state_->StartProcess(name, std::string(), program, state_->now, false);
}

// An unknown pid throws std::out_of_range from at(), where indexing would have created an empty
// process record.
void Machine::FailOpenProcess(Win::ProcessId pid) { state_->processes.at(pid).cannotBeOpened = true; }
void Machine::FailWaits(Win::ProcessId pid) { state_->processes.at(pid).waitsFail = true; }

const ProcessRecord* Machine::FindProcess(Win::ProcessId pid) const
{
    const auto it = state_->processes.find(pid);
    return it == state_->processes.end() ? nullptr : &it->second;
}

// Compares images only and does not ask whether the process is still running; use FindProcess and
// RunningAt for that.
Win::ProcessId Machine::PidOf(const std::string& image) const
{
    for (const auto& [pid, process] : state_->processes) {
        if (SameName(process.image, image)) return pid;
    }
    return 0;
}

// Returns copies, so the records show the processes as they are now and do not follow later
// changes.
std::vector<ProcessRecord> Machine::StartedProcesses() const
{
    std::vector<ProcessRecord> started;
    for (Win::ProcessId pid : state_->startedByProgram) started.push_back(state_->processes.at(pid));
    return started;
}

Win::WindowHandle Machine::AddWindow(const std::string& className, const std::string& title, Win::ProcessId owner,
                                     Ms appearAtMs, std::optional<Ms> vanishAtMs)
{
    return state_->AddWindow(className, title, owner, appearAtMs, vanishAtMs);
}

void Machine::RemoveWindow(Win::WindowHandle window)
{
    WindowRecord* record = state_->FindWindow(window);
    if (record == nullptr) throw std::invalid_argument("RemoveWindow: no such window");
    // The record is marked and not erased, so the other windows keep their places in the z-order
    // list.
    record->destroyed = true;
}

void Machine::PlaceWindowBelow(Win::WindowHandle window, Win::WindowHandle reference)
{
    auto& windows = state_->windows;
    const auto moving = std::find_if(windows.begin(), windows.end(), [&](const WindowRecord& w) { return w.handle == window; });
    // All checks come before the erase, so a refused call leaves the z-order as it was. A window
    // below itself must be refused: once erased, it could not be found again as the reference.
    if (moving == windows.end() || state_->FindWindow(reference) == nullptr || window == reference) {
        throw std::invalid_argument("PlaceWindowBelow: no such windows");
    }
    const WindowRecord record = *moving;
    windows.erase(moving);
    // The reference is looked up only now because the erase shifts the elements behind it. Placing
    // A below C in A, B, C first leaves B, C and then gives B, C, A.
    const auto above = std::find_if(windows.begin(), windows.end(), [&](const WindowRecord& w) { return w.handle == reference; });
    windows.insert(above + 1, record);
}

std::vector<Win::WindowHandle> Machine::WindowsTopDown() const
{
    std::vector<Win::WindowHandle> live;
    for (const WindowRecord& window : state_->windows) {
        if (state_->Exists(window)) live.push_back(window.handle);
    }
    return live;
}

void Machine::OnWindowVisit(std::function<void(Machine&, Win::WindowHandle)> hook)
{
    // One hook is held at a time, so a second call replaces the first.
    state_->onWindowVisit = std::move(hook);
}

Win::WindowHandle Machine::FormWindow() const
{
    // The stored handle can outlive its window, so it is returned only while the window is live.
    return state_->LiveWindow(state_->formWindow) != nullptr ? state_->formWindow : 0;
}
bool Machine::FormWindowWasCreated() const { return state_->formWindowCreated; }
void Machine::FailFormWindowCreation() { state_->formWindowFails = true; }

// ---- Registry ---------------------------------------------------------------------------------

void Machine::AddRegistryKey(const std::string& key) { state_->registry.CreateKey(RegistryRootKey::Users, key); }

void Machine::SetRegistryValue(const std::string& key, const std::string& name, std::uint32_t type,
                               std::vector<std::uint8_t> data)
{
    state_->registry.SetValue(RegistryRootKey::Users, key, name, RegistryValue{type, std::move(data)});
}

// Stores the characters as bytes, with one zero byte added when terminated: "ab" takes three
// bytes, or two without the terminator.
void Machine::SetRegistryString(const std::string& key, const std::string& name, const std::string& text,
                                bool terminated)
{
    std::vector<std::uint8_t> data(text.begin(), text.end());
    if (terminated) data.push_back(0);
    SetRegistryValue(key, name, REG_SZ, std::move(data));
}

// Each cast keeps the low eight bits of the shifted value, so 0x0409 is stored as 09 04 00 00.
void Machine::SetRegistryDword(const std::string& key, const std::string& name, std::uint32_t value)
{
    // Little-endian, as Windows stores it.
    SetRegistryValue(key, name, REG_DWORD,
                     {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                      static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)});
}

// The Sim:: prefix is needed because inside the class the method's own name hides the type.
const Sim::Registry& Machine::Registry() const { return state_->registry; }
const std::vector<Machine::RegistryImport>& Machine::RegistryImports() const { return state_->registryImports; }
const std::vector<std::shared_ptr<const RegScript::Script>>& Machine::LandedScripts() const
{
    return state_->importsLanded;
}
// Only sets the flag; clearing it lands nothing that is waiting, which LandRegistryImports does.
void Machine::SetRegistryEditorLate(bool late) { state_->registryEditorLate = late; }
void Machine::LandRegistryImports() { state_->LandImports(); }

// ---- The person at the machine ----------------------------------------------------------------

void Machine::AnswerNextPrompt(int answer, std::function<void(Machine&)> whileShown,
                               std::function<void(Machine&)> afterAnswer)
{
    // Answers queue up, so several calls script several boxes in the order of the calls.
    state_->answers.push_back({answer, std::move(whileShown), std::move(afterAnswer)});
}

std::size_t Machine::UnusedAnswers() const { return state_->answers.size(); }

void Machine::AnswerPromptsWith(Person person) { state_->person = std::move(person); }

// ---- Memory -----------------------------------------------------------------------------------

void Machine::FailAllocationsAfter(std::size_t successes) { state_->allocationsLeft = successes; }
std::size_t Machine::LiveAllocations() const { return state_->liveBlocks.size(); }

// ---- Results ----------------------------------------------------------------------------------

std::vector<std::string> Machine::Trace(Events kinds, bool withTimes) const
{
    std::vector<std::string> lines;
    for (const TraceEntry& entry : state_->trace) {
        if (!kinds.Has(entry.kind)) continue;
        const std::string text = entry.Text();
        // With times, an entry at 1500 reads "@1500 " followed by its text.
        lines.push_back(withTimes ? "@" + std::to_string(entry.time) + " " + text : text);
    }
    return lines;
}

const std::vector<TraceEntry>& Machine::Entries() const { return state_->trace; }
const std::vector<std::string>& Machine::Faults() const { return state_->faults; }

std::vector<std::string> Machine::TakeFaults()
{
    std::vector<std::string> faults;
    // The swap empties the machine's list, so a later Leftovers reports only faults that came
    // after. The trace is left as it is.
    faults.swap(state_->faults);
    return faults;
}

std::size_t Machine::OpenHandleCount() const { return state_->handles.size(); }

// Changes nothing, so it can be called repeatedly. Faults and open handles get a line each, while
// memory blocks and unused answers are summed into one line apiece.
std::vector<std::string> Machine::Leftovers() const
{
    std::vector<std::string> left;
    for (const std::string& fault : state_->faults) left.push_back("fault: " + fault);
    for (const auto& [handle, record] : state_->handles) left.push_back("still open: " + state_->Describe(record));
    if (!state_->liveBlocks.empty()) {
        left.push_back(std::to_string(state_->liveBlocks.size()) + " memory blocks not freed");
    }
    for (const WindowRecord& window : state_->windows) {
        // Windows of other owners are part of the scene the caller set up and do not count against
        // the program.
        if (window.owner == state_->selfPid && state_->Exists(window)) {
            left.push_back("window of the program still there: [" + window.title + "]");
        }
    }
    // An answer left over means that fewer boxes took a scripted answer than the caller planned. A
    // Person set with AnswerPromptsWith is kept apart from this queue and is not counted.
    if (!state_->answers.empty()) left.push_back(std::to_string(state_->answers.size()) + " scripted answers not used");
    return left;
}

}  // namespace Sim
