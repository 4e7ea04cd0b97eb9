// The command line: exit codes, bad input, options and the output formats.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "CheckHelp.h"
#include "CodePages.h"
#include "Codes.h"
#include "Machine.h"
#include "Report.h"
#include "TempFolder.h"
#include "Tool.h"
#include "WinConstants.h"

namespace {

struct ToolRun {
    int code;
    std::string out;
    std::string err;
};

ToolRun RunAs(const Check::ToolStyle& style, std::vector<std::string> arguments,
              const Check::ToolSeams& seams = Check::ToolSeams())
{
    arguments.insert(arguments.begin(), style.name);
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    std::ostringstream out;
    std::ostringstream err;
    const int code = Check::RunTool(style, static_cast<int>(argv.size()), argv.data(), out, err, seams);
    return {code, out.str(), err.str()};
}

ToolRun RunWith(std::vector<std::string> arguments) { return RunAs(Check::BuildStyle(), std::move(arguments)); }

// QuenmarCheck.exe's ways, on this machine's files.
constexpr Check::ToolStyle WindowsStyle = {"QuenmarCheck.exe", true};

std::string Shown(const std::vector<std::string>& arguments)
{
    std::string shown;
    for (const std::string& argument : arguments) shown += argument + " ";
    return shown;
}

constexpr char CleanList[] = "[Path]\r\nNum=1\r\nPath1=setup.exe\r\nTitle1=setup\r\nTime1=5\r\n";
constexpr char ListWithWarning[] = "[Path]\r\nNum=1\r\nPath1=setup.exe\r\nTitle1=setup\r\nTime1=5m\r\n";

// Every SARIF log that a test of the tool writes is validated against the SARIF 2.1.0 schema when
// the test ends (validate-sarif.py, with python3-jsonschema).
class Tool : public ::testing::Test {
protected:
    void WriteSysprep(const std::string& jobList)
    {
        folder.Write("sysprep\\path.ini", jobList);
        folder.Write("sysprep\\setup.exe");
        // Both registry scripts, clean, so that a test sees only the job list's findings.
        for (const char* script : {"sysprep\\halvine.reg", "sysprep\\quenmar.reg"}) {
            folder.Write(script, "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Example]\r\n\"Done\"=dword:00000001\r\n");
        }
    }

    ToolRun Run(const std::vector<std::string>& arguments)
    {
        ToolRun run = RunWith(arguments);
        const bool sarif = std::find(arguments.begin(), arguments.end(), "sarif") != arguments.end();
        if (sarif && run.code != 2) sarifLogs_.push_back(run.out);
        return run;
    }

    // A SARIF log made another way, validated with the others.
    void ValidateSarif(const std::string& log) { sarifLogs_.push_back(log); }

    void TearDown() override
    {
        if (sarifLogs_.empty()) return;
        TempFolder logs("sarif");
        std::string command = "'" QUENMAR_PYTHON "' '" QUENMAR_SARIF_VALIDATOR "' '" QUENMAR_SARIF_SCHEMA "'";
        for (std::size_t i = 0; i < sarifLogs_.size(); ++i) {
            const std::string name = "log" + std::to_string(i) + ".sarif";
            logs.Write(name, sarifLogs_[i]);
            command += " '" + logs.At(name) + "'";
        }
        EXPECT_EQ(std::system((command + " >&2").c_str()), 0) << "the SARIF logs do not match the schema: " << command;
    }

    TempFolder folder;

private:
    std::vector<std::string> sarifLogs_;
};

TEST_F(Tool, UnreadableInputIsExitTwoWithAMessageAndNothingOnStdout)
{
    folder.MakeFolder("sysprep\\path.ini");  // a folder where the file should be
    folder.MakeFolder("empty");
    folder.MakeFolder("disc1");
    const std::vector<std::vector<std::string>> runs = {
        {"jobs", folder.At("no such folder")},
        {"jobs", folder.At("sysprep")},
        {"jobs", folder.At("empty")},
        {"jobs", "--image", folder.At("empty")},
        {"discs", folder.At("disc1"), folder.At("no disc 2")},
        {"--frobnicate", "jobs"},
        {"jobs", "--locale", "12345"},
        {"--format", "xml", "jobs"},
        {"--exclude", "QC999", "jobs"},
        {"--codepage", "437", "jobs"},
        {"--codepage", "utf8", "jobs"},
        {},
        {"discs"},
    };
    for (const std::vector<std::string>& arguments : runs) {
        const ToolRun run = Run(arguments);
        std::string shown;
        for (const std::string& argument : arguments) shown += argument + " ";
        EXPECT_EQ(run.code, 2) << shown;
        EXPECT_EQ(run.out, "") << shown;
        EXPECT_NE(run.err, "") << shown;
    }
}

// A code page that neither converter takes is wrong usage, and the message lists those taken.
TEST_F(Tool, AnUnknownCodePageListsTheOnesTaken)
{
    const ToolRun run = Run({"--codepage", "850", "jobs", folder.At("sysprep")});
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("874, 932, 936, 949, 950, 1250 to 1258, 65001"), std::string::npos) << run.err;
}

// A FIFO is never opened (reading one blocks until a writer comes): as the file under check it
// stops the run, named; a folder that may not be read stops the run with its name rather than
// turning into a missing program (QC107), and so does a file that cannot be opened, with the
// reason.
TEST_F(Tool, AFifoOrAFolderThatCannotBeReadIsExitTwoNamingIt)
{
    folder.MakeFolder("fifo");
    ASSERT_EQ(mkfifo(folder.At("fifo\\path.ini").c_str(), 0600), 0);
    folder.Write("disc\\bin\\Plinder.exe");
    folder.MakeFolder("disc\\bin\\OrvaneBrimvale");
    ASSERT_EQ(mkfifo(folder.At("disc\\bin\\Wexmoor.ini").c_str(), 0600), 0);
    folder.Write("script\\path.ini", CleanList);
    folder.Write("script\\setup.exe");
    ASSERT_EQ(mkfifo(folder.At("script\\halvine.reg").c_str(), 0600), 0);
    struct Row {
        std::vector<std::string> arguments;
        std::string named;
    };
    std::vector<Row> rows = {
        {{"jobs", folder.At("fifo")}, "fifo/path.ini: a FIFO"},
        {{"discs", folder.At("disc")}, "bin/Wexmoor.ini: a FIFO"},
        {{"jobs", folder.At("script")}, "script/halvine.reg: a FIFO"},
    };
    const bool root = geteuid() == 0;
    if (!root) {
        folder.Write("image\\sysprep\\path.ini", "[Path]\r\nNum=1\r\nPath1=setup.exe\r\nTitle1=setup\r\nTime1=5\r\n");
        folder.Write("image\\Windows\\System32\\setup.exe");
        folder.Write("closed\\path.ini", CleanList);
        folder.Write("locked\\path.ini", CleanList);
        ASSERT_EQ(chmod(folder.At("image\\Windows").c_str(), 0), 0);
        ASSERT_EQ(chmod(folder.At("closed").c_str(), 0), 0);
        ASSERT_EQ(chmod(folder.At("locked\\path.ini").c_str(), 0), 0);
        rows.push_back({{"jobs", "--image", folder.At("image")}, "image/Windows: the folder cannot be read"});
        rows.push_back({{"jobs", folder.At("closed")}, "closed: the folder cannot be read"});
        rows.push_back({{"jobs", folder.At("locked")}, "locked/path.ini: cannot be opened (Permission denied)"});
    }
    for (const Row& row : rows) {
        const ToolRun run = Run(row.arguments);
        EXPECT_EQ(run.code, 2) << row.named << ": " << run.out;
        EXPECT_EQ(run.out, "") << row.named;
        EXPECT_NE(run.err.find(row.named), std::string::npos) << run.err;
    }
    if (!root) {
        chmod(folder.At("image\\Windows").c_str(), 0755);
        chmod(folder.At("closed").c_str(), 0755);
        chmod(folder.At("locked\\path.ini").c_str(), 0644);
    }
}

