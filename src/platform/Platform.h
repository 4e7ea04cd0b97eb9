// The operations Quenmar asks of Windows: operating-system independent declarations only.
//
// The core (the entry sequence, TFormQuenmar, the optical-drive routines) and the VCL stand-ins
// include this header and never <windows.h>. Two implementations exist, chosen at link time:
// win32/Win32Platform.cpp for Quenmar.exe, and the simulated machine in sim/ for the unit tests.
// Beside each operation: what the callers pass and what they rely on. Fixed arguments that no
// caller varies (security attributes, sharing modes, show modes) live in the implementation.
// Numeric values (flags, results, codes) are Windows' own; WinConstants.h names them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Win {

using WindowHandle = std::uintptr_t;  // 0: no window
using RawHandle = std::uintptr_t;     // a kernel handle as the system hands it out
using ProcessId = std::uint32_t;      // 0: no process

// Releases a kernel handle; the result is ignored. Called only by the owners below.
void CloseHandle(RawHandle handle);

// Owns one kernel handle and closes it once. Invalid is the value that means "no handle" for
// this kind: null for processes, INVALID_HANDLE_VALUE for files and devices.
template <RawHandle Invalid>
class ScopedHandle {
public:
    ScopedHandle() = default;
    explicit ScopedHandle(RawHandle handle) : handle_(handle) {}
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.Release()) {}
    ScopedHandle& operator=(ScopedHandle&& other) noexcept
    {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    ~ScopedHandle() { Reset(); }

    bool Valid() const { return handle_ != Invalid; }
    RawHandle Get() const { return handle_; }
    RawHandle Release()
    {
        RawHandle handle = handle_;
        handle_ = Invalid;
        return handle;
    }
    void Reset(RawHandle handle = Invalid)
    {
        if (Valid()) CloseHandle(handle_);
        handle_ = handle;
    }

private:
    RawHandle handle_ = Invalid;
};

using ProcessHandle = ScopedHandle<0>;
using DeviceHandle = ScopedHandle<static_cast<RawHandle>(-1)>;

// ---- Processes -------------------------------------------------------------------------------

// CreateProcessA with no application name, the command line as given (writable: the system may
// touch it), no security attributes, no handle inheritance, creation flags 0, this program's
// environment and current directory, and a zeroed STARTUPINFOA whose size field is its size.
// The command line is split by the usual rule: its first token, quoted or not, names the program.
// Returns true and the new process in `process` when it was started; the thread handle is closed
// at once. On failure returns false and leaves `process` empty.
bool CreateProcessA(char* commandLine, ProcessHandle& process);

// WaitForSingleObject on a process with a time-out in milliseconds or INFINITE. Returns
// WAIT_OBJECT_0 when the process has ended, WAIT_TIMEOUT when the time passed first, WAIT_FAILED
// when the handle cannot be waited on. While it waits, the thread's window messages are
// dispatched, so that a window of this program never blocks another program's broadcast. A
// WM_QUIT it takes is dropped: another program posted it (to the thread, to the form window, or
// to every window), and the program's only quit request is its own, made after its last wait.
std::uint32_t WaitForSingleObject(const ProcessHandle& process, std::uint32_t timeoutMs);

// OpenProcess with SYNCHRONIZE access and handle inheritance on. Returns true and the process in
// `process` when it could be opened; false and an empty `process` otherwise.
bool OpenProcess(ProcessId processId, ProcessHandle& process);

// WinExec with SW_HIDE: starts the command line and goes on at once. Nothing waits for the
// program and the result is not looked at.
void WinExec(const char* commandLine);

// Sleep for the given milliseconds, dispatching the thread's window messages meanwhile and
// dropping a WM_QUIT, as WaitForSingleObject does.
void Sleep(std::uint32_t milliseconds);

// ---- Files and profiles ----------------------------------------------------------------------

