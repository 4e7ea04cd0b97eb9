// The SVG timeline of a report's plans: the layout of the lanes, then the drawing.
#include "Timeline.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "CodePages.h"
#include "CommandLine.h"
#include "Paths.h"

namespace Check {

namespace {

// Positions are whole tenths of a pixel, written without floating-point formatting, which the C
// run-times of the two builds do not round alike; times are whole milliseconds, and positions are
// worked out from them in integers, as the i686 build's x87 arithmetic could round otherwise.
using Tenths = long long;
using Ms = long long;

// One pixel counted in tenths. Lengths are written as a number times Px, so 7 * Px is 70 and Num
// turns it back into "7"; a length without the factor would come out ten times too small.
constexpr Tenths Px = 10;
constexpr Tenths Width = 960 * Px;
// The 214 pixels left of the plot hold the lane headings, section names and row captions. The plot
// then ends at 930, and the 30 pixels after it take the arrow of an open-ended bar, which reaches
// 14 pixels past PlotRight.
constexpr Tenths PlotLeft = 214 * Px;
constexpr Tenths PlotWidth = 716 * Px;
constexpr Tenths PlotRight = PlotLeft + PlotWidth;
constexpr Tenths AxisY = 50 * Px;
constexpr Tenths FirstLaneY = 58 * Px;
// A row holds its marks from 3 to 15 pixels and its bars from 18 to 36, so neither band touches
// the other or the next row. Changing one of these sizes means checking the sum again.
constexpr Tenths RowHeight = 40 * Px;
constexpr Tenths LanePadding = 8 * Px;
// Within a row: the band of marks (skipped jobs, scripts, disc labels), then the band of bars.
constexpr Tenths MarkTop = 3 * Px;
constexpr Tenths MarkSize = 12 * Px;
constexpr Tenths BarTop = 18 * Px;
constexpr Tenths BarHeight = 18 * Px;
// A disc plan's axis: a program takes three steps of the order, a mark one; at most this wide.
constexpr Ms ProgramUnits = 3000;
// Units of order, not time: a program and a prompt in a row take 3000 + 1000 units. They share the
// type Ms so that Shape and Drawing::X serve both kinds of lane.
constexpr Ms MarkUnits = 1000;
// TimelineSvg turns this into a least span of 7160 * 1000 / 560 = 12785 units, so a short disc
// plan is not stretched over the whole plot: a mark's step stays within 56 pixels and a program's
// within 168.
constexpr Tenths MaxUnit = 56 * Px;
// The discs' steps start a little after the registry script's mark, and end before the last one.
constexpr Ms DiscMargin = 500;

// Okabe and Ito's colours, which readers with any common colour-vision deficiency tell apart;
// each kind also differs in lightness or shape, so that a print in grey keeps them apart.
constexpr char WaitColour[] = "#0072B2";     // blue
constexpr char WatchColour[] = "#56B4E9";    // sky blue, lighter
constexpr char NoLimitColour[] = "#E69F00";  // orange
constexpr char ScriptColour[] = "#009E73";   // bluish green
constexpr char PromptColour[] = "#CC79A7";   // reddish purple
constexpr char ErrorColour[] = "#D55E00";    // vermilion
constexpr char SkippedColour[] = "#595959";  // grey
constexpr char InkColour[] = "#1A1A1A";
constexpr char GridColour[] = "#D9D9D9";
constexpr char BandColour[] = "#F2F2F2";

// Writes tenths as a decimal number without a needless fraction: 2145 gives "214.5", 2140 gives
// "214" and -5 gives "-0.5".
std::string Num(Tenths value)
{
    const bool negative = value < 0;
    // The sign is taken off in unsigned arithmetic, because negating the lowest long long would
    // overflow. It also keeps the minus sign for values between -9 and -1, whose whole part is 0.
    const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                                  : static_cast<unsigned long long>(value);
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / 10);
    if (magnitude % 10 != 0) text += "." + std::to_string(magnitude % 10);
    return text;
}

// One code point of UTF-8 text and its length; U+FFFD for a byte of no valid sequence.
char32_t NextCharacter(std::string_view text, std::size_t at, std::size_t& length)
{
    // The caller must pass `at` below text.size(), since this byte is read unchecked.
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    // The length stays 1 on every failing path, so a caller that adds it resumes at the very next
    // byte and moves on even through broken text.
    length = 1;
    if (lead < 0x80) return lead;
    std::size_t more = 0;
    char32_t c = 0;
    // C0 and C1 are left out because they could only start an overlong form of an ASCII character.
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        c = lead & 0x07;
    } else {
        return 0xFFFD;
    }
    // at + more is the index of the sequence's last byte, so a sequence cut off by the end of the
    // text is refused before its missing bytes are read.
    if (at + more >= text.size()) return 0xFFFD;
    for (std::size_t i = 1; i <= more; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (next & 0x3F);
    }
    // The least value that needs this many bytes. E0 80 80 decodes to 0, below 0x800, and is
    // refused as overlong; F4 90 80 80 gives 0x110000 and ED A0 80 gives the surrogate 0xD800,
    // which the next test refuses.
    const char32_t least = more == 1 ? 0x80 : more == 2 ? 0x800 : 0x10000;
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xFFFD;
    length = more + 1;
    return c;
}

// Text for an XML element (every attribute is the program's own): the markup characters as
// references, and every character that XML 1.0 does not allow (the report's texts escape control
// characters already, but a UTF-8 job list can hold U+FFFE) as U+FFFD.
std::string Xml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 1;
        const char32_t c = NextCharacter(text, at, length);
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                             (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
        // A length of 1 with U+FFFD means a broken byte, which must not be copied. A real U+FFFD
        // in the text has length 3 and is copied below with the same result. A disallowed
        // character such as U+FFFE is replaced whole, as `at` moves on by its full length.
        if (!allowed || (c == 0xFFFD && length == 1)) {
            out += "\xEF\xBF\xBD";
        } else if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else {
            out.append(text.substr(at, length));
        }
        at += length;
    }
    return out;
}

// At most `most` characters of UTF-8 text, with "..." when cut.
std::string Cut(const std::string& text, std::size_t most)
{
    // `at` moves by whole characters, so the cut does not split a UTF-8 sequence. The dots come on
    // top of the limit: "abcdef" cut at 3 gives "abc...", while a text of exactly 3 characters is
    // returned unchanged.
    std::size_t at = 0;
    std::size_t count = 0;
    while (at < text.size() && count < most) {
        std::size_t length = 1;
        NextCharacter(text, at, length);
        at += length;
        ++count;
    }
    return at < text.size() ? text.substr(0, at) + "..." : text;
}

