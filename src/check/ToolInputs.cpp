// The two checks of quenmar-check, the job list and the disc set: each input read once, checked,
// run dry, and its findings kept in the order of its lines unless a disable comment silences them.
#include "ToolInputs.h"

#include <climits>
#include <deque>
#include <memory>
#include <set>
#include <unordered_map>

#include "CheckedFile.h"
#include "DiscChecks.h"
#include "HostFiles.h"
#include "HostSource.h"
#include "ImageOpening.h"
#include "JobChecks.h"
#include "Paths.h"
#include "QuenmarExe.h"
#include "RegScriptChecks.h"
#include "Suppressions.h"
#include "TagChecks.h"

namespace Check {

namespace {

using Unreadable = UnreadableInput;

std::unique_ptr<CheckedFile> ReadChecked(const std::string& hostPath)
{
    FileBytes bytes = ReadHostFile(hostPath, MaxFileBytes);
    if (!bytes.ok) throw Unreadable{bytes.error};
    return std::make_unique<CheckedFile>(hostPath, std::move(bytes.shared));
}

std::unique_ptr<CheckedFile> ReadChecked(const HostImage& image, const HostEntry& entry)
{
    FileBytes bytes = image.Read(entry, MaxFileBytes);
    if (!bytes.ok) throw Unreadable{bytes.error};
    return std::make_unique<CheckedFile>(entry.hostPath, std::move(bytes.shared));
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

void Keep(std::vector<Finding>& into, std::vector<Finding> findings, const std::deque<Sim::Ini::Line>* lines)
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

Report CheckJobs(const Options& options, KeptPlans& kept)
{
    Report report;
    std::optional<HostImage> image;
    std::optional<HostEntry> jobList;
    std::optional<OpenedImage> opened;
    if (!options.image.empty()) {
        opened = OpenImage(options.image, options.codePage, options.locales.empty(), true);
        image = opened->image;
        const std::optional<HostEntry> sysprep = image->LookBelowRoot(HostImage::SysprepBelowRoot());
        if (!sysprep || sysprep->kind != HostKind::Folder) {
            throw Unreadable{options.image + ": the image has no " + JobListFolder() + " folder"};
        }
        jobList = image->Look(Facts::JobListFile);
        report.image = opened->facts;
    } else {
        RequireFolder(options.folder, "the sysprep folder");
        image = HostImage::SysprepFolder(options.folder);
        jobList = ResolveBelow(options.folder, JobListName());
    }
    if (!jobList || jobList->kind == HostKind::Missing) throw Unreadable{image->SysprepHostPath() + ": no " + JobListName() + " in it"};
    if (jobList->kind == HostKind::Folder) throw Unreadable{jobList->hostPath + ": a folder, not the job list file"};

    const std::unique_ptr<CheckedFile> file = ReadChecked(*image, *jobList);
    Keep(report.findings, CheckJobList(*file, *image), &file->lines);
    std::vector<Finding> around;
    Surroundings surroundings = LookAround(*image, options.exe, options.exeNamed, true, around);
    surroundings.beforeRun = options.beforeDryRun;
    surroundings.imageSource = std::make_shared<HostImageSource>(*image);
    Keep(report.findings, std::move(around), nullptr);
    if (opened) Keep(report.findings, opened->findings, nullptr);
    // Only the JSON report shows the registry after the run, the first plan's; the other runs
    // import only what the program reads of it. Locales whose tags name the same section share
    // one run, unless the first script touches the Locale value's key, which makes the run's
    // section its own.
    surroundings.wholeRegistry = options.format == "json";
    const bool scriptTouchesLocale = !surroundings.scripts.empty() && surroundings.scripts.front().forLocale &&
                                     !surroundings.scripts.front().forLocale->script.operations.empty();
    // The image's own Locale when its default-user hive gives it; else --locale; else the job list's.
    const bool fromImage = opened && opened->locale.has_value();
    const std::vector<std::string> locales = fromImage ? std::vector<std::string>{*opened->locale}
                                                       : PlanLocales(*file, options.locales);
    const LocaleFrom from = fromImage ? LocaleFrom::Image : !options.locales.empty() ? LocaleFrom::Option : LocaleFrom::JobList;
    std::unordered_map<std::string, std::size_t> runOfSection;
    // The disc recovery mode never reads the Locale value: no race about it.
    if (surroundings.pathIniBesideExe && !surroundings.scripts.empty()) {
        Keep(report.findings, CheckLocaleRace(surroundings.scripts.front(), *file, locales), nullptr);
    }
    for (const std::string& locale : locales) {
        // A Locale value's last four digits are its key (a locale given as its key is that key).
        const std::string key = locale.size() > 4 ? locale.substr(locale.size() - 4) : locale;
        const std::string section = Sim::Folded(SectionForLocale(*file, key).section);
        const auto shared = scriptTouchesLocale ? runOfSection.end() : runOfSection.find(section);
        if (shared != runOfSection.end()) {
            kept.Again(report, shared->second, locale, SectionForLocale(*file, key).section);
            continue;
        }
        JobPlan plan = DryRunJobs(*file, *image, locale, surroundings);
        plan.localeFrom = from;
        plan.imageHasLocale = !fromImage || opened->hiveHasLocale;
        runOfSection.emplace(section, kept.Keep(report, std::move(plan)));
        surroundings.wholeRegistry = false;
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
    // A folder of that name is no file to Windows either: the disc-set file is missing. A FIFO or
    // device there is refused as unreadable, never opened.
    if (setFile.kind == HostKind::File || setFile.kind == HostKind::Other) file = ReadChecked(setFile.hostPath);
    Surroundings surroundings;
    if (!options.image.empty() || !options.sysprep.empty()) {
        std::optional<HostImage> given;
        if (options.image.empty()) {
            RequireFolder(options.sysprep, "the sysprep folder");
            given = HostImage::SysprepFolder(options.sysprep);
        } else {
            const OpenedImage opened = OpenImage(options.image, options.codePage, false, false);
            given = opened.image;
            report.image = opened.facts;
        }
        const HostImage& image = *given;
        std::vector<Finding> around;
        surroundings = LookAround(image, options.exe, options.exeNamed, false, around);
        Keep(report.findings, std::move(around), nullptr);
        report.scriptsChecked = true;
    }
    surroundings.beforeRun = options.beforeDryRun;
    surroundings.wholeRegistry = options.format == "json";
    // The plan first: the findings about which disc's programs run are read from it.
    report.discPlan = DryRunDiscs(file.get(), options.discs, DiscDrives(), surroundings);
    Keep(report.findings,
         CheckDiscSet(file.get(), options.discs, &*report.discPlan),
         file ? &file->lines : nullptr);
    // Names that differ only in case, met on the discs while the checks and the dry run looked.
    if (const HostRun* run = HostRun::Active()) Keep(report.findings, CaseTwinFindings(run->Twins(), run->CodePage()), nullptr);
    return report;
}

}  // namespace

Report CheckInputs(const Options& options, KeptPlans& kept)
{
    return options.jobs ? CheckJobs(options, kept) : CheckDiscs(options);
}

}  // namespace Check
