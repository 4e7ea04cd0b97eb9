// The schema of the simulated machine's trace: the kinds of what it records, and the fields of each
// kind's entries, from which the lines that the tests compare are rendered (TraceText.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "Program.h"

namespace Sim {

// What the trace records, one kind per bit, so that a test can pick the kinds it looks at.
enum class Event : unsigned {
    WinExec = 1u << 0,      // WinExec <command line>
    Process = 1u << 1,      // CreateProcess [<command line>] -> started <image> | -> error <code>
    Wait = 1u << 2,         // Wait <process> <ms>|INFINITE -> WAIT_OBJECT_0|WAIT_TIMEOUT|WAIT_FAILED
    Sleep = 1u << 3,        // Sleep <ms>
    Enum = 1u << 4,         // EnumWindows
    OpenProcess = 1u << 5,  // OpenProcess <process> -> ok|failed
    CloseHandle = 1u << 6,  // CloseHandle <process>|device <D:>
    MessageBox = 1u << 7,   // MessageBox owner=form|none|0x.. flags=0x.. caption=[..] text=[..] -> IDOK|IDCANCEL
    Device = 1u << 8,       // OpenDevice <path> -> ok|failed
    Tray = 1u << 9,         // Tray <D:> eject|load -> ok|refused
    Form = 1u << 10,        // CreateFormWindow [<caption>] | DestroyFormWindow
    Loop = 1u << 11,        // PostQuitMessage | RunMessageLoop
    Fault = 1u << 12,       // FAULT <what went wrong>
    Message = 1u << 13,     // Message <name> [sent] to form|thread|all -> <what the program did>
                            // | The session ends -> <what the system does>
    // Not the program's doing but the person's (or the test's), so only in a trace that asks for
    // it by name: Medium <D:> in|out [disc <n>]
    Medium = 1u << 14,
};

class Events {
public:
    constexpr Events(Event kind) : bits_(static_cast<unsigned>(kind)) {}  // NOLINT: one kind is a set
    // Every kind of what the program did; Event::Medium only when named.
    static constexpr Events All() { return Events(~0u & ~static_cast<unsigned>(Event::Medium)); }
    constexpr bool Has(Event kind) const { return (bits_ & static_cast<unsigned>(kind)) != 0; }
    constexpr Events operator|(Events other) const { return Events(bits_ | other.bits_); }

private:
    constexpr explicit Events(unsigned bits) : bits_(bits) {}
    unsigned bits_;
};
constexpr Events operator|(Event left, Event right) { return Events(left) | Events(right); }

// The fields of the trace's entries, one kind of entry each (its Kind), for a reader that must not
// parse the lines: a tool that reads what the program did. The lines the tests compare are
// rendered from them (TraceEntry::Text).

// CreateProcessA: the command line exactly as passed; the image Windows chose, or the error.
struct ProcessStart {
    static constexpr Event Kind = Event::Process;
    std::string commandLine;
    bool started = false;
    std::string image;  // when started
    long error = 0;     // when not
    // When not started, the program it sought: the quoted name, or, unquoted, the whole line (the
    // last name Windows tried).
    std::string sought;
};

enum class WaitOutcome { Signalled, TimedOut, Failed, NeverReturns };
// WaitForSingleObject on a process: the process's image ("<bad handle>" for none), the limit
// (none for INFINITE) and how it ended.
struct WaitCall {
    static constexpr Event Kind = Event::Wait;
    std::string process;
    std::optional<std::uint32_t> limitMs;
    WaitOutcome outcome = WaitOutcome::Signalled;
};

struct SleepCall {
    static constexpr Event Kind = Event::Sleep;
    std::uint32_t ms = 0;
};

// How a message box ended: answered; not shown at all (its owner is no window; it returns 0);
// ended by a WM_QUIT before it showed, or before the person's answer counted (it returns IDOK);
// gone with the process when the session ended (it never returns). Pending while it shows.
enum class BoxOutcome { Pending, Answered, NotShown, QuitBeforeShown, QuitBeforeAnswer, ProcessEnded };
struct MessageBoxCall {
    static constexpr Event Kind = Event::MessageBox;
    std::string owner;  // "form", "none" or the handle in hex
    unsigned flags = 0;
    std::string caption;
    std::string text;  // as shown, line feeds and all
    BoxOutcome outcome = BoxOutcome::Pending;
    int answer = 0;        // what MessageBoxA returned
    int personAnswer = 0;  // what the person answered, for QuitBeforeAnswer
};

// A disc put into an optical drive or taken out of it, and which disc of a set it is (0 when the
// medium was not told).
struct MediumChange {
    static constexpr Event Kind = Event::Medium;
    char drive = 0;
    bool inserted = false;
    int disc = 0;
};

struct WinExecCall {
    static constexpr Event Kind = Event::WinExec;
    std::string commandLine;
};

// A message that another program posted or sent (or the program's own quit request, with no
// target) and what became of it.
struct MessageDelivery {
    static constexpr Event Kind = Event::Message;
    std::string message;  // "WM_CLOSE", "WM_SYSCOMMAND SC_CLOSE", "PostQuitMessage's WM_QUIT"
    bool sent = false;
    std::string target;   // "form", "thread", "all"; empty for the program's own request
    std::string outcome;  // what the program, or the loop that took it, did with it
};

// EnumWindows.
struct EnumCall {
    static constexpr Event Kind = Event::Enum;
};

// OpenProcess on a process, named by its image, and whether it gave a handle.
struct OpenProcessCall {
    static constexpr Event Kind = Event::OpenProcess;
    std::string process;
    bool opened = false;
};

// CloseHandle on a handle the program held: a process's, a device's or a registry key's.
enum class HandleKind { Process, Device, Key };
struct CloseHandleCall {
    static constexpr Event Kind = Event::CloseHandle;
    HandleKind handle = HandleKind::Process;
    std::string process;  // for a process: its image
    char drive = 0;       // for a device: its drive letter
    std::string key;      // for a key: its path
};

// CreateFileA on a device (\\.\D:) and whether it opened.
struct DeviceOpen {
    static constexpr Event Kind = Event::Device;
    std::string path;
    bool opened = false;
};

// A request to an optical drive's tray, and whether the drive took it.
struct TrayMove {
    static constexpr Event Kind = Event::Tray;
    char drive = 0;
    bool eject = false;  // else load
    bool accepted = false;
};

// The main form's window made (or its making refused) with its caption, or destroyed.
enum class FormAction { Created, CreateFailed, Destroyed };
struct FormWindowCall {
    static constexpr Event Kind = Event::Form;
    FormAction action = FormAction::Created;
    std::string caption;  // when made
};

// The program asks for its message loop's end, or enters the loop.
enum class LoopAction { PostQuit, Run };
struct LoopCall {
    static constexpr Event Kind = Event::Loop;
    LoopAction action = LoopAction::Run;
};

// A mistake of the program that Windows would not report.
struct FaultNote {
    static constexpr Event Kind = Event::Fault;
    std::string what;
};

struct TraceEntry {
    Ms time;  // when the call was made
    Event kind;
    // The fields of the entry's kind: the alternative whose Kind is `kind`.
    std::variant<ProcessStart, WaitCall, SleepCall, MessageBoxCall, MediumChange, WinExecCall, MessageDelivery,
                 EnumCall, OpenProcessCall, CloseHandleCall, DeviceOpen, TrayMove, FormWindowCall, LoopCall, FaultNote>
        fields;

    template <class Fields>
    const Fields* As() const
    {
        return std::get_if<Fields>(&fields);
    }
    // The line as the tests compare it.
    std::string Text() const;
};

}  // namespace Sim
