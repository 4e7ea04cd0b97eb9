// Checks of a job's command line: its length, its quotes and the program Windows runs for it.
#include "CommandLineChecks.h"

#include "FindingSink.h"
#include "ProgramFacts.h"
#include "Paths.h"
#include "ProgramLookup.h"

namespace Check {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// How many words, parted by blanks or tabs, a candidate name holds.
std::size_t Words(const std::string& name)
{
    std::size_t count = 0;
    bool inWord = false;
    for (char c : name) {
        if (!IsBlank(c) && !inWord) ++count;
        inWord = !IsBlank(c);
    }
    return count;
}

// For an unquoted command line whose first word runs on after a blank into a path, the part that
// the second of FindProgram's names adds to the first: the blank and the folder it cut.
std::string CutPart(const ProgramOnHost& program)
{
    if (program.quoted) return std::string();
    const std::string* first = nullptr;
    for (const std::string& candidate : program.candidates) {
        const std::size_t words = Words(candidate);
        if (first == nullptr) {
            if (words >= 1) first = &candidate;
            continue;
        }
        if (words > Words(*first)) return candidate.substr(first->size());
    }
    return std::string();
}

// A blank inside the first word's path: the part before it is tried as a program first.
bool CutInPath(const ProgramOnHost& program)
{
    return CutPart(program).find('\\') != std::string::npos && !program.tried.empty();
}

// The first name Windows tries, with its ".exe" form when it tries that next.
std::string FirstTried(const ProgramOnHost& program)
{
    std::string first = program.tried.front().first;
    if (program.tried.size() > 1 && program.tried[1].first == first + ".exe") first += " and " + program.tried[1].first;
    return first;
}

class CommandLineCheck {
public:
    CommandLineCheck(const JobEntry& job, const HostImage& image, std::vector<Finding>& findings)
        : job_(job), image_(image), sink_(findings, job.file.name)
    {
    }

    bool Run()
    {
        const std::string& name = job_.SectionName();
        const std::string key = job_.Key(Facts::CommandKey);
        const std::optional<Sim::Ini::Line> line = job_.KeyLine(Facts::CommandKey);
        const std::string command = ReadValue(job_.file, name, key, CommandBuffer);
        if (!line.has_value() || command.empty()) {
            // A misspelt key standing for it has QC126, which says the job is skipped.
            if (job_.Misspelt(Facts::CommandKey)) return false;
            sink_.Add(Code::QC104, job_.LineOf(Facts::CommandKey),
                "job " + std::to_string(job_.number) + " of [" + name + "] has " +
                    (!line.has_value() ? "no " + key : "an empty " + key) + ": Quenmar cannot start it and skips it",
                "give " + key + " the job's command line, or lower " + Facts::CountKey);
            return false;
        }
        const std::string whole = ReadWholeValue(job_.file, name, key);
        if (whole.size() > MaxCommandLength) {
            const std::size_t keep = MaxCommandLength;
            // The end of what is kept, enough of it to see where the cut falls (the tool's choice).
            constexpr std::size_t Shown = 20;
            const std::string before = whole.substr(keep > Shown ? keep - Shown : 0, keep > Shown ? Shown : keep);
            const std::string most = std::to_string(MaxCommandLength);
            sink_.Add(Code::QC105, line->number,
                key + " is " + std::to_string(whole.size()) + " characters long: Quenmar keeps the first " + most +
                    ", up to " + Quoted("..." + before) + ", and drops " + Quoted(whole.substr(keep)),
                "shorten the command line to " + most + " characters (a shorter folder, or a response file)");
        }
        CheckProgram(*line, key, command);
        return true;
    }

private:
    // The value as written begins and ends with a double quote, which Windows removes as a pair,
    // whatever stands between them ("C:\x\setup.exe" /s /v"/qn" too). True when that is the
    // finding about the job's program (QC109 or QC127), so that no other is given beside it.
    bool CheckOuterQuotes(const Sim::Ini::Line& line, const std::string& key, const std::string& command,
                          const ProgramOnHost& program)
    {
        const std::string raw(line.value);
        if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') return false;
        // Quotes written doubled are the fix: one pair goes, the path stays quoted.
        if (raw.compare(0, 2, "\"\"") == 0) return false;
        const std::size_t close = raw.find('"', 1);
        const std::string meant = raw.substr(1, close - 1);
        const std::string doubled = key + "=\"" + raw + "\"";
        if (program.found) {
            const ProgramOnHost quoted = LookUpProgram("\"" + meant + "\"", image_);
            if (quoted.found && Sim::SameName(quoted.program, program.program)) {
                if (!CutInPath(program)) return false;
                // Still found, but only because no shorter name exists yet: the same finding as an
                // unquoted path with a blank, though the fix is not the one written there.
                sink_.Add(Code::QC108, line.number,
                    key + " is in double quotes, which Windows removes when it reads the value: it reads " +
                        Quoted(command) + ", an unquoted path that holds a blank, so Windows looks for " +
                        FirstTried(program) + " first, and runs it wherever it exists; here it runs " +
                        program.program,
                    "write the quotes doubled, so that one pair stays: " + doubled);
                return true;
            }
            sink_.Add(Code::QC127, line.number,
                key + " is in double quotes, which Windows removes when it reads the value: it reads " +
                    Quoted(command) + ", and Windows runs " + program.program + " instead of the quoted " +
                    (quoted.found ? quoted.program : meant),
                "write the quotes doubled: " + doubled);
            return true;
        }
        if (!program.checked) return false;
        sink_.Add(Code::QC109, line.number,
            key + " begins and ends with a double quote, which Windows removes when it reads the value: it reads " +
                Quoted(command) + ", finds no program (it looks for " + program.program +
                " first), and Quenmar skips the job",
            "write the quotes doubled: " + doubled);
        return true;
    }

