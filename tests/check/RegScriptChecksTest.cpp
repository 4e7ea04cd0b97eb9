// The checks of the two registry scripts and of the Quenmar.exe named (QC301-QC310): a table of
// scripts with the codes and lines each must report, clean pairs that report nothing, the imports
// in the plan, and scripts that are no text, enormous or a folder.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <sstream>
#include <filesystem>
#include <string>
#include <vector>

#include "Bytes.h"
#include "QuenmarExe.h"
#include "RegScriptChecks.h"
#include "SimFixture.h"
#include "TempFolder.h"
#include "Tool.h"

namespace {

// Two languages, each its own section.
constexpr char TwoLanguages[] =
    "[OS_Language_Tag]\r\n0409=ENG\r\n0407=GER\r\n[ENGPath]\r\nNum=1\r\nPath1=e.exe\r\n[GERPath]\r\nNum=1\r\nPath1=g.exe\r\n";

// A row of the script table. jobList and locales are read only when first is true, because the
// test calls the locale check for that script alone, so rows for the last script can leave both at
// their defaults.
struct ScriptCase : TableRow {
    std::string script;
    // Picks the path the script is given and whether the findings of CheckLocaleRace are added to
    // those of CheckRegistryScript.
    bool first;  // halvine.reg, started before the mode
    std::vector<std::string> expected;  // "CODE:line", sorted
    // For the first script: the job list whose sections the Locale picks, and the locales planned.
    const char* jobList = TwoLanguages;
    // 0809 has no tag in TwoLanguages, so the default rows also cover a locale that the job list
    // does not name.
    std::vector<std::string> locales = {"0409", "0407", "0809"};
};

constexpr char SetsLocale0407[] =
    "REGEDIT4\r\n[HKEY_USERS\\.DEFAULT\\Control Panel\\International]\r\n\"Locale\"=\"00000407\"\r\n";

const ScriptCase ScriptCases[] = {
    {"Clean", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Demo]\r\n\"a\"=\"C:\\\\sysprep\"\r\n", true, {}},
    {"NoHeader", "[HKEY_CURRENT_USER\\Software\\Demo]\r\n\"a\"=\"1\"\r\n", true, {"QC302:0"}},
    {"WrongHeader", "REGEDIT5\r\n[HKEY_CURRENT_USER\\Software\\Demo]\r\n", false, {"QC302:1"}},
    {"Utf16WithoutItsMark", std::string("R\0E\0G\0E\0D\0I\0T\0" "4\0", 16), false, {"QC302:0"}},
    {"AbbreviatedRoot", "REGEDIT4\r\n[HKLM\\Software\\Demo]\r\n\"a\"=\"1\"\r\n", false, {"QC303:2"}},
    // 5
    {"UnknownRootAndUnclosedBracket", "REGEDIT4\r\n[HKEY_LOCAL\\x]\r\n[HKEY_CURRENT_USER\\y\r\n", false,
     {"QC303:2", "QC303:3"}},
    {"MalformedValues",
     "REGEDIT4\r\n[HKEY_CURRENT_USER\\y]\r\n\"a\"=dword:xyz\r\n\"b\"=hex:1,,2\r\n\"c\"=\"open\r\nname=\"x\"\r\n", false,
     {"QC304:3", "QC304:4", "QC304:5"}},
    {"UndoubledBackslash", "REGEDIT4\r\n[HKEY_CURRENT_USER\\y]\r\n\"a\"=\"C:\\sysprep\"\r\n", false, {"QC305:3"}},
    {"ValueBeforeAnyKey", "REGEDIT4\r\n\"a\"=\"1\"\r\n[HKEY_CURRENT_USER\\y]\r\n", false, {"QC306:2"}},
    {"LocaleInTheFirstScript", SetsLocale0407, true, {"QC307:3"}},
    // 10
    // A deleted value reads as the default 0409: the race matters to a 0407 machine only.
    {"LocaleKeyDeletedInTheFirstScript", "REGEDIT4\r\n[-HKEY_USERS\\.Default\\Control Panel]\r\n", true, {"QC307:2"},
     TwoLanguages, {"0407"}},
    {"LocaleDeletedWhereOnlyTheDefaultIsPlanned", "REGEDIT4\r\n[-HKEY_USERS\\.Default\\Control Panel]\r\n", true, {},
     TwoLanguages, {"0409"}},
    {"LocaleInTheLastScriptIsNoRace", SetsLocale0407, false, {}},
    {"CurrentUsersLocaleIsNotTheOneQuenmarReads",
     "REGEDIT4\r\n[HKEY_CURRENT_USER\\Control Panel\\International]\r\n\"Locale\"=\"00000407\"\r\n", true, {}},
    // Every locale runs [Path]: whichever value Quenmar reads, the same jobs run.
    {"OneSectionListWithALocaleScript", SetsLocale0407, true, {}, "[Path]\r\nNum=1\r\nPath1=a.exe\r\n"},
    // 15
    {"TagsThatAllNameOneSection", SetsLocale0407, true, {},
     "[OS_Language_Tag]\r\n0409=ENG\r\n0407=ENG\r\n[ENGPath]\r\nNum=1\r\nPath1=a.exe\r\n", {"0409", "0407"}},
    // A value longer than the 32 bytes Quenmar reads it into cannot be read: 0409 is taken.
    {"LocaleTooLongReadsAsTheDefault",
     "REGEDIT4\r\n[HKEY_USERS\\.DEFAULT\\Control Panel\\International]\r\n"
     "\"Locale\"=\"00000407000000000000000000000000000\"\r\n",
     true, {}, TwoLanguages, {"0409"}},
    // The Windows tests show a last line without its line end read like any other.
    {"LastLineWithoutLineEnd", "REGEDIT4\r\n[HKEY_CURRENT_USER\\y]\r\n\"a\"=\"1\"", false, {}},
    // A delete-and-recreate block whose recreating key line was forgotten.
    {"ValueUnderADeletedKey", "REGEDIT4\r\n[-HKEY_CURRENT_USER\\Software\\Demo]\r\n\"a\"=\"1\"\r\n", false,
     {"QC311:3"}},
    {"ValueUnderADeletedKeyMadeAnew",
     "REGEDIT4\r\n[-HKEY_CURRENT_USER\\Software\\Demo]\r\n[HKEY_CURRENT_USER\\Software\\Demo]\r\n\"a\"=\"1\"\r\n", false,
     {}},
    // 20
    // An empty script imports nothing, as a missing one: the same warning.
    {"EmptyScript", "", false, {"QC301:0"}},
    {"BlankLinesOnly", "\r\n \r\n", true, {"QC301:0"}},
    // Each value under the deletion it follows, not under one before a key line regedit skips.
    {"ValuesUnderDeletionsAndASkippedKey",
     "REGEDIT4\r\n[-HKEY_CURRENT_USER\\a]\r\n\"a\"=\"1\"\r\n\"b\"=\"2\"\r\n[HKLM\\x]\r\n\"c\"=\"3\"\r\n"
     "[-HKEY_CURRENT_USER\\d]\r\n\"d\"=\"4\"\r\n[HKEY_CURRENT_USER\\e]\r\n\"e\"=\"5\"\r\n",
     false, {"QC303:5", "QC311:3", "QC311:4", "QC311:8"}},
};