// GetModuleFileNameA for the running executable. Writes the full path, cut to size - 1
// characters and always NUL-terminated; returns the number of characters written.
std::uint32_t GetModuleFileNameA(char* buffer, std::uint32_t size);

// SearchPathA with `folder` as the only place searched, no extension. Returns non-zero when the
// file was found, 0 when not. The full path is then in `buffer` when it fits (the result is less
// than size); when it does not, the result is the size it needs and `buffer` holds "".
std::uint32_t SearchPathA(const char* folder, const char* fileName, char* buffer, std::uint32_t size);

// GetFileAttributesA. Returns INVALID_FILE_ATTRIBUTES when the path does not exist or cannot be
// read (an empty drive among them); FILE_ATTRIBUTE_DIRECTORY is set for a folder.
std::uint32_t GetFileAttributesA(const char* path);

// GetPrivateProfileStringA. The value of the key, cut to size - 1 characters and terminated; the
// default when the file, section or key is missing, with the default's trailing blanks removed
// (a default of " " yields ""). Returns the number of characters written.
std::uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                                       char* buffer, std::uint32_t size, const char* file);

// GetPrivateProfileIntA. The key's value read as an integer (leading blanks skipped, an optional
// sign, decimal digits, or hexadecimal, octal or binary ones after "0x", "0o" or "0b", up to the
// first other character, wrapping modulo 2^32), or the default when the file, section or key is
// missing or the value is empty. Windows returns a UINT; here it comes back as the same 32 bits.
std::int32_t GetPrivateProfileIntA(const char* section, const char* key, std::int32_t defaultValue,
                                   const char* file);

// ---- Registry --------------------------------------------------------------------------------

// HKEY_USERS, the only root the program reads, and HKEY_CURRENT_USER, which the tests read back
// after a registry script.
enum class RegistryRoot { Users, CurrentUser };

// RegCloseKey; the result is ignored. Called only by RegistryKey.
void RegCloseKey(std::uintptr_t key);

// Owns an open registry key and closes it once.
class RegistryKey {
public:
    RegistryKey() = default;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    ~RegistryKey() { Adopt(0); }
    bool Valid() const { return key_ != 0; }
    std::uintptr_t Get() const { return key_; }
    // Takes ownership of key; closes any key held before.
    void Adopt(std::uintptr_t key)
    {
        if (key_ != 0) RegCloseKey(key_);
        key_ = key;
    }

private:
    std::uintptr_t key_ = 0;
};

// RegOpenKeyExA(root, subKey, options 0, access). Returns ERROR_SUCCESS and the key in `key`, or
// an error code and an empty `key`.
long RegOpenKeyExA(RegistryRoot root, const char* subKey, std::uint32_t access, RegistryKey& key);

// RegQueryValueExA without asking for the type. `size` holds the buffer's size on entry; on
// ERROR_SUCCESS it holds the number of bytes stored, which are raw: a string is terminated only if
// it was stored with its terminator and there was room. On ERROR_MORE_DATA it holds the size
// needed and the buffer's contents must not be used.
long RegQueryValueExA(const RegistryKey& key, const char* valueName, std::uint8_t* data, std::uint32_t& size);

// ---- Windows ---------------------------------------------------------------------------------

// EnumWindows: calls visit for every top-level window, hidden or visible and of any process, from
// the top of the z-order down, until visit returns false. Ends even while windows come and go.
using WindowVisitor = bool (*)(WindowHandle window, void* context);
void EnumWindows(WindowVisitor visit, void* context);

// GetClassNameA and GetWindowTextA: at most size - 1 characters, always terminated; return the
// number of characters written (0 for a window that is gone).
int GetClassNameA(WindowHandle window, char* buffer, int size);
int GetWindowTextA(WindowHandle window, char* buffer, int size);

// GetWindowThreadProcessId: the identifier of the process that owns the window, 0 if it is gone.
ProcessId GetWindowThreadProcessId(WindowHandle window);

