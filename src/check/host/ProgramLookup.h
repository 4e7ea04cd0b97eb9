// Which program Windows runs for a command line, asked of the simulated machine's own lookup
// (the rule CreateProcessA follows) with the files of the image or sysprep folder behind it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "CommandLine.h"
#include "HostFiles.h"

namespace Check {

struct ProgramOnHost {
    bool found = false;
    // The file Windows runs when found; else the first file it looks for.
    std::string program;
    // False when a file that was looked for lies outside what was given: "not found" is then
    // only "not looked up".
    bool checked = true;
    // Every Windows path that was asked about, in order, and what it is.
    std::vector<std::pair<std::string, Sim::FileKind>> tried;
    // The names the command line may be tried as, in order, and whether its first token is quoted
    // (FindProgram's own split).
    std::vector<std::string> candidates;
    bool quoted = false;
    // The first token opens with a single quote, which to Windows is part of the name: the
    // "path" ('C:\...) names no file anywhere, so the job cannot start. Never "not looked up".
    bool singleQuoted = false;
    // A FIFO, socket or device that stands on the host where Windows looks for the program (the
    // first met): Windows would find no file there. Its Windows path, and what it is.
    std::string notAFile;
    std::string notAFileIs;
};

// Whether the command line's program is named relative to the current folder (.\setup.exe,
// "..\tools\setup.exe"), which is whatever Quenmar's launcher gives it; the lookups take C:\sysprep.
bool RelativeToCurrentFolder(const std::string& commandLine);
// A path as Windows completes it in the folder C:\sysprep taken as the current one
// (".\\setup.exe" gives C:\sysprep\setup.exe); the path itself when it names no drive path.
std::string InCurrentFolder(const std::string& path);

// Quenmar.exe runs from C:\sysprep, so names without a folder are looked for there first.
ProgramOnHost LookUpProgram(const std::string& commandLine, const HostImage& image);

}  // namespace Check
