// The checks that hold for any INI file Quenmar reads: repeats, a byte-order mark, comments
// after values, bytes that are no text.
#pragma once

#include <vector>

#include "CheckedFile.h"
#include "Finding.h"

namespace Check {

std::vector<Finding> CheckIniFile(const CheckedFile& file);

}  // namespace Check