// What no Windows image holds, where a program is looked for, is a finding for that job, never
// the end of the check: a FIFO, a device or a folder that is a FIFO on the way is no program
// (QC107, saying what stands there), and so is a symbolic link that loops; the other jobs are
// checked and planned. On a disc, a device where Plinder.exe stands is a file the disc lacks.
TEST_F(Tool, AFifoOrDeviceWhereAProgramStandsIsAFindingForItsJob)
{
    WriteSysprep("[Path]\r\nNum=5\r\nPath1=C:\\sysprep\\fifo.exe\r\nTitle1=a\r\nTime1=5\r\n"
                 "Path2=C:\\sysprep\\dev.exe\r\nTitle2=b\r\nTime2=5\r\nPath3=C:\\sysprep\\tools\\setup.exe\r\n"
                 "Title3=c\r\nTime3=5\r\nPath4=C:\\sysprep\\loop.exe\r\nTitle4=d\r\nTime4=5\r\n"
                 "Path5=C:\\sysprep\\setup.exe\r\nTitle5=e\r\nTime5=5\r\n");
    folder.Write("sysprep\\setup.exe");
    ASSERT_EQ(mkfifo(folder.At("sysprep\\fifo.exe").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(folder.At("sysprep\\tools").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/null", folder.At("sysprep\\dev.exe"));
    std::filesystem::create_symlink("loop.exe", folder.At("sysprep\\loop.exe"));
    folder.Write("d1\\bin\\Wexmoor.ini", "[Recovery]\r\nCDCount=1\r\n");
    std::filesystem::create_symlink("/dev/null", folder.At("d1\\bin\\Plinder.exe"));
    struct Row {
        int line;
        std::string says;  // "" for a job whose program is plainly not there
    };
    const Row rows[] = {{3, "(C:\\sysprep\\fifo.exe is a FIFO here, not a file)"},
                        {6, "(C:\\sysprep\\dev.exe is a device here, not a file)"},
                        {9, ""},
                        {12, ""}};
    const ToolRun run = Run({"jobs", folder.At("sysprep")});
    ASSERT_EQ(run.code, 1) << run.err;
    for (const Row& row : rows) {
        const std::string at = ":" + std::to_string(row.line) + ": error QC107: ";
        const std::size_t found = run.out.find(at);
        ASSERT_NE(found, std::string::npos) << at << "\n" << run.out;
        const std::string line = run.out.substr(found, run.out.find('\n', found) - found);
        EXPECT_NE(line.find(row.says), std::string::npos) << line;
    }
    EXPECT_NE(run.out.find("5. C:\\sysprep\\setup.exe"), std::string::npos) << run.out;
    const ToolRun discs = Run({"discs", folder.At("d1")});
    EXPECT_EQ(discs.code, 1) << discs.err;
    EXPECT_EQ(discs.err, "");
    EXPECT_NE(discs.out.find("Plinder.exe"), std::string::npos) << discs.out;
}

TEST_F(Tool, TextFindingsFollowTheLinesOfTheFile)
{
    // The checks run by kind (the whole file's lines, then each section's keys): the report still
    // goes down the file, with what concerns the whole file last.
    WriteSysprep("[OS_Language_Tag]\r\n0407=GER\r\n[GERPath]\r\nNum=1\r\nTitle1=Setup\r\nTime1=5\r\n"
                 "Path1=setup.exe ; x\r\n");
    const ToolRun run = Run({"--format", "msbuild", "jobs", folder.At("sysprep")});
    std::vector<int> lines;
    std::istringstream report(run.out);
    for (std::string row; std::getline(report, row);) {
        const std::size_t open = row.find("path.ini(");
        if (open == std::string::npos) continue;
        lines.push_back(std::stoi(row.substr(open + 9)));
    }
    EXPECT_EQ(lines, (std::vector<int>{5, 7})) << run.out;
    EXPECT_NE(run.out.find("path.ini: warning QC114"), std::string::npos) << run.out;
}

TEST_F(Tool, HelpAndVersionExitZero)
{
    const ToolRun help = Run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("jobs"), std::string::npos);
    const ToolRun version = Run({"--version"});
    EXPECT_EQ(version.code, 0);
    // The version of the release packages: project(Quenmar VERSION) of CMakeLists.txt.
    EXPECT_EQ(version.out, std::string("quenmar-check ") + QUENMAR_TEST_VERSION + "\n");
    EXPECT_EQ(RunWith({"jobs", "--version"}).out, version.out);
}

// The text between two lines of the help that begin with these words (the first "" is the start).
std::string HelpPart(const std::string& help, const std::string& from, const std::string& to)
{
    const std::size_t start = from.empty() ? 0 : help.find("\n" + from);
    const std::size_t end = help.find("\n" + to, start == std::string::npos ? 0 : start + 1);
    if (start == std::string::npos || end == std::string::npos) return std::string();
    return help.substr(start, end - start);
}

TEST_F(Tool, HelpShowsEachCommandWithItsOptionsTheExitCodesExamplesAndWhereTheChecksAre)
{
    const ToolRun help = RunWith({"--help"});
    ASSERT_EQ(help.code, 0);
    const std::string jobs = HelpPart(help.out, "  jobs ", "  discs ");
    const std::string discs = HelpPart(help.out, "  discs ", "Options of every command");
    const std::string common = HelpPart(help.out, "Options of every command", "Exit codes");
    for (const char* option : {"DIR", "--image ROOT", "--locale HHHH"}) EXPECT_NE(jobs.find(option), std::string::npos) << option;
    EXPECT_NE(discs.find("DISC..."), std::string::npos) << discs;
    EXPECT_EQ(discs.find("--locale"), std::string::npos) << discs;
    for (const char* option : {"--format FORMAT", "--exclude CODE,...", "--warnings-as-errors", "--help", "--version"}) {
        EXPECT_NE(common.find(option), std::string::npos) << option;
        EXPECT_EQ(jobs.find(option), std::string::npos) << option;
    }
    const std::string codes = HelpPart(help.out, "Exit codes", "Examples");
    for (const char* code : {"\n  0 ", "\n  1 ", "\n  2 ", "\n  3 "}) EXPECT_NE(codes.find(code), std::string::npos) << codes;
    EXPECT_NE(codes.find("internal error"), std::string::npos) << codes;
    const std::string examples = HelpPart(help.out, "Examples", "Every check");
    EXPECT_NE(examples.find("\n  quenmar-check jobs images/recovery/sysprep\n"), std::string::npos) << examples;
    EXPECT_NE(examples.find("\n  quenmar-check jobs --image /mnt/recovery --format sarif"), std::string::npos) << examples;
    EXPECT_NE(help.out.find("docs/checks.md"), std::string::npos);
    EXPECT_EQ(RunWith({"-h"}).out, help.out);
    EXPECT_EQ(RunWith({"discs", "--help"}).out, help.out);
}

TEST_F(Tool, QuenmarCheckExeCallsItselfSoAndTakesSlashQuestionMarkForHelp)
{
    const ToolRun help = RunAs(WindowsStyle, {"/?"});
    ASSERT_EQ(help.code, 0) << help.err;
    EXPECT_EQ(help.out.rfind("Usage: QuenmarCheck.exe jobs ", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("\n  QuenmarCheck.exe jobs C:\\images\\recovery\\sysprep\n"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("-h, --help, /?"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("checks.md beside QuenmarCheck.exe"), std::string::npos) << help.out;
    for (const char* linuxName : {"quenmar-check jobs", "quenmar-check discs", "/usr/share"}) {
        EXPECT_EQ(help.out.find(linuxName), std::string::npos) << linuxName;
    }
    EXPECT_EQ(RunAs(WindowsStyle, {"--version"}).out, std::string("QuenmarCheck.exe ") + QUENMAR_TEST_VERSION + "\n");
    const ToolRun wrong = RunAs(WindowsStyle, {"jobs", "--frobnicate"});
    EXPECT_EQ(wrong.code, 2);
    EXPECT_EQ(wrong.err.rfind("QuenmarCheck.exe: ", 0), 0u) << wrong.err;
    EXPECT_EQ(wrong.err.find("quenmar-check"), std::string::npos) << wrong.err;
    // On Linux "/?" is a name like any other, not the help.
    EXPECT_EQ(RunWith({"/?"}).code, 2);
}

TEST_F(Tool, AnOptionThatDoesNotApplyToTheCommandIsAUsageError)
{
    WriteSysprep(CleanList);
    folder.Write("d1\\bin\\Wexmoor.ini", "[Recovery]\r\nCDCount=1\r\n");
    folder.Write("d1\\bin\\Plinder.exe");
    folder.Write("d1\\bin\\OrvaneBrimvale\\Brimvale.exe");
    const std::string d1 = folder.At("d1");
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"discs", "--locale", "0409", d1},
             {"--locale", "0409", "discs", d1},
             {"discs", d1, "--locale=0409"},
         }) {
        const ToolRun run = RunWith(arguments);
        EXPECT_EQ(run.code, 2) << Shown(arguments);
        EXPECT_EQ(run.out, "") << Shown(arguments);
        EXPECT_NE(run.err.find(" does not apply to discs: it is an option of jobs"), std::string::npos) << run.err;
    }
    // The same options where they apply, before or after the command, and a value that is a
    // command's name.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--locale", "0409", "jobs", folder.At("sysprep")},
             {"jobs", folder.At("sysprep"), "--locale=0409", "--format", "json"},
             {"--format", "msbuild", "--exclude", "QC112", "discs", d1},
             {"discs", d1, "--warnings-as-errors"},
         }) {
        const ToolRun run = RunWith(arguments);
        EXPECT_EQ(run.code, 0) << Shown(arguments) << run.err;
    }
    folder.MakeFolder("jobs\\sysprep");
    folder.Write("jobs\\sysprep\\path.ini", CleanList);
    folder.Write("jobs\\sysprep\\setup.exe");
    const ToolRun image = RunWith({"--format", "json", "--image", folder.At("jobs"), "jobs"});
    EXPECT_EQ(image.code, 0) << image.err;
}