// Whole seconds as a person reads them: "45 s", "2 min", "1 h 5 min 3 s", "49 d 17 h 1 min".
std::string Readable(unsigned long long seconds)
{
    // Needed because the parts below leave out zeros, so 0 would otherwise give an empty text.
    if (seconds == 0) return "0 s";
    std::string text;
    // Appends one unit, with a space before it unless it is the first. 7200 seconds give only "2
    // h", as the days, minutes and seconds are all 0; 90061 give "1 d 1 h 1 min 1 s".
    const auto part = [&](unsigned long long value, const char* unit) {
        if (value == 0) return;
        text += (text.empty() ? "" : " ") + std::to_string(value) + " " + unit;
    };
    part(seconds / 86400, "d");
    part(seconds / 3600 % 24, "h");
    part(seconds / 60 % 60, "min");
    part(seconds % 60, "s");
    return text;
}

// Seconds as whole milliseconds. A limit is whole milliseconds divided by 1000, so this is exact
// in any precision. Capped far beyond any limit a 32-bit wait has, so that the sums of twenty
// jobs and the positions made from them stay well inside 64 bits.
Ms ToMs(double seconds)
{
    // The cap makes at most 1e12 ms of one value, and X multiplies a time by 2 * PlotWidth, which
    // is 14320: about 1.4e16, far below the 9.2e18 a long long holds. Zero, negative and
    // not-a-number seconds give 0, since they fail the test for being above 0.
    constexpr double Most = 1e9;
    return seconds > 0 ? static_cast<Ms>(std::llround(std::min(seconds, Most) * 1000)) : 0;
}

// Rounds up for times that are not negative: 1 ms gives 1 s, 1000 ms give 1 s and 1001 ms give 2
// s, so a stated limit is not shorter than the real one.
unsigned long long SecondsUp(Ms ms) { return static_cast<unsigned long long>((ms + 999) / 1000); }

// "300 s (5 min)"; the seconds rounded up, as the JSON report gives them.
std::string Duration(Ms ms)
{
    // The reading in brackets starts at one minute, below which it would repeat the seconds: 59 s
    // stays "59 s", and 60 s becomes "60 s (1 min)".
    const unsigned long long whole = SecondsUp(ms);
    return std::to_string(whole) + " s" + (whole >= 60 ? " (" + Readable(whole) + ")" : std::string());
}