// Holds no state of its own: a row reaches the test through GetParam, and the rows run and fail
// independently of each other.
class RegScriptChecks : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(RegScriptChecks, ReportTheCodesAndLines)
{
    const ScriptCase& c = GetParam();
    Check::ScriptOnHost script;
    script.windowsPath = c.first ? "c:\\sysprep\\halvine.reg" : "c:\\sysprep\\quenmar.reg";
    script.shown = "sysprep/x.reg";
    // The kind must be set for the bytes to count. Left as constructed, the script is reported as
    // missing, which MissingAndFolderAreQC301 relies on.
    script.kind = Check::HostKind::File;
    script.bytes = c.script;
    // Not const, because the findings of the locale check are appended to this list before the one
    // comparison at the end.
    std::vector<Check::Finding> findings = Check::CheckRegistryScript(script);
    if (c.first) {
        const Check::CheckedFile jobList("path.ini", c.jobList);
        // The locale check gets the script already parsed, through the read member set below, and
        // not as raw bytes.
        Check::ScriptFile file{script.windowsPath, script.shown, nullptr, nullptr};
        auto read = std::make_shared<Sim::RegScript::ReadOnce>();
        // Only the parsed script is filled in; the summary stays as constructed, as this check is
        // run here without it.
        read->script = Sim::RegScript::Read(c.script);
        file.read = read;
        // The race depends on three things together: what the script does to the value, which
        // sections the job list has, and which locales are planned. The same deletion gives
        // QC307:2 when 0407 is planned and nothing when 0409 is, since a missing value reads as
        // 0409.
        for (Check::Finding& finding : Check::CheckLocaleRace(file, jobList, c.locales)) findings.push_back(finding);
    }
    EXPECT_EQ(CodesAndLines(findings), c.expected);
}

INSTANTIATE_TABLE(Rows, RegScriptChecks, ScriptCases);

