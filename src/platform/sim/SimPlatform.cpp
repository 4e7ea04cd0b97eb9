// Every operation of the seam (Platform.h), carried out on the simulated machine bound by
// Sim::ActiveMachine, with the results and truncation rules Windows has.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "IniReader.h"
#include "Paths.h"
#include "Platform.h"
#include "State.h"
#include "WinConstants.h"

namespace Sim {

namespace {

Machine* bound = nullptr;

// A program that calls Windows this often without the clock moving is spinning: on Windows it
// would burn the processor for ever.
constexpr std::uint64_t MaxCallsWithoutTime = 100000;
// No run shows this many boxes unless it keeps asking a question it never gets past.
constexpr std::size_t MaxMessageBoxes = 1000;

[[noreturn]] void Unbound(const char* function)
{
    std::fprintf(stderr, "Win::%s called with no simulated machine bound: bind one with Sim::ActiveMachine\n",
                 function);
    std::abort();
}

// The bound machine's state for a call of the seam.
State& Bound(const char* function)
{
    if (bound == nullptr) Unbound(function);
    State& state = StateOf(*bound);
    // Destructors call the seam while Runaway unwinds the program: they must not throw again.
    if (++state.callsSinceTimeMoved > MaxCallsWithoutTime && !state.hung) {
        state.Hang(std::to_string(MaxCallsWithoutTime) + " calls of Windows while no time passed (last: " +
                   function + ")");
    }
    return state;
}

// Windows' copy into a caller's buffer: at most size - 1 characters, always terminated when
// there is room for the terminator; returns the number of characters copied.
int CopyBounded(const std::string& text, char* buffer, long long size)
{
    if (buffer == nullptr || size <= 0) return 0;
    const std::size_t length = text.size() < static_cast<std::size_t>(size - 1) ? text.size() : static_cast<std::size_t>(size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

const char* WaitResultName(std::uint32_t result)
{
    switch (result) {
    case Win::WAIT_OBJECT_0: return "WAIT_OBJECT_0";
    case Win::WAIT_TIMEOUT: return "WAIT_TIMEOUT";
    default: return "WAIT_FAILED";
    }
}

// Message texts hold line feeds; the trace keeps one line per entry.
std::string Escaped(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        if (c == '\n') escaped += "\\n";
        else if (c == '\r') escaped += "\\r";
        else if (c == '\t') escaped += "\\t";
        else escaped += c;
    }
    return escaped;
}

std::string Hex(unsigned long long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", value);
    return text;
}

// The drive letter of a root "X:\", or 0 for anything else.
char RootLetter(const char* root)
{
    if (root == nullptr || std::strlen(root) != 3 || root[1] != ':' || root[2] != '\\') return 0;
    const char c = root[0];
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    return c >= 'A' && c <= 'Z' ? c : 0;
}

const std::string* IniText(State& state, const char* file)
{
    if (file == nullptr) return nullptr;
    // A bare file name means one in the Windows folder.
    const std::string path = std::strpbrk(file, "\\/:") != nullptr ? std::string(file) : JoinPath("C:\\Windows", file);
    const FileTree::Entry* entry = state.Lookup(path);
    return entry != nullptr && !entry->folder ? &entry->content : nullptr;
}

}  // namespace

ActiveMachine::ActiveMachine(Machine& machine)
{
    if (bound != nullptr) {
        std::fprintf(stderr, "Sim::ActiveMachine: a machine is bound already; use one machine per test\n");
        std::abort();
    }
    bound = &machine;
}

ActiveMachine::~ActiveMachine() { bound = nullptr; }

}  // namespace Sim

namespace Win {

using Sim::Bound;
using Sim::Event;
using Sim::HandleRecord;
using Sim::State;

void CloseHandle(RawHandle handle)
{
    State& state = Bound("CloseHandle");
    const auto it = state.handles.find(handle);
    if (it == state.handles.end() || it->second.kind == HandleRecord::Kind::Key) {
        state.Handle(handle, HandleRecord::Kind::Process, "CloseHandle");
        return;
    }
    state.Record(Event::CloseHandle, "CloseHandle " + state.Describe(it->second));
    state.handles.erase(it);
}

// ---- Processes --------------------------------------------------------------------------------

bool CreateProcessA(char* commandLine, ProcessHandle& process)
{
    State& state = Bound("CreateProcessA");
    process.Reset();
    if (commandLine == nullptr) {
        state.Fault("CreateProcessA without a command line");
        return false;
    }
    const std::string line = commandLine;
    const Sim::ProgramLookup found = Sim::FindProgram(line, Sim::FolderOf(state.modulePath),
                                                      [&state](const std::string& path) { return state.KindOf(path); });
    if (found.error != 0) {
        state.Record(Event::Process, "CreateProcess [" + line + "] -> error " + std::to_string(found.error));
        return false;
    }
    const Sim::Program program = *state.Lookup(found.path)->program;
    const ProcessId pid = state.StartProcess(found.path, line, program, state.now, true);
    state.startedByProgram.push_back(pid);
    state.Record(Event::Process, "CreateProcess [" + line + "] -> started " + found.path);
    HandleRecord record;
    record.kind = HandleRecord::Kind::Process;
    record.pid = pid;
    process.Reset(state.OpenHandle(record));
    return true;
}

std::uint32_t WaitForSingleObject(const ProcessHandle& process, std::uint32_t timeoutMs)
{
    State& state = Bound("WaitForSingleObject");
    const std::string limit = timeoutMs == INFINITE ? "INFINITE" : std::to_string(timeoutMs);
    const HandleRecord* handle = state.Handle(process.Get(), HandleRecord::Kind::Process, "WaitForSingleObject");
    if (handle == nullptr) {
        state.Record(Event::Wait, "Wait <bad handle> " + limit + " -> WAIT_FAILED");
        return WAIT_FAILED;
    }
    const Sim::ProcessRecord& target = state.processes.at(handle->pid);
    const std::string what = "Wait " + target.image + " " + limit + " -> ";

    if (target.waitsFail) {
        state.Record(Event::Wait, what + Sim::WaitResultName(WAIT_FAILED));
        return WAIT_FAILED;
    }
    const bool ends = target.endMs.has_value();
    if (ends && *target.endMs <= state.now) {
        state.Record(Event::Wait, what + Sim::WaitResultName(WAIT_OBJECT_0));
        return WAIT_OBJECT_0;
    }
    if (timeoutMs == INFINITE && !ends) {
        state.Record(Event::Wait, what + "never returns");
        state.Hang("it waits with no limit for " + target.image + ", which never ends");
    }
    if (ends && (timeoutMs == INFINITE || *target.endMs - state.now <= timeoutMs)) {
        state.Record(Event::Wait, what + Sim::WaitResultName(WAIT_OBJECT_0));
        state.AdvanceTo(*target.endMs);
        return WAIT_OBJECT_0;
    }
    state.Record(Event::Wait, what + Sim::WaitResultName(WAIT_TIMEOUT));
    state.Advance(timeoutMs);
    return WAIT_TIMEOUT;
}

bool OpenProcess(ProcessId processId, ProcessHandle& process)
{
    State& state = Bound("OpenProcess");
    process.Reset();
    const auto it = state.processes.find(processId);
    const bool opened = processId != 0 && it != state.processes.end() && it->second.RunningAt(state.now) &&
                        !it->second.cannotBeOpened;
    state.Record(Event::OpenProcess, "OpenProcess " + state.Label(processId) + (opened ? " -> ok" : " -> failed"));
    if (!opened) return false;
    HandleRecord record;
    record.kind = HandleRecord::Kind::Process;
    record.pid = processId;
    process.Reset(state.OpenHandle(record));
    return true;
}

void WinExec(const char* commandLine)
{
    State& state = Bound("WinExec");
    if (commandLine == nullptr) {
        state.Fault("WinExec without a command line");
        return;
    }
    state.Record(Event::WinExec, std::string("WinExec ") + commandLine);
}

void Sleep(std::uint32_t milliseconds)
{
    State& state = Bound("Sleep");
    state.Record(Event::Sleep, "Sleep " + std::to_string(milliseconds));
    state.Advance(milliseconds);
}

// ---- Files and profiles -----------------------------------------------------------------------

std::uint32_t GetModuleFileNameA(char* buffer, std::uint32_t size)
{
    State& state = Bound("GetModuleFileNameA");
    return static_cast<std::uint32_t>(Sim::CopyBounded(state.modulePath, buffer, size));
}

std::uint32_t SearchPathA(const char* folder, const char* fileName, char* buffer, std::uint32_t size)
{
    State& state = Bound("SearchPathA");
    if (folder == nullptr || fileName == nullptr) {
        state.Fault("SearchPathA without a folder or file name (only a search of one folder is simulated)");
        return 0;
    }
    const std::string name = fileName;
    const bool full = name.size() >= 2 && (name[1] == ':' || name[0] == '\\');
    const std::string path = full ? name : Sim::JoinPath(folder, name);
    // Like Windows' search, it finds folders as well as files.
    if (state.Lookup(path) == nullptr) return 0;
    if (path.size() < size) return static_cast<std::uint32_t>(Sim::CopyBounded(path, buffer, size));
    // Too small: the size it needs, and an empty buffer.
    Sim::CopyBounded(std::string(), buffer, size);
    return static_cast<std::uint32_t>(path.size() + 1);
}

std::uint32_t GetFileAttributesA(const char* path)
{
    State& state = Bound("GetFileAttributesA");
    if (path == nullptr) return INVALID_FILE_ATTRIBUTES;
    const Sim::FileTree::Entry* entry = state.Lookup(path);
    if (entry == nullptr) return INVALID_FILE_ATTRIBUTES;
    constexpr std::uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
    constexpr std::uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;
    std::uint32_t attributes = entry->folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    const auto split = Sim::SplitPath(path, Sim::FolderOf(state.modulePath));
    if (split && state.Drive(split->drive)->Optical()) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

std::uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* buffer,
                                       std::uint32_t size, const char* file)
{
    State& state = Bound("GetPrivateProfileStringA");
    if (section == nullptr || key == nullptr) {
        state.Fault("GetPrivateProfileStringA without a section or key (listing them is not simulated)");
        return Sim::CopyBounded(std::string(), buffer, size);
    }
    return Sim::Ini::GetString(Sim::IniText(state, file), section, key, defaultValue, buffer, size);
}

std::int32_t GetPrivateProfileIntA(const char* section, const char* key, std::int32_t defaultValue, const char* file)
{
    State& state = Bound("GetPrivateProfileIntA");
    if (section == nullptr || key == nullptr) {
        state.Fault("GetPrivateProfileIntA without a section or key");
        return defaultValue;
    }
    return Sim::Ini::GetInt(Sim::IniText(state, file), section, key, defaultValue);
}

// ---- Registry ---------------------------------------------------------------------------------

constexpr long ERROR_INVALID_HANDLE = 6;

void RegCloseKey(std::uintptr_t key)
{
    State& state = Bound("RegCloseKey");
    if (state.Handle(key, HandleRecord::Kind::Key, "RegCloseKey") != nullptr) state.handles.erase(key);
}

long RegOpenKeyExA(RegistryRoot, const char* subKey, std::uint32_t access, RegistryKey& key)
{
    State& state = Bound("RegOpenKeyExA");
    key.Adopt(0);
    if (subKey == nullptr) {
        state.Fault("RegOpenKeyExA without a key path");
        return ERROR_FILE_NOT_FOUND;
    }
    if ((access & ~KEY_QUERY_VALUE) != 0) state.Fault("RegOpenKeyExA asks for more than reading: " + Sim::Hex(access));
    const std::string path = Sim::Folded(subKey);
    if (state.registry.find(path) == state.registry.end()) return ERROR_FILE_NOT_FOUND;
    HandleRecord record;
    record.kind = HandleRecord::Kind::Key;
    record.key = subKey;
    key.Adopt(state.OpenHandle(record));
    return ERROR_SUCCESS;
}

long RegQueryValueExA(const RegistryKey& key, const char* valueName, std::uint8_t* data, std::uint32_t& size)
{
    State& state = Bound("RegQueryValueExA");
    const HandleRecord* handle = state.Handle(key.Get(), HandleRecord::Kind::Key, "RegQueryValueExA");
    if (handle == nullptr) return ERROR_INVALID_HANDLE;
    const auto& values = state.registry.at(Sim::Folded(handle->key));
    const auto value = values.find(Sim::Folded(valueName != nullptr ? valueName : ""));
    if (value == values.end()) return ERROR_FILE_NOT_FOUND;

    const std::vector<std::uint8_t>& bytes = value->second.data;
    if (data != nullptr && bytes.size() > size) {
        // What the buffer holds now is undefined; make any use of it show.
        std::memset(data, 0xCC, size);
        size = static_cast<std::uint32_t>(bytes.size());
        return ERROR_MORE_DATA;
    }
    if (data != nullptr && !bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    size = static_cast<std::uint32_t>(bytes.size());
    return ERROR_SUCCESS;
}

// ---- Windows ----------------------------------------------------------------------------------

void EnumWindows(WindowVisitor visit, void* context)
{
    State& state = Bound("EnumWindows");
    state.Record(Event::Enum, "EnumWindows");
    // Windows walks the list it took when the walk began: windows made meanwhile are not
    // visited, and one that went meanwhile is still handed over (and then reads as gone).
    const std::vector<WindowHandle> snapshot = state.machine.WindowsTopDown();
    for (WindowHandle window : snapshot) {
        if (state.onWindowVisit) state.onWindowVisit(state.machine, window);
        if (!visit(window, context)) return;
    }
}

int GetClassNameA(WindowHandle window, char* buffer, int size)
{
    State& state = Bound("GetClassNameA");
    const Sim::WindowRecord* record = state.LiveWindow(window);
    return Sim::CopyBounded(record != nullptr ? record->className : std::string(), buffer, size);
}

int GetWindowTextA(WindowHandle window, char* buffer, int size)
{
    State& state = Bound("GetWindowTextA");
    const Sim::WindowRecord* record = state.LiveWindow(window);
    return Sim::CopyBounded(record != nullptr ? record->title : std::string(), buffer, size);
}

ProcessId GetWindowThreadProcessId(WindowHandle window)
{
    State& state = Bound("GetWindowThreadProcessId");
    const Sim::WindowRecord* record = state.LiveWindow(window);
    return record != nullptr ? record->owner : 0;
}

int MessageBoxA(WindowHandle owner, const char* text, const char* caption, unsigned flags)
{
    State& state = Bound("MessageBoxA");
    if (++state.boxesShown > Sim::MaxMessageBoxes) {
        state.Hang(std::to_string(Sim::MaxMessageBoxes) + " message boxes");
    }
    if (text == nullptr) state.Fault("MessageBoxA without a text");
    // Windows shows "Error" for a missing caption; the program means an empty one.
    if (caption == nullptr) state.Fault("MessageBoxA with a missing caption");

    std::string ownerName = owner == 0 ? "none" : Sim::Hex(owner);
    if (owner != 0 && owner == state.formWindow) ownerName = "form";
    if (owner != 0 && state.LiveWindow(owner) == nullptr) state.Fault("MessageBoxA owned by " + ownerName + ", which is no window");

    const bool onlyOk = (flags & 0xFu) == MB_OK;
    Sim::Answer answer;
    if (!state.answers.empty()) {
        answer = std::move(state.answers.front());
        state.answers.pop_front();
        if (onlyOk && answer.answer != IDOK) {
            // A box with only OK gives IDOK however it is closed.
            state.Fault("a scripted answer " + std::to_string(answer.answer) + " for a box with only OK");
            answer.answer = IDOK;
        }
    } else if (onlyOk) {
        answer.answer = IDOK;
    } else {
        state.Fault(std::string("no scripted answer for the box [") + (text != nullptr ? Sim::Escaped(text) : "") + "]");
        answer.answer = IDCANCEL;
    }

    const std::string answerName = answer.answer == IDOK ? "IDOK" : answer.answer == IDCANCEL ? "IDCANCEL" : std::to_string(answer.answer);
    state.Record(Event::MessageBox, "MessageBox owner=" + ownerName + " flags=" + Sim::Hex(flags) + " caption=[" +
                                        (caption != nullptr ? caption : "") + "] text=[" +
                                        (text != nullptr ? Sim::Escaped(text) : "") + "] -> " + answerName);
    if (answer.whileShown) answer.whileShown(state.machine);
    return answer.answer;
}

WindowHandle CreateFormWindow(const char* caption)
{
    State& state = Bound("CreateFormWindow");
    const std::string title = caption != nullptr ? caption : "";
    if (state.formWindowFails) {
        state.Record(Event::Form, "CreateFormWindow [" + title + "] -> failed");
        return 0;
    }
    if (state.formWindow != 0) state.Fault("a second form window is created");
    state.formWindow = state.AddWindow(Sim::FormWindowClass, title, state.selfPid, state.now, std::nullopt);
    state.formWindowCreated = true;
    state.Record(Event::Form, "CreateFormWindow [" + title + "]");
    return state.formWindow;
}

void DestroyFormWindow(WindowHandle window)
{
    State& state = Bound("DestroyFormWindow");
    Sim::WindowRecord* record = state.FindWindow(window);
    if (record == nullptr || record->destroyed || window != state.formWindow) {
        state.Fault("DestroyFormWindow on " + Sim::Hex(window) + ", which is not the form's window");
        return;
    }
    record->destroyed = true;
    state.formWindow = 0;
    state.Record(Event::Form, "DestroyFormWindow");
}

void PostQuitMessage()
{
    State& state = Bound("PostQuitMessage");
    state.quitPosted = true;
    state.Record(Event::Loop, "PostQuitMessage");
}

void RunMessageLoop()
{
    State& state = Bound("RunMessageLoop");
    state.Record(Event::Loop, "RunMessageLoop");
    if (!state.quitPosted) {
        // On Windows the loop would wait for messages for ever; here it returns so the test ends.
        state.Fault("the message loop was entered with no quit request: it would never return");
    }
    state.quitPosted = false;
}

// ---- Drives -----------------------------------------------------------------------------------

std::uint32_t GetLogicalDriveStringsA(std::uint32_t length, char* buffer)
{
    State& state = Bound("GetLogicalDriveStringsA");
    const std::uint32_t needed = static_cast<std::uint32_t>(state.drives.size() * 4);
    // Too small: nothing is written, and the result is the size needed with the final NUL.
    if (needed + 1 > length || buffer == nullptr) return needed + 1;
    char* out = buffer;
    for (const auto& [letter, drive] : state.drives) {
        *out++ = letter;
        *out++ = ':';
        *out++ = '\\';
        *out++ = '\0';
    }
    *out = '\0';
    return needed;
}

unsigned GetDriveTypeA(const char* root)
{
    State& state = Bound("GetDriveTypeA");
    const char letter = Sim::RootLetter(root);
    const Sim::DriveState* drive = letter != 0 ? state.Drive(letter) : nullptr;
    return drive != nullptr ? drive->type : DRIVE_NO_ROOT_DIR;
}

bool GetDiskTotalSize(const char* root, std::int64_t& totalBytes)
{
    State& state = Bound("GetDiskTotalSize");
    const char letter = Sim::RootLetter(root);
    if (letter == 0 || state.ReadableVolume(letter) == nullptr) return false;
    const Sim::DriveState* drive = state.Drive(letter);
    totalBytes = drive->Optical() ? drive->medium->totalBytes : drive->totalBytes;
    return true;
}

bool CreateFileA(const char* devicePath, DeviceHandle& device)
{
    State& state = Bound("CreateFileA");
    device.Reset();
    const std::string path = devicePath != nullptr ? devicePath : "";
    // Only drive devices are opened here: "\\.\D:".
    const bool isDevice = path.size() == 6 && path.compare(0, 4, "\\\\.\\") == 0 && path[5] == ':';
    if (!isDevice) {
        state.Fault("CreateFileA on [" + path + "], which is no drive device");
        return false;
    }
    const char letter = Sim::RootLetter((path.substr(4, 2) + "\\").c_str());
    Sim::DriveState* drive = letter != 0 ? state.Drive(letter) : nullptr;
    const bool opened = drive != nullptr && !drive->openFails;
    state.Record(Event::Device, "OpenDevice " + path + (opened ? " -> ok" : " -> failed"));
    if (!opened) return false;
    HandleRecord record;
    record.kind = HandleRecord::Kind::Device;
    record.drive = letter;
    device.Reset(state.OpenHandle(record));
    return true;
}

bool DeviceIoControl(const DeviceHandle& device, std::uint32_t ioControlCode)
{
    State& state = Bound("DeviceIoControl");
    const HandleRecord* handle = state.Handle(device.Get(), HandleRecord::Kind::Device, "DeviceIoControl");
    if (handle == nullptr) return false;
    if (ioControlCode != IOCTL_STORAGE_EJECT_MEDIA && ioControlCode != IOCTL_STORAGE_LOAD_MEDIA) {
        state.Fault("DeviceIoControl with the unexpected code " + Sim::Hex(ioControlCode));
        return false;
    }
    const bool eject = ioControlCode == IOCTL_STORAGE_EJECT_MEDIA;
    Sim::DriveState& drive = *state.Drive(handle->drive);
    // Only an optical drive has a tray to move.
    const bool accepted = drive.Optical() && !drive.refusesRequests;
    state.Record(Event::Tray, std::string("Tray ") + handle->drive + ": " + (eject ? "eject" : "load") +
                                  (accepted ? " -> ok" : " -> refused"));
    if (accepted) state.SetTray(drive, eject);
    return accepted;
}

// ---- Memory -----------------------------------------------------------------------------------

void* AllocateMemory(std::size_t bytes) noexcept
{
    if (Sim::bound == nullptr) Sim::Unbound("AllocateMemory");
    State& state = Sim::StateOf(*Sim::bound);
    if (state.allocationsLeft) {
        if (*state.allocationsLeft == 0) return nullptr;
        --*state.allocationsLeft;
    }
    void* block = std::malloc(bytes != 0 ? bytes : 1);
    if (block != nullptr) state.liveBlocks.insert(block);
    return block;
}

void FreeMemory(void* block) noexcept
{
    if (block == nullptr) return;
    if (Sim::bound == nullptr) Sim::Unbound("FreeMemory");
    State& state = Sim::StateOf(*Sim::bound);
    if (state.liveBlocks.erase(block) == 0) {
        state.Fault("FreeMemory on a block that was not allocated, or is freed already");
        return;
    }
    std::free(block);
}

}  // namespace Win
