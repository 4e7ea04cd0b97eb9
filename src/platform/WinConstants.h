// Windows' own numbers for the flags, results and codes that cross the seam, under Windows' names.
// Included by the core and the simulated machine; the Win32 implementation takes the same values
// from <windows.h> instead (its macros would clash with these names). win32/WinConstantsCheck.cpp
// holds each value here against <windows.h>: a new one goes into its list too.
#pragma once

#include <cstdint>

namespace Win {

constexpr std::uint32_t INFINITE = 0xFFFFFFFFu;
constexpr std::uint32_t WAIT_OBJECT_0 = 0x00000000u;
constexpr std::uint32_t WAIT_TIMEOUT = 0x00000102u;
constexpr std::uint32_t WAIT_FAILED = 0xFFFFFFFFu;

constexpr unsigned MB_OK = 0x00000000u;
constexpr unsigned MB_OKCANCEL = 0x00000001u;
constexpr unsigned MB_ICONERROR = 0x00000010u;
constexpr unsigned MB_ICONWARNING = 0x00000030u;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

constexpr long ERROR_SUCCESS = 0;
constexpr long ERROR_FILE_NOT_FOUND = 2;
constexpr long ERROR_ACCESS_DENIED = 5;
constexpr long ERROR_MORE_DATA = 234;

constexpr std::uint32_t KEY_QUERY_VALUE = 0x0001u;
constexpr std::uint32_t SYNCHRONIZE = 0x00100000u;

constexpr unsigned DRIVE_UNKNOWN = 0;
constexpr unsigned DRIVE_NO_ROOT_DIR = 1;
constexpr unsigned DRIVE_REMOVABLE = 2;
constexpr unsigned DRIVE_FIXED = 3;
constexpr unsigned DRIVE_REMOTE = 4;
constexpr unsigned DRIVE_CDROM = 5;
constexpr unsigned DRIVE_RAMDISK = 6;

constexpr std::uint32_t IOCTL_STORAGE_EJECT_MEDIA = 0x002D4808u;
constexpr std::uint32_t IOCTL_STORAGE_LOAD_MEDIA = 0x002D480Cu;

constexpr std::uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr std::uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x00000010u;

constexpr std::uint32_t MAX_PATH = 260;

}  // namespace Win
