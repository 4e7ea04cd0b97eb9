// The text, MSBuild and JSON forms of a report.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "CodePages.h"
#include "Facts.h"
#include "Report.h"
#include "RegistryListing.h"

#ifndef QUENMAR_VERSION
// Stands in when the build gives no version of its own; a definition on the compiler's command
// line wins.
#define QUENMAR_VERSION "0"
#endif

namespace Check {

const char* ToolVersion() { return QUENMAR_VERSION; }

namespace {

// As a stream writes it with a precision of 15: "%.15g" (the tool keeps the "C" locale). Every
// plan's times are written, and a stream costs more to make than the text.
std::string Number(double value)
{
    char text[40];
    // The precision of 15 drops trailing zeros and most rounding dust of a double: 60.0 gives "60"
    // and 59.704 gives "59.704".
    const int length = std::snprintf(text, sizeof text, "%.15g", value);
    // snprintf returns the length the full text would have, which may be more than it stored. The
    // minimum keeps the string within the 39 characters the buffer can hold besides its end mark;
    // a negative result, an error, gives an empty string.
    return length > 0 ? std::string(text, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof text - 1)) : std::string();
}

std::string Duration(double seconds)
{
    std::string text = Number(seconds) + " s";
    // From a minute up, the hours, minutes and seconds follow in brackets. 3725.5 has 3725 whole
    // seconds: 3725 / 3600 is 1, the remaining 125 / 60 is 2, and 3725 % 60 is 5, so the text is
    // "3725.5 s (1 h 2 min 5 s)". The fraction shows in the first number alone, and the hours are
    // left out below 3600.
    if (seconds >= 60) {
        const long long whole = static_cast<long long>(std::floor(seconds));
        std::string readable;
        if (whole >= 3600) readable += std::to_string(whole / 3600) + " h ";
        readable += std::to_string((whole % 3600) / 60) + " min " + std::to_string(whole % 60) + " s";
        text += " (" + readable + ")";
    }
    return text;
}

std::string Where(const Finding& finding, bool msbuild)
{
    if (finding.line == 0) return finding.file;
    return finding.file + (msbuild ? "(" + std::to_string(finding.line) + ")" : ":" + std::to_string(finding.line));
}

// Line feeds of a box's text shown as they would break it.
std::string Shown(const std::string& text)
{
    std::string shown;
    for (char c : text) shown += c == '\n' ? std::string(" / ") : std::string(1, c);
    return shown;
}

// "  regedit /s c:\sysprep\halvine.reg: 3 values in 2 keys", for the imports started before
// or after the mode.
void WriteScripts(const std::vector<ScriptRun>& scripts, ScriptWhen when, std::ostream& out)
{
    for (const ScriptRun& run : scripts) {
        // Callers pass the full list twice, once for each side of the mode, and the runs keep
        // their order within each side.
        if (run.when != when) continue;
        out << "  " << run.command << ": ";
        // A reason in `nothing` means that the import did not take place, so the counts are left
        // out.
        if (!run.nothing.empty()) {
            out << "nothing is imported: " << run.nothing << "\n";
            continue;
        }
        out << run.values << " value" << (run.values == 1 ? "" : "s") << " in " << run.keys << " key"
            << (run.keys == 1 ? "" : "s");
        if (run.skipped != 0) out << ", " << run.skipped << " line" << (run.skipped == 1 ? "" : "s") << " skipped";
        out << " (" << run.file << ", not waited for)\n";
    }
}

nlohmann::ordered_json ScriptsJson(const std::vector<ScriptRun>& scripts)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const ScriptRun& run : scripts) {
        // A braced list of pairs that each start with a string becomes a JSON object, and
        // ordered_json writes its members in this order.
        list.push_back({{"when", ScriptWhenName(run.when)},
                        {"command", run.command},
                        {"file", run.file},
                        {"found", run.found},
                        {"values", run.values},
                        {"keys", run.keys},
                        {"skipped", run.skipped}});
    }
    return list;
}

// Where the plan's locale came from, in words.
std::string LocaleOrigin(const JobPlan& plan)
{
    // There is no default, so a compiler can warn when a new LocaleFrom value has no case here.
    // imageHasLocale counts for Image alone; the other origins ignore it.
    switch (plan.localeFrom) {
    case LocaleFrom::Image:
        return plan.imageHasLocale ? "from the image's default-user hive"
                                   : "the image's default-user hive has no Locale value: Quenmar takes " +
                                         std::string(Facts::DefaultLocaleKey);
    case LocaleFrom::Option: return "given with --locale";
    case LocaleFrom::JobList: break;
    }
    return "one of the job list's locales";
}

