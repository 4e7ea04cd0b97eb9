// The command line: exit codes, bad input, options and the output formats.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "Tool.h"

namespace {

struct ToolRun {
    int code;
    std::string out;
    std::string err;
};

ToolRun RunWith(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "quenmar-check");
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    std::ostringstream out;
    std::ostringstream err;
    const int code = Check::RunTool(static_cast<int>(argv.size()), argv.data(), out, err);
    return {code, out.str(), err.str()};
}

constexpr char CleanList[] = "[Path]\r\nNum=1\r\nPath1=setup.exe\r\nTitle1=setup\r\nTime1=5\r\n";
constexpr char ListWithWarning[] = "[Path]\r\nNum=1\r\nPath1=setup.exe\r\nTitle1=setup\r\nTime1=5m\r\n";

class Tool : public ::testing::Test {
protected:
    void WriteSysprep(const std::string& jobList)
    {
        folder.Write("sysprep\\path.ini", jobList);
        folder.Write("sysprep\\setup.exe");
    }
    TempFolder folder;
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
        {},
        {"discs"},
    };
    for (const std::vector<std::string>& arguments : runs) {
        const ToolRun run = RunWith(arguments);
        std::string shown;
        for (const std::string& argument : arguments) shown += argument + " ";
        EXPECT_EQ(run.code, 2) << shown;
        EXPECT_EQ(run.out, "") << shown;
        EXPECT_NE(run.err, "") << shown;
    }
}

// A FIFO is never opened (reading one blocks until a writer comes); a folder that may not be read
// stops the run with its name rather than turning into a missing program (QC107).
TEST_F(Tool, AFifoOrAFolderThatCannotBeReadIsExitTwoNamingIt)
{
    folder.MakeFolder("fifo");
    ASSERT_EQ(mkfifo(folder.At("fifo\\path.ini").c_str(), 0600), 0);
    folder.Write("disc\\bin\\Plinder.exe");
    folder.MakeFolder("disc\\bin\\OrvaneBrimvale");
    ASSERT_EQ(mkfifo(folder.At("disc\\bin\\Wexmoor.ini").c_str(), 0600), 0);
    folder.Write("job\\path.ini", "[Path]\r\nNum=1\r\nPath1=C:\\sysprep\\tools\\setup.exe\r\nTitle1=setup\r\nTime1=5\r\n");
    ASSERT_EQ(mkfifo(folder.At("job\\tools").c_str(), 0600), 0);
    struct Row {
        std::vector<std::string> arguments;
        std::string named;
    };
    std::vector<Row> rows = {
        {{"jobs", folder.At("fifo")}, "fifo/path.ini: a FIFO"},
        {{"discs", folder.At("disc")}, "bin/Wexmoor.ini: a FIFO"},
        {{"jobs", folder.At("job")}, "job/tools: a FIFO"},
    };
    const bool root = geteuid() == 0;
    if (!root) {
        folder.Write("image\\sysprep\\path.ini", "[Path]\r\nNum=1\r\nPath1=setup.exe\r\nTitle1=setup\r\nTime1=5\r\n");
        folder.Write("image\\Windows\\System32\\setup.exe");
        folder.Write("closed\\path.ini", CleanList);
        ASSERT_EQ(chmod(folder.At("image\\Windows").c_str(), 0), 0);
        ASSERT_EQ(chmod(folder.At("closed").c_str(), 0), 0);
        rows.push_back({{"jobs", "--image", folder.At("image")}, "image/Windows: the folder cannot be read"});
        rows.push_back({{"jobs", folder.At("closed")}, "closed: the folder cannot be read"});
    }
    for (const Row& row : rows) {
        const ToolRun run = RunWith(row.arguments);
        EXPECT_EQ(run.code, 2) << row.named << ": " << run.out;
        EXPECT_EQ(run.out, "") << row.named;
        EXPECT_NE(run.err.find(row.named), std::string::npos) << run.err;
    }
    if (!root) {
        chmod(folder.At("image\\Windows").c_str(), 0755);
        chmod(folder.At("closed").c_str(), 0755);
    }
}

