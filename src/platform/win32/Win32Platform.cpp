// The platform operations of Platform.h on the real Windows API, for Quenmar.exe.
//
// Win32 only. Each operation is the Windows call the seam names, with the fixed arguments written
// here; the few that do more than pass through (the waits, the disk probe, the hidden form window)
// say why beside them. Inside namespace Win every API call is written ::Name, or it would call
// the seam's function of the same name.
#include "WindowsHeader.h"

#include "FormWindowMessages.h"
#include "Platform.h"

#include <cstdlib>
#include <cstring>

// CreateProcessA takes the size of the record it is given as the record's version. These are the
// sizes Windows expects; a header that laid the record out differently would fail here.
#if defined(_WIN64)
static_assert(sizeof(STARTUPINFOA) == 104, "STARTUPINFOA is 104 bytes on x86_64");
#else
static_assert(sizeof(STARTUPINFOA) == 68, "STARTUPINFOA is 68 bytes on i686");
#endif

namespace {

HANDLE AsHandle(Win::RawHandle handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

Win::RawHandle AsRaw(HANDLE handle)
{
    return reinterpret_cast<Win::RawHandle>(handle);
}

HWND AsWindow(Win::WindowHandle window)
{
    return reinterpret_cast<HWND>(window);
}

HKEY AsKey(std::uintptr_t key)
{
    return reinterpret_cast<HKEY>(key);
}

HKEY RootKey(Win::RegistryRoot root)
{
    switch (root) {
    case Win::RegistryRoot::Users:
        return HKEY_USERS;
    case Win::RegistryRoot::CurrentUser:
        return HKEY_CURRENT_USER;
    }
    return nullptr;
}

// Puts the terminator after what a text call reports as written, within the buffer, and returns
// that count, at most size - 1. Windows terminates these texts itself, but a call may report more
// than the buffer kept (GetModuleFileNameA gives size for a path cut to the buffer) or nothing for
// a window that vanished mid-call; this makes the seam's "characters written, always terminated" hold.
std::uint32_t TerminateText(char* buffer, std::uint32_t size, std::uint32_t written)
{
    if (written > size - 1) written = size - 1;
    buffer[written] = '\0';
    return written;
}

// ---- Waiting with the message queue served ---------------------------------------------------

// Dispatches what waits on the thread's queue. A WM_QUIT among it reaches no window and is
// dropped: another program posted it (a setup that ends the programs left running, a posted
// broadcast), and posted again it would end the next message box at once, unseen.
void DispatchWaitingMessages()
{
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
}

// Waits like WaitForSingleObject on `objects` (none: a plain sleep) for timeoutMs or INFINITE,
// but dispatches the thread's messages meanwhile. The form window lives on this thread, and a
// thread that blocks without serving its queue stalls every program that broadcasts a message
// (SendMessage to HWND_BROADCAST, DDE) until the wait is over. Results are WaitForSingleObject's:
// WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
DWORD WaitServingMessages(DWORD count, const HANDLE* objects, DWORD timeoutMs)
{
    const DWORD start = ::GetTickCount();
    DWORD result = WAIT_FAILED;
    for (;;) {
        // Emptying the queue first matters: MsgWaitForMultipleObjects wakes only for messages that
        // came in after the queue was last looked at, not for ones already waiting.
        DispatchWaitingMessages();
        DWORD remaining = INFINITE;
        if (timeoutMs != INFINITE) {
            // Unsigned difference: stays right when the tick count wraps after 49.7 days.
            const DWORD elapsed = ::GetTickCount() - start;
            remaining = elapsed < timeoutMs ? timeoutMs - elapsed : 0;
        }
        const DWORD woke = ::MsgWaitForMultipleObjects(count, objects, FALSE, remaining, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0 + count) {
            if (remaining != 0) continue;
            // Time is up: serve what came, look at the object once more and stop, even if
            // messages keep coming.
            DispatchWaitingMessages();
            result = count == 0 ? WAIT_TIMEOUT : ::WaitForSingleObject(objects[0], 0);
        } else if (count != 0 && woke == WAIT_OBJECT_0) {
            result = WAIT_OBJECT_0;
        } else if (woke == WAIT_TIMEOUT) {
            result = WAIT_TIMEOUT;
        } else {
            result = WAIT_FAILED;
        }
        break;
    }
    // The last look may report anything WaitForSingleObject can; callers know only these three.
    if (result != WAIT_OBJECT_0 && result != WAIT_TIMEOUT) result = WAIT_FAILED;
    return result;
}

// ---- The form window -------------------------------------------------------------------------

constexpr char FormWindowClass[] = "TFormQuenmar";

static_assert(Win::FormMessage::Close == WM_CLOSE && Win::FormMessage::Quit == WM_QUIT &&
                  Win::FormMessage::QueryEndSession == WM_QUERYENDSESSION &&
                  Win::FormMessage::EndSession == WM_ENDSESSION &&
                  Win::FormMessage::SettingChange == WM_SETTINGCHANGE &&
                  Win::FormMessage::WindowPosChanging == WM_WINDOWPOSCHANGING &&
                  Win::FormMessage::SysCommand == WM_SYSCOMMAND && Win::FormMessage::ScClose == SC_CLOSE &&
                  Win::FormMessage::ScMove == SC_MOVE && Win::FormMessage::ScMinimize == SC_MINIMIZE &&
                  Win::FormMessage::ScMaximize == SC_MAXIMIZE && Win::FormMessage::ScRestore == SC_RESTORE &&
                  Win::FormMessage::SwpShowWindow == SWP_SHOWWINDOW,
              "the form's messages are Windows' own");

// What CreateFormWindow hands the window at its creation, kept in the window's extra bytes.
struct FormWindowParameters {
    Win::SessionEndHandler onSessionEnd;
    void* context;
};
constexpr int HandlerSlot = 0;
constexpr int ContextSlot = sizeof(LONG_PTR);
constexpr int FormWindowExtraBytes = 2 * sizeof(LONG_PTR);

// The form window's procedure: the shared rule says what it ignores, what it changes and when the
// session-end handler runs; DefWindowProc does the rest.
LRESULT CALLBACK FormWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        if (const auto* parameters = static_cast<const FormWindowParameters*>(create->lpCreateParams)) {
            ::SetWindowLongPtrA(window, HandlerSlot, reinterpret_cast<LONG_PTR>(parameters->onSessionEnd));
            ::SetWindowLongPtrA(window, ContextSlot, reinterpret_cast<LONG_PTR>(parameters->context));
        }
    }
    switch (Win::ReactToFormMessage(message, wParam)) {
    case Win::FormReaction::Ignore:
        return 0;
    case Win::FormReaction::KeepHidden:
        if (auto* position = reinterpret_cast<WINDOWPOS*>(lParam)) position->flags = Win::KeptHidden(position->flags);
        break;
    case Win::FormReaction::SessionEnds: {
        const auto onSessionEnd =
            reinterpret_cast<Win::SessionEndHandler>(::GetWindowLongPtrA(window, HandlerSlot));
        if (onSessionEnd != nullptr) onSessionEnd(reinterpret_cast<void*>(::GetWindowLongPtrA(window, ContextSlot)));
        return 0;
    }
    case Win::FormReaction::DefaultProcessing:
        break;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

// Registers the form's window class unless this module has it already.
bool EnsureFormWindowClass(HINSTANCE instance)
{
    WNDCLASSEXA existing;
    std::memset(&existing, 0, sizeof existing);
    existing.cbSize = sizeof existing;
    if (::GetClassInfoExA(instance, FormWindowClass, &existing)) return true;

    WNDCLASSEXA windowClass;
    std::memset(&windowClass, 0, sizeof windowClass);
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = FormWindowProcedure;
    windowClass.cbWndExtra = FormWindowExtraBytes;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.lpszClassName = FormWindowClass;
    return ::RegisterClassExA(&windowClass) != 0;
}

// ---- Telling the person's answer from a quit -------------------------------------------------

// A WM_QUIT ends a box's modal loop, and the box then returns its initial result (IDOK under
// Wine), which looks like an answer. The person's answer reaches the box's window as WM_COMMAND
// with the button's id (a click, Enter or Escape, and Close, which the dialog turns into
// IDCANCEL), and the box ends on it: so the box's window is watched for that command while it is
// up. A quit that arrives after it stays on the queue and changes nothing.
struct BoxWatch {
    HHOOK hook = nullptr;
    HWND box = nullptr;
    WNDPROC boxProcedure = nullptr;
    bool answered = false;  // the box took the command of one of a box's buttons
};

// The box this thread is showing. A hook procedure gets no context of its own, and a thread shows
// one modal box at a time (the form's window procedure never shows one).
BoxWatch* watchedBox = nullptr;

LRESULT CALLBACK WatchedBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    BoxWatch& watch = *watchedBox;
    // A box ends on the command of any of a box's buttons, IDOK to IDCONTINUE, whether it shows
    // that button or not; with only OK, Escape comes as IDCANCEL and the box returns IDOK.
    if (message == WM_COMMAND && LOWORD(wParam) >= IDOK && LOWORD(wParam) <= IDCONTINUE) watch.answered = true;
    return ::CallWindowProcW(watch.boxProcedure, window, message, wParam, lParam);
}

// Puts WatchedBoxProcedure in front of the box's own procedure as the box is created: the first
// dialog window made on this thread while the box is asked for. The box's window is a Unicode
// one, so it is watched with the W calls, which pass its messages on unchanged.
LRESULT CALLBACK WatchBoxCreation(int code, WPARAM wParam, LPARAM lParam)
{
    BoxWatch* watch = watchedBox;
    if (code == HCBT_CREATEWND && watch != nullptr && watch->box == nullptr) {
        const HWND window = reinterpret_cast<HWND>(wParam);
        char className[16] = "";
        ::GetClassNameA(window, className, sizeof className);
        if (std::strcmp(className, "#32770") == 0) {
            watch->box = window;
            watch->boxProcedure = reinterpret_cast<WNDPROC>(
                ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchedBoxProcedure)));
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// Calls the caller's visitor for each window EnumWindows hands over.
struct VisitorCall {
    Win::WindowVisitor visit;
    void* context;
};

BOOL CALLBACK VisitTopLevelWindow(HWND window, LPARAM call)
{
    const VisitorCall& visitor = *reinterpret_cast<const VisitorCall*>(call);
    return visitor.visit(reinterpret_cast<Win::WindowHandle>(window), visitor.context) ? TRUE : FALSE;
}

}  // namespace

namespace Win {

void CloseHandle(RawHandle handle)
{
    ::CloseHandle(AsHandle(handle));
}

// ---- Processes -------------------------------------------------------------------------------

bool CreateProcessA(char* commandLine, ProcessHandle& process)
{
    process.Reset();
    STARTUPINFOA startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created;
    std::memset(&created, 0, sizeof created);
    if (!::CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &created)) {
        return false;
    }
    ::CloseHandle(created.hThread);
    process.Reset(AsRaw(created.hProcess));
    return true;
}

std::uint32_t WaitForSingleObject(const ProcessHandle& process, std::uint32_t timeoutMs)
{
    const HANDLE object = AsHandle(process.Get());
    return WaitServingMessages(1, &object, timeoutMs);
}

bool OpenProcess(ProcessId processId, ProcessHandle& process)
{
    process.Reset(AsRaw(::OpenProcess(SYNCHRONIZE, TRUE, processId)));
    return process.Valid();
}

void WinExec(const char* commandLine)
{
    ::WinExec(commandLine, SW_HIDE);
}

void Sleep(std::uint32_t milliseconds)
{
    WaitServingMessages(0, nullptr, milliseconds);
}

// ---- Files and profiles ----------------------------------------------------------------------

std::uint32_t GetModuleFileNameA(char* buffer, std::uint32_t size)
{
    if (size == 0) return 0;
    // A path cut to the buffer comes back terminated, with the buffer's size as its length: the
    // seam promises the characters written.
    return TerminateText(buffer, size, ::GetModuleFileNameA(nullptr, buffer, size));
}

std::uint32_t SearchPathA(const char* folder, const char* fileName, char* buffer, std::uint32_t size)
{
    if (size == 0) return 0;
    const DWORD found = ::SearchPathA(folder, fileName, nullptr, size, buffer, nullptr);
    // A result of size or more is the length a path that did not fit would need: the file was
    // found all the same, but the buffer holds nothing usable.
    if (found == 0 || found >= size) buffer[0] = '\0';
    return found;
}

std::uint32_t GetFileAttributesA(const char* path)
{
    return ::GetFileAttributesA(path);
}

std::uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                                       char* buffer, std::uint32_t size, const char* file)
{
    return ::GetPrivateProfileStringA(section, key, defaultValue, buffer, size, file);
}

