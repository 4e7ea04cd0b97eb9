// The base of every row of a table of cases, shared by the unit tests and the probe that runs
// the same tables on real Windows calls; free of any test framework.
#pragma once

#include <ostream>

// A row of a table of cases: the row's struct derives from TableRow and names the row first, as
// in {"MissingKey", ...}. The name is the test's name, and what a failure prints for the row.
struct TableRow {
    const char* name;
};
inline std::ostream& operator<<(std::ostream& out, const TableRow& row) { return out << row.name; }