TEST_F(Tool, CodesAreTakenInAnyCase)
{
    WriteSysprep(ListWithWarning);
    EXPECT_EQ(RunWith({"--warnings-as-errors", "jobs", folder.At("sysprep")}).code, 1);
    for (const char* spelling : {"qc110", "Qc110", "QC110", "qc112,qc110"}) {
        const ToolRun run = RunWith({"--warnings-as-errors", "--exclude", spelling, "jobs", folder.At("sysprep")});
        EXPECT_EQ(run.code, 0) << spelling << run.err;
        EXPECT_EQ(run.out.find("QC110"), std::string::npos) << spelling;
    }
    EXPECT_EQ(RunWith({"--exclude", "qc999", "jobs", folder.At("sysprep")}).code, 2);
    WriteSysprep(std::string("[Path]\r\nNum=1\r\nPath1=setup.exe\r\nTitle1=setup\r\n; QUENMAR-CHECK: Disable=qc110\r\n") +
                 "Time1=5m\r\n");
    EXPECT_EQ(RunWith({"--warnings-as-errors", "jobs", folder.At("sysprep")}).code, 0);
}

// Paths as Windows writes them, in every form but SARIF's URIs: as given, with backslashes, or
// absolute where the tool chose the folder itself.
TEST_F(Tool, QuenmarCheckExeWritesPathsWithBackslashes)
{
    WriteSysprep(ListWithWarning);
    std::string given = folder.At("sysprep");
    std::string windows = given;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    const ToolRun text = RunAs(WindowsStyle, {"jobs", given});
    EXPECT_NE(text.out.find(windows + "\\path.ini:5: warning QC110: "), std::string::npos) << text.out;
    const ToolRun msbuild = RunAs(WindowsStyle, {"jobs", given, "--format", "msbuild"});
    EXPECT_EQ(msbuild.out.rfind(windows + "\\path.ini(5): warning QC110: ", 0), 0u) << msbuild.out;
    const ToolRun json = RunAs(WindowsStyle, {"jobs", given, "--format", "json"});
    EXPECT_EQ(nlohmann::json::parse(json.out)["diagnostics"][0]["file"], windows + "\\path.ini");
    const ToolRun sarif = RunAs(WindowsStyle, {"jobs", given, "--format", "sarif"});
    EXPECT_EQ(sarif.out.find('\\' + std::string("path.ini")), std::string::npos) << "SARIF keeps its URIs";
    ValidateSarif(sarif.out);
    const ToolRun missing = RunAs(WindowsStyle, {"jobs", folder.At("none")});
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("\\none: no such folder"), std::string::npos) << missing.err;
    EXPECT_EQ(missing.err.find('/'), std::string::npos) << missing.err;

    // No folder given: the current one, shown absolute by QuenmarCheck.exe.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.At("sysprep"));
    const ToolRun here = RunAs(WindowsStyle, {"jobs", "--format", "msbuild"});
    const ToolRun hereOnLinux = RunAs({"quenmar-check", false}, {"jobs", "--format", "msbuild"});
    std::filesystem::current_path(before);
    EXPECT_EQ(here.out.rfind(windows + "\\path.ini(5): ", 0), 0u) << here.out;
    EXPECT_EQ(hereOnLinux.out.rfind("./path.ini(5): ", 0), 0u) << hereOnLinux.out;
}

