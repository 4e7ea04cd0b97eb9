// One finding of the checks: a code, its severity, where it is and what Quenmar will do.
#pragma once

#include <string>
#include <vector>

#include "Codes.h"
#include "Severity.h"

namespace Check {

struct Finding {
    Code code = Code::QC101;
    Severity severity = Severity::Error;
    std::string file;  // as shown to the user: the path given on the command line, joined
    int line = 0;      // from 1; 0 for a finding about the whole file
    std::string message;
    std::string hint;
};

}  // namespace Check
