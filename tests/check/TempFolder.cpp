// Per-test folders of files.
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives a running test a directory of its own below GoogleTest's temporary folder: the constructor
// empties and creates it, Write and MakeFolder fill it, and the destructor removes it. Relative
// names pass through one helper that turns backslashes into slashes. Two free functions prepare
// job list text and findings for comparison.
fs::path Below(const std::string& root, const std::string& relative)
{
    std::string slashes = relative;
    std::replace(slashes.begin(), slashes.end(), '\\', '/');
    return fs::path(root) / slashes;
}

}  // namespace

TempFolder::TempFolder() : TempFolder(std::string()) {}

TempFolder::TempFolder(const std::string& suffix)
{
    // This is null when no test is running, so a TempFolder must be created inside a test, not as
    // a global.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name() + (suffix.empty() ? "" : "-" + suffix);
    // Parameterized tests have slashes in their names, which would otherwise nest folders.
    std::replace(name.begin(), name.end(), '/', '_');
    // The process id too: two builds of the tests on one machine (CI jobs, two checkouts) run the
    // same test at the same time, and must not write into one folder.
    name += "." + std::to_string(getpid());
    path_ = (fs::path(::testing::TempDir()) / "quenmar-check-tests" / name).string();
    // A second TempFolder with the same suffix in one test would wipe the first one's files here.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempFolder::~TempFolder()
{
    // The overload taking an error code keeps a failed removal from throwing out of the
    // destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string TempFolder::At(const std::string& relative) const { return Below(path_, relative).string(); }

void TempFolder::Write(const std::string& relative, const std::string& content)
{
    const fs::path path = Below(path_, relative);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

void TempFolder::MakeFolder(const std::string& relative) { fs::create_directories(Below(path_, relative)); }

std::string Crlf(const std::string& text)
{
    std::string result;
    for (char c : text) {
        if (c == '\n') result += "\r\n";
        else result += c;
    }
    return result;
}

std::vector<std::string> CodesAndLines(const std::vector<Check::Finding>& findings)
{
    std::vector<std::string> codes;
    for (const Check::Finding& finding : findings) codes.push_back(Check::CodeName(finding.code) + std::string(":") + std::to_string(finding.line));
    // The order is that of text, not numbers: "QC113:10" comes before "QC113:2".
    std::sort(codes.begin(), codes.end());
    return codes;
}