TEST_F(Tool, ExitCodeFollowsTheWorstFinding)
{
    WriteSysprep(CleanList);
    EXPECT_EQ(Run({"jobs", folder.At("sysprep")}).code, 0);
    WriteSysprep(ListWithWarning);
    EXPECT_EQ(Run({"jobs", folder.At("sysprep")}).code, 0);
    EXPECT_EQ(Run({"--warnings-as-errors", "jobs", folder.At("sysprep")}).code, 1);
    EXPECT_EQ(Run({"jobs", "--warnings-as-errors", "--exclude", "QC110,QC112", folder.At("sysprep")}).code, 0);
    WriteSysprep("[Path]\r\nNum=1\r\nPath1=setup.exe\r\nTitle1=Setup\r\nTime1=5\r\n");
    EXPECT_EQ(Run({"jobs", folder.At("sysprep")}).code, 1);
}

TEST_F(Tool, NamesAreFoundWithoutRegardToCase)
{
    folder.Write("SysPrep\\PATH.INI", CleanList);
    folder.Write("SysPrep\\Setup.EXE");
    const ToolRun run = Run({"--format", "json", "jobs", "--image", folder.Path()});
    ASSERT_EQ(run.code, 0) << run.err;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report["plans"][0]["steps"][0]["found"], true);
}

TEST_F(Tool, JsonHasTheDocumentedShape)
{
    WriteSysprep("[OS_Language_Tag]\r\n0407=GER\r\n[GERPath]\r\nNum=1\r\nPath1=setup.exe -de\r\nTitle1=Setup\r\n"
                 "Time1=0\r\n" + std::string(CleanList));
    const ToolRun run = Run({"--format", "json", "jobs", folder.At("sysprep")});
    ASSERT_EQ(run.code, 1) << run.err;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    EXPECT_TRUE(report["version"].is_string());
    ASSERT_FALSE(report["diagnostics"].empty());
    const nlohmann::json& first = report["diagnostics"][0];
    for (const char* key : {"code", "severity", "file", "line", "message", "hint"}) EXPECT_TRUE(first.contains(key)) << key;
    // Every tagged locale, then one without a tag.
    ASSERT_EQ(report["plans"].size(), 2u);
    EXPECT_EQ(report["plans"][0]["locale"], "0407");
    EXPECT_EQ(report["plans"][0]["section"], "GERPath");
    EXPECT_EQ(report["plans"][0]["steps"][0]["command"], "setup.exe -de");
    EXPECT_TRUE(report["plans"][0]["steps"][0]["limitSeconds"].is_null());
    EXPECT_TRUE(report["plans"][0]["worstCaseSeconds"].is_null());
    EXPECT_EQ(report["plans"][1]["section"], "Path");
    EXPECT_EQ(report["plans"][1]["worstCaseSeconds"], 65 + 120);
}

