// The job plans of a run as its report needs them: whole for the JSON form and the timeline, as
// the text form writes them for text (a list of thousands of tags is not held as thousands of
// plans), not at all for the forms that show none (MSBuild, SARIF).
#pragma once

#include <cstddef>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Report.h"

namespace Check {

class KeptPlans {
public:
    enum class Need { Whole, Text, Nothing };

    // A host path as the report shows it.
    using ShownPath = std::function<std::string(const std::string& path)>;

    KeptPlans(Need need, unsigned codePage, ShownPath shownPath);

    // Keeps a plan that a dry run made; gives its place, for Again.
    std::size_t Keep(Report& report, JobPlan plan);
    // Keeps the plan at `place` once more, for another locale whose tag names the same section
    // (spelt `section`, as that tag spells it).
    void Again(Report& report, std::size_t place, const std::string& locale, const std::string& section);

private:
    // A plan written: where its body stands in the text, and what its heading says of it.
    struct Written {
        std::size_t at = 0;
        std::size_t length = 0;
        LocaleFrom from = LocaleFrom::JobList;
        bool imageHasLocale = true;
    };
    void WriteHeading(Report& report, const JobPlan& shown);

    Need need_;
    unsigned codePage_;
    ShownPath shownPath_;
    std::vector<Written> written_;
    std::ostringstream text_;  // one plan's text as it is written, made once for every plan
};

}  // namespace Check
