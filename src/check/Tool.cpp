// quenmar-check's command line, built with CLI11.
#include "Tool.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

#include <CLI/CLI.hpp>

#include "CheckedFile.h"
#include "CodePages.h"
#include "Codes.h"
#include "DiscChecks.h"
#include "DryRun.h"
#include "HostFiles.h"
#include "JobChecks.h"
#include "Paths.h"
#include "RegScriptChecks.h"
#include "ProgramFacts.h"
#include "Report.h"
#include "Suppressions.h"
#include "TagChecks.h"

namespace Check {

namespace {

// An input that cannot be read: exit code 2.
using Unreadable = UnreadableInput;

struct Options {
    std::vector<std::string> locales;
    std::string format = "text";
    std::vector<std::string> excludes;
    bool warningsAsErrors = false;
    std::string folder = ".";
    std::string image;
    std::vector<std::string> discs;
    std::string sysprep;  // discs: the sysprep folder whose registry scripts are checked
    std::string exe = "C:\\sysprep\\Quenmar.exe";
    bool exeNamed = false;
    unsigned codePage = DefaultCodePage;
};

// A Locale value as the registry holds it: a locale key, or 8 hex digits whose last four are one.
bool IsLocaleValue(const std::string& text)
{
    if (text.size() == 4) return IsLocaleKey(text);
    return text.size() == 8 && IsLocaleKey(text.substr(0, 4)) && IsLocaleKey(text.substr(4));
}

std::unique_ptr<CheckedFile> ReadChecked(const std::string& hostPath)
{
    FileBytes bytes = ReadHostFile(hostPath, MaxFileBytes);
    if (!bytes.ok) throw Unreadable{bytes.error};
    return std::make_unique<CheckedFile>(hostPath, std::move(bytes.bytes));
}

void RequireFolder(const std::string& folder, const char* what)
{
    if (ResolveBelow(folder, "").kind != HostKind::Folder) throw Unreadable{folder + ": no such folder (" + what + ")"};
}

// The locales to plan for: those given, or every tagged one and one that has no tag.
std::vector<std::string> PlanLocales(const CheckedFile& jobList, const std::vector<std::string>& given)
{
    if (!given.empty()) return given;
    std::vector<std::string> locales = TaggedLocales(jobList);
    std::set<std::string> tagged;
    for (const std::string& locale : locales) tagged.insert(Sim::Folded(locale));
    for (const char* candidate : {"0409", "0809", "0407", "040C", "0410", "0C0A", "0411", "0804"}) {
        if (tagged.count(Sim::Folded(candidate)) == 0) {
            locales.push_back(candidate);
            return locales;
        }
    }
    for (unsigned id = 1; id <= 0xFFFF; ++id) {
        char text[8];
        std::snprintf(text, sizeof text, "%04X", id);
        if (tagged.count(Sim::Folded(text)) == 0) {
            locales.push_back(text);
            break;
        }
    }
    return locales;
}

void Keep(std::vector<Finding>& into, std::vector<Finding> findings, const std::vector<Sim::Ini::Line>* lines)
{
    const std::optional<Suppressions> silenced = lines != nullptr ? std::optional<Suppressions>(*lines) : std::nullopt;
    // In the order of the file's lines, as a reader goes through it; findings about the whole
    // file come last. Findings of one line keep the order of the checks.
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        const long long left = a.line > 0 ? a.line : LLONG_MAX;
        const long long right = b.line > 0 ? b.line : LLONG_MAX;
        return left < right;
    });
    for (Finding& finding : findings) {
        if (silenced && silenced->Silences(finding)) continue;
        into.push_back(std::move(finding));
    }
}