std::int32_t GetPrivateProfileIntA(const char* section, const char* key, std::int32_t defaultValue,
                                   const char* file)
{
    return static_cast<std::int32_t>(::GetPrivateProfileIntA(section, key, defaultValue, file));
}

// ---- Registry --------------------------------------------------------------------------------

void RegCloseKey(std::uintptr_t key)
{
    ::RegCloseKey(AsKey(key));
}

long RegOpenKeyExA(RegistryRoot root, const char* subKey, std::uint32_t access, RegistryKey& key)
{
    key.Adopt(0);
    HKEY opened = nullptr;
    const LONG result = ::RegOpenKeyExA(RootKey(root), subKey, 0, access, &opened);
    if (result == ERROR_SUCCESS) key.Adopt(reinterpret_cast<std::uintptr_t>(opened));
    return result;
}

long RegQueryValueExA(const RegistryKey& key, const char* valueName, std::uint8_t* data, std::uint32_t& size)
{
    DWORD bytes = size;
    const LONG result = ::RegQueryValueExA(AsKey(key.Get()), valueName, nullptr, nullptr, data, &bytes);
    size = bytes;
    return result;
}

// ---- Windows ---------------------------------------------------------------------------------

void EnumWindows(WindowVisitor visit, void* context)
{
    VisitorCall call{visit, context};
    ::EnumWindows(VisitTopLevelWindow, reinterpret_cast<LPARAM>(&call));
}

