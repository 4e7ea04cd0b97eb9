// The checks that hold for any INI file Quenmar reads: repeats, a byte-order mark, comments
// after values, bytes that are no text.
#pragma once

#include <vector>

#include "CheckedFile.h"
#include "Finding.h"

namespace Check {

// QC122 alone for a file that is not text.
std::vector<Finding> CheckIniFile(const CheckedFile& file);
// Whether Windows reads the file as text: no NUL bytes, or UTF-16LE with its byte-order mark.
bool IsTextFile(const CheckedFile& file);

}  // namespace Check