// MessageBoxA: a modal box owned by `owner` (0: none). An empty caption is passed as "", never as
// a missing one. Returns IDOK when OK was chosen; any other result counts as Cancel; 0 when the
// box could not be shown. The box's own modal loop serves the thread's queue: a WM_QUIT waiting
// when the box comes up, or arriving while it shows, ends the box before anyone answered; the loop
// posts the quit again, so it waits on the queue when the box returns, and the result (IDOK under
// Wine) is then no answer at all. `answered` tells the two apart: true when the box ended on the
// person's choice of a button (a quit that came after that choice changes nothing), false when it
// was not shown, a quit ended it first, or the platform could not tell.
int MessageBoxA(WindowHandle owner, const char* text, const char* caption, unsigned flags, bool& answered);
inline int MessageBoxA(WindowHandle owner, const char* text, const char* caption, unsigned flags)
{
    bool answered = false;
    return MessageBoxA(owner, text, caption, flags, answered);
}

// PeekMessageA with WM_QUIT as both bounds of the filter and PM_REMOVE: takes one quit request
// off the thread's queue, whether another program posted it to the thread or to one of its
// windows, or a modal loop posted it again. True when one was taken, false when none waited.
bool RemoveQuitMessage();

// What the form window's procedure calls when the session ends (WM_ENDSESSION with wParam TRUE),
// before it returns; the system ends the process soon after, wherever the program was.
using SessionEndHandler = void (*)(void* context);

// The main form's hidden window, captioned as given; created on demand by TForm::Handle, never
// shown; its window procedure follows ReactToFormMessage (FormWindowMessages.h) and calls
// onSessionEnd(context), when given, at the session's end. Returns 0 when it could not be created.
WindowHandle CreateFormWindow(const char* caption, SessionEndHandler onSessionEnd = nullptr,
                              void* context = nullptr);
void DestroyFormWindow(WindowHandle window);

// IsWindow: true while the window exists.
bool IsWindow(WindowHandle window);

// The application's message loop: PostQuitMessage asks it to end; RunMessageLoop dispatches the
// thread's messages until it finds that request, and returns at once when it was made before.
void PostQuitMessage();
void RunMessageLoop();

// ---- Drives ----------------------------------------------------------------------------------

// GetLogicalDriveStringsA: drive roots ("D:\") one after another, each NUL-terminated, a final
// NUL after the last. Returns the number of characters written without the final NUL, 0 on
// failure, or more than `length` when the buffer is too small (nothing is written then).
std::uint32_t GetLogicalDriveStringsA(std::uint32_t length, char* buffer);

// GetDriveTypeA of a drive root: DRIVE_CDROM for an optical drive.
unsigned GetDriveTypeA(const char* root);

// The total size in bytes of the medium in the drive of this root (GetDiskFreeSpaceExA). Returns
// false for an empty or not yet ready drive, without any dialog asking for a disc.
bool GetDiskTotalSize(const char* root, std::int64_t& totalBytes);

// CreateFileA on a device path with GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, no
// security attributes, OPEN_EXISTING, no flags, no template. Returns true and the device, or
// false and an empty handle.
bool CreateFileA(const char* devicePath, DeviceHandle& device);

// DeviceIoControl with the given code, no input, no output buffer, no overlapped record.
// Returns true when the device accepted the request.
bool DeviceIoControl(const DeviceHandle& device, std::uint32_t ioControlCode);

// ---- Memory ----------------------------------------------------------------------------------

// The heap that the VCL stand-ins draw on. AllocateMemory returns null when there is no memory
// left; the stand-ins turn that into the out-of-memory exception. A simulated machine throws
// std::bad_alloc when the memory its own host lacks is what failed: that is the host's failure,
// not the program's, and must reach whoever runs the machine.
void* AllocateMemory(std::size_t bytes);
void FreeMemory(void* block) noexcept;

}  // namespace Win