// More lines of each mistake than the reader holds notes of: the findings are the first of each
// code at their lines, and the rest summed up with their full count, as when every note was held.
// The values under key lines not opened come before those under a deletion, so the QC311 ones are
// all past the reader's first notes of values skipped.
TEST(RegScriptChecksDetail, MistakesPastTheNotesHeldAreCountedInTheSum)
{
    // Taken from the reader's own limit, so the script still overruns it if that limit changes.
    // The loops below also need more than 50 of each mistake, since the first 50 lines of each
    // code are indexed directly.
    const int many = static_cast<int>(Sim::RegScript::NotesHeldPerKind) + 30;
    std::string bytes = "REGEDIT4\r\n";
    int line = 1;
    // An ordered map, so the sums built from it come out by code, QC303 first and QC311 last. They
    // are compared unsorted with the findings, which must therefore give their sums in that order
    // too.
    std::map<std::string, std::vector<int>> lines;
    // Appends one line and keeps the line count in step with it; text added past this helper would
    // shift the expected lines after it. A line added without a code is one that must give no
    // finding.
    const auto add = [&](const std::string& text, const char* code = nullptr) {
        bytes += text + "\r\n";
        ++line;
        if (code != nullptr) lines[code].push_back(line);
    };
    // These must come before the first key line, since a value counts as QC306 only while no key
    // line has been met.
    for (int i = 0; i < many; ++i) add("@=\"1\"", "QC306");
    for (int i = 0; i < many; ++i) {
        // The root lacks its last letter, so the key is not opened. The value and the stray line
        // below it are expected to give no finding of their own: the key line alone is reported.
        add("[HKEY_LOCAL_MACHIN\\k" + std::to_string(i) + "]", "QC303");
        add("\"a\"=\"1\"");
        add("x");
    }
    // Five more rounds than the loops above, so that QC304, QC305 and QC311 have a different total
    // from QC303 and QC306, and a sum that took its count from the wrong code would show.
    for (int i = 0; i < many + 5; ++i) {
        add("[-HKEY_CURRENT_USER\\d]");
        add("\"b\"=\"2\"", "QC311");
        // Opens a key again, so the two faulty values below are reported for their own text and
        // not as values under a deletion.
        add("[HKEY_CURRENT_USER\\e]");
        // The script line holds a single backslash before the q, which is the undoubled backslash
        // of QC305. The dword after it has no digits, hence QC304.
        add("\"c\"=\"\\q\"", "QC305");
        add("\"d\"=dword:", "QC304");
    }
    Check::ScriptOnHost script;
    script.windowsPath = "c:\\sysprep\\quenmar.reg";
    script.shown = "sysprep/quenmar.reg";
    script.kind = Check::HostKind::File;
    script.bytes = bytes;
    std::vector<std::string> expected;
    std::vector<std::string> sums;
    for (const auto& [code, at] : lines) {
        for (std::size_t i = 0; i < 50; ++i) expected.push_back(code + ":" + std::to_string(at[i]));
        expected.push_back(code + ":0");
        sums.push_back(code + " " + std::to_string(at.size() - 50) + " more lines like the 50 above");
    }
    // The entries were added in number order but are compared as text, where QC303:1000 comes
    // before QC303:999, so they have to be sorted again.
    std::sort(expected.begin(), expected.end());
    const std::vector<Check::Finding> findings = Check::CheckRegistryScript(script);
    EXPECT_EQ(CodesAndLines(findings), expected);
    std::vector<std::string> gotSums;
    for (const Check::Finding& finding : findings) {
        if (finding.line == 0) gotSums.push_back(std::string(Check::CodeName(finding.code)) + " " + finding.message);
    }
    EXPECT_EQ(gotSums, sums);
    // Each QC311 names the deletion just above it.
    for (const Check::Finding& finding : findings) {
        if (finding.code == Check::Code::QC311 && finding.line != 0) {
            EXPECT_NE(finding.message.find("(line " + std::to_string(finding.line - 1) + ")"), std::string::npos)
                << finding.message;
        }
    }
}

TEST(RegScriptChecksDetail, MissingAndFolderAreQC301)
{
    // The kind is left as constructed, and that is the missing case. The same object is turned
    // into the folder case further down.
    Check::ScriptOnHost script;
    script.windowsPath = "c:\\sysprep\\halvine.reg";
    script.shown = "sysprep/halvine.reg";
    script.folder = "sysprep";
    // A missing script stands at the folder that exists; a folder of its name at that folder.
    const std::vector<Check::Finding> missing = Check::CheckRegistryScript(script);
    EXPECT_EQ(CodesAndLines(missing), std::vector<std::string>{"QC301:0"});
    // An ASSERT, because the next line indexes the list and must not run on an empty one.
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].file, "sysprep");
    script.kind = Check::HostKind::Folder;
    const std::vector<Check::Finding> folder = Check::CheckRegistryScript(script);
    ASSERT_EQ(folder.size(), 1u);
    EXPECT_NE(folder[0].message.find("is a folder"), std::string::npos);
    EXPECT_EQ(folder[0].file, "sysprep/halvine.reg");
}

// The part of a script that the program's reads need is imported by dry runs after the checks
// are done with the whole: it holds the text its values are read from, in either encoding.
TEST(RegScriptChecksDetail, ThePartForTheLocaleOutlivesTheWholeScript)
{
    // Two values are called Locale, and only the one below HKEY_USERS is the program's. Its key is
    // spelled .Default but looked up as .DEFAULT, its name has a stray backslash that reading
    // drops, and its data has a doubled one that becomes single. So the text read differs from the
    // text in the file, and the part must give the right one of the two.
    const std::string text = "Windows Registry Editor Version 5.00\r\n[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n"
                             "\"Locale\"=\"00000809\"\r\n[HKEY_USERS\\.Default\\Control Panel\\International]\r\n"
                             "\"Loc\\ale\"=\"0000\\\\0407\"\r\n";
    std::string utf16 = "\xFF\xFE";
    // A zero byte after each character is enough to make UTF-16 here, since the text is plain
    // ASCII. The two bytes put in front are the little-endian mark.
    for (char c : text) utf16 += std::string{c, '\0'};
    for (const std::string& bytes : {text, utf16}) {
        auto whole = std::make_shared<Sim::RegScript::ReadOnce>();
        // The text is handed over in a shared pointer that the test does not keep, so after the
        // reset below nothing in the test holds it for the part.
        whole->script = Sim::RegScript::Read(std::make_shared<const std::string>(bytes));
        whole->summary = Sim::RegScript::Summarize(whole->script);
        const std::shared_ptr<const Sim::RegScript::ReadOnce> part = Check::ForLocale(*whole);
        // Has to come before the part is used. Were it left out, a part that still pointed into
        // the whole script would pass unnoticed.
        whole.reset();
        // The summary still counts both values of the whole script, although the part imports just
        // one of them.
        EXPECT_EQ(part->summary.values, 2);
        Sim::Registry registry;
        Sim::RegScript::Apply(part->script, registry);
        // Looked up in lower case, so this also checks that value names are matched without regard
        // to case.
        const Sim::RegistryValue* locale =
            registry.FindValue(Sim::RegistryRootKey::Users, ".DEFAULT\\Control Panel\\International", "locale");
        ASSERT_NE(locale, nullptr);
        // Ten bytes: the nine characters of 0000\0407 and the closing zero, which the literal
        // supplies as its own terminator. The result is the same for both encodings.
        EXPECT_EQ(std::string(locale->data.begin(), locale->data.end()), std::string("0000\\0407", 10));
        // The key outside the Locale's path must not have come along, which shows that the part is
        // a cut and not a copy of the whole.
        EXPECT_EQ(registry.FindKey(Sim::RegistryRootKey::LocalMachine, "Software\\Other"), nullptr);
    }
}