const char* LocaleFromJson(LocaleFrom from)
{
    switch (from) {
    case LocaleFrom::Image: return "image";
    case LocaleFrom::Option: return "option";
    case LocaleFrom::JobList: break;
    }
    return "job list";
}

}  // namespace

void WriteJobPlanHeading(const JobPlan& plan, std::ostream& out)
{
    // Kept apart from the body because locales that share a section share the body too: KeptPlans
    // writes a new heading and repeats the body's text. What differs between such locales must
    // therefore stay in the heading.
    out << "\nPlan for locale " << plan.locale << " (" << LocaleOrigin(plan) << "): the jobs of [" << plan.section
        << "]\n";
}

// Follows the order of the run: the scripts started before the mode, the mode, then those started
// after it. It expects a plan that has been through Displayed, as it escapes nothing itself.
void WriteJobPlanBody(const JobPlan& plan, std::ostream& out)
{
    WriteScripts(plan.scripts, ScriptWhen::Before, out);
    // A run that went into the disc mode has no job steps to show, so the plan's problem text
    // takes their place and the later scripts still follow.
    if (plan.discMode) {
        out << "  the mode: " << plan.problem << "\n";
        WriteScripts(plan.scripts, ScriptWhen::After, out);
        return;
    }
    if (plan.steps.empty()) out << "  no job runs\n";
    for (const JobStep& step : plan.steps) {
        out << "  " << step.job << ". " << step.command << "\n";
        // Blanks and tabs alone count as no command line, and so does an empty string, since
        // find_first_not_of gives npos for both.
        if (step.command.find_first_not_of(" \t") == std::string::npos) {
            out << "     no command line: the job is skipped\n";
            continue;
        }
        // `found` has three states: no value when the program was not looked up, false when it is
        // missing, true when it is there. A program not looked up still gets the waiting line
        // below, since it may run; a missing one skips it.
        if (!step.found.has_value()) {
            out << "     program " << step.program << ": not looked up (outside the folders given)\n";
        } else if (!*step.found) {
            out << "     program NOT FOUND: Windows looks for " << step.program << "; the job is skipped\n";
            continue;
        } else {
            out << "     runs " << step.program
                << (step.currentFolder.empty() ? ""
                                               : " (named relative to the current folder, taken as " + step.currentFolder + ")")
                << "\n";
        }
        // An absent limit is a wait without end, which is not the same as a limit of 0 s.
        out << "     waits " << (step.limitSeconds ? "at most " + Duration(*step.limitSeconds) : std::string("with no limit"))
            << ", then watches " << step.watchSeconds << " s for an installer window titled \"*" << step.title
            << "*\"\n";
    }
    out << "  longest run: "
        << (plan.worstCaseSeconds ? Duration(*plan.worstCaseSeconds) : std::string("no upper bound (a job has no limit)"))
        << "\n";
    // Comes after the longest run, as these imports start once the mode is over. If the run
    // stopped early, its problem is the last line.
    WriteScripts(plan.scripts, ScriptWhen::After, out);
    if (!plan.problem.empty()) out << "  the run stopped: " << plan.problem << "\n";
}

