// How the simulated CreateProcessA finds the program a command line names, against the shared
// table of Windows' rules; the program's command lines (job list, disc setup) start what they
// start only by these rules. The probe runs the same rows on real Windows calls.
#include <ostream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "ConformanceLayout.h"
#include "Paths.h"
#include "Platform.h"
#include "ProgramCases.h"
#include "SimFixture.h"
#include "TraceMatch.h"

namespace {

using Conformance::Expanded;

class CommandLine : public SimTest, public ::testing::WithParamInterface<Conformance::ProgramCase> {
protected:
    void SetUp() override { LayOutConformanceFiles(machine); }
};

TEST_P(CommandLine, NamesItsProgramByTheWindowsRule)
{
    const std::string line = Expanded(GetParam().commandLine);
    std::vector<char> writable(line.begin(), line.end());
    writable.push_back('\0');
    Win::ProcessHandle process;

    const bool started = Win::CreateProcessA(writable.data(), process);

    EXPECT_EQ(started, process.Valid());
    const std::vector<std::string> trace = machine.Trace(Sim::Event::Process);
    ASSERT_EQ(trace.size(), 1u);
    const std::string prefix = "CreateProcess [" + line + "] -> ";
    ASSERT_EQ(trace[0].compare(0, prefix.size(), prefix), 0) << trace[0];
    // Windows' file names compare without case.
    EXPECT_EQ(Sim::Folded(trace[0].substr(prefix.size())), Sim::Folded(Expanded(GetParam().outcome)));
    if (started) {
        EXPECT_EQ(machine.StartedProcesses().at(0).commandLine, line);
    }
}

INSTANTIATE_TABLE(CreateProcess, CommandLine, Conformance::ProgramCases);

TEST_F(SimTest, CreateProcessKeepsTheCaseOfTheCommandLineInTheChosenPath)
{
    machine.AddProgram("C:\\tools\\setup.exe", Sim::Program::EndsAfter(0));
    char line[] = "c:\\TOOLS\\SETUP.EXE. /q";
    Win::ProcessHandle process;
    ASSERT_TRUE(Win::CreateProcessA(line, process));
    EXPECT_TRUE(TraceIs(machine.Trace(Sim::Event::Process), {"CreateProcess [c:\\TOOLS\\SETUP.EXE. /q] -> started c:\\TOOLS\\SETUP.EXE"}));
}

// A checker asks what a command line would start from a folder on the host: the search runs on
// nothing but the answers of its lookup.
TEST(FindProgram, SearchesTheWholeOrderThroughTheLookupAlone)
{
    Sim::SearchContext context;
    context.applicationFolder = "C:\\sysprep";
    context.currentFolder = "C:\\work";
    context.path = {"D:\\tools", "E:\\bin"};
    std::vector<std::string> asked;
    const auto lookup = [&asked](const std::string& path) {
        asked.push_back(path);
        return Sim::SameName(path, "E:\\bin\\setup.exe") ? Sim::FileKind::Program : Sim::FileKind::Missing;
    };

    const Sim::ProgramLookup found = Sim::FindProgram("setup -s", context, lookup);

    EXPECT_EQ(found.error, 0);
    EXPECT_EQ(found.path, "E:\\bin\\setup.exe");
    EXPECT_EQ(asked, (std::vector<std::string>{"C:\\sysprep\\setup.exe", "C:\\work\\setup.exe",
                                               "C:\\Windows\\System32\\setup.exe", "C:\\Windows\\System\\setup.exe",
                                               "C:\\Windows\\setup.exe", "D:\\tools\\setup.exe", "E:\\bin\\setup.exe"}));
}

}  // namespace
