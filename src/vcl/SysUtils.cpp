// The run-time routines the program uses, on the platform's file and disk operations.
#include "SysUtils.h"

#include <cstdio>
#include <cstring>

#include "WinConstants.h"

// Copies messages and converts or queries values without raising: a null message becomes empty, a
// long one is cut to 255 characters, and failed queries give false or -1.
Exception::Exception(const char* message)
{
    std::snprintf(message_, sizeof message_, "%s", message != nullptr ? message : "");
}

AnsiString IntToStr(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return AnsiString(text);
}

bool FileExists(const AnsiString& fileName)
{
    const std::uint32_t attributes = Win::GetFileAttributesA(fileName.c_str());
    // A directory of that name counts as no file.
    return attributes != Win::INVALID_FILE_ATTRIBUTES && (attributes & Win::FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::int64_t DiskSize(int drive)
{
    if (drive < 1 || drive > 26) return -1;
    // Drive 1 gives "A:\" and drive 3 gives "C:\".
    const char root[] = {static_cast<char>('A' + drive - 1), ':', '\\', '\0'};
    std::int64_t total = 0;
    return Win::GetDiskTotalSize(root, total) ? total : -1;
}
