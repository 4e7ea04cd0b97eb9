// Every value of WinConstants.h, which the core and the simulated machine use, held against
// <windows.h> at compile time: a wrong number there does not build for Windows.
//
// Win32 only. windows.h defines these names as macros, which would break the Win:: names, so its
// values are taken first under other names, the macros are then removed, and WinConstants.h comes
// last; this file holds nothing else.
#include "WindowsHeader.h"

#include <winioctl.h>

// Every constant of WinConstants.h: a new one there gets its line here.
#define QUENMAR_WIN_CONSTANTS(X) \
    X(INFINITE) \
    X(WAIT_OBJECT_0) \
    X(WAIT_TIMEOUT) \
    X(WAIT_FAILED) \
    X(MB_OK) \
    X(MB_OKCANCEL) \
    X(MB_ICONERROR) \
    X(MB_ICONWARNING) \
    X(IDOK) \
    X(IDCANCEL) \
    X(ERROR_SUCCESS) \
    X(ERROR_FILE_NOT_FOUND) \
    X(ERROR_ACCESS_DENIED) \
    X(ERROR_MORE_DATA) \
    X(KEY_QUERY_VALUE) \
    X(SYNCHRONIZE) \
    X(DRIVE_UNKNOWN) \
    X(DRIVE_NO_ROOT_DIR) \
    X(DRIVE_REMOVABLE) \
    X(DRIVE_FIXED) \
    X(DRIVE_REMOTE) \
    X(DRIVE_CDROM) \
    X(DRIVE_RAMDISK) \
    X(IOCTL_STORAGE_EJECT_MEDIA) \
    X(IOCTL_STORAGE_LOAD_MEDIA) \
    X(INVALID_FILE_ATTRIBUTES) \
    X(FILE_ATTRIBUTE_DIRECTORY) \
    X(MAX_PATH)

namespace {

// windows.h's value of each name, as Windows_INFINITE.
#define QUENMAR_TAKE_WINDOWS_VALUE(name) constexpr auto Windows_##name = name;
QUENMAR_WIN_CONSTANTS(QUENMAR_TAKE_WINDOWS_VALUE)
#undef QUENMAR_TAKE_WINDOWS_VALUE

}  // namespace

#undef INFINITE
#undef WAIT_OBJECT_0
#undef WAIT_TIMEOUT
#undef WAIT_FAILED
#undef MB_OK
#undef MB_OKCANCEL
#undef MB_ICONERROR
#undef MB_ICONWARNING
#undef IDOK
#undef IDCANCEL
#undef ERROR_SUCCESS
#undef ERROR_FILE_NOT_FOUND
#undef ERROR_ACCESS_DENIED
#undef ERROR_MORE_DATA
#undef KEY_QUERY_VALUE
#undef SYNCHRONIZE
#undef DRIVE_UNKNOWN
#undef DRIVE_NO_ROOT_DIR
#undef DRIVE_REMOVABLE
#undef DRIVE_FIXED
#undef DRIVE_REMOTE
#undef DRIVE_CDROM
#undef DRIVE_RAMDISK
#undef IOCTL_STORAGE_EJECT_MEDIA
#undef IOCTL_STORAGE_LOAD_MEDIA
#undef INVALID_FILE_ATTRIBUTES
#undef FILE_ATTRIBUTE_DIRECTORY
#undef MAX_PATH

#include "WinConstants.h"

#define QUENMAR_SAME_VALUE(name) \
    static_assert(Win::name == Windows_##name, "Win::" #name " in WinConstants.h is not the value of windows.h");
QUENMAR_WIN_CONSTANTS(QUENMAR_SAME_VALUE)
#undef QUENMAR_SAME_VALUE