struct ToolRun {
    int code;
    std::string out;
    std::string err;
};

// Runs the tool inside the test process and catches both of its streams. The arguments are taken
// by value because the program's name is put in front of them.
ToolRun RunWith(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "quenmar-check");
    // Points into the strings of arguments, so it is built after the insertion, which may move
    // them, and arguments must stay unchanged until RunTool returns.
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    std::ostringstream out;
    std::ostringstream err;
    const int code = Check::RunTool(static_cast<int>(argv.size()), argv.data(), out, err);
    return {code, out.str(), err.str()};
}

// One job, so a plan that runs it has the line "  1. C:\sysprep\setup.exe". Tests look for that
// line to tell that the job list was followed, or for its absence.
constexpr char JobList[] = "[Path]\r\nNum=1\r\nPath1=C:\\sysprep\\setup.exe\r\nTitle1=setup\r\nTime1=5\r\n";
// Three values in two keys, the counts that the plan's import line is checked against. The header
// must stay the first eight characters, because the UTF-16 case cuts off exactly those and puts
// the longer header in their place.
constexpr char Halvine[] =
    "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Demo]\r\n\"Theme\"=\"dark\"\r\n\"Count\"=dword:00000003\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Demo\\Sub]\r\n@=\"x\"\r\n";
// One value in one key, so its import line also covers the singular wording.
constexpr char Quenmar[] = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Demo]\r\n\"Done\"=dword:00000001\r\n";

// Each test gets a fresh object and with it a folder of its own. Within one test the files stay
// until they are overwritten or removed, which the tests with several runs build on.
class RegScriptTool : public ::testing::Test {
protected:
    // Lays out an image on which the jobs command reports nothing when both scripts are clean. It
    // also writes path.ini, so a test with a job list of its own must write that after this call.
    void WriteImage(const std::string& halvine, const std::string& quenmar)
    {
        folder.Write("image\\sysprep\\path.ini", JobList);
        folder.Write("image\\sysprep\\setup.exe");
        // Needed for the imports: without the registry editor in the image, the plan says that
        // nothing is imported.
        folder.Write("image\\Windows\\regedit.exe");
        folder.Write("image\\sysprep\\halvine.reg", halvine);
        folder.Write("image\\sysprep\\quenmar.reg", quenmar);
    }
    TempFolder folder;
};

TEST_F(RegScriptTool, CleanAnsiAndUtf16PairsReportNothingAndThePlanShowsBothImports)
{
    for (bool utf16 : {false, true}) {
        const std::string five = "Windows Registry Editor Version 5.00";
        // Drops the eight characters of REGEDIT4 and joins the rest, which starts with the line
        // end, to the version 5 header.
        WriteImage(utf16 ? Utf16(five + std::string(Halvine).substr(8)) : Halvine,
                   utf16 ? Utf16(five + std::string(Quenmar).substr(8)) : Quenmar);
        const ToolRun run = RunWith({"jobs", "--image", folder.At("image")});
        EXPECT_EQ(run.code, 0) << run.out;
        // The line break in front keeps a count such as 10 errors from matching.
        EXPECT_NE(run.out.find("\n0 errors, 0 warnings, 0 notes"), std::string::npos) << run.out;
        const std::size_t before = run.out.find("  regedit /s c:\\sysprep\\halvine.reg: 3 values in 2 keys");
        const std::size_t job = run.out.find("  1. C:\\sysprep\\setup.exe");
        const std::size_t after = run.out.find("  regedit /s c:\\sysprep\\quenmar.reg: 1 value in 1 key");
        // Checked apart from the order below, because a text not found has the largest position
        // there is: if the last import line were missing, the order test alone would still hold.
        EXPECT_TRUE(before != std::string::npos && job != std::string::npos && after != std::string::npos) << run.out;
        EXPECT_TRUE(before < job && job < after) << run.out;
    }
}

