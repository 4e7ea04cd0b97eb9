// libFuzzer target of quenmar-check's file readers: one input is read as a job list and as a
// disc-set file, checked, and reported in every format and the timeline. Any crash or sanitizer
// report fails.
// The folders behind the files do not exist, so every program and disc file is missing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CheckedFile.h"
#include "DiscChecks.h"
#include "JobChecks.h"
#include "Report.h"
#include "Suppressions.h"
#include "Timeline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Check::CheckedFile file("path.ini", std::string(reinterpret_cast<const char*>(data), size));
    const Check::HostImage nowhere = Check::HostImage::SysprepFolder("/nonexistent/quenmar-check-fuzz");
    Check::Report report;
    report.findings = Check::CheckJobList(file, nowhere);
    for (const Check::Finding& finding : Check::CheckDiscSet(&file, {})) report.findings.push_back(finding);
    const Check::Suppressions silenced(file.index);
    // The file keeps only the lines a check may concern: count them all.
    const std::size_t lineCount = Sim::Ini::Scan(file.bytes).size();
    for (const Check::Finding& finding : report.findings) {
        silenced.Silences(finding);
        if (finding.message.empty() || finding.hint.empty()) {
            std::fprintf(stderr, "%s without a message or hint\n", Check::CodeName(finding.code));
            std::abort();
        }
        if (finding.line < 0 || finding.line > static_cast<int>(lineCount)) {
            std::fprintf(stderr, "%s on line %d of a file of %zu lines\n", Check::CodeName(finding.code), finding.line,
                         lineCount);
            std::abort();
        }
    }
    // Every format must take any bytes the file held (the JSON writer replaces invalid UTF-8).
    Check::ToJson(report).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    Check::ToSarif(report).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    // The timeline takes the bytes as a job's command line and title, in a single-byte code page
    // and in UTF-8, and writes no control character but the line feed into the XML.
    Check::JobStep step;
    step.job = 1;
    step.command = file.bytes.substr(0, 4096);
    step.title = step.command.substr(0, 31);
    step.found = true;
    step.limitSeconds = static_cast<double>(size);
    step.watchSeconds = 120;
    report.jobPlans.push_back(Check::JobPlan());
    report.jobPlans.back().steps = {step};
    for (unsigned codePage : {1252u, 65001u}) {
        report.codePage = codePage;
        for (char c : Check::TimelineSvg(report)) {
            if (static_cast<unsigned char>(c) < 0x20 && c != '\n') {
                std::fprintf(stderr, "the timeline holds the control character 0x%02x\n", static_cast<unsigned char>(c));
                std::abort();
            }
        }
    }
    return 0;
}
