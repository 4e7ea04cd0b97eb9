// The run-time routines the program uses: IntToStr, FileExists, DiskSize.
#pragma once

#include <cstdint>

#include "AnsiString.h"
#include "Exception.h"

// The decimal text of value, without leading zeros.
AnsiString IntToStr(int value);

// True for an existing file that is not a folder.
bool FileExists(const AnsiString& fileName);

// The total size in bytes of the medium in drive number drive (1 for A, 2 for B, ...), or -1 when
// the drive has no readable medium or the number names no drive letter.
std::int64_t DiskSize(int drive);
