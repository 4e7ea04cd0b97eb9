// Windows path handling for the simulated machine: splitting off the drive, normalising
// separators and dot components, and comparing names without regard to case.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "WinConstants.h"

namespace Sim {

// A path split into its drive letter (upper case) and the part below the root, with the
// components joined by single backslashes and no leading or trailing one ("sysprep\path.ini";
// "" for the root itself).
struct DrivePath {
    char drive;
    std::string below;
};

// Splits a full path ("C:\x", "c:/x", "C:x" counts as "C:\x"); "." and ".." are resolved and
// repeated separators collapse, as Windows' path normalisation does. A relative path is taken
// relative to `currentFolder` (itself a full path). Returns none for what names no drive path:
// an empty text, device paths (\\.\D:) and network paths.
std::optional<DrivePath> SplitPath(const std::string& path, const std::string& currentFolder);

// The path with the trailing dots and blanks dropped that Windows drops ("C:\\tools.\\setup.exe. "
// is C:\\tools\\setup.exe); case and separators stay as they are. SplitPath drops them too.
std::string WithoutTrailingDots(const std::string& path);

// The longest path the ANSI file functions take: MAX_PATH less the terminator. A longer one names
// no file (the long form \\?\ is not used).
constexpr std::size_t LongestAnsiPath = Win::MAX_PATH - 1;
inline bool FitsAnsiPath(const std::string& path) { return path.size() <= LongestAnsiPath; }

// A path below a root ("bin\\setup.exe. ", "apps/./x/../setup.exe") as Windows normalises it
// below a drive's root: its names, without "." and "..", each with the trailing dots and blanks
// dropped that SplitPath drops. None for the root itself.
std::vector<std::string> NamesBelowRoot(const std::string& relativePath);
// The same names joined by single backslashes ("bin\\setup.exe"); "" for the root.
std::string BelowRoot(const std::string& relativePath);

// The ASCII lower-case form of a name; paths, INI and registry names compare this way.
std::string Folded(const std::string& text);
bool SameName(std::string_view left, std::string_view right);

// The folder part of a full path: everything before its last backslash ("C:\sysprep\a.exe" gives
// "C:\sysprep"); the path itself when it has none.
std::string FolderOf(const std::string& path);

// The last name of a path ("C:\sysprep\path.ini" gives "path.ini"); the path itself when it has
// no backslash.
std::string FileNameOf(const std::string& path);

// folder + "\" + name, without doubling a backslash that folder already ends with.
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace Sim