int GetClassNameA(WindowHandle window, char* buffer, int size)
{
    if (size <= 0) return 0;
    const int written = ::GetClassNameA(AsWindow(window), buffer, size);
    return static_cast<int>(TerminateText(buffer, static_cast<std::uint32_t>(size),
                                          written > 0 ? static_cast<std::uint32_t>(written) : 0));
}

int GetWindowTextA(WindowHandle window, char* buffer, int size)
{
    if (size <= 0) return 0;
    const int written = ::GetWindowTextA(AsWindow(window), buffer, size);
    return static_cast<int>(TerminateText(buffer, static_cast<std::uint32_t>(size),
                                          written > 0 ? static_cast<std::uint32_t>(written) : 0));
}

ProcessId GetWindowThreadProcessId(WindowHandle window)
{
    DWORD processId = 0;
    if (::GetWindowThreadProcessId(AsWindow(window), &processId) == 0) return 0;
    return processId;
}

int MessageBoxA(WindowHandle owner, const char* text, const char* caption, unsigned flags, bool& answered)
{
    BoxWatch watch;
    BoxWatch* const outer = watchedBox;
    watchedBox = &watch;
    watch.hook = ::SetWindowsHookExA(WH_CBT, WatchBoxCreation, nullptr, ::GetCurrentThreadId());
    const int result = ::MessageBoxA(AsWindow(owner), text, caption, flags);
    if (watch.hook != nullptr) ::UnhookWindowsHookEx(watch.hook);
    watchedBox = outer;
    // Without the hook nothing was watched and nothing is taken for the person's answer: a quit
    // waiting afterwards then brings the box back, the safer way to be wrong.
    answered = result != 0 && watch.answered;
    return result;
}