TEST_F(RegScriptTool, JsonHasTheRegistryScripts)
{
    // The first script's only line is no header, so it is found but gives no values. QC302 is an
    // error, hence the exit code 1 asserted below.
    WriteImage("no script", Quenmar);
    const ToolRun run = RunWith({"--format", "json", "jobs", "--image", folder.At("image")});
    ASSERT_EQ(run.code, 1) << run.err;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    const nlohmann::json& scripts = report["registryScripts"];
    ASSERT_EQ(scripts.size(), 2u) << scripts.dump();
    EXPECT_EQ(scripts[0]["when"], "before");
    EXPECT_EQ(scripts[0]["command"], "regedit /s c:\\sysprep\\halvine.reg");
    EXPECT_EQ(scripts[0]["found"], true);
    EXPECT_EQ(scripts[0]["values"], 0);
    EXPECT_EQ(scripts[1]["when"], "after");
    EXPECT_EQ(scripts[1]["values"], 1);
    EXPECT_EQ(scripts[1]["keys"], 1);
    EXPECT_EQ(scripts[1]["skipped"], 0);
    EXPECT_NE(run.out.find("QC302"), std::string::npos);
    // The registry the run left: quenmar.reg's value, and the Locale value planned for.
    std::vector<std::string> registry;
    for (const nlohmann::json& value : report["registry"]) {
        registry.push_back(value["key"].get<std::string>() + "|" + value["name"].get<std::string>() + "|" +
                           std::to_string(value["type"].get<int>()) + "|" + value["data"].get<std::string>());
    }
    // Type 4 is a dword stored low byte first, so 1 is 01000000. Type 1 is text: 30 is the digit
    // 0, 34 is 4 and 39 is 9, so the data spells 00000409 with its closing zero byte.
    EXPECT_EQ(registry, (std::vector<std::string>{"HKEY_CURRENT_USER\\Software\\Demo|Done|4|01000000",
                                                  "HKEY_USERS\\.Default\\Control Panel\\International|Locale|1|"
                                                  "303030303034303900"}));
}

// halvine.reg sets the Locale: the plan for 0409 is the run that read 0409 before the import landed,
// and the registry the run left holds the script's value.
TEST_F(RegScriptTool, APlanRunsTheSectionOfTheLocalePlannedForAndTheRegistryHoldsTheScriptsValue)
{
    WriteImage(SetsLocale0407, Quenmar);
    // Replaces the job list that WriteImage has just written. [Path] runs the same program as
    // [ENGPath], so the command alone would not tell the two apart, and the section name is
    // checked as well.
    folder.Write("image\\sysprep\\path.ini",
                 "[OS_Language_Tag]\r\n0409=ENG\r\n0407=GER\r\n[ENGPath]\r\nNum=1\r\nPath1=C:\\sysprep\\e.exe\r\n"
                 "Title1=e\r\nTime1=5\r\n[GERPath]\r\nNum=1\r\nPath1=C:\\sysprep\\g.exe\r\nTitle1=g\r\nTime1=5\r\n"
                 "[Path]\r\nNum=1\r\nPath1=C:\\sysprep\\e.exe\r\nTitle1=e\r\nTime1=5\r\n");
    folder.Write("image\\sysprep\\e.exe");
    folder.Write("image\\sysprep\\g.exe");
    const ToolRun run = RunWith({"--format", "json", "jobs", "--image", folder.At("image"), "--locale", "0409"});
    const nlohmann::json report = nlohmann::json::parse(run.out);
    ASSERT_EQ(report["plans"].size(), 1u);
    EXPECT_EQ(report["plans"][0]["section"], "ENGPath");
    ASSERT_EQ(report["plans"][0]["steps"].size(), 1u);
    EXPECT_EQ(report["plans"][0]["steps"][0]["command"], "C:\\sysprep\\e.exe");
    EXPECT_EQ(report["plans"][0]["steps"][0]["found"], true);
    bool locale = false;
    for (const nlohmann::json& value : report["registry"]) {
        // The hexadecimal text spells 00000407 and the closing zero: the script's value, although
        // the plan above it was made for 0409.
        if (value["name"] == "Locale") locale = value["data"] == "303030303034303700";
    }
    EXPECT_TRUE(locale) << report["registry"].dump();
    // QC307 names both sections.
    std::string message;
    // If no QC307 is reported the message stays empty, and both searches below then fail.
    for (const nlohmann::json& finding : report["diagnostics"]) {
        if (finding["code"] == "QC307") message = finding["message"];
    }
    EXPECT_NE(message.find("[GERPath]"), std::string::npos) << message;
    EXPECT_NE(message.find("0409 [ENGPath]"), std::string::npos) << message;
}

// An empty script is a warning, as a missing one, and the plan says why nothing is imported.
TEST_F(RegScriptTool, AnEmptyScriptIsSaidToBeEmpty)
{
    WriteImage(Halvine, "");
    const ToolRun run = RunWith({"jobs", "--image", folder.At("image")});
    // A warning alone leaves the exit code at 0.
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("warning QC301: c:\\sysprep\\quenmar.reg is empty"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("quenmar.reg: nothing is imported: the file is empty"), std::string::npos) << run.out;
}

