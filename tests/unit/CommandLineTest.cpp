// How the simulated CreateProcessA finds the program a command line names, by Windows' rules;
// the program's command lines (job list, disc setup) start what they start only by these rules.
#include <ostream>
#include <string>
#include <vector>

#include "Platform.h"
#include "SimFixture.h"
#include "TraceMatch.h"

namespace {

struct LineCase : TableRow {
    const char* commandLine;
    const char* outcome;  // "started <file>" or "error <code>"
};

class CommandLine : public SimTest, public ::testing::WithParamInterface<LineCase> {
protected:
    void SetUp() override
    {
        const Sim::Program program = Sim::Program::EndsAfter(0);
        machine.AddProgram("C:\\my.exe", program);
        machine.AddProgram("C:\\my setup\\run.exe", program);
        machine.AddProgram("C:\\tools\\setup.exe", program);
        machine.AddFile("C:\\tools\\readme.txt", "text");
        machine.AddFolder("C:\\apps\\big.exe");
        machine.AddProgram("C:\\apps\\big tool.exe", program);
        machine.AddProgram("C:\\sysprep\\helper.exe", program);
        machine.AddProgram("C:\\Windows\\System32\\helper.exe", program);
        machine.AddProgram("C:\\Windows\\System32\\notepad.exe", program);
        machine.AddProgram("C:\\Windows\\notepad.exe", program);
        machine.AddProgram("C:\\Windows\\regedit.exe", program);
    }
};

TEST_P(CommandLine, NamesItsProgramByTheWindowsRule)
{
    const std::string line = GetParam().commandLine;
    std::vector<char> writable(line.begin(), line.end());
    writable.push_back('\0');
    Win::ProcessHandle process;

    const bool started = Win::CreateProcessA(writable.data(), process);

    EXPECT_EQ(started, process.Valid());
    EXPECT_TRUE(TraceIs(machine.Trace(Sim::Event::Process), {"CreateProcess [" + line + "] -> " + GetParam().outcome}));
    if (started) {
        EXPECT_EQ(machine.StartedProcesses().at(0).commandLine, line);
    }
}

const LineCase LineCases[] = {
    {"QuotedNameWithBlanks", "\"C:\\my setup\\run.exe\" -x", "started C:\\my setup\\run.exe"},
    {"UnquotedShortestPrefixFirst", "C:\\my setup\\run.exe -x", "started C:\\my.exe"},
    {"PrefixThatIsAFolderIsPassedOver", "C:\\apps\\big tool.exe /s", "started C:\\apps\\big tool.exe"},
    {"UnquotedUnbalancedQuoteRunsToTheEnd", "\"C:\\my setup\\run.exe", "started C:\\my setup\\run.exe"},
    {"ExeAppended", "C:\\tools\\setup /q", "started C:\\tools\\setup.exe"},
    // 5
    {"ExeAppendedInQuotes", "\"C:\\tools\\setup\" /q", "started C:\\tools\\setup.exe"},
    {"TabSeparates", "C:\\tools\\setup.exe\t/q", "started C:\\tools\\setup.exe"},
    {"LeadingBlanksSkipped", "  C:\\tools\\setup.exe", "started C:\\tools\\setup.exe"},
    {"CaseDoesNotMatter", "c:\\TOOLS\\SETUP.EXE", "started c:\\TOOLS\\SETUP.EXE"},
    {"ExecutableFolderFirst", "helper /q", "started C:\\sysprep\\helper.exe"},
    // 10
    {"ThenSystem32", "notepad x.txt", "started C:\\Windows\\System32\\notepad.exe"},
    {"ThenWindows", "regedit /s c:\\sysprep\\halvine.reg", "started C:\\Windows\\regedit.exe"},
    {"FileThatIsNoProgram", "C:\\tools\\readme.txt", "error 193"},
    {"MissingFile", "C:\\tools\\gone.exe -x", "error 2"},
    {"MissingFolder", "C:\\nowhere\\setup.exe", "error 2"},
    // 15
    {"Empty", "", "error 2"},
    {"OnlyBlanks", "   ", "error 2"},
    {"EmptyQuotes", "\"\" x", "error 2"},
    {"OnDriveThatIsNotThere", "Q:\\setup.exe", "error 2"},
};

INSTANTIATE_TABLE(CreateProcess, CommandLine, LineCases);

}  // namespace