bool RemoveQuitMessage()
{
    MSG message;
    return ::PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

WindowHandle CreateFormWindow(const char* caption, SessionEndHandler onSessionEnd, void* context)
{
    const HINSTANCE instance = ::GetModuleHandleA(nullptr);
    if (!EnsureFormWindowClass(instance)) return 0;
    FormWindowParameters parameters{onSessionEnd, context};
    // No WS_VISIBLE and no ShowWindow ever: the form exists only to own the prompts.
    const HWND window = ::CreateWindowExA(0, FormWindowClass, caption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                          instance, &parameters);
    return reinterpret_cast<WindowHandle>(window);
}

void DestroyFormWindow(WindowHandle window)
{
    ::DestroyWindow(AsWindow(window));
}

bool IsWindow(WindowHandle window)
{
    return ::IsWindow(AsWindow(window)) != FALSE;
}

void PostQuitMessage()
{
    ::PostQuitMessage(0);
}

void RunMessageLoop()
{
    MSG message;
    for (;;) {
        // 0 is WM_QUIT; -1 an error, after which the loop would spin.
        const BOOL got = ::GetMessageA(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) return;
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
}

// ---- Drives ----------------------------------------------------------------------------------

std::uint32_t GetLogicalDriveStringsA(std::uint32_t length, char* buffer)
{
    return ::GetLogicalDriveStringsA(length, buffer);
}

unsigned GetDriveTypeA(const char* root)
{
    return ::GetDriveTypeA(root);
}

bool GetDiskTotalSize(const char* root, std::int64_t& totalBytes)
{
    // An empty removable drive makes Windows ask "There is no disk in the drive" unless critical
    // errors are turned off. The thread's mode, unlike the process's, is not passed on to the
    // programs started later, and it is put back right after the probe.
    DWORD previousMode = 0;
    const bool modeSet =
        ::SetThreadErrorMode(::GetThreadErrorMode() | SEM_FAILCRITICALERRORS, &previousMode) != 0;
    ULARGE_INTEGER total;
    total.QuadPart = 0;
    const BOOL read = ::GetDiskFreeSpaceExA(root, nullptr, &total, nullptr);
    if (modeSet) ::SetThreadErrorMode(previousMode, nullptr);
    if (!read) return false;
    totalBytes = static_cast<std::int64_t>(total.QuadPart);
    return true;
}

bool CreateFileA(const char* devicePath, DeviceHandle& device)
{
    // A failed open gives INVALID_HANDLE_VALUE, which is what an empty DeviceHandle holds.
    device.Reset(AsRaw(::CreateFileA(devicePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, 0, nullptr)));
    return device.Valid();
}

bool DeviceIoControl(const DeviceHandle& device, std::uint32_t ioControlCode)
{
    DWORD returned = 0;
    return ::DeviceIoControl(AsHandle(device.Get()), ioControlCode, nullptr, 0, nullptr, 0, &returned, nullptr) != 0;
}

// ---- Memory ----------------------------------------------------------------------------------

void* AllocateMemory(std::size_t bytes)
{
    // malloc(0) may give null, which the stand-ins would take for no memory left.
    return std::malloc(bytes != 0 ? bytes : 1);
}

void FreeMemory(void* block) noexcept
{
    std::free(block);
}

}  // namespace Win