// The files are ANSI text in the image's code page; every format writes UTF-8, and no control
// character from a file reaches the output raw.
TEST_F(Tool, TextIsDecodedInTheCodePageAndControlCharactersAreEscaped)
{
    struct Row {
        std::vector<std::string> options;
        std::string title;     // as the file holds it
        std::string expected;  // in the JSON plan, UTF-8
    };
    const Row rows[] = {
        {{}, "\xc9" "diteur", "\xc3\x89" "diteur"},                                       // cp1252: Éditeur
        {{"--codepage", "1252"}, "caf\xe9 \x80", "caf\xc3\xa9 \xe2\x82\xac"},            // café €
        {{"--codepage", "1251"}, "\xf3\xf1\xf2\xe0\xed\xee\xe2\xea\xe0",                 // установка
         "\xd1\x83\xd1\x81\xd1\x82\xd0\xb0\xd0\xbd\xd0\xbe\xd0\xb2\xd0\xba\xd0\xb0"},
        {{}, "setup\x1b[2J", "setup\\x1b[2J"},
        {{}, "a\x81" "b", "a\\x81b"},  // a byte cp1252 leaves undefined
        {{"--codepage", "932"}, "\x83\x5a\x83\x62\x83\x67", "\xe3\x82\xbb\xe3\x83\x83\xe3\x83\x88"},  // セット
        {{"--codepage", "949"}, "\xbc\xb3\xc4\xa1", "\xec\x84\xa4\xec\xb9\x98"},                          // 설치
    };
    for (const Row& row : rows) {
        WriteSysprep("[Path]\r\nNum=1\r\nPath1=setup.exe\r\nTitle1=" + row.title + "\r\nTime1=5\r\n");
        std::vector<std::string> arguments = row.options;
        for (const char* argument : {"--format", "json", "jobs"}) arguments.push_back(argument);
        arguments.push_back(folder.At("sysprep"));
        const ToolRun run = Run(arguments);
        ASSERT_NE(run.code, 2) << run.err;
        const nlohmann::json report = nlohmann::json::parse(run.out);
        EXPECT_EQ(report["plans"][0]["steps"][0]["title"], row.expected) << row.expected;
    }
    // A folder whose name's trail byte is 0x5C, the backslash, is one folder in 932: found, no QC107.
    WriteSysprep("[Path]\r\nNum=1\r\nPath1=C:\\sysprep\\\x95\x5c\\setup.exe\r\nTitle1=a\r\nTime1=5\r\n");
    folder.Write("sysprep\\\xe8\xa1\xa8\\setup.exe");  // 表
    const nlohmann::json japanese =
        nlohmann::json::parse(Run({"--codepage", "932", "--format", "json", "jobs", folder.At("sysprep")}).out);
    EXPECT_EQ(japanese["diagnostics"].size(), 0u) << japanese["diagnostics"].dump();
    EXPECT_EQ(japanese["plans"][0]["steps"][0]["found"], true) << japanese.dump();

    // A capital beyond A to Z is not lowered by Quenmar, and the hint says so in the characters.
    WriteSysprep("[Path]\r\nNum=1\r\nPath1=setup.exe\r\nTitle1=\xc9" "DITEUR\r\nTime1=5\r\n");
    const nlohmann::json capital = nlohmann::json::parse(Run({"--format", "json", "jobs", folder.At("sysprep")}).out);
    ASSERT_EQ(capital["diagnostics"].size(), 1u) << capital.dump();
    EXPECT_EQ(capital["diagnostics"][0]["code"], "QC101");
    EXPECT_NE(capital["diagnostics"][0]["hint"].get<std::string>().find("\xc3\x89" "diteur"), std::string::npos);

    WriteSysprep("[Path]\r\nNum=1\r\nPath1=setup.exe\r\nTitle1=Setup\x1b]0;owned\x07\r\nTime1=5\r\n");
    for (const char* format : {"text", "msbuild", "json", "sarif"}) {
        const ToolRun run = Run({"--format", format, "jobs", folder.At("sysprep")});
        EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << format;
        EXPECT_EQ(run.out.find('\x07'), std::string::npos) << format;
        // JSON writes the backslash of the escape as "\\".
        const bool json = std::string(format) == "json" || std::string(format) == "sarif";
        const std::string escaped = json ? "\\\\x1b]0;owned\\\\x07" : "\\x1b]0;owned\\x07";
        EXPECT_NE(run.out.find(escaped), std::string::npos) << format << ": " << run.out;
    }
}

TEST_F(Tool, MsbuildAndSarifFormats)
{
    WriteSysprep(ListWithWarning);
    const ToolRun msbuild = Run({"--format", "msbuild", "jobs", folder.At("sysprep")});
    EXPECT_NE(msbuild.out.find("path.ini(5): warning QC110: "), std::string::npos) << msbuild.out;
    const ToolRun sarif = Run({"--format", "sarif", "jobs", folder.At("sysprep")});
    const nlohmann::json log = nlohmann::json::parse(sarif.out);
    EXPECT_EQ(log["version"], "2.1.0");
    const nlohmann::json& result = log["runs"][0]["results"][0];
    EXPECT_EQ(result["ruleId"], "QC110");
    EXPECT_EQ(result["level"], "warning");
    EXPECT_EQ(result["locations"][0]["physicalLocation"]["region"]["startLine"], 5);
}

// limitSeconds, worstCaseSeconds and watchSeconds are whole seconds or null; a limit that wraps
// in 32 bits (4294967 s waits 59.704 s) is rounded up.
TEST_F(Tool, JsonTimesAreIntegersOrNull)
{
    WriteSysprep("[Path]\r\nNum=3\r\nPath1=setup.exe\r\nTitle1=a\r\nTime1=4294967\r\nPath2=setup.exe\r\nTitle2=b\r\n"
                 "Time2=300\r\nPath3=C:\\sysprep\\missing.exe\r\nTitle3=c\r\nTime3=5\r\n");
    const nlohmann::json report = nlohmann::json::parse(Run({"--format", "json", "jobs", folder.At("sysprep")}).out);
    const nlohmann::json& plan = report["plans"][0];
    ASSERT_EQ(plan["steps"].size(), 3u) << plan.dump();
    for (const nlohmann::json& step : plan["steps"]) {
        EXPECT_TRUE(step["limitSeconds"].is_number_integer() || step["limitSeconds"].is_null()) << step.dump();
        EXPECT_TRUE(step["watchSeconds"].is_number_integer()) << step.dump();
    }
    EXPECT_EQ(plan["steps"][0]["limitSeconds"], 60);
    EXPECT_EQ(plan["steps"][1]["limitSeconds"], 360);
    EXPECT_EQ(plan["steps"][2]["watchSeconds"], 0);
    ASSERT_TRUE(plan["worstCaseSeconds"].is_number_integer()) << plan.dump();
    EXPECT_EQ(plan["worstCaseSeconds"], 60 + 120 + 360 + 120);
    // Ints in the text, not 360.0.
    EXPECT_EQ(Run({"--format", "json", "jobs", folder.At("sysprep")}).out.find(".0,"), std::string::npos);
}

// Every rule carries its help from docs/checks.md and no helpUri; a file given relative to the
// current folder is a relative reference to a base the run defines, an absolute one a file URI.
TEST_F(Tool, SarifRulesCarryTheirHelpAndLocationsAreUris)
{
    WriteSysprep(ListWithWarning);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    const ToolRun relative = Run({"--format", "sarif", "jobs", "sysprep"});
    std::filesystem::current_path(before);
    const nlohmann::json log = nlohmann::json::parse(relative.out);
    const nlohmann::json& run = log["runs"][0];
    for (const nlohmann::json& rule : run["tool"]["driver"]["rules"]) {
        EXPECT_FALSE(rule.contains("helpUri")) << rule["id"];
        const std::string text = rule["help"]["text"];
        const std::string markdown = rule["help"]["markdown"];
        EXPECT_EQ(text.rfind(rule["id"].get<std::string>(), 0), 0u) << text;
        EXPECT_NE(markdown.find("Fix"), std::string::npos) << rule["id"] << ": " << markdown;
        EXPECT_EQ(text.find('`'), std::string::npos) << text;
    }
    const nlohmann::json& artifact = run["results"][0]["locations"][0]["physicalLocation"]["artifactLocation"];
    EXPECT_EQ(artifact["uri"], "sysprep/path.ini");
    ASSERT_TRUE(artifact.contains("uriBaseId"));
    const std::string base = run["originalUriBaseIds"][artifact["uriBaseId"].get<std::string>()]["uri"];
    EXPECT_EQ(base, "file://" + std::filesystem::path(folder.Path()).generic_string() + "/");

    const nlohmann::json absolute = nlohmann::json::parse(Run({"--format", "sarif", "jobs", folder.At("sysprep")}).out);
    const nlohmann::json& file = absolute["runs"][0]["results"][0]["locations"][0]["physicalLocation"]["artifactLocation"];
    EXPECT_EQ(file["uri"], "file://" + std::filesystem::path(folder.At("sysprep/path.ini")).generic_string());
    EXPECT_FALSE(file.contains("uriBaseId"));
}

