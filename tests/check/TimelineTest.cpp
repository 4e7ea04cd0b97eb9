// The timeline of the plans: what each kind of job, disc step and finding is drawn as, and the
// --timeline option of both commands.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Codes.h"
#include "SimFixture.h"
#include "TempFolder.h"
#include "Timeline.h"
#include "Tool.h"

namespace {

using Check::JobPlan;
using Check::JobStep;
using Check::Report;

// The element of this id: its class and the text of its <title>; empty when there is none.
struct Element {
    std::string kind;
    std::string title;
};

Element Find(const std::string& svg, const std::string& id)
{
    const std::size_t at = svg.find(" id=\"" + id + "\"");
    if (at == std::string::npos) return {};
    const std::size_t open = svg.rfind('<', at);
    const std::size_t kindAt = svg.find("class=\"", open);
    Element element;
    if (kindAt != std::string::npos && kindAt < at) {
        element.kind = svg.substr(kindAt + 7, svg.find('"', kindAt + 7) - kindAt - 7);
    }
    const std::size_t title = svg.find("<title>", at);
    if (title != std::string::npos) element.title = svg.substr(title + 7, svg.find("</title>", title) - title - 7);
    return element;
}

JobStep Job(int number, std::string command, std::optional<double> limit, unsigned watch, std::vector<int> lines,
            std::optional<bool> found = true)
{
    JobStep step;
    step.job = number;
    step.command = std::move(command);
    step.program = "C:\\sysprep\\setup.exe";
    step.found = found;
    step.title = "setup";
    step.limitSeconds = limit;
    step.watchSeconds = watch;
    step.keyLines = std::move(lines);
    return step;
}

JobPlan Plan(std::vector<JobStep> steps)
{
    JobPlan plan;
    plan.locale = "0409";
    plan.section = "ENGPath";
    plan.jobList = "images/sysprep/path.ini";
    plan.steps = std::move(steps);
    Check::ScriptRun before;
    before.when = Check::ScriptWhen::Before;
    before.command = "regedit /s c:\\sysprep\\halvine.reg";
    before.file = "images/sysprep/halvine.reg";
    before.found = true;
    before.values = 1;
    before.keys = 1;
    Check::ScriptRun after = before;
    after.when = Check::ScriptWhen::After;
    after.command = "regedit /s c:\\sysprep\\quenmar.reg";
    after.file = "images/sysprep/quenmar.reg";
    plan.scripts = {before, after};
    return plan;
}

Check::Finding Error(Check::Code code, const std::string& file, int line, const std::string& message)
{
    return {code, Check::RowOf(code).severity, file, line, message, "fix it"};
}

Check::DiscPlan DiscsWithPrompt()
{
    Check::DiscPlan plan;
    Check::DiscStep program;
    program.kind = Check::DiscStep::Kind::Command;
    program.disc = 1;
    program.command = "\"D:\\bin\\Plinder.exe\" -RECOVER";
    program.program = "D:\\bin\\Plinder.exe";
    program.found = true;
    program.fromDisc = 1;
    Check::DiscStep prompt;
    prompt.kind = Check::DiscStep::Kind::Prompt;
    prompt.disc = 2;
    prompt.caption = "Recovery";
    // Windows-1252: "Insérez le disque 2 <Pilotes & outils>".
    prompt.text = "Ins\xE9rez le disque 2 <Pilotes & outils>";
    prompt.answer = Check::PromptAnswer::Ok;
    prompt.inserted = 2;
    Check::DiscStep setup = program;
    setup.disc = 2;
    setup.fromDisc = 2;
    setup.command = "D:\\apps\\setup.exe";
    setup.program = "D:\\apps\\setup.exe";
    plan.steps = {program, prompt, setup};
    plan.discSetFile = "disc1/bin/Wexmoor.ini";
    plan.sources = {{"disc1", {4}}, {"disc2", {5, 6}}};
    return plan;
}

struct Expected {
    std::string id;
    std::string kind;
    std::vector<std::string> inTitle;
};

struct TimelineRow : TableRow {
    std::function<Report()> report;
    std::vector<Expected> elements;
    std::vector<std::string> inPicture;  // texts the picture must hold anywhere
    std::vector<std::string> notInPicture;
};

const TimelineRow Rows[] = {
    // Row 0. The jobs after one without a limit count from its end, in a row of their own.
    {{"UnlimitedJob"},
     [] {
         Report report;
         report.jobPlans = {Plan({Job(1, "setup.exe /a", 120, 120, {4, 5, 6}), Job(2, "setup.exe /b", std::nullopt, 120, {7, 8, 9}),
                                  Job(3, "setup.exe /c", 65, 120, {10, 11, 12})})};
         return report;
     },
     {{"lane1-job1", "job", {"job 1: setup.exe /a", "limit: 120 s (2 min)", "watch: 120 s (2 min)", "at Quenmar's start"}},
      {"lane1-job2", "job no-limit", {"limit: none (it waits until the job's process ends)", "watch: 120 s",
                                      "starts at the latest 4 min after Quenmar's start"}},
      {"lane1-job3", "job", {"limit: 65 s (1 min 5 s)", "starts at the latest 2 min after job 2's end"}}},
     {"after job 2 ends", "job 2: no limit", "url(#no-limit)"},
     {}},
    // A job whose program is not there is skipped, with its error finding on it; a finding at a
    // line of another job's keys, or of the same file's other lines, is not.
    {{"SkippedJobWithItsError"},
     [] {
         Report report;
         report.jobPlans = {Plan({Job(1, "missing.exe /s", std::nullopt, 0, {4, 5, 6}, false), Job(2, "setup.exe", 65, 120, {7, 8, 9})})};
         report.findings = {Error(Check::Code::QC107, "images/sysprep/path.ini", 4, "the program of Path1 is not there"),
                            Error(Check::Code::QC113, "images/sysprep/path.ini", 2, "the tag names no section")};
         return report;
     },
     {{"lane1-job1", "job skipped", {"limit: none (the job is skipped)", "watch: 0 s", "program NOT FOUND", "error QC107: the program of Path1"}},
      {"lane1-job2", "job", {"starts at the latest at Quenmar's start"}}},
     {"1 error about no job, disc or script drawn here", "error QC113: the tag names no section"},
     {}},
    // Findings named with backslashes, as QuenmarCheck.exe writes them, are placed all the same;
    // warnings are not marked; an error of a registry script goes on its mark.
    {{"FindingsInWindowsStyle"},
     [] {
         Report report;
         report.jobPlans = {Plan({Job(1, "setup.exe", 65, 120, {4, 5, 6})})};
         report.findings = {Error(Check::Code::QC101, "images\\sysprep\\path.ini", 5, "Title1=Setup holds capital letters"),
                            Error(Check::Code::QC110, "images\\sysprep\\path.ini", 6, "Time1=5m is not a plain number"),
                            Error(Check::Code::QC304, "images\\sysprep\\quenmar.reg", 4, "a value line that regedit cannot read")};
         report.findings[1].severity = Check::Severity::Warning;
         return report;
     },
     {{"lane1-job1", "job", {"error QC101: Title1=Setup"}},
      {"lane1-script1", "script", {"before the mode: regedit /s c:\\sysprep\\halvine.reg", "1 value in 1 key"}},
      {"lane1-script2", "script", {"after the mode", "error QC304"}}},
     {},
     {"QC110", "about no job"}},
    // The disc plan: a prompt is a mark with its text, decoded from the code page, on hover; each
    // disc a band; an error finding at a disc's key on that disc's band.
    {{"DiscPlanWithPrompt"},
     [] {
         Report report;
         report.discPlan = DiscsWithPrompt();
         report.findings = {Error(Check::Code::QC202, "disc1/bin/Wexmoor.ini", 5, "Setup2 holds arguments")};
         return report;
     },
     {{"step1", "program", {"disc 1: starts \"D:\\bin\\Plinder.exe\" -RECOVER", "limit: none"}},
      {"step2", "prompt", {"disc 2: asks [Recovery] \"Ins\xC3\xA9rez le disque 2 &lt;Pilotes &amp; outils&gt;\"", "answer: disc 2 put in, OK"}},
      {"disc1", "disc", {"disc 1"}},
      {"disc2", "disc", {"disc 2\nerror QC202: Setup2 holds arguments"}}},
     {"the person's answer time at a prompt is not counted", "Plinder.exe -RECOVER"},
     {"Ins\xE9rez", "about no job"}},
    // A limit that wrapped in 32 bits is not whole seconds: shown rounded up, as the JSON gives it.
    {{"WrappedLimitRoundedUp"},
     [] {
         Report report;
         report.jobPlans = {Plan({Job(1, "setup.exe", 59.704, 120, {4, 5, 6}), Job(2, "setup.exe /b", 65, 120, {7, 8, 9})})};
         return report;
     },
     {{"lane1-job1", "job", {"limit: 60 s (1 min)"}}, {"lane1-job2", "job", {"starts at the latest 3 min after Quenmar's start"}}},
     {},
     {}},
    // A Quenmar.exe without a Path.ini beside it runs no job: the lane says why and draws none,
    // with the two registry scripts all the same.
    {{"NoJobListMode"},
     [] {
         Report report;
         report.jobPlans = {Plan({})};
         report.jobPlans[0].discMode = true;
         report.jobPlans[0].problem = "no Path.ini beside C:\\tools\\Quenmar.exe: Quenmar runs the disc recovery mode";
         return report;
     },
     {{"lane1-script1", "script", {"before the mode"}}, {"lane1-script2", "script", {"after the mode"}}},
     {">no Path.ini beside C:\\tools\\Quenmar.exe: Quenmar runs the disc recovery mode<"},
     {"lane1-job"}},
    // A UTF-8 job list may hold U+FFFE, which XML does not allow: it is drawn as U+FFFD.
    {{"CharacterThatXmlRefuses"},
     [] {
         Report report;
         report.codePage = 65001;
         report.jobPlans = {Plan({Job(1, "setup.exe /name=\xEF\xBF\xBE", 65, 120, {4, 5, 6})})};
         return report;
     },
     {{"lane1-job1", "job", {"job 1: setup.exe /name=\xEF\xBF\xBD"}}},
     {},
     {"\xEF\xBF\xBE"}},
};

class Timeline : public ::testing::TestWithParam<TimelineRow> {};

TEST_P(Timeline, DrawsEachKindAsItIs)
{
    const TimelineRow& row = GetParam();
    const std::string svg = Check::TimelineSvg(row.report());
    EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
    for (const Expected& expected : row.elements) {
        const Element element = Find(svg, expected.id);
        EXPECT_EQ(element.kind, expected.kind) << expected.id << "\n" << svg;
        for (const std::string& text : expected.inTitle) {
            EXPECT_NE(element.title.find(text), std::string::npos) << expected.id << ": no \"" << text << "\" in\n" << element.title;
        }
    }
    for (const std::string& text : row.inPicture) EXPECT_NE(svg.find(text), std::string::npos) << "no \"" << text << "\"\n" << svg;
    for (const std::string& text : row.notInPicture) EXPECT_EQ(svg.find(text), std::string::npos) << "\"" << text << "\"\n" << svg;
    // Nothing is fetched or run: no script, no link, no font but the generic family.
    for (const char* outside : {"<script", "href", "@import", "url(http", "<image", "<foreignObject"}) {
        EXPECT_EQ(svg.find(outside), std::string::npos) << outside;
    }
    std::size_t families = 0;
    for (std::size_t at = svg.find("font-family"); at != std::string::npos; at = svg.find("font-family", at + 1)) ++families;
    EXPECT_EQ(families, 1u);
    EXPECT_NE(svg.find("font-family=\"sans-serif\""), std::string::npos);
}

INSTANTIATE_TABLE(Rows, Timeline, Rows);

// The axis's ticks fit the longest row: seconds, minutes or hours.
TEST(TimelineAxis, TicksInTheUnitThatFits)
{
    const struct {
        double limit;
        std::vector<std::string> ticks;
        std::vector<std::string> absent;
    } cases[] = {
        {10, {">30 s<", ">2 min<"}, {">1 h<"}},              // 10 s + 120 s of watch
        {1800, {">10 min<", ">30 min<"}, {">1 h<", " s<"}},  // 32 min
        {4000, {">1 h<", ">30 min<"}, {">2 h<"}},            // 1 h 8 min
        {4294060, {">10 d<", ">50 d<"}, {" h<"}},            // the longest 32-bit wait: 49 d 17 h
    };
    for (const auto& c : cases) {
        Report report;
        report.jobPlans = {Plan({Job(1, "setup.exe", c.limit, 120, {})})};
        const std::string svg = Check::TimelineSvg(report);
        const std::string axis = svg.substr(svg.find("<g class=\"axis\">"), svg.find("</g>", svg.find("<g class=\"axis\">")) -
                                                                                 svg.find("<g class=\"axis\">"));
        for (const std::string& tick : c.ticks) EXPECT_NE(axis.find(tick), std::string::npos) << c.limit << ": " << tick << "\n" << axis;
        for (const std::string& tick : c.absent) EXPECT_EQ(axis.find(tick), std::string::npos) << c.limit << ": " << tick << "\n" << axis;
    }
}

std::string Contents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// --timeline on both commands: the picture beside the report in whatever form, and a file that
// cannot be written is exit code 2 with nothing on the output.
TEST(TimelineOption, WritesThePictureBesideTheReport)
{
    TempFolder folder;
    folder.Write("sysprep/path.ini", "[Path]\r\nNum=1\r\nPath1=setup.exe\r\nTitle1=setup\r\nTime1=5\r\n");
    folder.Write("sysprep/setup.exe");
    folder.Write("disc1/bin/Wexmoor.ini", "[Recovery]\r\nCDCount=1\r\nSetup1=setup.exe\r\n");
    folder.Write("disc1/setup.exe");
    const auto run = [](std::vector<std::string> arguments, std::string& out, std::string& err) {
        arguments.insert(arguments.begin(), "quenmar-check");
        std::vector<const char*> argv;
        for (const std::string& argument : arguments) argv.push_back(argument.c_str());
        std::ostringstream outText;
        std::ostringstream errText;
        const int code = Check::RunTool(static_cast<int>(argv.size()), argv.data(), outText, errText);
        out = outText.str();
        err = errText.str();
        return code;
    };
    const std::string picture = folder.At("plan.svg");
    for (const std::vector<std::string>& command : {std::vector<std::string>{"jobs", folder.At("sysprep")},
                                                    std::vector<std::string>{"discs", folder.At("disc1")}}) {
        for (const char* format : {"text", "json", "sarif", "msbuild"}) {
            std::string plain;
            std::string out;
            std::string err;
            std::vector<std::string> arguments = command;
            arguments.insert(arguments.end(), {"--format", format});
            ASSERT_EQ(run(arguments, plain, err), 0) << err;
            std::remove(picture.c_str());
            arguments.insert(arguments.end(), {"--timeline", picture});
            ASSERT_EQ(run(arguments, out, err), 0) << command[0] << " " << format << ": " << err;
            EXPECT_EQ(out, plain) << command[0] << " " << format;
            const std::string svg = Contents(picture);
            EXPECT_NE(svg.find(command[0] == "jobs" ? "id=\"lane1-job1\"" : "id=\"step1\""), std::string::npos)
                << command[0] << " " << format << "\n" << svg;
        }
    }
    std::string out;
    std::string err;
    EXPECT_EQ(run({"jobs", folder.At("sysprep"), "--timeline", folder.At("no such folder/plan.svg")}, out, err), 2);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("cannot write the timeline " + folder.At("no such folder/plan.svg")), std::string::npos) << err;
}

