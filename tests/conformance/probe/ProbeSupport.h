// What the conformance probe's runners share: writing the files of a row for real, and the
// report of each row (passed, failed, or a known difference of Wine's that is not run).
#pragma once

#include <string>

namespace Probe {

// Creates a folder and the folders above it; true when it exists afterwards.
bool MakeFolders(const std::string& path);
// Writes the bytes into the file (its folders are made first), replacing what was there.
bool WriteBytes(const std::string& path, const std::string& bytes);
// Copies a program to `path` (its folders are made first).
bool CopyProgram(const std::string& program, const std::string& path);
// All three take paths longer than MAX_PATH too.

// One line per row: "ok", "FAIL" with what came and what was expected, or, for a row with a
// named difference of Wine's (`wine` not null), "WINE" with the difference and what Wine gave,
// which is not counted as a failure. Failures() prints the totals and counts the failures.
void Report(const std::string& row, const char* wine, bool matched, const std::string& got,
            const std::string& expected);
int Failures();

// The ASCII lower-case form, for comparing file names.
std::string Lower(std::string text);

// A text with its control bytes written as \xNN, for the report.
std::string Shown(const std::string& text);

}  // namespace Probe
