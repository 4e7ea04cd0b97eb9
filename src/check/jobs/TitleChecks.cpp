// Checks of a job's title fragment, held against the watch's own lower-casing of window titles.
#include "TitleChecks.h"

#include <vector>

#include "FindingSink.h"
#include "ProgramFacts.h"
#include "TextBuffers.h"

namespace Check {

namespace {

// The fragment as the watch compares titles: lower-cased as the program lower-cases them.
std::string Lowered(const std::string& text)
{
    // LowerAsciiLetters works in place on a char pointer, so it gets a writable copy with a
    // terminator of its own. The result is built with the length of the text, which leaves that
    // terminator out.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    LowerAsciiLetters(buffer.data());
    return std::string(buffer.data(), text.size());
}

}  // namespace

// An empty title ends the checks, since it has no length or letters to judge. Otherwise QC106 and
// QC101 are independent, and one title can give both.
void CheckTitle(const JobEntry& job, std::vector<Finding>& findings)
{
    FindingSink sink(findings, job.file.name);
    const std::string& name = job.SectionName();
    const std::string key = job.Key(Facts::TitleKey);
    const std::optional<Sim::Ini::Line> line = job.KeyLine(Facts::TitleKey);
    const std::string title = ReadValue(job.file, name, key, TitleBuffer);
    const int at = job.LineOf(Facts::TitleKey);
    if (title.empty()) {
        if (job.Misspelt(Facts::TitleKey)) return;  // QC126 says it at the misspelt key
        sink.Add(Code::QC119, at,
            "job " + std::to_string(job.number) + " has " + (!line.has_value() ? "no " + key : "an empty " + key) +
                ": the first installer window of any program matches, and Quenmar waits for that program",
            "give the fragment of the installer's title, in lower case");
        return;
    }
    const std::string whole = ReadWholeValue(job.file, name, key);
    // Measured on the uncut value: title has been through TitleBuffer and would not show the
    // excess.
    if (whole.size() > MaxTitleLength) {
        sink.Add(Code::QC106, at, key + " is " + std::to_string(whole.size()) + " characters long: it is cut to " + Quoted(title),
            "use a fragment of at most " + std::to_string(MaxTitleLength) + " characters");
    }
    // Lowers the title as cut, so capitals beyond the cut raise no QC101. Setup becomes setup,
    // which differs and is reported; a title without capitals comes back equal. The advice below
    // therefore offers the cut fragment too.
    const std::string lower = Lowered(title);
    if (lower != title) {
        sink.Add(Code::QC101, at,
            key + "=" + title + " holds capital letters: window titles are lower-cased before the search, so it never "
                "matches, and the watch waits its full " + std::to_string(WatchSeconds) + " s after job " +
                std::to_string(job.number),
            "write the fragment in lower case: " + key + "=" + lower);
    }
}

}  // namespace Check
