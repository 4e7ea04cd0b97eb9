// A run of quenmar-check: the command line, the checks of the inputs it names, the report; and the
// exit code of each way a run ends.
#include "Tool.h"

#include <filesystem>

#include "CodePages.h"
#include "HostFiles.h"
#include "ToolInputs.h"
#include "ToolOptions.h"
#include "ToolReport.h"

namespace Check {

ToolStyle BuildStyle()
{
#ifdef _WIN32
    return {"QuenmarCheck.exe", true};
#else
    return {"quenmar-check", false};
#endif
}

int RunTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    return RunTool(BuildStyle(), argc, argv, out, err);
}

namespace {

int Run(const ToolStyle& style, int argc, const char* const* argv, std::ostream& out, std::ostream& err,
        const ToolSeams& seams)
{
    ParsedArguments parsed = ParseArguments(style, argc, argv, out, err);
    if (parsed.done) return *parsed.done;
    Options& options = parsed.options;
    options.beforeDryRun = seams.beforeDryRun;

    Report report;
    try {
        // Every folder is listed at most once while the checks and the dry runs look up files.
        const HostRun run(options.codePage);
        KeptPlans kept(PlansNeeded(options), options.codePage, [&](const std::string& path) { return Shown(style, path); });
        report = CheckInputs(options, kept);
    } catch (const UnreadableInput& unreadable) {
        err << style.name << ": " << Shown(style, DisplayedOnOneLine(unreadable.what(), Utf8CodePage)) << "\n";
        return 2;
    } catch (const std::filesystem::filesystem_error& error) {
        // A name the host cannot take, a folder that may not be read: nothing could be checked.
        err << style.name << ": cannot read " << Shown(style, DisplayedOnOneLine(error.path1().generic_u8string(), Utf8CodePage))
            << ": " << error.code().message() << "\n";
        return 2;
    }
    return WriteReport(style, options, std::move(report), out, err);
}

}  // namespace

int RunTool(const ToolStyle& style, int argc, const char* const* argv, std::ostream& out, std::ostream& err,
            const ToolSeams& seams)
{
    // A fault of the tool itself (the dry run's machine set up wrong, a check that throws) is no
    // finding and no plan: the report is written only once it is whole, so out stays empty. It has
    // an exit code of its own, so that a build server tells a broken tool from an unreadable image.
    try {
        return Run(style, argc, argv, out, err, seams);
    } catch (const std::exception& fault) {
        err << style.name << ": internal error: " << fault.what() << "\n";
    } catch (...) {
        err << style.name << ": internal error: an exception of unknown type\n";
    }
    return InternalErrorExit;
}

}  // namespace Check
