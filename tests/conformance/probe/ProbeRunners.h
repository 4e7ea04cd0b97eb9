// The probe's runners, one per table: each lays its rows out for real and calls the seam's
// Win32 side, reporting every row.
#pragma once

#include <string>

namespace Probe {

void RunProfileTables();
// `stub` is a small program that does nothing, copied wherever a row needs a program.
void RunProgramTable(const std::string& stub);
void RunFileTables();
void RunRegistryTable();
// Runs the registry editor once for every row.
void RunRegScriptTable();
// Creates the form window of the seam to own its boxes, and destroys it again.
void RunQuitTable();
// Creates a form window of the seam for every row, and destroys it again.
void RunFormWindowTable();

}  // namespace Probe
