// Where the checks put their findings: one list, the file a finding is shown at unless it names
// another, and at most so many findings of one code, the rest summed up in one more.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "Codes.h"
#include "Finding.h"

namespace Check {

class FindingSink {
public:
    // capPerCode 0: no cap.
    FindingSink(std::vector<Finding>& list, std::string shown, int capPerCode = 0);

    // A finding at `line` of the shown file (0: the whole file). The severity is the code's row's.
    void Add(Code code, int line, std::string message, std::string hint);
    // The same at another file or folder than the shown one.
    void AddAt(const std::string& where, Code code, int line, std::string message, std::string hint);
    // Findings of a code that were counted and never made (`more` of them, each past the cap).
    void Count(Code code, int more);
    // For each code past its cap: one finding at the shown file that says how many more there were.
    void SumUpCapped();

    const std::string& Shown() const { return shown_; }
    bool Empty() const { return list_.empty(); }

private:
    std::vector<Finding>& list_;
    std::string shown_;
    int cap_;
    std::map<Code, int> counts_;
};

}  // namespace Check