// A single-quoted path names no file: not found, never "not looked up". A program named relative
// to the current folder is planned in C:\sysprep, and the plan says so.
TEST_F(Tool, PlansOfQuotedAndRelativePrograms)
{
    WriteSysprep("[Path]\r\nNum=2\r\nPath1='C:\\sysprep\\setup.exe' /quiet\r\nTitle1=a\r\nTime1=5\r\n"
                 "Path2=.\\setup.exe /s\r\nTitle2=b\r\nTime2=5\r\n");
    const ToolRun run = Run({"--format", "json", "jobs", folder.At("sysprep")});
    const nlohmann::json steps = nlohmann::json::parse(run.out)["plans"][0]["steps"];
    ASSERT_EQ(steps.size(), 2u) << run.out;
    EXPECT_EQ(steps[0]["found"], false);
    EXPECT_FALSE(steps[0].contains("currentFolder"));
    EXPECT_EQ(steps[1]["found"], true);
    EXPECT_EQ(steps[1]["program"], "C:\\sysprep\\setup.exe");
    EXPECT_EQ(steps[1]["currentFolder"], "C:\\sysprep");
    const std::string text = Run({"jobs", folder.At("sysprep")}).out;
    EXPECT_NE(text.find("(named relative to the current folder, taken as C:\\sysprep)"), std::string::npos) << text;
    Run({"--format", "sarif", "jobs", folder.At("sysprep")});
}

// A missing disc-set file is reported at disc 1's folder, which exists, with the file in the
// message: a location that does not exist is no place an editor or a SARIF viewer can open.
TEST_F(Tool, MissingDiscSetFileStandsAtTheDiscFolder)
{
    folder.Write("disc\\bin\\Plinder.exe");
    for (const char* format : {"json", "msbuild"}) {
        const ToolRun run = Run({"--format", format, "discs", folder.At("disc")});
        EXPECT_EQ(run.code, 1) << run.err;
        if (std::string(format) == "json") {
            const nlohmann::json report = nlohmann::json::parse(run.out);
            ASSERT_EQ(report["diagnostics"].size(), 1u) << run.out;
            EXPECT_EQ(report["diagnostics"][0]["code"], "QC201");
            EXPECT_EQ(report["diagnostics"][0]["file"], folder.At("disc"));
        } else {
            EXPECT_EQ(run.out.rfind(folder.At("disc") + ": error QC201: disc 1 has no bin\\Wexmoor.ini", 0), 0u)
                << run.out;
        }
    }
    Run({"--format", "sarif", "discs", folder.At("disc")});
}

// BIN and bin side by side on a disc: both searched, no false QC201, and a warning naming both.
TEST_F(Tool, CaseTwinsOnADiscAreNamed)
{
    folder.Write("disc\\BIN\\Wexmoor.ini", "[Recovery]\r\nCDCount=1\r\n");
    folder.Write("disc\\bin\\Plinder.exe");
    folder.Write("disc\\bin\\OrvaneBrimvale\\Brimvale.exe");
    const ToolRun run = Run({"--format", "json", "discs", folder.At("disc")});
    const nlohmann::json report = nlohmann::json::parse(run.out);
    ASSERT_EQ(report["diagnostics"].size(), 1u) << run.out;
    EXPECT_EQ(report["diagnostics"][0]["code"], "QC213");
    const std::string message = report["diagnostics"][0]["message"];
    EXPECT_TRUE(message.find("BIN and bin") != std::string::npos || message.find("bin and BIN") != std::string::npos)
        << message;
    Run({"--format", "sarif", "discs", folder.At("disc")});
}

// A host's UTF-8 name quoted in a message (QC213) is put into the code page of the messages'
// other text, and comes out of the report as it went in.
TEST(CodePages, HostNamesGoIntoTheCodePageAndBack)
{
    struct Row {
        const char* utf8;
        unsigned codePage;
        const char* ansi;
    };
    const Row rows[] = {
        {"Caf\xc3\xa9", 1252, "Caf\xe9"},
        {"\xd0\x9f\xd1\x80\xd0\xbe", 1251, "\xcf\xf0\xee"},
        {"\xd0\x9f", 1252, "?"},  // no such character in 1252
        {"\xe2\x82\xac", 1252, "\x80"},
        {"Caf\xc3\xa9", 65001, "Caf\xc3\xa9"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Check::Utf8ToAnsi(row.utf8, row.codePage), row.ansi) << row.utf8;
        if (std::string(row.ansi) != "?") {
            EXPECT_EQ(Check::Displayed(row.ansi, row.codePage), row.utf8) << row.utf8;
        }
    }
}

TEST(SarifUri, PathsBecomePercentEncodedUris)
{
    struct Row {
        const char* path;
        const char* uri;
        bool relative;
    };
    const Row rows[] = {
        {"/tmp/images/sysprep/path.ini", "file:///tmp/images/sysprep/path.ini", false},
        {"/tmp/Caf\xc3\xa9 b/path.ini", "file:///tmp/Caf%C3%A9%20b/path.ini", false},
        {"Z:\\work\\sysprep\\path.ini", "file:///Z:/work/sysprep/path.ini", false},
        {"c:/images/100%/path.ini", "file:///c:/images/100%25/path.ini", false},
        {"\\\\server\\share\\path.ini", "file://server/share/path.ini", false},
        {"sysprep/path.ini", "sysprep/path.ini", true},
        {"a:b/path.ini", "a%3Ab/path.ini", true},  // not read as a scheme
        {"disc 1/bin/Wexmoor.ini", "disc%201/bin/Wexmoor.ini", true},
        {"x\x1b#?.ini", "x%1B%23%3F.ini", true},
    };
    for (const Row& row : rows) {
        const Check::ArtifactUri uri = Check::SarifArtifactUri(row.path);
        EXPECT_EQ(uri.uri, row.uri) << row.path;
        EXPECT_EQ(uri.relative, row.relative) << row.path;
    }
}

