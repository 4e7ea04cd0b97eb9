// How a Windows path is split into its drive and the names below the root: plain paths as they
// are, and every form that Windows' normalisation changes.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Paths.h"

namespace {

TEST(Paths, SplitGivesTheDriveAndTheNamesAsWindowsReadsThem)
{
    struct Case {
        const char* path;
        const char* current;
        std::optional<std::string> below;  // none: no drive path
        char drive = 'C';
    };
    const Case cases[] = {
        {"C:\\sysprep\\demo\\installer.exe", "C:\\", "sysprep\\demo\\installer.exe"},
        {"c:\\Windows\\regedit.exe", "C:\\", "Windows\\regedit.exe"},
        {"D:\\setup.exe", "C:\\", "setup.exe", 'D'},
        {"C:setup.exe", "C:\\", "setup.exe"},
        {"C:a\\b", "C:\\", "a\\b"},
        {"C:", "C:\\", ""},
        {"C:\\", "C:\\", ""},
        {"C:\\a\\", "C:\\", "a"},
        {"C:/a/b.exe", "C:\\", "a\\b.exe"},
        {"C:\\a/b.exe", "C:\\", "a\\b.exe"},
        {"C:\\a\\\\b", "C:\\", "a\\b"},
        {"C:\\\\a", "C:\\", "a"},
        {"C:\\a\\.\\b", "C:\\", "a\\b"},
        {"C:\\a\\..\\b", "C:\\", "b"},
        {"C:\\..\\..\\b", "C:\\", "b"},
        {"C:\\tools.\\setup.exe. ", "C:\\", "tools\\setup.exe"},
        {"C:\\tools..\\setup.exe", "C:\\", "tools.\\setup.exe"},
        {"C:\\a \\b", "C:\\", "a \\b"},
        {"C:\\a\\b ", "C:\\", "a\\b"},
        {"C:\\a\\b.", "C:\\", "a\\b"},
        {"C:\\a.b\\c d.exe", "C:\\", "a.b\\c d.exe"},
        {"setup.exe", "C:\\sysprep", "sysprep\\setup.exe"},
        {".\\setup.exe", "C:\\sysprep", "sysprep\\setup.exe"},
        {"\\tools\\x.exe", "C:\\sysprep", "tools\\x.exe"},
        {"", "C:\\", std::nullopt},
        {"\\\\server\\share\\x", "C:\\", std::nullopt},
        {"\\\\.\\D:", "C:\\", std::nullopt},
        {"setup.exe", "", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Sim::DrivePath> split = Sim::SplitPath(c.path, c.current);
        ASSERT_EQ(split.has_value(), c.below.has_value()) << c.path;
        if (!split) continue;
        EXPECT_EQ(split->below, *c.below) << c.path;
        EXPECT_EQ(split->drive, c.drive) << c.path;
    }
}

// The names below a drive's root, as the simulated drives look a file up: plain names as they
// are, and every other form normalised as below C:\.
TEST(Paths, BelowRootGivesTheNamesAsWindowsReadsThem)
{
    struct Case {
        const char* relative;
        const char* below;
    };
    const Case cases[] = {
        {"sysprep\\demo\\installer.exe", "sysprep\\demo\\installer.exe"},
        {"Setup.EXE", "Setup.EXE"},
        {"a.b\\c d.exe", "a.b\\c d.exe"},
        {"", ""},
        {"\\", ""},
        {"\\a", "a"},
        {"a\\", "a"},
        {"a/b", "a\\b"},
        {"a\\\\b", "a\\b"},
        {"a\\.\\b", "a\\b"},
        {"..\\a", "a"},
        {"a\\..", ""},
        {"tools.\\setup.exe. ", "tools\\setup.exe"},
        {"a \\b", "a \\b"},
        {"a\\b ", "a\\b"},
    };
    for (const Case& c : cases) EXPECT_EQ(Sim::BelowRoot(c.relative), c.below) << c.relative;
}

}  // namespace