    void CheckProgram(const Sim::Ini::Line& line, const std::string& key, const std::string& command)
    {
        const ProgramOnHost program = LookUpProgram(command, image_);
        if (Sim::NamedFromCurrentFolder(command)) {
            sink_.Add(Code::QC128, line.number,
                key + " names its program relative to the current folder, which is whatever started Quenmar; this "
                    "check takes " + JobListFolder() + ", where Windows looks for " +
                    InCurrentFolder(program.tried.empty() ? program.program : program.tried.front().first),
                "write the program's full path, as " +
                    InCurrentFolder(program.tried.empty() ? program.program : program.tried.front().first));
        }
        if (CheckOuterQuotes(line, key, command, program)) return;
        if (CutInPath(program)) {
            const std::string runs = program.found ? "it runs " + program.program : "it finds no program";
            sink_.Add(Code::QC108, line.number,
                key + " starts with an unquoted path that holds a blank: Windows looks for " + FirstTried(program) +
                    " first, and runs it wherever it exists; here " + runs,
                "quote the program's path: \"C:\\...\\setup.exe\" -arguments");
        }
        if (program.found) return;
        if (program.singleQuoted) {
            sink_.Add(Code::QC107, line.number,
                key + " starts with a single quote, which is no quote to Windows but part of the name: " +
                    program.program + " names no file, and Quenmar skips the job",
                "quote the program's path with double quotes: \"C:\\...\\setup.exe\" -arguments");
            return;
        }
        if (!program.checked) {
            sink_.Add(Code::QC121, line.number,
                key + " starts a program outside " +
                    std::string(image_.WholeImage() ? "the image's drive C:" : "the sysprep folder") +
                    ", which was not looked up: Windows looks for " + program.program + " first",
                image_.WholeImage() ? "make sure the program is there on the machine"
                                    : "check the whole image with --image ROOT");
            return;
        }
        // A FIFO or device on the host is no file of the image: said so, never opened.
        const std::string odd = program.notAFile.empty()
                                    ? std::string()
                                    : " (" + program.notAFile + " is " + program.notAFileIs + " here, not a file)";
        sink_.Add(Code::QC107, line.number,
            "the program of " + key + " is not there: Windows looks for " + program.program +
                (program.tried.size() > 1 ? " (and " + std::to_string(program.tried.size() - 1) + " more names)" : "") +
                ", finds none" + odd + ", and Quenmar skips the job",
            "put the program into the image, or correct the path");
    }

    const JobEntry& job_;
    const HostImage& image_;
    FindingSink sink_;
};

}  // namespace

bool CheckCommandLine(const JobEntry& job, const HostImage& image, std::vector<Finding>& findings)
{
    return CommandLineCheck(job, image, findings).Run();
}

}  // namespace Check