namespace {

void WriteDiscPlan(const DiscPlan& plan, std::ostream& out)
{
    out << "\nPlan for the discs (one optical drive D: holding disc 1)\n";
    WriteScripts(plan.scripts, ScriptWhen::Before, out);
    // The mirror of discMode in a job plan: discs were given, but the run went into the job mode,
    // so there are no disc steps to list.
    if (plan.jobMode) {
        out << "  the mode: " << plan.problem << "\n";
        WriteScripts(plan.scripts, ScriptWhen::After, out);
        return;
    }
    if (plan.steps.empty()) out << "  nothing is started and nothing is shown\n";
    for (const DiscStep& step : plan.steps) {
        out << "  disc " << step.disc << ": ";
        switch (step.kind) {
        case DiscStep::Kind::Command:
            out << "starts " << step.command << (step.found ? "" : "  (NOT FOUND: it cannot start)");
            // A program that ran from another disc than the one being installed: that disc was
            // still in a drive and carried the same file.
            if (step.found && step.fromDisc != step.disc) {
                out << " (" << (step.fromDisc != 0 ? "disc " + std::to_string(step.fromDisc) + "'s" : std::string("no disc's"))
                    << ", still in the drive)";
            }
            out << "\n";
            break;
        case DiscStep::Kind::Prompt:
            // The number of the disc put in is written only for an OK; after Cancel no disc went
            // in.
            out << "asks [" << step.caption << "] \"" << Shown(step.text) << "\" -> "
                << (step.answer == PromptAnswer::Ok ? "disc " + std::to_string(step.inserted) + " put in, OK" : std::string("Cancel"))
                << "\n";
            break;
        case DiscStep::Kind::Error:
            out << "error box [" << step.caption << "] \"" << Shown(step.text) << "\"\n";
            break;
        }
    }
    WriteScripts(plan.scripts, ScriptWhen::After, out);
    if (!plan.problem.empty()) out << "  the run stopped: " << plan.problem << "\n";
}

// Whole seconds, rounded up: a limit of 59.704 s (a wrapped one) is 60. Null for none.
nlohmann::ordered_json LimitJson(const std::optional<double>& seconds)
{
    // A null pointer becomes JSON null, which a reader can tell from a limit of 0.
    if (!seconds) return nullptr;
    // The cast to an integer type matters for the output: a double would be written as 60.0.
    return static_cast<std::uint64_t>(std::ceil(*seconds));
}

}  // namespace

namespace {

void DisplayScripts(std::vector<ScriptRun>& runs, unsigned codePage)
{
    for (ScriptRun& run : runs) {
        // The command and the reason are in the files' code page, but the host file name is UTF-8
        // already. Read as 1252, an e with an acute accent, bytes C3 A9, would come out as two
        // characters.
        run.command = Displayed(run.command, codePage);
        run.nothing = DisplayedOnOneLine(run.nothing, codePage);
        run.file = DisplayedOnOneLine(run.file, Utf8CodePage);
    }
}

// A finding is one line, whatever host names it quotes.
Finding DisplayedFinding(Finding finding, unsigned codePage)
{
    // The file name is read as UTF-8 and the other texts in the report's code page. Line feeds are
    // escaped in all three, as one inside a message would split the finding for a program that
    // reads the output by lines.
    finding.file = DisplayedOnOneLine(finding.file, Utf8CodePage);
    finding.message = DisplayedOnOneLine(finding.message, codePage);
    finding.hint = DisplayedOnOneLine(finding.hint, codePage);
    return finding;
}

DiscPlan DisplayedDiscPlan(DiscPlan plan, unsigned codePage)
{
    DisplayScripts(plan.scripts, codePage);
    plan.problem = Displayed(plan.problem, codePage);
    for (DiscStep& step : plan.steps) {
        // These are the step's texts that come from the files. A line feed in them stays here;
        // WriteDiscPlan turns it into " / " for its boxes, while JSON escapes it.
        for (std::string* field : {&step.command, &step.program, &step.caption, &step.text}) *field = Displayed(*field, codePage);
    }
    return plan;
}

}  // namespace

JobPlan Displayed(const JobPlan& plan, unsigned codePage)
{
    // Works on a copy, so the caller's plan keeps its ANSI text. That matters because converting
    // is done once: a second pass in the same code page would read UTF-8 bytes as ANSI characters.
    JobPlan shown = plan;
    const auto text = [&](std::string& ansi) { ansi = Displayed(ansi, codePage); };
    DisplayScripts(shown.scripts, codePage);
    text(shown.section);
    text(shown.problem);
    for (JobStep& step : shown.steps) {
        text(step.command);
        text(step.program);
        text(step.title);
        text(step.currentFolder);
    }
    // The locale is copied as it is; the section, the problem, the scripts and the steps' texts
    // have been converted.
    return shown;
}

Report Displayed(const Report& report)
{
    Report shown;
    shown.findings.reserve(report.findings.size());
    for (const Finding& finding : report.findings) shown.findings.push_back(DisplayedFinding(finding, report.codePage));
    shown.jobPlans.reserve(report.jobPlans.size());
    for (const JobPlan& plan : report.jobPlans) shown.jobPlans.push_back(Displayed(plan, report.codePage));
    if (report.discPlan) shown.discPlan = DisplayedDiscPlan(*report.discPlan, report.codePage);
    // The plans already written are displayed text.
    shown.writtenPlans = report.writtenPlans;
    shown.scriptsChecked = report.scriptsChecked;
    // The image's facts are copied without converting. The writers therefore display its PATH
    // folders themselves, in the code page of the original report.
    shown.image = report.image;
    // Says what the texts now are. A writer that displays this report again will then read them as
    // UTF-8 and not in the old code page.
    shown.codePage = Utf8CodePage;
    shown.currentFolder = report.currentFolder;
    return shown;
}

