// The one way into <windows.h> for Quenmar's Win32 files, with the same settings everywhere.
//
// Win32 only. Every file under win32/ includes this header, first, instead of <windows.h>, so that
// the target version and the trimmed-down API are the same in all of them.
#pragma once

// MinGW-w64's _mingw.h, which any C or C++ library header pulls in, picks a newer target when none
// is set; a file that includes such a header before this one would quietly build against it.
#if defined(_WIN32_WINNT) && _WIN32_WINNT != 0x0601
#error "include WindowsHeader.h before any other header: _WIN32_WINNT is already set to another version"
#endif

// Windows 7: the oldest system Quenmar supports, and the first with SetThreadErrorMode.
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0601
#endif
#ifndef WINVER
#define WINVER 0x0601
#endif

// Leaves out the rarely used parts (sockets, OLE, cryptography) and keeps min and max from
// becoming macros that break <algorithm>.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif

#include <windows.h>
