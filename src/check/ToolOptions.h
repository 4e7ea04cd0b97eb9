// quenmar-check's command line: the options of a run, and their parsing with the help.
#pragma once

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "CodePages.h"
#include "DryRun.h"
#include "ProgramFacts.h"
#include "Tool.h"

namespace Check {

struct Options {
    std::vector<std::string> locales;
    std::string format = "text";
    std::vector<std::string> excludes;
    bool warningsAsErrors = false;
    std::string folder;  // the current folder when none is given
    std::string image;
    std::vector<std::string> discs;
    std::string sysprep;  // discs: the sysprep folder whose registry scripts are checked
    std::string exe = QuenmarExeFile;
    bool exeNamed = false;
    unsigned codePage = DefaultCodePage;
    std::string timeline;  // the SVG file of the plans' timeline; empty: none
    bool jobs = false;  // the command: jobs, else discs
    MachineHook beforeDryRun;
};

// What the command line asks for: the options of a check, or, when `done` holds an exit code, a
// run that ends with the parsing (the help or the version written to out, 0; wrong usage said on
// err, 2).
struct ParsedArguments {
    std::optional<int> done;
    Options options;
};

ParsedArguments ParseArguments(const ToolStyle& style, int argc, const char* const* argv, std::ostream& out,
                               std::ostream& err);

// A path as the style writes it: with backslashes on Windows.
inline std::string Shown(const ToolStyle& style, std::string path)
{
    if (style.windows) std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

}  // namespace Check