void WriteText(const Report& report, std::ostream& out)
{
    // Everything but the plans held as text is formatted before the first byte is written.
    std::ostringstream head;
    // Indexed by the severity's number, so Severity has to run Error, Warning, Note from 0, the
    // order in which the last line prints them.
    int counts[3] = {0, 0, 0};
    for (const Finding& ansiFinding : report.findings) {
        // Converts one finding at a time, so this form needs no displayed copy of the whole
        // report.
        const Finding finding = DisplayedFinding(ansiFinding, report.codePage);
        ++counts[static_cast<int>(finding.severity)];
        head << Where(finding, false) << ": " << SeverityName(finding.severity) << " " << CodeName(finding.code) << ": "
             << finding.message << "\n    hint: " << finding.hint << "\n";
    }
    // Tells the reader that an absence of registry findings here does not mean the scripts were
    // looked at.
    if (!report.scriptsChecked) {
        head << "note: the registry scripts were not checked: give --sysprep DIR or --image ROOT\n";
    }
    if (report.image && report.image->kind == "wim") {
        head << "image: " << report.image->path << ", image " << report.image->index
             << (report.image->name.empty() ? std::string() : " (" + Displayed(report.image->name, Utf8CodePage) + ")")
             << ", read in place\n";
    }
    if (report.image && report.image->searchPath) {
        std::string folders;
        for (const std::string& folder : *report.image->searchPath) {
            // Joined with semicolons, as PATH itself is. The folders are ANSI text from the hive
            // and take the report's code page, while the image's name above is read as UTF-8.
            folders += (folders.empty() ? "" : ";") + Displayed(folder, report.codePage);
        }
        head << "PATH: the image's own, from its SYSTEM hive (" << report.image->controlSet << "): " << folders << "\n";
    }
    // Plans come either as text in writtenPlans or whole in jobPlans. When the text is there,
    // jobPlans is not written, so that no plan appears twice.
    if (!report.writtenPlans) {
        for (const JobPlan& plan : report.jobPlans) {
            const JobPlan shown = Displayed(plan, report.codePage);
            WriteJobPlanHeading(shown, head);
            WriteJobPlanBody(shown, head);
        }
    }
    // A stream of its own, because the stored plans belong between the head and this part. They go
    // straight to the output and are not copied into a buffer, which matters for lists with
    // thousands of locales.
    std::ostringstream tail;
    if (report.discPlan) WriteDiscPlan(DisplayedDiscPlan(*report.discPlan, report.codePage), tail);
    tail << "\n" << counts[0] << " error" << (counts[0] == 1 ? "" : "s") << ", " << counts[1] << " warning"
         << (counts[1] == 1 ? "" : "s") << ", " << counts[2] << " note" << (counts[2] == 1 ? "" : "s") << "\n";
    // The output is touched from here on: an exception while formatting above leaves it without a
    // half-written report.
    out << head.str();
    if (report.writtenPlans) report.writtenPlans->WriteTo(out);
    out << tail.str();
}

void WriteMsbuild(const Report& ansiReport, std::ostream& out)
{
    // Findings alone are written in this form; plans and counts have no place in MSBuild's
    // diagnostics. The hint goes in brackets on the same line, as a line of its own would not
    // belong to the diagnostic.
    for (const Finding& ansiFinding : ansiReport.findings) {
        const Finding finding = DisplayedFinding(ansiFinding, ansiReport.codePage);
        // MSBuild knows errors and warnings; a note is written as a message it shows as is.
        const char* severity = finding.severity == Severity::Note ? "info" : SeverityName(finding.severity);
        out << Where(finding, true) << ": " << severity << " " << CodeName(finding.code) << ": " << finding.message << " ("
            << finding.hint << ")\n";
    }
}