// Whatever the first script does to the Locale value (sets it, deletes it or its key, or leaves
// it), every plan runs the section of the locale planned for: Quenmar reads the value before the
// import lands (QC307 names the other section). A script of many other keys besides, which only
// the first plan's registry shows.
TEST_F(RegScriptTool, EveryPlanMeetsWhatTheFirstScriptDoesToTheLocale)
{
    // No tag names 0411, so that locale falls to [Path]. The three sections run three different
    // programs, and the command of a plan's first step therefore shows which section was picked.
    const std::string list = "[OS_Language_Tag]\r\n0409=ENG\r\n0407=GER\r\n"
                             "[ENGPath]\r\nNum=1\r\nPath1=C:\\sysprep\\eng.exe\r\nTitle1=e\r\nTime1=5\r\n"
                             "[GERPath]\r\nNum=1\r\nPath1=C:\\sysprep\\ger.exe\r\nTitle1=g\r\nTime1=5\r\n"
                             "[Path]\r\nNum=1\r\nPath1=C:\\sysprep\\none.exe\r\nTitle1=n\r\nTime1=5\r\n";
    // Stands before the Locale key in some rows and after it in others, so that its place in the
    // script makes no difference to what is listed.
    const std::string other = "[HKEY_CURRENT_USER\\Software\\Other]\r\n\"a\"=\"1\"\r\n";
    const std::string key = "[HKEY_USERS\\.DEFAULT\\Control Panel\\International]\r\n";
    struct Row {
        const char* name;
        std::string script;
        // Null in all the rows below, which means that the script's treatment of the Locale never
        // changes what a plan runs. A program set here would be expected from all three plans.
        const char* program;  // what every plan runs; null: each its own locale's
    };
    const Row rows[] = {
        {"SetsGerman", "REGEDIT4\r\n" + other + key + "\"Locale\"=\"00000407\"\r\n", nullptr},
        {"DeletesTheValue", "REGEDIT4\r\n" + key + "\"Locale\"=-\r\n" + other, nullptr},
        {"DeletesAKeyAbove", "REGEDIT4\r\n[-HKEY_USERS\\.DEFAULT\\Control Panel]\r\n" + other, nullptr},
        {"LeavesIt", "REGEDIT4\r\n" + other + key + "\"Other\"=\"x\"\r\n", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteImage(row.script, Quenmar);
        // Written after WriteImage in each round, since that call puts the single-job list back.
        folder.Write("image\\sysprep\\path.ini", list);
        for (const char* program : {"eng.exe", "ger.exe", "none.exe"}) folder.Write(std::string("image\\sysprep\\") + program);
        const ToolRun run = RunWith({"--format", "json", "jobs", "--image", folder.At("image"), "--locale", "0409",
                                     "--locale", "0407", "--locale", "0411"});
        const nlohmann::json report = nlohmann::json::parse(run.out);
        std::vector<std::string> programs;
        for (const nlohmann::json& plan : report["plans"]) {
            programs.push_back(plan["steps"][0]["command"].get<std::string>());
        }
        // In the order of the --locale arguments below which the plans are listed: 0409, 0407,
        // then 0411 with no section of its own.
        const std::vector<std::string> own = {"C:\\sysprep\\eng.exe", "C:\\sysprep\\ger.exe", "C:\\sysprep\\none.exe"};
        const std::vector<std::string> expected =
            row.program == nullptr ? own : std::vector<std::string>(3, std::string("C:\\sysprep\\") + row.program);
        EXPECT_EQ(programs, expected);
        bool otherShown = false;
        for (const nlohmann::json& value : report["registry"]) {
            otherShown = otherShown || value["key"] == "HKEY_CURRENT_USER\\Software\\Other";
        }
        EXPECT_TRUE(otherShown);
    }
}

TEST_F(RegScriptTool, ThePlanSaysNothingIsImportedWithoutTheRegistryEditor)
{
    WriteImage(Halvine, Quenmar);
    // Both scripts stay in place, so the missing editor is the one reason left for importing
    // nothing.
    std::remove(folder.At("image/Windows/regedit.exe").c_str());
    const ToolRun run = RunWith({"jobs", "--image", folder.At("image")});
    EXPECT_NE(run.out.find("halvine.reg: nothing is imported: the image has no C:\\Windows\\regedit.exe"),
              std::string::npos)
        << run.out;
}

TEST_F(RegScriptTool, TheModeFollowsThePathIniBesideTheQuenmarExeNamed)
{
    WriteImage(Halvine, Quenmar);
    folder.Write("image\\tools\\Quenmar.exe");
    // C:\tools has no path.ini, so the program named there takes the disc mode, while the jobs
    // command checks a job list. That contradiction is the QC309 error and the exit code 1.
    const ToolRun alone = RunWith({"jobs", "--image", folder.At("image"), "--exe", "C:\\tools\\Quenmar.exe"});
    EXPECT_EQ(alone.code, 1);
    EXPECT_NE(alone.out.find("error QC309"), std::string::npos) << alone.out;
    EXPECT_NE(alone.out.find("Quenmar runs the disc recovery mode and never reads the job list"), std::string::npos);
    EXPECT_EQ(alone.out.find("  1. C:\\sysprep\\setup.exe"), std::string::npos) << alone.out;

    // An empty file beside the program is enough to change the mode. The jobs themselves still
    // come from the path.ini in the sysprep folder, as the setup.exe line below shows.
    folder.Write("image\\tools\\path.ini");
    const ToolRun beside = RunWith({"jobs", "--image", folder.At("image"), "--exe", "C:\\tools\\Quenmar.exe"});
    EXPECT_EQ(beside.code, 0) << beside.out;
    EXPECT_NE(beside.out.find("  1. C:\\sysprep\\setup.exe"), std::string::npos) << beside.out;

    // No such program is in the image, which is QC310, yet its mode is still judged by its folder:
    // no path.ini is there either, so QC309 is reported as well.
    const ToolRun missing = RunWith({"jobs", "--image", folder.At("image"), "--exe", "C:\\other\\Quenmar.exe"});
    EXPECT_NE(missing.out.find("warning QC310"), std::string::npos) << missing.out;
    EXPECT_NE(missing.out.find("error QC309"), std::string::npos) << missing.out;
}

// Whenever the mode the plan shows is not the mode the command checks, QC309: the files checked are
// never read. Paths below the test's folder; "image" holds C:\sysprep\path.ini and C:\tools.
struct ModeCase : TableRow {
    // Written with short relative paths; the test turns those into full paths in its temporary
    // folder before the run.
    std::vector<std::string> arguments;
    bool mismatch;
    const char* planShows;  // a text of the plan
};

// The mode follows from whether path.ini lies beside the program, and the command says which mode
// is checked. So jobs is a mismatch without that file and discs is a mismatch with it. The plan's
// text is looked for in both cases, as the plan must show the mode the program would really take.
const ModeCase ModeCases[] = {
    {{"TheJobListBesideTheDefaultExe"}, {"jobs", "image/sysprep"}, false, "  1. C:\\sysprep\\setup.exe"},
    {{"AnExeInASubfolderWithoutPathIni"}, {"jobs", "image/sysprep", "--exe", "C:\\sysprep\\bin\\Quenmar.exe"}, true,
     "Quenmar runs the disc recovery mode and never reads the job list"},
    {{"AnExeInASubfolderWithItsPathIni"}, {"jobs", "image/sysprep", "--exe", "C:\\sysprep\\tools\\Quenmar.exe"},
     false, "  1. C:\\sysprep\\setup.exe"},
    {{"AnImagesExeWithoutPathIni"}, {"jobs", "--image", "image", "--exe", "C:\\tools\\Quenmar.exe"}, true,
     "Quenmar runs the disc recovery mode"},
    {{"DiscsOfAnImageWhoseSysprepHoldsTheJobList"}, {"discs", "--image", "image", "disc1"}, true,
     "Quenmar runs the job-list mode and asks for no disc"},
    // 5
    {{"DiscsWithASysprepFolderThatHoldsTheJobList"}, {"discs", "--sysprep", "image/sysprep", "disc1"}, true,
     "asks for no disc"},
    {{"DiscsWithASysprepFolderWithoutPathIni"}, {"discs", "--sysprep", "discsysprep", "disc1"}, false, "disc 1: "},
    {{"DiscsWithTheExeElsewhere"}, {"discs", "--image", "image", "--exe", "C:\\tools\\Quenmar.exe", "disc1"}, false,
     "disc 1: "},
    // Without the sysprep folder nothing says where Quenmar.exe lies: the disc mode is taken.
    {{"DiscsAlone"}, {"discs", "disc1"}, false, "disc 1: "},
};

class ModeCheck : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeCheck, AMismatchIsAnError)
{
    const ModeCase& c = GetParam();
    TempFolder folder;
    folder.Write("image\\sysprep\\path.ini", JobList);
    folder.Write("image\\sysprep\\setup.exe");
    // The capital P differs from the other job lists, and the row that names this folder still
    // expects the file to count. No program is written beside it: the folder alone decides the
    // mode.
    folder.Write("image\\sysprep\\tools\\Path.ini");
    // A program without a path.ini beside it, although the folder above has one. The row that
    // names it expects a mismatch, so the folder above must not be consulted.
    folder.Write("image\\sysprep\\bin\\Quenmar.exe");
    folder.Write("image\\tools\\Quenmar.exe");
    folder.Write("image\\Windows\\regedit.exe");
    // A sysprep folder without path.ini, which leaves the disc mode in force.
    folder.Write("discsysprep\\halvine.reg", Halvine);
    folder.Write("disc1\\bin\\Plinder.exe");
    folder.Write("disc1\\bin\\OrvaneBrimvale\\Brimvale.exe");
    std::vector<std::string> arguments = c.arguments;
    for (std::string& argument : arguments) {
        if (argument.rfind("image", 0) == 0 || argument == "disc1" || argument == "discsysprep") {
            argument = folder.At(argument);
        }
    }
    const ToolRun run = RunWith(arguments);
    // Compares in both directions, so a QC309 without a mismatch fails too. The exit code is not
    // checked, since other findings may set it.
    EXPECT_EQ(run.out.find("error QC309") != std::string::npos, c.mismatch) << run.out << run.err;
    EXPECT_NE(run.out.find(c.planShows), std::string::npos) << run.out;
}

