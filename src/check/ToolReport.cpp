// The end of a run of quenmar-check: the codes excluded, the paths in the style, the format and
// the exit code.
#include "ToolReport.h"

#include <filesystem>
#include <set>
#include <sstream>

#include "Codes.h"
#include "Timeline.h"

namespace Check {

namespace {

int ExitCode(const Report& report, bool warningsAsErrors)
{
    for (const Finding& finding : report.findings) {
        if (finding.severity == Severity::Error) return 1;
        if (warningsAsErrors && finding.severity == Severity::Warning) return 1;
    }
    return 0;
}

}  // namespace

KeptPlans::Need PlansNeeded(const Options& options)
{
    if (options.format == "json" || !options.timeline.empty()) return KeptPlans::Need::Whole;
    if (options.format == "msbuild" || options.format == "sarif") return KeptPlans::Need::Nothing;
    return KeptPlans::Need::Text;
}

int WriteReport(const ToolStyle& style, const Options& options, Report report, std::ostream& out, std::ostream& err)
{
    report.codePage = options.codePage;
    std::error_code noFolder;
    report.currentFolder = std::filesystem::current_path(noFolder).generic_u8string();
    std::set<Code> excluded;
    for (const std::string& name : options.excludes) if (const CodeRow* row = FindCode(name)) excluded.insert(row->code);
    report.findings.erase(std::remove_if(report.findings.begin(), report.findings.end(),
                                         [&](const Finding& finding) { return excluded.count(finding.code) != 0; }),
                          report.findings.end());

    if (const std::string failed = options.timeline.empty() ? "" : WriteTimeline(options.timeline, report); !failed.empty()) {
        err << style.name << ": " << Shown(style, failed) << "\n";
        return 2;
    }

    // SARIF's locations are URIs, with forward slashes; the other forms show paths in the style.
    if (options.format != "sarif") {
        for (Finding& finding : report.findings) finding.file = Shown(style, finding.file);
        for (JobPlan& plan : report.jobPlans) {
            for (ScriptRun& run : plan.scripts) run.file = Shown(style, run.file);
        }
        if (report.discPlan) {
            for (ScriptRun& run : report.discPlan->scripts) run.file = Shown(style, run.file);
        }
    }

    // Values from a file that is not text may hold bytes that are no UTF-8: JSON gets U+FFFD.
    const auto replace = nlohmann::ordered_json::error_handler_t::replace;
    // Plans held as text are written straight from where they are held; everything else of the
    // report is formatted before the first byte goes out.
    if (report.writtenPlans) {
        WriteText(report, out);
        return ExitCode(report, options.warningsAsErrors);
    }
    if (options.format == "json") {
        // Everything is decided before the first byte goes out; only the registry's values are
        // formatted as they are written.
        WriteJson(report, out);
        return ExitCode(report, options.warningsAsErrors);
    }
    std::ostringstream text;
    if (options.format == "sarif") text << ToSarif(report).dump(2, ' ', false, replace) << "\n";
    else if (options.format == "msbuild") WriteMsbuild(report, text);
    else WriteText(report, text);
    out << text.str();
    return ExitCode(report, options.warningsAsErrors);
}

}  // namespace Check