TEST_F(Tool, ABinaryOrHugeJobListIsCheckedWithoutACrash)
{
    std::string binary;
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 131 + 7) & 0xFF);
    WriteSysprep(binary);
    const ToolRun garbage = Run({"jobs", folder.At("sysprep")});
    EXPECT_EQ(garbage.code, 0) << garbage.err;  // warnings only: not text, no [Path]
    EXPECT_NE(garbage.out.find("QC122"), std::string::npos);
    // Bytes that are no UTF-8, in a value a message quotes, still make valid JSON and SARIF.
    WriteSysprep("[Path]\r\nNum=\xff\xfe\r\n");
    for (const char* format : {"json", "sarif"}) {
        const ToolRun run = Run({"--format", format, "jobs", folder.At("sysprep")});
        EXPECT_EQ(run.code, 0) << format << ": " << run.err;
        EXPECT_NO_THROW(nlohmann::json::parse(run.out)) << format;
    }

    // 32 MiB of filler sections, the jobs at the very end.
    std::string huge;
    const std::string filler = "=filler that no one reads, long enough to make the file large quickly 0123456789\r\n";
    for (int section = 0; huge.size() < (32u << 20); ++section) {
        huge += "[Filler " + std::to_string(section) + "]\r\n";
        for (int key = 1; key < 100; ++key) huge += "Key" + std::to_string(key) + filler;
    }
    WriteSysprep(huge + CleanList);
    const ToolRun large = Run({"--format", "json", "jobs", folder.At("sysprep")});
    ASSERT_EQ(large.code, 0) << large.err;
    EXPECT_EQ(nlohmann::json::parse(large.out)["plans"][0]["steps"][0]["command"], "setup.exe");
}

TEST_F(Tool, DiscsModeReportsAndPlans)
{
    folder.Write("d1\\bin\\Wexmoor.ini", "[Recovery]\r\nCDCount=2\r\nSetup2=apps\\setup.exe /s\r\n");
    folder.Write("d1\\bin\\Plinder.exe");
    folder.Write("d1\\bin\\OrvaneBrimvale\\Brimvale.exe");
    folder.Write("d2\\apps\\setup.exe");
    const ToolRun run = Run({"--format", "json", "discs", folder.At("d1"), folder.At("d2")});
    ASSERT_EQ(run.code, 1) << run.err;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report["diagnostics"][0]["code"], "QC202");
    const nlohmann::json& steps = report["plans"][0]["steps"];
    EXPECT_EQ(report["plans"][0]["mode"], "discs");
    EXPECT_EQ(steps[0]["command"], "\"D:\\bin\\Plinder.exe\" -RECOVER");
    EXPECT_EQ(steps[0]["fromDisc"], 1);
    EXPECT_EQ(steps[3]["prompt"]["caption"], "Recovery");
    EXPECT_EQ(steps[3]["disc"], 2);
    EXPECT_FALSE(steps[3].contains("fromDisc"));
}

// A fault inside a dry run is the tool's own, not the input's: exit 3, never 2 (an input that
// cannot be read), "internal error: ..." on stderr and nothing on stdout, in every format; never a
// crash.
TEST_F(Tool, AFaultInADryRunIsAnInternalErrorWithNothingOnStdout)
{
    WriteSysprep(CleanList);
    folder.Write("d1\\bin\\Wexmoor.ini", "[Recovery]\r\nCDCount=1\r\n");
    folder.Write("d1\\bin\\Plinder.exe");
    folder.Write("d1\\bin\\OrvaneBrimvale\\Brimvale.exe");
    Check::ToolSeams seams;
    // A machine set up wrong: a file on a drive the machine lacks.
    seams.beforeDryRun = [](Sim::Machine& machine) { machine.AddFile("Q:\\setup.exe"); };
    const std::vector<std::vector<std::string>> runs = {
        {"jobs", folder.At("sysprep")},
        {"--format", "json", "jobs", folder.At("sysprep")},
        {"--format", "sarif", "discs", folder.At("d1")},
        {"discs", folder.At("d1")},
    };
    for (const std::vector<std::string>& arguments : runs) {
        const ToolRun run = RunAs(Check::BuildStyle(), arguments, seams);
        EXPECT_EQ(run.code, 3) << Shown(arguments);
        EXPECT_EQ(run.out, "") << Shown(arguments);
        EXPECT_EQ(run.err.rfind(std::string(Check::BuildStyle().name) + ": internal error: ", 0), 0u)
            << Shown(arguments) << run.err;
        EXPECT_NE(run.err.find("Q:"), std::string::npos) << run.err;
    }
    // The same runs without the fault are checked as usual.
    EXPECT_EQ(RunWith(runs[0]).code, 0);
    EXPECT_EQ(RunWith(runs[3]).code, 0);
}

// The host running out of memory while the program runs on the dry run's machine is the tool's
// failure too: an internal error with nothing on stdout, never the program's "Out of memory"
// box, a plan without its jobs and exit 0. (The program's own heap running out, which the
// machine injects, stays the program's: the unit tests show its box.)
TEST_F(Tool, HostOutOfMemoryInADryRunIsAnInternalError)
{
    WriteSysprep(CleanList);
    folder.Write("sysprep\\setup.exe");
    folder.Write("d1\\bin\\Wexmoor.ini", "[Recovery]\r\nCDCount=2\r\n");
    folder.Write("d1\\bin\\Plinder.exe");
    Check::ToolSeams seams;
    seams.beforeDryRun = [](Sim::Machine& machine) {
        // The job's installer watch looks at the windows; the disc prompt asks the person.
        machine.AddWindow("InstallShield_Win", "other", 0);
        machine.OnWindowVisit([](Sim::Machine&, Win::WindowHandle) { throw std::bad_alloc(); });
        // The program's own error box (caption Quenmar) is answered, so that only the host's
        // failure can stop the run.
        machine.AnswerPromptsWith([](Sim::Machine&, const std::string& caption, const std::string&, unsigned) {
            if (caption != "Quenmar") throw std::bad_alloc();
            return Win::IDOK;
        });
    };
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"jobs", folder.At("sysprep")},
             {"--format", "json", "jobs", folder.At("sysprep")},
             {"discs", folder.At("d1")},
         }) {
        const ToolRun run = RunAs(Check::BuildStyle(), arguments, seams);
        // The exit code of the tool's own faults: that of a machine set up wrong.
        Check::ToolSeams misuse;
        misuse.beforeDryRun = [](Sim::Machine& machine) { machine.AddFile("Q:\\setup.exe"); };
        EXPECT_EQ(run.code, RunAs(Check::BuildStyle(), arguments, misuse).code) << Shown(arguments);
        EXPECT_GE(run.code, 2) << Shown(arguments);
        EXPECT_EQ(run.out, "") << Shown(arguments);
        EXPECT_EQ(run.err.rfind(std::string(Check::BuildStyle().name) + ": internal error: ", 0), 0u)
            << Shown(arguments) << run.err;
        EXPECT_EQ(run.err.find("Out of memory"), std::string::npos) << run.err;
    }
}