INSTANTIATE_TABLE(Rows, ModeCheck, ModeCases);

// A folder where a script should be: the finding and the plan both say it is a folder; a missing
// script is missing in both.
TEST_F(RegScriptTool, AFolderForAScriptIsAFolderInTheFindingAndThePlan)
{
    WriteImage(Halvine, Quenmar);
    // The file has to go first, because a folder cannot be made under a name that is taken.
    std::filesystem::remove(folder.At("image\\sysprep\\halvine.reg"));
    folder.MakeFolder("image\\sysprep\\halvine.reg");
    std::filesystem::remove(folder.At("image\\sysprep\\quenmar.reg"));
    const ToolRun run = RunWith({"jobs", "--image", folder.At("image")});
    EXPECT_NE(run.out.find("warning QC301: c:\\sysprep\\halvine.reg is a folder"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("nothing is imported: c:\\sysprep\\halvine.reg is a folder"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("QC301: c:\\sysprep\\quenmar.reg is missing"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("nothing is imported: the file is missing"), std::string::npos) << run.out;
}

TEST_F(RegScriptTool, DiscsCheckTheScriptsOnlyWhenTold)
{
    // The last script has an abbreviated root, so a QC303 shows whether the scripts were looked
    // at.
    WriteImage(Halvine, "REGEDIT4\r\n[HKCU\\x]\r\n");
    folder.MakeFolder("disc1");
    const ToolRun without = RunWith({"discs", folder.At("disc1")});
    EXPECT_NE(without.out.find("note: the registry scripts were not checked"), std::string::npos) << without.out;
    // The shortened code covers QC300 to QC309 at once, so none of those may appear in the output.
    EXPECT_EQ(without.out.find("QC30"), std::string::npos) << without.out;
    const ToolRun with = RunWith({"discs", "--sysprep", folder.At("image/sysprep"), folder.At("disc1")});
    EXPECT_NE(with.out.find("error QC303"), std::string::npos) << with.out;
    EXPECT_NE(with.out.find("regedit /s c:\\sysprep\\halvine.reg: 3 values in 2 keys"), std::string::npos) << with.out;
    const ToolRun image = RunWith({"--format", "json", "discs", "--image", folder.At("image"), folder.At("disc1")});
    EXPECT_EQ(nlohmann::json::parse(image.out)["registryScripts"].size(), 2u);
}

TEST_F(RegScriptTool, ADiscSetWithAPathIniBesideQuenmarExeIsNeverAskedFor)
{
    // Makes the job-list mode the one in force, so the plan must show no disc line, but it still
    // lists the registry imports.
    WriteImage(Halvine, Quenmar);  // the image's C:\sysprep holds path.ini
    folder.MakeFolder("disc1");
    const ToolRun run = RunWith({"discs", "--image", folder.At("image"), folder.At("disc1")});
    EXPECT_NE(run.out.find("Quenmar runs the job-list mode and asks for no disc"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("disc 1: "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("regedit /s c:\\sysprep\\quenmar.reg: 1 value in 1 key"), std::string::npos) << run.out;

    // Naming a program in a folder without path.ini turns the same image and disc back to the disc
    // mode, and the mismatch goes away.
    folder.Write("image\\tools\\Quenmar.exe");
    const ToolRun elsewhere =
        RunWith({"discs", "--image", folder.At("image"), "--exe", "C:\\tools\\Quenmar.exe", folder.At("disc1")});
    EXPECT_EQ(elsewhere.out.find("asks for no disc"), std::string::npos) << elsewhere.out;
    EXPECT_EQ(elsewhere.out.find("QC309"), std::string::npos) << elsewhere.out;
    EXPECT_NE(elsewhere.out.find("disc 1: "), std::string::npos) << elsewhere.out;
    const ToolRun missing =
        RunWith({"discs", "--image", folder.At("image"), "--exe", "C:\\other\\Quenmar.exe", folder.At("disc1")});
    EXPECT_NE(missing.out.find("warning QC310"), std::string::npos) << missing.out;
}

TEST_F(RegScriptTool, BinaryEnormousOrFolderScriptsGiveAFindingNeverACrash)
{
    std::string binary;
    // 37 is odd, so the products run through all 256 byte values before they repeat, zero bytes
    // included, and the 4096 bytes hold each value 16 times. The text starts with a zero byte and
    // so has no header.
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 37) & 0xFF);
    // Starts with a good header and key, so that the values are what gets reported. Each line
    // added is 14 bytes, which makes about 2.4 million malformed values in 32 MiB.
    std::string enormous = "REGEDIT4\r\n[HKEY_CURRENT_USER\\y]\r\n";
    while (enormous.size() < 32u * 1024 * 1024) enormous += "\"v\"=dword:zz\r\n";
    const struct {
        const char* what;
        std::string bytes;
        const char* code;
    } rows[] = {{"binary", binary, "QC302"}, {"enormous", enormous, "QC304"}};
    for (const auto& row : rows) {
        WriteImage(row.bytes, Quenmar);
        const ToolRun run = RunWith({"--format", "json", "jobs", "--image", folder.At("image")});
        ASSERT_EQ(run.code, 1) << row.what << run.err;
        const nlohmann::json report = nlohmann::json::parse(run.out);
        EXPECT_EQ(report["diagnostics"][0]["code"], row.code) << row.what;
        // Keeps the report short however many lines are wrong: 50 findings of a code and their sum
        // make 51, which leaves room for one more.
        EXPECT_LE(report["diagnostics"].size(), 52u) << row.what;
    }
    // Puts ordinary scripts back after the enormous one; the first is then replaced by a folder of
    // the same name.
    WriteImage(Halvine, Quenmar);
    std::remove(folder.At("image/sysprep/halvine.reg").c_str());
    folder.MakeFolder("image\\sysprep\\halvine.reg");
    const ToolRun run = RunWith({"jobs", "--image", folder.At("image")});
    // A folder in the script's place is only a warning, so the run still ends with 0.
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("warning QC301"), std::string::npos) << run.out;
}

}  // namespace