Report CheckJobs(const Options& options)
{
    Report report;
    std::optional<HostImage> image;
    std::optional<HostEntry> jobList;
    if (!options.image.empty()) {
        RequireFolder(options.image, "the image's root");
        image = HostImage::ImageRoot(options.image);
        if (ResolveBelow(options.image, HostImage::SysprepBelowRoot()).kind != HostKind::Folder) {
            throw Unreadable{options.image + ": the image has no " + JobListFolder() + " folder"};
        }
        jobList = image->Look(Facts::JobListFile);
    } else {
        RequireFolder(options.folder, "the sysprep folder");
        image = HostImage::SysprepFolder(options.folder);
        jobList = ResolveBelow(options.folder, JobListName());
    }
    if (!jobList || jobList->kind == HostKind::Missing) throw Unreadable{image->SysprepHostPath() + ": no " + JobListName() + " in it"};
    if (jobList->kind == HostKind::Folder) throw Unreadable{jobList->hostPath + ": a folder, not the job list file"};

    const std::unique_ptr<CheckedFile> file = ReadChecked(jobList->hostPath);
    Keep(report.findings, CheckJobList(*file, *image), &file->lines);
    std::vector<Finding> around;
    const Surroundings surroundings = LookAround(*image, options.exe, options.exeNamed, true, around);
    Keep(report.findings, std::move(around), nullptr);
    for (const std::string& locale : PlanLocales(*file, options.locales)) {
        report.jobPlans.push_back(DryRunJobs(*file, *image, locale, surroundings));
    }
    report.scriptsChecked = true;
    return report;
}

Report CheckDiscs(const Options& options)
{
    Report report;
    for (const std::string& disc : options.discs) RequireFolder(disc, "a disc");
    const HostEntry setFile = ResolveBelow(options.discs[0], Facts::DiscSetFile);
    std::unique_ptr<CheckedFile> file;
    // A folder of that name is no file to Windows either: the disc-set file is missing.
    if (setFile.kind == HostKind::File) file = ReadChecked(setFile.hostPath);
    std::string shown = options.discs[0];
    if (!shown.empty() && shown.back() != '/' && shown.back() != '\\') shown += '/';
    Keep(report.findings, CheckDiscSet(file.get(), shown + WithSlashes(Facts::DiscSetFile), options.discs),
         file ? &file->lines : nullptr);
    Surroundings surroundings;
    if (!options.image.empty() || !options.sysprep.empty()) {
        const std::string& root = options.image.empty() ? options.sysprep : options.image;
        RequireFolder(root, options.image.empty() ? "the sysprep folder" : "the image's root");
        const HostImage image = options.image.empty() ? HostImage::SysprepFolder(root) : HostImage::ImageRoot(root);
        std::vector<Finding> around;
        surroundings = LookAround(image, options.exe, false, false, around);
        Keep(report.findings, std::move(around), nullptr);
        report.scriptsChecked = true;
    }
    report.discPlan = DryRunDiscs(file.get(), options.discs, surroundings);
    return report;
}

int ExitCode(const Report& report, bool warningsAsErrors)
{
    for (const Finding& finding : report.findings) {
        if (finding.severity == Severity::Error) return 1;
        if (warningsAsErrors && finding.severity == Severity::Warning) return 1;
    }
    return 0;
}

}  // namespace

int RunTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    Options options;
    CLI::App app{"Finds the mistakes in a Quenmar job list or recovery disc set, and shows what Quenmar will do with "
                 "it.",
                 "quenmar-check"};
    app.set_version_flag("--version", std::string("quenmar-check ") + ToolVersion());
    app.add_option("--locale", options.locales,
                   "a Locale value to plan for, 4 or 8 hex digits (repeatable); default: every locale key of [" +
                       std::string(Facts::TagSection) + "] and one without a tag")
        ->allow_extra_args(false)
        ->check([](const std::string& value) {
            return IsLocaleValue(value) ? std::string() : "a locale is 4 or 8 hex digits: " + value;
        });
    app.add_option("--format", options.format, "text, msbuild, json or sarif")
        ->check(CLI::IsMember({"text", "msbuild", "json", "sarif"}));
    app.add_option("--exclude", options.excludes, "codes to leave out, as QC112,QC119")
        ->delimiter(',')
        ->allow_extra_args(false)
        ->check([](const std::string& code) {
            return FindCode(code) != nullptr ? std::string() : "no check has the code " + code;
        });
    app.add_option("--codepage", options.codePage,
                   "the image's ANSI code page, in which its job list and disc-set file are written; default 1252")
        ->check([](const std::string& value) {
            unsigned number = 0;
            const bool digits = !value.empty() && value.size() <= 5 &&
                                value.find_first_not_of("0123456789") == std::string::npos;
            if (digits) number = static_cast<unsigned>(std::stoul(value));
            return digits && IsKnownCodePage(number)
                       ? std::string()
                       : "no ANSI code page " + value + " is known; known: " + KnownCodePages();
        });
    app.add_flag("--warnings-as-errors", options.warningsAsErrors, "exit with 1 on a warning too");

    CLI::App* jobs = app.add_subcommand("jobs", "check a sysprep folder's " + JobListName() + " (" + JobListFolder() + ")");
    jobs->add_option("DIR", options.folder, "the sysprep folder; default: the current folder");
    jobs->add_option("--image", options.image,
                     "an offline image's C:\\ root instead: ROOT/" + WithSlashes(HostImage::SysprepBelowRoot()) + "/" +
                         JobListName() + " is checked and programs on C: are looked up below ROOT")
        ->excludes(jobs->get_option("DIR"));
    jobs->add_option("--exe", options.exe, "where the image holds Quenmar.exe, as a Windows path; the Path.ini beside "
                                           "it chooses the mode; default C:\\sysprep\\Quenmar.exe");
    jobs->fallthrough();
    CLI::App* discs = app.add_subcommand("discs", "check a recovery disc set");
    discs->add_option("DISC", options.discs,
                      "the discs' root folders, in order; disc 1 holds " + std::string(Facts::DiscSetFile))
        ->required();
    CLI::Option* sysprep = discs->add_option("--sysprep", options.sysprep,
                                             "the sysprep folder whose two registry scripts are checked too");
    discs->add_option("--image", options.image, "an offline image's C:\\ root, whose sysprep folder's registry "
                                                "scripts are checked too")
        ->excludes(sysprep);
    discs->fallthrough();
    app.require_subcommand(1);

    try {
        app.parse(argc, argv);
        options.exeNamed = jobs->count("--exe") > 0;
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error, out, err);
        return code == 0 ? 0 : 2;
    }

    Report report;
    try {
        // Every folder is listed at most once while the checks and the dry runs look up files.
        const HostRun run(options.codePage);
        report = jobs->parsed() ? CheckJobs(options) : CheckDiscs(options);
    } catch (const Unreadable& unreadable) {
        err << "quenmar-check: " << Displayed(unreadable.what(), Utf8CodePage) << "\n";
        return 2;
    } catch (const std::filesystem::filesystem_error& error) {
        // A name the host cannot take, a folder that may not be read: nothing could be checked.
        err << "quenmar-check: cannot read " << Displayed(error.path1().generic_u8string(), Utf8CodePage) << ": "
            << error.code().message()
            << "\n";
        return 2;
    }
    report.codePage = options.codePage;
    const std::set<std::string> excluded(options.excludes.begin(), options.excludes.end());
    report.findings.erase(std::remove_if(report.findings.begin(), report.findings.end(),
                                         [&](const Finding& finding) { return excluded.count(finding.code) != 0; }),
                          report.findings.end());

    // Values from a file that is not text may hold bytes that are no UTF-8: JSON gets U+FFFD.
    const auto replace = nlohmann::ordered_json::error_handler_t::replace;
    std::ostringstream text;
    if (options.format == "json") text << ToJson(report).dump(2, ' ', false, replace) << "\n";
    else if (options.format == "sarif") text << ToSarif(report).dump(2, ' ', false, replace) << "\n";
    else if (options.format == "msbuild") WriteMsbuild(report, text);
    else WriteText(report, text);
    out << text.str();
    return ExitCode(report, options.warningsAsErrors);
}

}  // namespace Check