namespace {

// The registry the first plan's run left, value by value, its key and name displayed:
// `visit(key, keyChanged, name, value)`. A key is displayed once for all its values, and a
// name once for every key it recurs in, as long as it stays in a small cache.
template <class Visit>
void ForEachRegistryValue(const Report& report, Visit visit)
{
    // The first job plan stands for the run, and the disc plan is used when there are no job
    // plans. No plan at all, or a plan that holds no listing, gives null and no visits.
    const RegistryListing* listing = !report.jobPlans.empty() ? report.jobPlans.front().registry.get()
                                     : report.discPlan       ? report.discPlan->registry.get()
                                                             : nullptr;
    if (listing == nullptr) return;
    std::string lastKey;
    std::string shownKey;
    bool anyKey = false;
    struct Shown {
        std::string name;
        std::string shown;
    };
    std::vector<Shown> names(256);
    std::vector<bool> held(names.size(), false);
    listing->ForEach([&](const std::string& key, const std::string& name, const Sim::RegistryValue& value) {
        // anyKey makes the first visit count as a change even if the first key is empty and so
        // equals the initial lastKey. Keys are compared with the one just before, so a key that
        // came back later would be reported as changed again.
        const bool keyChanged = !anyKey || key != lastKey;
        if (keyChanged) {
            anyKey = true;
            lastKey = key;
            shownKey = Displayed(key, report.codePage);
        }
        // Picks a slot from the name's length and bytes. For "a" it starts at 1, then 1 * 31 + 97
        // is 128, and 128 % 256 is slot 128. Overflow simply wraps, as the type is unsigned, and
        // the cast gives the same slot whether char is signed or not.
        std::size_t slot = name.size();
        for (const char c : name) slot = slot * 31 + static_cast<unsigned char>(c);
        slot %= names.size();
        // Two names can share a slot, so the name itself is compared, and the newer one replaces
        // the older. `held` tells a slot that was never filled from one that holds the empty name,
        // which would otherwise look alike.
        if (!held[slot] || names[slot].name != name) {
            names[slot] = {name, Displayed(name, report.codePage)};
            held[slot] = true;
        }
        // The strings passed are overwritten by later keys and names, so a visitor that needs them
        // after it returns must copy them.
        visit(shownKey, keyChanged, names[slot].shown, value);
    });
}

std::string Hex(const std::vector<std::uint8_t>& data)
{
    static const char Digits[] = "0123456789abcdef";
    // The size is known beforehand, two digits a byte, so the string is made once and filled in
    // place. No data gives an empty string.
    std::string hex(data.size() * 2, '0');
    for (std::size_t i = 0; i < data.size(); ++i) {
        // The high four bits come first: the byte 0x1F becomes "1f".
        hex[2 * i] = Digits[data[i] >> 4];
        hex[2 * i + 1] = Digits[data[i] & 15];
    }
    return hex;
}

// A string as the JSON dump writes it: most names are printable ASCII, written here; any other
// text is left to the library, so that its escapes and replacements stay its own.
void AppendJsonString(std::string& out, const std::string& text)
{
    // Bytes from 0x80 up fail this test on any platform: with a signed char they are negative,
    // below 0x20, and with an unsigned one they are not below 0x7F. An empty string counts as
    // plain and becomes two quotes.
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    if (!plain) {
        // Replaces invalid UTF-8 with U+FFFD where the default handler would throw. WriteJson
        // passes the same handler for the rest of the document, so both parts treat such text
        // alike.
        out += nlohmann::ordered_json(text).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        return;
    }
    out += '"';
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '"' && text[i] != '\\') continue;
        out.append(text, from, i - from);
        out += '\\';
        // The character to be escaped is not written yet: the next stretch starts at it, right
        // after the backslash just added. For a, quote, b the first append writes a, then comes
        // the backslash, and the last append writes the quote and b.
        from = i;
    }
    out.append(text, from, std::string::npos);
    out += '"';
}

}  // namespace

// Builds the whole document in memory, registry values included; WriteJson asks for none of them
// and streams them instead.
nlohmann::ordered_json ToJson(const Report& ansiReport) { return ToJson(ansiReport, true); }