// Changes its own copy and nothing but the slashes, so the comparison in SameFile still tells
// upper and lower case apart.
std::string SameSlashes(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The same file as a finding names it, whichever slash the report's style wrote.
bool SameFile(const std::string& a, const std::string& b) { return !a.empty() && SameSlashes(a) == SameSlashes(b); }

// Something drawn in a lane: a bar, a mark or a band behind a disc's steps.
struct Shape {
    enum class Kind { Wait, Watch, NoLimit, Skipped, Program, Prompt, ErrorBox, DiscBand } kind = Kind::Wait;
    // Index into the lane's rowEnds and into the mark cursors that DrawItem is given, so it must
    // be below the lane's number of rows.
    std::size_t row = 0;
    // `from` and `to` are milliseconds since the row's start in a job lane, and units of order in
    // the disc lane. They are equal for a skipped job and for a wait with no limit, whose drawn
    // width does not come from them.
    Ms from = 0;
    Ms to = 0;
    // Text drawn with the shape: a job's number, a program's label or a disc's name. It is empty
    // for shapes that carry no words.
    std::string label;
};

// One job, disc or script with what it shows on hover and its error findings.
struct Item {
    // Written into the SVG as it stands, like `kind`, so both must be built from fixed words and
    // numbers. Text from the report belongs in `title`, which Drawing::Title escapes.
    std::string id;
    std::string kind;  // the class: "job", "job no-limit", "job skipped", "disc", "prompt"...
    std::string title;
    std::vector<std::string> errors;
    // Drawn in this order, later shapes over earlier ones. The item of a disc holds its band as
    // its first shape, which DiscLane widens step by step.
    std::vector<Shape> shapes;
};

// Registry scripts are kept apart from the items because the place of one at the end depends on
// where the skipped marks of its row stop, which is known only after the items are drawn.
struct ScriptMark {
    std::string title;
    std::vector<std::string> errors;
    bool atEnd = false;
};

struct Lane {
    std::string heading;  // "locale 0409"
    std::string section;  // "[ENGPath]"
    std::string title;
    // rowCaptions and rowEnds grow together, one entry a row. A lane starts with one row without a
    // caption; JobLane adds another after each job that has no limit.
    std::vector<std::string> rowCaptions = {std::string()};
    // Where each row's last step ends, counted from that row's own start. TimelineSvg takes the
    // axis's span from these and the lane's height from their number.
    std::vector<Ms> rowEnds = {0};
    std::vector<Item> items;
    std::vector<ScriptMark> scripts;
    std::string note;  // instead of steps: why none are drawn
};

std::string ErrorLine(const Finding& finding)
{
    return std::string("error ") + CodeName(finding.code) + ": " + finding.message;
}

// Puts each error on a line of its own under the title, so hovering over a marked shape also tells
// what is wrong with it.
std::string WithErrors(std::string title, const std::vector<std::string>& errors)
{
    for (const std::string& error : errors) title += "\n" + error;
    return title;
}

// Builds the hover text of a script. When the run gives a reason for importing nothing, that
// reason takes the place of the counts; otherwise the end reads, for example, "3 values in 1 key,
// 2 lines skipped", with the skipped part left out at 0.
std::string ScriptTitle(const ScriptRun& run)
{
    std::string title = std::string(run.when == ScriptWhen::Before ? "before the mode" : "after the mode") + ": " + run.command +
                        "\nnot waited for; ";
    if (!run.nothing.empty()) return title + "nothing is imported: " + run.nothing;
    return title + std::to_string(run.values) + " value" + (run.values == 1 ? "" : "s") + " in " +
           std::to_string(run.keys) + " key" + (run.keys == 1 ? "" : "s") +
           (run.skipped != 0 ? ", " + std::to_string(run.skipped) + " line" + (run.skipped == 1 ? "" : "s") + " skipped"
                             : std::string());
}

// Which error findings of the report are about which job, disc or script: the indices of the
// findings per plan and step (jobs), per disc, per script; the others are left in `loose`.
struct Concerns {
    // The outer index is the plan's place in jobPlans and the next the step's place in its steps,
    // not the job number that the drawing shows.
    std::vector<std::vector<std::vector<std::size_t>>> jobs;  // [plan][step]
    std::vector<std::vector<std::size_t>> discs;              // [disc - 1]
    // DiscLane takes its scripts with back(), so the disc plan's entry must stay the last one.
    std::vector<std::vector<std::vector<std::size_t>>> scripts;  // [plan][script], the disc plan last
    std::vector<std::size_t> loose;
};

// Goes through the error findings once and compares each with the job lists' key lines, the disc
// set and the script files. The result holds indices, not texts, so that it can be worked out on
// the report's own file names and then used on the displayed copy; both must hold findings, plans
// and steps in the same order.
Concerns FindConcerns(const Report& report)
{
    Concerns concerns;
    for (const JobPlan& plan : report.jobPlans) {
        // One empty list for each step, so that the lanes can index by step even when no finding
        // concerns it.
        concerns.jobs.emplace_back(plan.steps.size());
        concerns.scripts.emplace_back(plan.scripts.size());
    }
    if (report.discPlan) {
        concerns.discs.resize(report.discPlan->sources.size());
        concerns.scripts.emplace_back(report.discPlan->scripts.size());
    }
    for (std::size_t f = 0; f < report.findings.size(); ++f) {
        const Finding& finding = report.findings[f];
        if (finding.severity != Severity::Error) continue;
        // Set by any match below. The search goes on after a match, so a finding about a key that
        // two plans share marks the job in both lanes, and one that matches nothing ends up in
        // `loose`.
        bool placed = false;
        for (std::size_t p = 0; p < report.jobPlans.size(); ++p) {
            const JobPlan& plan = report.jobPlans[p];
            if (finding.line == 0 || !SameFile(finding.file, plan.jobList)) continue;
            for (std::size_t s = 0; s < plan.steps.size(); ++s) {
                const std::vector<int>& lines = plan.steps[s].keyLines;
                if (std::find(lines.begin(), lines.end(), finding.line) != lines.end()) {
                    concerns.jobs[p][s].push_back(f);
                    placed = true;
                }
            }
        }
        // Gathers the script lists in the order in which concerns.scripts was filled, job plans
        // first and the disc plan last, so that one index p serves both.
        std::vector<const std::vector<ScriptRun>*> scripts;
        for (const JobPlan& plan : report.jobPlans) scripts.push_back(&plan.scripts);
        if (report.discPlan) {
            scripts.push_back(&report.discPlan->scripts);
            const DiscPlan& plan = *report.discPlan;
            for (std::size_t d = 0; d < plan.sources.size(); ++d) {
                const DiscSource& source = plan.sources[d];
                // A disc is concerned in two ways: the finding points at one of its key lines in
                // the disc set file, or it names the disc's folder as a whole, without a line.
                const bool atKey = finding.line != 0 && SameFile(finding.file, plan.discSetFile) &&
                                   std::find(source.keyLines.begin(), source.keyLines.end(), finding.line) !=
                                       source.keyLines.end();
                const bool atFolder = finding.line == 0 && SameFile(finding.file, source.folder);
                if (atKey || atFolder) {
                    concerns.discs[d].push_back(f);
                    placed = true;
                }
            }
        }
        for (std::size_t p = 0; p < scripts.size(); ++p) {
            for (std::size_t s = 0; s < scripts[p]->size(); ++s) {
                // The file alone decides here: a script is one mark, so an error at any of its
                // lines belongs to it.
                if (SameFile(finding.file, (*scripts[p])[s].file)) {
                    concerns.scripts[p][s].push_back(f);
                    placed = true;
                }
            }
        }
        if (!placed) concerns.loose.push_back(f);
    }
    return concerns;
}

// Takes the texts from the displayed report, though the indices were found on the other one.
std::vector<std::string> Lines(const Report& shown, const std::vector<std::size_t>& findings)
{
    std::vector<std::string> lines;
    for (std::size_t f : findings) lines.push_back(ErrorLine(shown.findings[f]));
    return lines;
}

// Expects one list of finding indices for each run, in the same order, as FindConcerns lays them
// out.
std::vector<ScriptMark> ScriptMarks(const Report& shown, const std::vector<ScriptRun>& runs,
                                    const std::vector<std::vector<std::size_t>>& concerns)
{
    std::vector<ScriptMark> marks;
    for (std::size_t s = 0; s < runs.size(); ++s) {
        ScriptMark mark;
        mark.errors = Lines(shown, concerns[s]);
        mark.title = WithErrors(ScriptTitle(runs[s]), mark.errors);
        // Whatever is not started before the mode is put at the end of the lane's last row.
        mark.atEnd = runs[s].when != ScriptWhen::Before;
        marks.push_back(mark);
    }
    return marks;
}

// A job list's plan: the jobs one after another on the time axis, each at its worst case.
Lane JobLane(const Report& shown, std::size_t p, const Concerns& concerns)
{
    // The same index p picks the plan here and its lists in `concerns`, and p + 1 forms the lane's
    // id in TimelineSvg.
    const JobPlan& plan = shown.jobPlans[p];
    Lane lane;
    lane.heading = "locale " + plan.locale;
    lane.section = "[" + plan.section + "]";
    lane.scripts = ScriptMarks(shown, plan.scripts, concerns.scripts[p]);
    lane.title = "locale " + plan.locale + ": the jobs of [" + plan.section + "]\nlongest run: " +
                 (plan.worstCaseSeconds ? Duration(ToMs(*plan.worstCaseSeconds)) : std::string("no upper bound (a job has no limit)"));
    if (!plan.problem.empty()) lane.title += "\nthe run stopped: " + plan.problem;
    // In this mode the lane has no steps to draw, so it keeps its title and scripts and shows the
    // plan's problem as a note instead.
    if (plan.discMode) {
        lane.note = plan.problem;
        return lane;
    }
    if (plan.steps.empty()) lane.note = "no job runs";
    // The latest moment at which the next job can start, counted from the event named in `since`.
    // Both are set anew after a job with no limit, because no time from Quenmar's start can be
    // given from there on.
    Ms at = 0;
    std::string since = "Quenmar's start";
    for (std::size_t s = 0; s < plan.steps.size(); ++s) {
        const JobStep& step = plan.steps[s];
        Item item;
        item.id = "lane" + std::to_string(p + 1) + "-job" + std::to_string(step.job);
        item.errors = Lines(shown, concerns.jobs[p][s]);
        const std::string number = std::to_string(step.job);
        std::string title = "job " + number + ": " + step.command;
        // The last row at this moment. It is read before a job with no limit adds a row, which is
        // why that job's watch goes to row + 1.
        const std::size_t row = lane.rowEnds.size() - 1;
        const bool blank = step.command.find_first_not_of(" \t") == std::string::npos;
        // `found` has three states: false means looked for and missing, so the job is skipped; an
        // empty value means not looked up. Comparing with an optional that holds false keeps the
        // empty one out, and such a job is drawn as running.
        if (blank || step.found == std::optional<bool>(false)) {
            item.kind = "job skipped";
            title += "\nlimit: none (the job is skipped)\nwatch: 0 s (the job is skipped)\n" +
                     (blank ? std::string("no command line: Quenmar skips the job")
                            : "program NOT FOUND: Windows looks for " + step.program + "; Quenmar skips the job");
            // A skipped job has no length and leaves `at` alone, so the next job starts at the
            // same moment. DrawItem sets such marks side by side.
            item.shapes.push_back({Shape::Kind::Skipped, row, at, at, number});
        } else {
            // Widened before the multiplication, so that a large number of seconds does not
            // overflow an int.
            const Ms watchMs = static_cast<Ms>(step.watchSeconds) * 1000;
            const std::string watch = "\nwatch: " + Duration(watchMs) + ", for an installer window whose title holds \"" +
                                      step.title + "\"";
            // Worked out before `at` moves on, so it tells this job's start and not its end. The
            // seconds are rounded up, in keeping with "at the latest".
            const std::string start = "\nstarts at the latest " + (at == 0 ? std::string("at ") + since
                                                                            : Readable(SecondsUp(at)) + " after " + since);
            // With a limit of 300 s and a watch of 10 s, a first job waits from 0 to 300000 ms and
            // watches until 310000 ms; the second then starts at the latest "5 min 10 s after
            // Quenmar's start".
            if (step.limitSeconds) {
                item.kind = "job";
                const Ms limit = ToMs(*step.limitSeconds);
                title += "\nlimit: " + Duration(limit) + watch + start;
                item.shapes.push_back({Shape::Kind::Wait, row, at, at + limit, number});
                at += limit;
                item.shapes.push_back({Shape::Kind::Watch, row, at, at + watchMs, std::string()});
                at += watchMs;
            } else {
                item.kind = "job no-limit";
                title += "\nlimit: none (it waits until the job's process ends)" + watch + start;
                // Starts and ends at the same moment here; DrawItem stretches the bar to the
                // axis's right end.
                item.shapes.push_back({Shape::Kind::NoLimit, row, at, at, number});
                // What follows counts from this job's end, which no limit bounds: a row of its own.
                lane.rowEnds.back() = at;
                // The new row counts from 0 again and needs its caption at the same time, or the
                // two lists would no longer match.
                lane.rowEnds.push_back(0);
                lane.rowCaptions.push_back("after job " + number + " ends");
                since = "job " + number + "'s end";
                at = 0;
                item.shapes.push_back({Shape::Kind::Watch, row + 1, at, at + watchMs, std::string()});
                at += watchMs;
            }
            if (!step.found.has_value()) title += "\nprogram " + step.program + ": not looked up (outside the folders given)";
            else title += "\nruns " + step.program;
        }
        item.title = WithErrors(title, item.errors);
        lane.items.push_back(item);
        // Goes to the row that is last by now: after a job with no limit that is the new one,
        // whose end is so far the watch alone.
        lane.rowEnds.back() = at;
    }
    return lane;
}

// A started program's label: its file's name and the arguments after it ("setup.exe /s" for
// "C:\apps\setup.exe /s").
std::string ProgramLabel(const DiscStep& step)
{
    // The name comes from the program that was found, the arguments from the command line as
    // written, so the two need not spell the program alike.
    const std::string name = Sim::FileNameOf(step.program);
    const std::size_t quoted = Sim::ClosingQuoteOfProgram(step.command);
    // Without a closing quote it is unclear where the program's name stops, so the label is the
    // file's name alone. A quote at the very end is fine too, as substr at the text's size gives
    // an empty text.
    const std::string arguments = quoted != std::string::npos ? step.command.substr(quoted + 1) : std::string();
    const std::size_t first = arguments.find_first_not_of(' ');
    return first != std::string::npos ? name + " " + arguments.substr(first) : name;
}

// The disc plan: its steps in order, each disc's on a band of its own.
Lane DiscLane(const Report& shown, const Concerns& concerns)
{
    const DiscPlan& plan = *shown.discPlan;
    Lane lane;
    lane.heading = "the discs";
    lane.section = "drive D: with disc 1";
    // The disc plan's scripts are the last entry that FindConcerns adds, after those of the job
    // plans.
    lane.scripts = ScriptMarks(shown, plan.scripts, concerns.scripts.back());
    lane.title = "the discs, one optical drive D: holding disc 1";
    if (!plan.problem.empty()) lane.title += "\nthe run stopped: " + plan.problem;
    if (plan.jobMode) {
        lane.note = plan.problem;
        return lane;
    }
    if (plan.steps.empty()) lane.note = "nothing is started and nothing is shown";
    // Counts units of order. One disc with a program and then a prompt runs from 500 to 3500 and
    // on to 4500, and the row ends at 5000.
    Ms at = DiscMargin;
    int disc = 0;
    // An index and not a reference, because adding items may move the vector's contents.
    std::size_t band = 0;
    for (std::size_t s = 0; s < plan.steps.size(); ++s) {
        const DiscStep& step = plan.steps[s];
        // A change of disc opens a new band. Its item is added before those of its steps, so the
        // band is drawn first and lies behind them.
        if (step.disc != disc) {
            disc = step.disc;
            Item item;
            item.id = "disc" + std::to_string(disc);
            item.kind = "disc";
            // A disc number that is not among the sources gets a band without errors instead of an
            // index out of range.
            if (disc >= 1 && static_cast<std::size_t>(disc) <= concerns.discs.size()) {
                item.errors = Lines(shown, concerns.discs[static_cast<std::size_t>(disc) - 1]);
            }
            item.title = WithErrors("disc " + std::to_string(disc), item.errors);
            // Opens with no width; each step of the disc then moves its right end.
            item.shapes.push_back({Shape::Kind::DiscBand, 0, at, at, "disc " + std::to_string(disc)});
            lane.items.push_back(item);
            band = lane.items.size() - 1;
        }
        Item item;
        item.id = "step" + std::to_string(s + 1);
        const std::string where = "disc " + std::to_string(step.disc) + ": ";
        switch (step.kind) {
        case DiscStep::Kind::Command:
            if (step.found) {
                item.kind = "program";
                item.title = where + "starts " + step.command + "\nlimit: none (Quenmar waits until it ends)";
                // The drive may still hold another disc than the one whose step this is, so the
                // hover text says whose copy really runs. A fromDisc of 0 stands for no disc at
                // all.
                if (step.fromDisc != step.disc) {
                    item.title += "\nruns " + (step.fromDisc != 0 ? "disc " + std::to_string(step.fromDisc) + "'s copy"
                                                                 : std::string("no disc's copy")) +
                                  ", still in the drive";
                }
                item.shapes.push_back({Shape::Kind::Program, 0, at, at + ProgramUnits, ProgramLabel(step)});
                at += ProgramUnits;
            } else {
                item.kind = "program skipped";
                item.title = where + "starts " + step.command + "\nNOT FOUND: it cannot start";
                // A program that cannot start takes the narrow step of a mark, as nothing is
                // waited for.
                item.shapes.push_back({Shape::Kind::Skipped, 0, at, at + MarkUnits, std::string()});
                at += MarkUnits;
            }
            break;
        case DiscStep::Kind::Prompt:
            item.kind = "prompt";
            item.title = where + "asks [" + step.caption + "] \"" + step.text + "\"\nanswer: " +
                         (step.answer == PromptAnswer::Ok ? "disc " + std::to_string(step.inserted) + " put in, OK" : std::string("Cancel"));
            item.shapes.push_back({Shape::Kind::Prompt, 0, at, at + MarkUnits, std::string()});
            at += MarkUnits;
            break;
        case DiscStep::Kind::Error:
            item.kind = "error-box";
            item.title = where + "error box [" + step.caption + "] \"" + step.text + "\"";
            item.shapes.push_back({Shape::Kind::ErrorBox, 0, at, at + MarkUnits, std::string()});
            at += MarkUnits;
            break;
        }
        lane.items.push_back(item);
        // Widens the band up to the end of the step just added, so it finally covers the disc's
        // steps and no more.
        lane.items[band].shapes.front().to = at;
    }
    lane.rowEnds.back() = at + DiscMargin;
    return lane;
}

// The axis's step in milliseconds: the first of these seconds that gives at most eight ticks.
Ms TickStep(Ms span)
{
    // In seconds, rising, and chosen so that the labels read as round times. A span of 310 s
    // passes over 30, whose eight steps reach 240 s, and takes 60, whose eight steps reach 480 s.
    // The tick at 0 comes on top.
    static const Ms steps[] = {1,    2,     5,     10,    15,    30,    60,     120,    300,    600,
                               900,  1800,  3600,  7200,  10800, 21600, 43200,  86400,  172800, 432000,
                               864000};
    for (Ms step : steps) {
        if (span <= 8 * step * 1000) return step * 1000;
    }
    // Reached when the span is longer than eight steps of ten days. Doubling keeps the number of
    // ticks bounded however long the run may be.
    Ms step = 864000 * 1000;
    while (span > 8 * step) step *= 2;
    return step;
}

// Collects the SVG text in the order of the calls, which is also the painting order: what is added
// later covers what came before. Groups are opened and closed by the callers, straight in `svg`.
class Drawing {
public:
    // At least 1, as X divides by it.
    explicit Drawing(Ms span) : span_(span > 0 ? span : 1) {}

    // Rounded to the nearest tenth of a pixel, in integers.
    Tenths X(Ms at) const
    {
        // Holds the moment within the axis, so nothing placed through X leaves the plot on either
        // side.
        const Ms within = std::min(std::max<Ms>(at, 0), span_);
        // Adding span_ before dividing by 2 * span_ adds one half, which rounds to the nearest.
        // With a span of 360000, the moment 310000 gives 4439560000 / 720000 = 6166, and with
        // PlotLeft 8306, written as 830.6.
        return PlotLeft + (2 * PlotWidth * within + span_) / (2 * span_);
    }

    std::string svg;

    // A width below 0 is drawn as 0, since SVG does not allow a negative one. It can come up for a
    // program's bar, which ends 3 pixels before its step does.
    void Rect(Tenths x, Tenths y, Tenths w, Tenths h, const std::string& attributes)
    {
        svg += "<rect x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" + Num(std::max<Tenths>(w, 0)) + "\" height=\"" +
               Num(h) + "\" " + attributes + "/>\n";
    }
    // Escapes the text but not the attributes, which must therefore be the program's own words.
    void Text(Tenths x, Tenths y, const std::string& text, const std::string& attributes)
    {
        svg += "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" " + attributes + ">" + Xml(text) + "</text>\n";
    }
    void Line(Tenths x1, Tenths y1, Tenths x2, Tenths y2, const std::string& attributes)
    {
        svg += "<line x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) + "\" x2=\"" + Num(x2) + "\" y2=\"" + Num(y2) + "\" " +
               attributes + "/>\n";
    }
    void Polygon(const std::vector<std::pair<Tenths, Tenths>>& points, const std::string& attributes)
    {
        std::string list;
        for (const auto& [x, y] : points) list += (list.empty() ? "" : " ") + Num(x) + "," + Num(y);
        svg += "<polygon points=\"" + list + "\" " + attributes + "/>\n";
    }
    // Viewers show this as the tooltip of the element around it. SVG wants it as the first child,
    // so callers add it straight after opening a group.
    void Title(const std::string& text) { svg += "<title>" + Xml(text) + "</title>\n"; }

    // The error mark: a vermilion triangle with "!", its base at y.
    void ErrorMark(Tenths x, Tenths base)
    {
        Polygon({{x, base}, {x + 6 * Px, base - 11 * Px}, {x + 12 * Px, base}},
                std::string("fill=\"") + ErrorColour + "\" stroke=\"#FFFFFF\" stroke-width=\"1\"");
        Text(x + 6 * Px, base - 1 * Px, "!", "text-anchor=\"middle\" font-size=\"9\" font-weight=\"bold\" fill=\"#FFFFFF\"");
    }
    // A registry script: a green diamond centred at x.
    void ScriptDiamond(Tenths x, Tenths y, bool error)
    {
        // Half of MarkSize, so the diamond fills the band of marks exactly and its centre may lie
        // on the plot's left edge.
        const Tenths half = 6 * Px;
        const Tenths middle = y + MarkSize / 2;
        Polygon({{x, middle - half}, {x + half, middle}, {x, middle + half}, {x - half, middle}},
                std::string("fill=\"") + ScriptColour + "\" stroke=\"" + (error ? ErrorColour : InkColour) +
                    "\" stroke-width=\"" + (error ? "2" : "0.75") + "\"");
    }

private:
    Ms span_;
};

// The outline shared by bars and legend: thicker and vermilion for an error, so that a print in
// grey still shows it by its width.
std::string Stroke(bool error) { return std::string("stroke=\"") + (error ? ErrorColour : InkColour) + "\" stroke-width=\"" + (error ? "2" : "0.75") + "\""; }

// The first of a bar's labels that fits its width (at about 7 px a character), or none.
std::string Fitting(const std::vector<std::string>& labels, Tenths width)
{
    // The labels come in order of preference. "job 3" counts as 5 + 1 characters and needs 42
    // pixels; failing that, "3" needs 14. The size is in bytes, so text outside ASCII counts as
    // wider than it is and is dropped sooner rather than running over.
    const Tenths perCharacter = 7 * Px;
    for (const std::string& label : labels) {
        if (!label.empty() && width >= static_cast<Tenths>(label.size() + 1) * perCharacter) return label;
    }
    return std::string();
}

// Draws one item as a group with its hover text. markCursor holds, for each row, the first free
// place in the band of marks; it is passed on from item to item and read by TimelineSvg
// afterwards.
void DrawItem(Drawing& d, const Item& item, Tenths laneY, std::vector<Tenths>& markCursor)
{
    const bool error = !item.errors.empty();
    d.svg += "<g class=\"" + item.kind + "\" id=\"" + item.id + "\">\n";
    d.Title(item.title);
    for (const Shape& shape : item.shapes) {
        const Tenths y = laneY + static_cast<Tenths>(shape.row) * RowHeight;
        const Tenths x = d.X(shape.from);
        const Tenths x2 = d.X(shape.to);
        const Tenths barY = y + BarTop;
        switch (shape.kind) {
        case Shape::Kind::Wait:
        case Shape::Kind::Program: {
            // A program of the discs ends where the next step begins: a gap between them.
            const Tenths right = shape.kind == Shape::Kind::Program ? x2 - 3 * Px : x2;
            d.Rect(x, barY, right - x, BarHeight, std::string("fill=\"") + WaitColour + "\" " + Stroke(error));
            Tenths textX = x + 4 * Px;
            // The triangle takes 12 pixels inside the bar, so the words start 14 further right,
            // and the room left for them shrinks with it.
            if (error) {
                d.ErrorMark(x + 2 * Px, barY + BarHeight - 3 * Px);
                textX += 14 * Px;
            }
            const std::string& words = shape.label;
            // From longest to shortest: a job's bar falls back from "job 3" to "3", a program's
            // from its name with arguments to the part before the first space.
            const std::vector<std::string> labels =
                shape.kind == Shape::Kind::Wait ? std::vector<std::string>{"job " + words, words}
                                                : std::vector<std::string>{words, words.substr(0, words.find(' '))};
            const std::string label = Fitting(labels, right - textX);
            if (!label.empty()) d.Text(textX, barY + 13 * Px, label, "font-size=\"11\" fill=\"#FFFFFF\"");
            break;
        }
        case Shape::Kind::Watch:
            // Thinner than the wait before it, to differ in shape as well as colour. A watch of 0
            // s, or one too short to reach the next tenth of a pixel, is left out, as its outline
            // alone would still show.
            if (x2 > x) d.Rect(x, barY + 3 * Px, x2 - x, BarHeight - 6 * Px, std::string("fill=\"") + WatchColour + "\" " + Stroke(false));
            break;
        case Shape::Kind::NoLimit: {
            // Open-ended: to the axis's end and past it, with an arrowhead and the words.
            const Tenths end = PlotRight + 4 * Px;
            d.Rect(x, barY, end - x, BarHeight,
                   std::string("fill=\"url(#no-limit)\" ") + Stroke(error) + " stroke-dasharray=\"none\"");
            d.Polygon({{end, barY - 3 * Px}, {end + 10 * Px, barY + BarHeight / 2}, {end, barY + BarHeight + 3 * Px}},
                      std::string("fill=\"") + NoLimitColour + "\" " + Stroke(false));
            Tenths textX = x + 4 * Px;
            if (error) {
                d.ErrorMark(x + 2 * Px, barY + BarHeight - 3 * Px);
                textX += 14 * Px;
            }
            const std::string label = (shape.label.empty() ? std::string() : "job " + shape.label + ": ") + "no limit";
            // A nearly opaque white plate under the words, at about 6 pixels a character, as they
            // would be hard to read on the stripes.
            d.Rect(textX - 2 * Px, barY + 3 * Px, static_cast<Tenths>(label.size()) * 6 * Px + 4 * Px, BarHeight - 6 * Px,
                   "fill=\"#FFFFFF\" fill-opacity=\"0.85\"");
            d.Text(textX, barY + 13 * Px, label, std::string("font-size=\"11\" font-weight=\"bold\" fill=\"") + InkColour + "\"");
            break;
        }
        case Shape::Kind::Skipped: {
            // Takes no time: in the band of marks, beside any skipped before it at the same moment.
            Tenths& cursor = markCursor[shape.row];
            // The mark stands at its own moment unless the one before it reaches further. Three
            // jobs skipped at the start without a script there stand at 214, 228 and 242 pixels:
            // 12 for the box and 2 for the gap.
            const Tenths boxX = std::max(x, cursor);
            const Tenths boxY = y + MarkTop;
            d.Rect(boxX, boxY, MarkSize, MarkSize,
                   std::string("fill=\"#FFFFFF\" stroke=\"") + (error ? ErrorColour : SkippedColour) + "\" stroke-width=\"" +
                       (error ? "2" : "1") + "\" stroke-dasharray=\"2,1.5\"");
            d.Line(boxX + 3 * Px, boxY + 3 * Px, boxX + MarkSize - 3 * Px, boxY + MarkSize - 3 * Px,
                   std::string("stroke=\"") + SkippedColour + "\" stroke-width=\"1.5\"");
            d.Line(boxX + MarkSize - 3 * Px, boxY + 3 * Px, boxX + 3 * Px, boxY + MarkSize - 3 * Px,
                   std::string("stroke=\"") + SkippedColour + "\" stroke-width=\"1.5\"");
            cursor = boxX + MarkSize + 2 * Px;
            if (error) {
                // The triangle goes beside the box instead of inside it, so the cursor moves on
                // once more to keep the next mark off it.
                d.ErrorMark(cursor, boxY + MarkSize);
                cursor += MarkSize + 2 * Px;
            }
            break;
        }
        case Shape::Kind::Prompt: {
            // A step of order is wider than the sign, which is centred in it.
            const Tenths middle = (x + x2) / 2;
            d.svg += "<circle cx=\"" + Num(middle) + "\" cy=\"" + Num(barY + BarHeight / 2) + "\" r=\"7.5\" fill=\"" +
                     PromptColour + "\" " + Stroke(false) + "/>\n";
            d.Text(middle, barY + 13 * Px, "?", "text-anchor=\"middle\" font-size=\"11\" font-weight=\"bold\" fill=\"#FFFFFF\"");
            break;
        }
        case Shape::Kind::ErrorBox: {
            const Tenths middle = (x + x2) / 2;
            d.Rect(middle - 7 * Px, barY + 2 * Px, 14 * Px, 14 * Px,
                   std::string("rx=\"2\" fill=\"#FFFFFF\" stroke=\"") + ErrorColour + "\" stroke-width=\"2\"");
            d.Text(middle, barY + 13 * Px, "!", std::string("text-anchor=\"middle\" font-size=\"11\" font-weight=\"bold\" fill=\"") +
                                                     ErrorColour + "\"");
            break;
        }
        case Shape::Kind::DiscBand: {
            // Stays 1 pixel inside the row at the top and bottom, so that its outline, even the
            // thick one, keeps within the row.
            d.Rect(x, y + 1 * Px, x2 - x, RowHeight - 2 * Px,
                   std::string("fill=\"") + BandColour + "\" " +
                       (error ? std::string("stroke=\"") + ErrorColour + "\" stroke-width=\"2\""
                              : std::string("stroke=\"#BFBFBF\" stroke-width=\"0.75\"")));
            Tenths textX = x + 3 * Px;
            if (error) {
                d.ErrorMark(x + 2 * Px, y + MarkTop + MarkSize);
                textX += 14 * Px;
            }
            d.Text(textX, y + MarkTop + 10 * Px, shape.label, std::string("font-size=\"10\" fill=\"") + InkColour + "\"");
            break;
        }
        }
    }
    d.svg += "</g>\n";
}

}  // namespace