TEST_F(Tool, TextFindingsFollowTheLinesOfTheFile)
{
    // The checks run by kind (the whole file's lines, then each section's keys): the report still
    // goes down the file, with what concerns the whole file last.
    WriteSysprep("[OS_Language_Tag]\r\n0407=GER\r\n[GERPath]\r\nNum=1\r\nTitle1=Setup\r\nTime1=5\r\n"
                 "Path1=setup.exe ; x\r\n");
    const ToolRun run = RunWith({"--format", "msbuild", "jobs", folder.At("sysprep")});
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
    const ToolRun help = RunWith({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("jobs"), std::string::npos);
    const ToolRun version = RunWith({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_NE(version.out.find("quenmar-check"), std::string::npos);
}

TEST_F(Tool, ExitCodeFollowsTheWorstFinding)
{
    WriteSysprep(CleanList);
    EXPECT_EQ(RunWith({"jobs", folder.At("sysprep")}).code, 0);
    WriteSysprep(ListWithWarning);
    EXPECT_EQ(RunWith({"jobs", folder.At("sysprep")}).code, 0);
    EXPECT_EQ(RunWith({"--warnings-as-errors", "jobs", folder.At("sysprep")}).code, 1);
    // (The folder has neither registry script: QC301, a warning, for each.)
    EXPECT_EQ(RunWith({"jobs", "--warnings-as-errors", "--exclude", "QC110,QC112,QC301", folder.At("sysprep")}).code, 0);
    WriteSysprep("[Path]\r\nNum=1\r\nPath1=setup.exe\r\nTitle1=Setup\r\nTime1=5\r\n");
    EXPECT_EQ(RunWith({"jobs", folder.At("sysprep")}).code, 1);
}

TEST_F(Tool, NamesAreFoundWithoutRegardToCase)
{
    folder.Write("SysPrep\\PATH.INI", CleanList);
    folder.Write("SysPrep\\Setup.EXE");
    const ToolRun run = RunWith({"--format", "json", "jobs", "--image", folder.Path()});
    ASSERT_EQ(run.code, 0) << run.err;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report["plans"][0]["steps"][0]["found"], true);
}

TEST_F(Tool, JsonHasTheDocumentedShape)
{
    WriteSysprep("[OS_Language_Tag]\r\n0407=GER\r\n[GERPath]\r\nNum=1\r\nPath1=setup.exe -de\r\nTitle1=Setup\r\n"
                 "Time1=0\r\n" + std::string(CleanList));
    const ToolRun run = RunWith({"--format", "json", "jobs", folder.At("sysprep")});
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
    };
    for (const Row& row : rows) {
        WriteSysprep("[Path]\r\nNum=1\r\nPath1=setup.exe\r\nTitle1=" + row.title + "\r\nTime1=5\r\n");
        std::vector<std::string> arguments = row.options;
        for (const char* argument : {"--format", "json", "jobs"}) arguments.push_back(argument);
        arguments.push_back(folder.At("sysprep"));
        const ToolRun run = RunWith(arguments);
        ASSERT_NE(run.code, 2) << run.err;
        const nlohmann::json report = nlohmann::json::parse(run.out);
        EXPECT_EQ(report["plans"][0]["steps"][0]["title"], row.expected) << row.expected;
    }
    // A capital beyond A to Z is not lowered by Quenmar, and the hint says so in the characters.
    WriteSysprep("[Path]\r\nNum=1\r\nPath1=setup.exe\r\nTitle1=\xc9" "DITEUR\r\nTime1=5\r\n");
    const nlohmann::json capital =
        nlohmann::json::parse(RunWith({"--format", "json", "--exclude", "QC301", "jobs", folder.At("sysprep")}).out);
    ASSERT_EQ(capital["diagnostics"].size(), 1u) << capital.dump();
    EXPECT_EQ(capital["diagnostics"][0]["code"], "QC101");
    EXPECT_NE(capital["diagnostics"][0]["hint"].get<std::string>().find("\xc3\x89" "diteur"), std::string::npos);

    WriteSysprep("[Path]\r\nNum=1\r\nPath1=setup.exe\r\nTitle1=Setup\x1b]0;owned\x07\r\nTime1=5\r\n");
    for (const char* format : {"text", "msbuild", "json", "sarif"}) {
        const ToolRun run = RunWith({"--format", format, "jobs", folder.At("sysprep")});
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
    const ToolRun msbuild = RunWith({"--format", "msbuild", "jobs", folder.At("sysprep")});
    EXPECT_NE(msbuild.out.find("path.ini(5): warning QC110: "), std::string::npos) << msbuild.out;
    const ToolRun sarif = RunWith({"--format", "sarif", "jobs", folder.At("sysprep")});
    const nlohmann::json log = nlohmann::json::parse(sarif.out);
    EXPECT_EQ(log["version"], "2.1.0");
    const nlohmann::json& result = log["runs"][0]["results"][0];
    EXPECT_EQ(result["ruleId"], "QC110");
    EXPECT_EQ(result["level"], "warning");
    EXPECT_EQ(result["locations"][0]["physicalLocation"]["region"]["startLine"], 5);
}

TEST_F(Tool, ABinaryOrHugeJobListIsCheckedWithoutACrash)
{
    std::string binary;
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 131 + 7) & 0xFF);
    WriteSysprep(binary);
    const ToolRun garbage = RunWith({"jobs", folder.At("sysprep")});
    EXPECT_EQ(garbage.code, 0) << garbage.err;  // warnings only: not text, no [Path]
    EXPECT_NE(garbage.out.find("QC122"), std::string::npos);
    // Bytes that are no UTF-8, in a value a message quotes, still make valid JSON and SARIF.
    WriteSysprep("[Path]\r\nNum=\xff\xfe\r\n");
    for (const char* format : {"json", "sarif"}) {
        const ToolRun run = RunWith({"--format", format, "jobs", folder.At("sysprep")});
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
    const ToolRun large = RunWith({"--format", "json", "jobs", folder.At("sysprep")});
    ASSERT_EQ(large.code, 0) << large.err;
    EXPECT_EQ(nlohmann::json::parse(large.out)["plans"][0]["steps"][0]["command"], "setup.exe");
}

TEST_F(Tool, DiscsModeReportsAndPlans)
{
    folder.Write("d1\\bin\\Wexmoor.ini", "[Recovery]\r\nCDCount=2\r\nSetup2=apps\\setup.exe /s\r\n");
    folder.Write("d1\\bin\\Plinder.exe");
    folder.Write("d1\\bin\\OrvaneBrimvale\\Brimvale.exe");
    folder.Write("d2\\apps\\setup.exe");
    const ToolRun run = RunWith({"--format", "json", "discs", folder.At("d1"), folder.At("d2")});
    ASSERT_EQ(run.code, 1) << run.err;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report["diagnostics"][0]["code"], "QC202");
    const nlohmann::json& steps = report["plans"][0]["steps"];
    EXPECT_EQ(report["plans"][0]["mode"], "discs");
    EXPECT_EQ(steps[0]["command"], "\"D:\\bin\\Plinder.exe\" -RECOVER");
    EXPECT_EQ(steps[3]["prompt"]["caption"], "Recovery");
    EXPECT_EQ(steps[3]["disc"], 2);
}

}  // namespace