// Must write the same bytes as dump(2) of the full document, so the indents and member order spelt
// out below have to match those in ToJson.
void WriteJson(const Report& report, std::ostream& out)
{
    const std::string head =
        ToJson(report, false).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    // The registry is the report's last member: its values are written after the rest, each as
    // it is read from its script, rather than held as one document.
    static constexpr std::string_view Empty = "\"registry\": []\n}";
    // When the scripts were not checked the registry is null, not a list, so the head is already
    // the whole document.
    if (!report.scriptsChecked) {
        out << head << "\n";
        return;
    }
    // The cut below counts characters from the end, so it holds only if the head ends in exactly
    // this text. A member added after the registry in ToJson would end up here.
    if (head.size() < Empty.size() || head.compare(head.size() - Empty.size(), Empty.size(), Empty) != 0) {
        throw std::logic_error("the JSON report does not end with its registry");
    }
    // Writes the head up to and including the list's opening bracket. The expected ending has 16
    // characters and the part kept of it 13, so the last three are held back: the closing bracket,
    // a line feed and the brace.
    out.write(head.data(), static_cast<std::streamsize>(head.size() - Empty.size() + std::string_view("\"registry\": [").size()));
    std::string text;
    std::string key;
    bool first = true;
    static const char Digits[] = "0123456789abcdef";
    ForEachRegistryValue(report, [&](const std::string& shownKey, bool keyChanged, const std::string& name,
                                     const Sim::RegistryValue& value) {
        // What comes before a value's name is the same for every value of a key.
        if (keyChanged) {
            // Built once per key and reused for its other values. It starts with the comma that
            // separates a value from the one before. The first visit always reports a changed key,
            // so this text is set before it is used.
            key = ",\n    {\n      \"key\": ";
            AppendJsonString(key, shownKey);
            key += ",\n      \"name\": ";
        }
        // Starting at character 1 leaves out the comma before the first value of the list.
        text.append(key, first ? 1 : 0, std::string::npos);
        first = false;
        AppendJsonString(text, name);
        text += ",\n      \"type\": ";
        text += std::to_string(value.type);
        text += ",\n      \"data\": \"";
        const std::size_t at = text.size();
        // Makes room for two digits a byte and fills them in place, which spares a temporary
        // string for each value. Digits need no JSON escape.
        text.resize(at + 2 * value.data.size());
        for (std::size_t i = 0; i < value.data.size(); ++i) {
            text[at + 2 * i] = Digits[value.data[i] >> 4];
            text[at + 2 * i + 1] = Digits[value.data[i] & 15];
        }
        text += "\"\n    }";
        // Writes out in pieces of about 64 KB (1 << 16 is 65536), so the memory needed does not
        // grow with the number of values. A single large value may make a piece longer, since the
        // size is tested between values.
        if (text.size() >= 1 << 16) {
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            text.clear();
        }
    });
    // With no values the bracket closes right after the opening one, "[]", as dump(2) writes an
    // empty list. Otherwise it goes on its own line, two blanks in.
    text += first ? "]\n}\n" : "\n  ]\n}\n";
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

nlohmann::ordered_json ToJson(const Report& ansiReport, bool withValues)
{
    // Findings and plans are read from this displayed copy. The registry and the image's PATH
    // folders are still ANSI text and are displayed below, with the code page of ansiReport; the
    // copy's own code page is UTF-8 by now.
    const Report report = Displayed(ansiReport);
    nlohmann::ordered_json diagnostics = nlohmann::ordered_json::array();
    for (const Finding& finding : report.findings) {
        diagnostics.push_back({{"code", CodeName(finding.code)},
                               {"severity", SeverityName(finding.severity)},
                               {"file", finding.file},
                               {"line", finding.line != 0 ? nlohmann::ordered_json(finding.line) : nlohmann::ordered_json(nullptr)},
                               {"message", finding.message},
                               {"hint", finding.hint}});
    }
    nlohmann::ordered_json plans = nlohmann::ordered_json::array();
    for (const JobPlan& plan : report.jobPlans) {
        nlohmann::ordered_json steps = nlohmann::ordered_json::array();
        for (const JobStep& step : plan.steps) {
            // `found` keeps its three states: true, false, or null for a program that was not
            // looked up.
            steps.push_back({{"job", step.job},
                             {"command", step.command},
                             {"program", step.program},
                             {"found", step.found ? nlohmann::ordered_json(*step.found) : nlohmann::ordered_json(nullptr)},
                             {"title", step.title},
                             {"limitSeconds", LimitJson(step.limitSeconds)},
                             {"watchSeconds", step.watchSeconds}});
            // Present only when the step has a current folder to name, so a reader must allow for
            // the member being absent; "problem" below works the same way.
            if (!step.currentFolder.empty()) steps.back()["currentFolder"] = step.currentFolder;
        }
        // The mode is what the run really went into, so a job plan whose run turned to the disc
        // recovery says "discs".
        nlohmann::ordered_json entry = {{"mode", plan.discMode ? "discs" : "jobs"},
                                {"locale", plan.locale},
                                {"localeFrom", LocaleFromJson(plan.localeFrom)},
                                {"section", plan.section},
                                {"steps", steps},
                                {"worstCaseSeconds", LimitJson(plan.worstCaseSeconds)}};
        if (!plan.problem.empty()) entry["problem"] = plan.problem;
        plans.push_back(entry);
    }
    // The disc plan goes into the same array as the job plans, after them; readers tell them apart
    // by "mode" and by their steps.
    if (report.discPlan) {
        nlohmann::ordered_json steps = nlohmann::ordered_json::array();
        for (const DiscStep& step : report.discPlan->steps) {
            nlohmann::ordered_json entry = {{"disc", step.disc}};
            if (step.kind == DiscStep::Kind::Command) {
                entry["command"] = step.command;
                entry["program"] = step.program;
                entry["found"] = step.found;
                // Null both when nothing was found and when the program came from none of the
                // discs, so the 0 used inside never reaches a reader as a disc number.
                entry["fromDisc"] = step.found && step.fromDisc != 0 ? nlohmann::ordered_json(step.fromDisc)
                                                                    : nlohmann::ordered_json(nullptr);
            } else {
                nlohmann::ordered_json box = {{"caption", step.caption}, {"text", step.text}};
                // An error box has a caption and a text alone. A prompt adds the answer, and the
                // disc put in if there was one.
                if (step.kind == DiscStep::Kind::Prompt) {
                    box["answer"] = PromptAnswerName(step.answer);
                    if (step.inserted != 0) box["inserted"] = step.inserted;
                }
                entry[step.kind == DiscStep::Kind::Prompt ? "prompt" : "error"] = box;
            }
            steps.push_back(entry);
        }
        nlohmann::ordered_json entry = {{"mode", report.discPlan->jobMode ? "jobs" : "discs"}, {"steps", steps}};
        if (!report.discPlan->problem.empty()) entry["problem"] = report.discPlan->problem;
        plans.push_back(entry);
    }
    // Null says that the scripts were not looked at; an empty array says that they were and none
    // is listed. The registry below makes the same distinction.
    nlohmann::ordered_json scripts = nullptr;
    if (report.scriptsChecked) {
        scripts = ScriptsJson(!report.jobPlans.empty() ? report.jobPlans.front().scripts
                              : report.discPlan       ? report.discPlan->scripts
                                                      : std::vector<ScriptRun>());
    }
    nlohmann::ordered_json registry = nullptr;
    if (report.scriptsChecked) {
        registry = nlohmann::ordered_json::array();
        if (withValues) {
            // Takes ansiReport, not the displayed copy: the visit decodes keys and names itself in
            // the report's code page, and the copy would have them read as UTF-8.
            ForEachRegistryValue(ansiReport, [&registry](const std::string& key, bool, const std::string& name,
                                                         const Sim::RegistryValue& value) {
                registry.push_back({{"key", key}, {"name", name}, {"type", value.type}, {"data", Hex(value.data)}});
            });
        }
    }
    nlohmann::ordered_json image = nullptr;
    if (report.image) {
        const ImageFacts& facts = *report.image;
        // The index and the name belong to an image inside a WIM file, so both are null for other
        // kinds.
        image = {{"kind", facts.kind},
                 {"path", facts.path},
                 {"index", facts.kind == "wim" ? nlohmann::ordered_json(facts.index) : nlohmann::ordered_json(nullptr)},
                 {"name", facts.kind == "wim" ? nlohmann::ordered_json(facts.name) : nlohmann::ordered_json(nullptr)},
                 {"hivesRead", facts.hivesRead}};
        nlohmann::ordered_json searchPath = nullptr;
        if (facts.searchPath) {
            searchPath = nlohmann::ordered_json::array();
            // The original report's code page is needed, because Displayed copied the image's
            // facts without converting them.
            for (const std::string& folder : *facts.searchPath) searchPath.push_back(Displayed(folder, ansiReport.codePage));
        }
        image["searchPath"] = searchPath;
        image["controlSet"] = facts.controlSet.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(facts.controlSet);
    }
    // The registry must stay the last member: WriteJson cuts the text at its empty list and writes
    // the values there.
    return {{"version", ToolVersion()},
            {"image", image},
            {"diagnostics", diagnostics},
            {"plans", plans},
            {"registryScripts", scripts},
            {"registry", registry}};
}

}  // namespace Check
