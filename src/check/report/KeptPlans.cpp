// The job plans of a run as its report needs them.
#include "KeptPlans.h"


namespace Check {

KeptPlans::KeptPlans(Need need, unsigned codePage, ShownPath shownPath)
    : need_(need), codePage_(codePage), shownPath_(std::move(shownPath))
{
}

// The text block must exist already; Keep creates it. Emptying text_ first drops the previous
// plan's text.
void KeptPlans::WriteHeading(Report& report, const JobPlan& shown)
{
    text_.str(std::string());
    WriteJobPlanHeading(shown, text_);
    report.writtenPlans->Append(text_.str());
}

// The place returned is an index into jobPlans for Whole and into written_ for Text; for Nothing
// it is a 0 that Again ignores.
std::size_t KeptPlans::Keep(Report& report, JobPlan plan)
{
    switch (need_) {
    case Need::Whole:
        report.jobPlans.push_back(std::move(plan));
        return report.jobPlans.size() - 1;
    case Need::Nothing: return 0;
    case Need::Text: break;
    }
    if (!report.writtenPlans) report.writtenPlans.emplace();
    // The scripts' host files as the report shows every path.
    for (ScriptRun& run : plan.scripts) run.file = shownPath_(run.file);
    const JobPlan shown = Displayed(plan, codePage_);
    WriteHeading(report, shown);
    text_.str(std::string());
    WriteJobPlanBody(shown, text_);
    const std::string body = text_.str();
    Written written;
    // Read after the heading is appended, so the place is where the body starts and Again can put
    // another heading before the same body.
    written.at = report.writtenPlans->Size();
    written.length = body.size();
    written.from = plan.localeFrom;
    written.imageHasLocale = plan.imageHasLocale;
    report.writtenPlans->Append(body);
    written_.push_back(written);
    return written_.size() - 1;
}

void KeptPlans::Again(Report& report, std::size_t place, const std::string& locale, const std::string& section)
{
    switch (need_) {
    case Need::Whole: {
        JobPlan plan = report.jobPlans[place];
        plan.locale = locale;
        plan.section = section;
        // The registry is listed from the first plan alone, so the repeated plan can drop its own.
        plan.registry.reset();
        report.jobPlans.push_back(std::move(plan));
        return;
    }
    case Need::Nothing: return;
    case Need::Text: break;
    }
    // The place must come from Keep on this object with the same report, since the offsets count
    // within that report's text.
    const Written& written = written_[place];
    JobPlan heading;
    heading.locale = locale;
    heading.section = section;
    heading.localeFrom = written.from;
    heading.imageHasLocale = written.imageHasLocale;
    WriteHeading(report, Displayed(heading, codePage_));
    // Repeats the stretch already written, without formatting the plan again.
    report.writtenPlans->AppendPart(written.at, written.length);
}

}  // namespace Check