// Locales whose tags name the same section (in any case) get the same plan, each under its own
// locale and with the section as its tag names it; the others their own.
TEST_F(Tool, LocalesOfOneSectionGetItsPlanEach)
{
    WriteSysprep("[OS_Language_Tag]\r\n0409=ENG\r\n0809=eng\r\n0407=GER\r\n"
                 "[ENGPath]\r\nNum=1\r\nPath1=eng.exe\r\nTitle1=e\r\nTime1=5\r\n"
                 "[GERPath]\r\nNum=2\r\nPath1=ger.exe\r\nTitle1=g\r\nTime1=5\r\nPath2=ger.exe\r\nTitle2=h\r\n");
    folder.Write("sysprep\\eng.exe");
    folder.Write("sysprep\\ger.exe");
    const ToolRun run = RunWith({"--format", "json", "jobs", folder.At("sysprep"), "--locale", "0409", "--locale",
                                 "08090809", "--locale", "0407", "--locale", "0809"});
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    const nlohmann::json plans = nlohmann::json::parse(run.out)["plans"];
    ASSERT_EQ(plans.size(), 4u);
    std::vector<std::string> got;
    for (const nlohmann::json& plan : plans) {
        got.push_back(plan["locale"].get<std::string>() + " " + plan["section"].get<std::string>() + " " +
                      std::to_string(plan["steps"].size()) + " " + plan["steps"][0]["command"].get<std::string>());
    }
    EXPECT_EQ(got, (std::vector<std::string>{"0409 ENGPath 1 eng.exe", "08090809 engPath 1 eng.exe",
                                             "0407 GERPath 2 ger.exe", "0809 engPath 1 eng.exe"}));
    EXPECT_EQ(plans[1]["steps"], plans[0]["steps"]);
}

// The text report keeps each job plan only as the text it writes, unless a timeline needs the
// plans whole: either way the report is the same, for plans of their own section and plans that
// share a run, in each style of paths and in a code page's text.
TEST_F(Tool, TheTextReportIsTheSameWithPlansHeldWholeOrAsText)
{
    struct Case {
        const char* name;
        Check::ToolStyle style;
        std::vector<std::string> options;
        std::string jobList;
    };
    const std::string shared = "[OS_Language_Tag]\r\n0409=ENG\r\n0809=eng\r\n0407=GER\r\n0C0A=Eng\r\n"
                               "[ENGPath]\r\nNum=2\r\nPath1=eng.exe /q\r\nTitle1=e\r\nTime1=5\r\nPath2=none.exe\r\n"
                               "[GERPath]\r\nNum=1\r\nPath1=ger.exe\r\nTitle1=g\r\nTime1=0\r\n";
    const std::string ansi = "[OS_Language_Tag]\r\n0409=Caf\xe9\r\n0407=T\x01\r\n"
                             "[Caf\xe9Path]\r\nNum=1\r\nPath1=eng.exe caf\xe9 \x80\r\nTitle1=caf\xe9\r\nTime1=5\r\n"
                             "[T\x01Path]\r\nNum=1\r\nPath1=ger.exe\r\nTitle1=\x02\r\n";
    const std::vector<Case> cases = {
        {"shared sections", Check::BuildStyle(), {}, shared},
        {"shared sections, Windows paths", WindowsStyle, {}, shared},
        {"locales given, two of one section", Check::BuildStyle(), {"--locale", "08090809", "--locale", "0409", "--locale", "0407"}, shared},
        {"a code page's text and control characters", WindowsStyle, {"--codepage", "1252"}, ansi},
        {"the same in UTF-8", Check::BuildStyle(), {"--codepage", "65001"}, ansi},
    };
    for (const Case& c : cases) {
        WriteSysprep(c.jobList);
        folder.Write("sysprep\\eng.exe");
        folder.Write("sysprep\\ger.exe");
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.begin(), {"jobs", folder.At("sysprep")});
        const ToolRun asText = RunAs(c.style, arguments);
        arguments.insert(arguments.end(), {"--timeline", folder.At("plans.svg")});
        const ToolRun whole = RunAs(c.style, arguments);
        EXPECT_EQ(asText.code, whole.code) << c.name << whole.err;
        EXPECT_EQ(asText.out, whole.out) << c.name;
        EXPECT_NE(whole.out.find("Plan for locale "), std::string::npos) << c.name << whole.out << whole.err;
        EXPECT_TRUE(std::filesystem::exists(folder.At("plans.svg"))) << c.name;
        std::filesystem::remove(folder.At("plans.svg"));
    }
}

// A host folder may be named with any byte, a line feed too: every report keeps each finding on
// its one line and names the whole file there (the line feed as \x0a), and the error output of an
// input that cannot be read is one line.
TEST_F(Tool, ALineFeedInAHostNameIsShownEscapedOnItsLine)
{
    folder.Write("two\nlines\\path.ini", "[Path]\r\nNum=1\r\nPath1=setup.exe\r\nTitle1=Setup\r\nTime1=5\r\n");
    folder.Write("two\nlines\\setup.exe");
    for (const char* format : {"text", "msbuild"}) {
        const ToolRun run = RunWith({"--format", format, "jobs", folder.At("two\nlines")});
        ASSERT_EQ(run.code, 1) << run.out << run.err;
        std::istringstream lines(run.out);
        std::string line;
        int findings = 0;
        while (std::getline(lines, line)) {
            EXPECT_NE(line.rfind("lines", 0), 0u) << format << ": a line begins inside the folder's name: " << line;
            if (line.find("QC1") == std::string::npos) continue;
            ++findings;
            EXPECT_EQ(line.rfind(folder.At("two") + "\\x0alines", 0), 0u) << format << ": " << line;
        }
        EXPECT_GT(findings, 0) << run.out;
    }
    const ToolRun missing = RunWith({"jobs", folder.At("no\nsuch")});
    EXPECT_EQ(missing.code, 2);
    EXPECT_EQ(missing.err.find('\n'), missing.err.size() - 1) << missing.err;
    EXPECT_NE(missing.err.find("no\\x0asuch"), std::string::npos) << missing.err;
}

}  // namespace