// The dry runs say which lines and folders are each job's and disc's: an error found there is
// marked on that job or disc, in every lane whose section it is in.
TEST(TimelineOption, MarksEachErrorOnWhatItIsAbout)
{
    TempFolder folder;
    folder.Write("sysprep/path.ini",
                 "[OS_Language_Tag]\r\n0409=ENG\r\n0407=ENG\r\n[ENGPath]\r\nNum=2\r\nPath1=setup.exe\r\nTitle1=setup\r\n"
                 "Time1=5\r\nPath2=setup.exe /b\r\nTitle2=Setup\r\nTime2=5\r\n[Path]\r\nNum=1\r\nPath1=C:\\sysprep\\gone.exe\r\n");
    folder.Write("sysprep/setup.exe");
    folder.Write("disc1/bin/Wexmoor.ini", "[Recovery]\r\nCDCount=2\r\nSetup2=setup.exe /s\r\n");
    folder.MakeFolder("disc2");
    const std::string picture = folder.At("plan.svg");
    const auto draw = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "quenmar-check");
        arguments.insert(arguments.end(), {"--timeline", picture});
        std::vector<const char*> argv;
        for (const std::string& argument : arguments) argv.push_back(argument.c_str());
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(Check::RunTool(static_cast<int>(argv.size()), argv.data(), out, err), 1) << out.str() << err.str();
        return Contents(picture);
    };
    const std::string jobs = draw({"jobs", folder.At("sysprep"), "--locale", "0409", "--locale", "0407", "--locale", "0411"});
    for (const char* job : {"lane1-job2", "lane2-job2"}) {
        EXPECT_NE(Find(jobs, job).title.find("error QC101: Title2=Setup"), std::string::npos) << job << "\n" << jobs;
    }
    EXPECT_EQ(Find(jobs, "lane1-job1").title.find("error"), std::string::npos) << Find(jobs, "lane1-job1").title;
    EXPECT_EQ(Find(jobs, "lane3-job1").kind, "job skipped");
    EXPECT_NE(Find(jobs, "lane3-job1").title.find("error QC107"), std::string::npos) << Find(jobs, "lane3-job1").title;

    const std::string discs = draw({"discs", folder.At("disc1"), folder.At("disc2")});
    EXPECT_NE(Find(discs, "disc1").title.find("error QC204: disc 1 runs the default chain"), std::string::npos)
        << Find(discs, "disc1").title;
    EXPECT_NE(Find(discs, "disc2").title.find("error QC202"), std::string::npos) << Find(discs, "disc2").title;
    EXPECT_EQ(Find(discs, "disc2").title.find("QC204: disc 1"), std::string::npos) << Find(discs, "disc2").title;
}

}  // namespace