namespace {

void DrawLegend(Drawing& d, Tenths y, bool discs)
{
    Tenths x = 12 * Px;
    // Adds one symbol with its words and moves x on: 18 pixels for the symbol, about 6 for each
    // character and 14 as a gap, so "no limit" takes 80. The symbol's text holds its position
    // already, so it has to be built after the previous call has moved x.
    const auto swatch = [&](const std::string& shape, const std::string& text) {
        d.svg += shape;
        d.Text(x + 18 * Px, y + 10 * Px, text, std::string("font-size=\"10\" fill=\"") + InkColour + "\"");
        x += 18 * Px + static_cast<Tenths>(text.size()) * 6 * Px + 14 * Px;
    };
    // Reads x by reference at the moment of the call, which makes its result fit for the swatch
    // being added and no later one.
    const auto rect = [&](const std::string& fill) {
        return "<rect x=\"" + Num(x) + "\" y=\"" + Num(y + 1 * Px) + "\" width=\"14\" height=\"11\" fill=\"" + fill + "\" " +
               Stroke(false) + "/>\n";
    };
    // The two plans use the wait's colour for different things, a job's wait and a disc's program,
    // so each gets words of its own.
    if (!discs) {
        swatch(rect(WaitColour), "wait, up to its limit");
        swatch(rect(WatchColour), "installer watch");
        swatch(rect("url(#no-limit)"), "no limit");
    } else {
        swatch(rect(WaitColour), "program, waited for with no limit");
        swatch("<circle cx=\"" + Num(x + 7 * Px) + "\" cy=\"" + Num(y + 6 * Px) + "\" r=\"6\" fill=\"" + PromptColour + "\"/>\n",
               "prompt");
        swatch("<rect x=\"" + Num(x + 1 * Px) + "\" y=\"" + Num(y) + "\" width=\"12\" height=\"12\" rx=\"2\" fill=\"#FFFFFF\" stroke=\"" +
                   ErrorColour + "\" stroke-width=\"2\"/>\n",
               "error box");
    }
    swatch("<rect x=\"" + Num(x + 1 * Px) + "\" y=\"" + Num(y) + "\" width=\"12\" height=\"12\" fill=\"#FFFFFF\" stroke=\"" +
               SkippedColour + "\" stroke-dasharray=\"2,1.5\"/>\n",
           discs ? "not found" : "skipped");
    {
        // Built here and not through ScriptDiamond, which would add to the drawing at once, while
        // swatch takes the symbol as text.
        const Tenths middle = x + 7 * Px;
        const Tenths centre = y + 6 * Px;
        std::string diamond = "<polygon points=\"" + Num(middle) + "," + Num(centre - 6 * Px) + " " + Num(middle + 6 * Px) + "," +
                              Num(centre) + " " + Num(middle) + "," + Num(centre + 6 * Px) + " " + Num(middle - 6 * Px) + "," +
                              Num(centre) + "\" fill=\"" + ScriptColour + "\" " + Stroke(false) + "/>\n";
        swatch(diamond, "registry script");
    }
    {
        std::string triangle = "<polygon points=\"" + Num(x + 1 * Px) + "," + Num(y + 12 * Px) + " " + Num(x + 7 * Px) + "," +
                               Num(y + 1 * Px) + " " + Num(x + 13 * Px) + "," + Num(y + 12 * Px) + "\" fill=\"" + ErrorColour +
                               "\"/>\n";
        swatch(triangle, "error found");
    }
}

}  // namespace

