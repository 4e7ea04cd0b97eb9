// The codes of the checks, one row each: its code, severity and one-line title, and whether it is
// only reserved. A finding names its code as a Code, so that a code without a row cannot be written.
#pragma once

#include <cstddef>
#include <string>

#include "Severity.h"

namespace Check {

// In the order of the table below; QC308 stays reserved: no finding carries it.
enum class Code {
    QC101, QC102, QC103, QC104, QC105, QC106, QC107, QC108, QC109, QC110,
    QC111, QC112, QC113, QC114, QC115, QC116, QC117, QC118, QC119, QC120,
    QC121, QC122, QC123, QC124, QC125, QC126, QC127, QC128,
    QC201, QC202, QC203, QC204, QC205, QC206, QC207, QC208, QC209, QC210,
    QC211, QC212, QC213,
    QC301, QC302, QC303, QC304, QC305, QC306, QC307, QC308, QC309, QC310,
};
// The last of them: a code added after it moves this, and the table's check sees its row missing.
constexpr Code LastCode = Code::QC310;

struct CodeRow {
    Code code;
    const char* name;  // "QC101"
    Severity severity;
    // The title, with the program's own numbers and names (Facts.h), built when it is asked for.
    std::string (*title)();
    // A code that is documented and kept, but that no check gives.
    bool reserved;
};

// Every row, in the order of Code: for (const CodeRow& row : AllCodes()).
struct CodeTable {
    const CodeRow* first;
    const CodeRow* last;
    const CodeRow* begin() const { return first; }
    const CodeRow* end() const { return last; }
};
CodeTable AllCodes();
const CodeRow& RowOf(Code code);
inline const char* CodeName(Code code) { return RowOf(code).name; }
// Null for a name that no row has ("QC101" in upper case only).
const CodeRow* FindCode(const std::string& name);

}  // namespace Check