// Ties the errors to jobs, discs and scripts, lays out the lanes, chooses the axis's span, and
// then draws the header, the axis, the lanes and the legend from top to bottom. The layout comes
// first because the span fixes every x and the header already needs the full height.
std::string TimelineSvg(const Report& report)
{
    // Done on the report as given, so that file names are compared before they are changed for
    // display; all texts drawn come from the displayed copy.
    const Concerns concerns = FindConcerns(report);
    const Report shown = Displayed(report);
    std::vector<Lane> lanes;
    for (std::size_t p = 0; p < shown.jobPlans.size(); ++p) lanes.push_back(JobLane(shown, p, concerns));
    const bool discs = shown.discPlan.has_value();
    if (discs) lanes.push_back(DiscLane(shown, concerns));

    // The axis's span: every row's end, and room after the start of each job with no limit.
    Ms latest = 0;
    // The latest moment that any lane needs, over its rows' ends and its shapes' starts.
    for (const Lane& lane : lanes) {
        for (Ms end : lane.rowEnds) latest = std::max(latest, end);
        for (const Item& item : lane.items) {
            for (const Shape& shape : item.shapes) latest = std::max(latest, shape.from);
        }
    }
    Ms span = 0;
    Ms step = 0;
    if (discs) {
        // Wide plans use their own length; short ones keep the least span, so their steps are not
        // drawn too wide. `step` stays 0, as a disc plan has no ticks.
        span = std::max(latest, PlotWidth * MarkUnits / MaxUnit);
    } else {
        step = TickStep(std::max<Ms>(latest, 1));
        // Rounded up to whole steps, so the last tick falls on the plot's right edge. 310 s with a
        // step of 60 s give a span of 360 s.
        span = std::max<Ms>(1, (latest + step - 1) / step) * step;
        // An open-ended bar gets room for its words and its arrow.
        constexpr Tenths OpenRoom = 140 * Px;
        for (const Lane& lane : lanes) {
            for (const Item& item : lane.items) {
                for (const Shape& shape : item.shapes) {
                    // Widens the axis by whole steps until the bar's start lies at least 140
                    // pixels before the right edge. A start at 310 s with a span of 360 s fails,
                    // as 360 * 576 is below 310 * 716; 420 s is enough.
                    if (shape.kind != Shape::Kind::NoLimit) continue;
                    while (span * (PlotWidth - OpenRoom) < shape.from * PlotWidth) span += step;
                }
            }
        }
    }
    Drawing d(span);

    Tenths y = FirstLaneY;
    std::vector<Tenths> laneTops;
    for (const Lane& lane : lanes) {
        laneTops.push_back(y);
        // A lane of one row takes 48 pixels and one of two rows 88, padding included. The tops are
        // kept for the drawing below, after the grid's length is known.
        y += static_cast<Tenths>(lane.rowEnds.size()) * RowHeight + LanePadding;
    }
    const Tenths lanesBottom = y;
    const std::vector<std::string> loose = Lines(shown, concerns.loose);
    const Tenths captionY = lanesBottom + 14 * Px;
    const Tenths looseY = captionY + 16 * Px;
    // The line about loose errors takes room only when there is one; otherwise the legend moves up
    // by 16 pixels.
    const Tenths legendY = looseY + (loose.empty() ? 0 : 16 * Px) + 4 * Px;
    const Tenths height = legendY + 22 * Px;

    std::string heading;
    if (discs) heading = "Quenmar's plan for the disc set";
    else heading = "Quenmar's plan for the job list: " + std::to_string(lanes.size()) + " locale" + (lanes.size() == 1 ? "" : "s");

    d.svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    d.svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + Num(Width) + "\" height=\"" + Num(height) +
             "\" viewBox=\"0 0 " + Num(Width) + " " + Num(height) + "\" font-family=\"sans-serif\">\n";
    d.Title(heading);
    // The pattern of an open-ended wait: orange with darker stripes, which a grey print keeps.
    d.svg += std::string("<defs>\n<pattern id=\"no-limit\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\" "
                         "patternTransform=\"rotate(45)\">\n<rect width=\"8\" height=\"8\" fill=\"") +
             NoLimitColour + "\"/>\n<rect width=\"3\" height=\"8\" fill=\"#8F5F00\"/>\n</pattern>\n</defs>\n";
    // A white ground under everything, so that a viewer with a dark page does not swallow the dark
    // text.
    d.Rect(0, 0, Width, height, "fill=\"#FFFFFF\"");
    d.Text(12 * Px, 20 * Px, heading, std::string("font-size=\"14\" font-weight=\"bold\" fill=\"") + InkColour + "\"");

    // The axis, its ticks and the grid behind the lanes.
    d.svg += "<g class=\"axis\">\n";
    d.Line(PlotLeft, AxisY, PlotRight, AxisY, std::string("stroke=\"") + InkColour + "\" stroke-width=\"1\"");
    if (!discs) {
        // Runs for job lists alone, where step is above 0; with a disc plan's 0 it would not end.
        // The grid lines are drawn before the lanes and so lie behind the bars.
        for (Ms t = 0; t <= span; t += step) {
            const Tenths x = d.X(t);
            d.Line(x, AxisY, x, lanesBottom, std::string("stroke=\"") + GridColour + "\" stroke-width=\"1\"");
            d.Line(x, AxisY - 4 * Px, x, AxisY, std::string("stroke=\"") + InkColour + "\" stroke-width=\"1\"");
            d.Text(x, AxisY - 7 * Px, t == 0 ? std::string("0") : Readable(SecondsUp(t)),
                   std::string("text-anchor=\"middle\" font-size=\"10\" fill=\"") + InkColour + "\"");
        }
    } else {
        d.Text(PlotLeft, AxisY - 7 * Px, "in order, not to scale", std::string("font-size=\"10\" fill=\"") + InkColour + "\"");
    }
    d.svg += "</g>\n";

    for (std::size_t l = 0; l < lanes.size(); ++l) {
        const Lane& lane = lanes[l];
        const Tenths top = laneTops[l];
        d.svg += "<g class=\"lane\" id=\"lane" + std::to_string(l + 1) + "\">\n";
        d.Title(lane.title);
        // Lies in the middle of the padding between two lanes; the first lane has the axis above
        // it and needs none.
        if (l != 0) d.Line(12 * Px, top - LanePadding / 2, PlotRight, top - LanePadding / 2, "stroke=\"#A6A6A6\" stroke-width=\"1\"");
        d.Text(12 * Px, top + 16 * Px, lane.heading, std::string("font-size=\"12\" font-weight=\"bold\" fill=\"") + InkColour + "\"");
        // Cut to keep a long section name in the column left of the plot. The heading's tooltip
        // still holds it in full.
        d.Text(12 * Px, top + 31 * Px, Cut(lane.section, 30), std::string("font-size=\"11\" fill=\"") + InkColour + "\"");
        // Starts at 1, because the first row has the lane's heading in this place and an empty
        // caption.
        for (std::size_t r = 1; r < lane.rowCaptions.size(); ++r) {
            d.Text(PlotLeft - 8 * Px, top + static_cast<Tenths>(r) * RowHeight + 31 * Px, lane.rowCaptions[r],
                   std::string("text-anchor=\"end\" font-size=\"10\" font-style=\"italic\" fill=\"") + InkColour + "\"");
        }
        // One cursor a row, made anew for each lane, as marks in different rows cannot meet.
        std::vector<Tenths> markCursor(lane.rowEnds.size(), PlotLeft);
        // The script started before the mode stands at the start; the skipped jobs go after it.
        for (const ScriptMark& mark : lane.scripts) {
            // The diamond is centred on the plot's left edge and reaches 6 pixels into it; 2 more
            // make the gap.
            if (!mark.atEnd) markCursor[0] = PlotLeft + 8 * Px;
        }
        if (!lane.note.empty()) {
            d.Text(PlotLeft + 12 * Px, top + BarTop + 13 * Px, Cut(lane.note, 110),
                   std::string("font-size=\"11\" font-style=\"italic\" fill=\"") + InkColour + "\"");
        }
        // Must come before the scripts: it leaves in markCursor where the skipped marks of each
        // row end, and a script at the end is placed by that.
        for (const Item& item : lane.items) DrawItem(d, item, top, markCursor);
        for (std::size_t s = 0; s < lane.scripts.size(); ++s) {
            const ScriptMark& mark = lane.scripts[s];
            const std::size_t row = mark.atEnd ? lane.rowEnds.size() - 1 : 0;
            // At the last row's end, or further right when skipped marks stand there already. The
            // 6 pixels are half the diamond, which is drawn around x.
            const Tenths x = mark.atEnd ? std::max(d.X(lane.rowEnds.back()), markCursor[row] + 6 * Px) : PlotLeft;
            d.svg += "<g class=\"script\" id=\"lane" + std::to_string(l + 1) + "-script" + std::to_string(s + 1) + "\">\n";
            d.Title(mark.title);
            d.ScriptDiamond(x, top + static_cast<Tenths>(row) * RowHeight + MarkTop, !mark.errors.empty());
            d.svg += "</g>\n";
        }
        d.svg += "</g>\n";
    }

    d.Text(PlotLeft, captionY,
           discs ? "Quenmar waits for each program with no limit; the person's answer time at a prompt is not counted"
                 : "worst case from Quenmar's start: each job waits up to its limit, then watches for its installer window",
           std::string("font-size=\"10\" font-style=\"italic\" fill=\"") + InkColour + "\"");
    // Errors that concern nothing drawn would otherwise be missing from the picture, so they get a
    // line with their number and a tooltip with their texts.
    if (!loose.empty()) {
        d.svg += "<g class=\"loose-errors\" id=\"loose-errors\">\n";
        std::string list = std::to_string(loose.size()) + " error" + (loose.size() == 1 ? "" : "s") +
                           " about no job, disc or script drawn here";
        d.Title(WithErrors(list, loose));
        d.ErrorMark(12 * Px, looseY + 1 * Px);
        d.Text(28 * Px, looseY, list + " (the report names them)", std::string("font-size=\"10\" fill=\"") + InkColour + "\"");
        d.svg += "</g>\n";
    }
    DrawLegend(d, legendY, discs);
    d.svg += "</svg>\n";
    return d.svg;
}

// Returns an empty text on success and otherwise a message for the user. The path is UTF-8. A file
// that is already there is overwritten.
std::string WriteTimeline(const std::string& hostPath, const Report& report)
{
    const std::string svg = TimelineSvg(report);
    // Cleared so that an error left over from an earlier call is not given as the reason.
    errno = 0;
    // Binary mode keeps the line ends as they are in the text, so the file has the same bytes on
    // every platform.
    std::ofstream file(std::filesystem::u8path(hostPath), std::ios::binary | std::ios::trunc);
    if (file) file.write(svg.data(), static_cast<std::streamsize>(svg.size()));
    // Closing writes out what is still buffered, so a full disk may show itself only here; the
    // stream is therefore tested once more afterwards.
    if (file) file.close();
    if (file) return std::string();
    // Taken before the message is put together, as the calls made for it may change errno. It may
    // still be 0, and the message then ends without a reason.
    const int why = errno;
    return "cannot write the timeline " + Displayed(hostPath, Utf8CodePage) +
           (why != 0 ? ": " + std::generic_category().message(why) : std::string());
}

}  // namespace Check
