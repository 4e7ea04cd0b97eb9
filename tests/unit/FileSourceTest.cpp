// The simulated machine's file source: a drive or a disc whose files come from a source that the
// machine asks when a path misses. The core's run on it is the run on the same files given one
// by one, the source is asked about each path once and each file is read once; what the source
// cannot tell makes a job start rather than fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Machine.h"
#include "Paths.h"
#include "Quenmar.h"
#include "SimFixture.h"
#include "WinConstants.h"

namespace {

// Files by their path below the root; a folder is named with a trailing backslash. Counts every
// question and every read by the path as the program wrote it, folded (two spellings of one file,
// "apps.\\setup.exe." and "apps\\setup.exe", are two questions, which the source reads each).
class CountingSource : public Sim::FileSource {
public:
    // The prefixes in notTold are paths below the root for which KindAt answers Unknown, even
    // where files holds a match.
    explicit CountingSource(std::map<std::string, std::string> files, std::vector<std::string> notTold = {})
        : files_(std::move(files)), notTold_(std::move(notTold))
    {
    }
    // The order of the checks matters: the question is counted whatever the answer, and a prefix
    // that is not told wins over the files. Folders are not stored but follow from the files below
    // them: with "sysprep\\path.ini" in the map, "sysprep" is a Folder.
    Sim::SourceKind KindAt(const std::string& asked) override
    {
        const std::string below = Sim::BelowRoot(asked);
        // The parameter hides the member of the same name, so the counter needs this->.
        ++this->asked[Sim::Folded(asked)];
        for (const std::string& prefix : notTold_) {
            // A plain text prefix, not a whole path component: "outside" also covers
            // "outside2\\a.exe".
            if (Sim::Folded(below).rfind(Sim::Folded(prefix), 0) == 0) return Sim::SourceKind::Unknown;
        }
        if (below.empty()) return Sim::SourceKind::Folder;
        for (const auto& [path, bytes] : files_) {
            if (Sim::SameName(path, below)) return Sim::SourceKind::File;
            // The added backslash keeps "sys" from passing for a folder on account of
            // "sysprep\\path.ini".
            if (Sim::Folded(path).rfind(Sim::Folded(below) + "\\", 0) == 0) return Sim::SourceKind::Folder;
        }
        return Sim::SourceKind::Missing;
    }
    // Counts the read before looking for the file, and throws for a path it does not hold. A read
    // that should not have happened thus ends the run instead of looking like an empty file.
    std::shared_ptr<const std::string> Read(const std::string& asked) override
    {
        const std::string below = Sim::BelowRoot(asked);
        ++read[Sim::Folded(asked)];
        for (const auto& [path, bytes] : files_) {
            if (Sim::SameName(path, below)) return std::make_shared<const std::string>(bytes);
        }
        throw std::runtime_error("read of a file that is not there: " + below);
    }
    std::map<std::string, int> asked;
    std::map<std::string, int> read;

private:
    std::map<std::string, std::string> files_;
    std::vector<std::string> notTold_;
};

// Only paths that were counted have an entry, so an empty map passes. A test that needs a question
// or read to have happened must check for it separately.
void ExpectEachAtMostOnce(const std::map<std::string, int>& counts, const char* what)
{
    for (const auto& [path, count] : counts) EXPECT_EQ(count, 1) << what << " " << path;
}

// The binding lasts for this call only, which lets one test run two machines in turn and compare
// their traces.
std::vector<std::string> RunOn(Sim::Machine& machine)
{
    Sim::ActiveMachine bind(machine);
    RunQuenmar();
    return machine.Trace();
}

// The four jobs cover a full path, a bare name that has to be searched for, another spelling of
// the first job's file with trailing dots and a space, and a file that is not there. The machine
// given its files one by one has to be kept in step with this map, or the traces differ for the
// wrong reason.
const std::map<std::string, std::string> JobImage = {
    {"sysprep\\path.ini",
     "[OS_Language_Tag]\r\n0409=ENG\r\n[ENGPath]\r\nNum=4\r\nPath1=C:\\sysprep\\apps\\setup.exe /q\r\nTitle1=setup\r\n"
     "Time1=30\r\nPath2=tool /x\r\nTime2=5\r\nPath3=C:\\sysprep\\apps.\\setup.exe. \r\nPath4=C:\\sysprep\\gone.exe\r\n"},
    {"sysprep\\halvine.reg", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Quenmar]\r\n\"a\"=\"1\"\r\n"},
    {"sysprep\\apps\\setup.exe", "MZ"},
    {"Windows\\System32\\tool.exe", "MZ"},
};

TEST(FileSource, AJobListRunsFromASourceAsFromFilesGivenOneByOne)
{
    Sim::Machine given;
    given.AddFile("C:\\sysprep\\path.ini", JobImage.at("sysprep\\path.ini"));
    given.AddFile("C:\\sysprep\\halvine.reg", JobImage.at("sysprep\\halvine.reg"));
    given.AddProgram("C:\\sysprep\\apps\\setup.exe", Sim::Program::EndsAfter(0));
    given.AddProgram("C:\\Windows\\System32\\tool.exe", Sim::Program::EndsAfter(0));

    Sim::Machine fromSource;
    const auto source = std::make_shared<CountingSource>(JobImage);
    fromSource.MountSource('C', source, Sim::Program::EndsAfter(0));

    const std::vector<std::string> trace = RunOn(fromSource);
    EXPECT_EQ(trace, RunOn(given));
    EXPECT_TRUE(fromSource.Leftovers().empty());
    // The core reads the job list a value at a time, and searches folders for a bare name.
    ExpectEachAtMostOnce(source->asked, "asked about");
    ExpectEachAtMostOnce(source->read, "read");
    // Keys are the folded path with its leading backslash and without the drive. count() only
    // tells that an entry exists; together with the check above it means exactly one read.
    EXPECT_EQ(source->read.count("\\sysprep\\path.ini"), 1u);
    // A program's bytes are never read, only its kind asked.
    EXPECT_EQ(source->read.count("\\sysprep\\apps\\setup.exe"), 0u);
}

TEST(FileSource, ADiscSetRunsFromASourcePerDiscAsFromFilesGivenOneByOne)
{
    const std::map<std::string, std::string> disc1 = {
        {"bin\\Wexmoor.ini", "[Recovery]\r\nCDCount=2\r\nSetup2=apps\\setup.exe.\r\nMessage2=Disc 2\r\n"},
        {"bin\\Plinder.exe", "MZ"},
        {"bin\\OrvaneBrimvale\\Brimvale.exe", "MZ"},
    };
    const std::map<std::string, std::string> disc2 = {{"apps\\setup.exe", "MZ"}};
    // Both machines go through the same steps here, so only the origin of the files differs. The
    // job list is removed so that the run takes the disc mode.
    const auto run = [](Sim::Machine& machine, Sim::Medium first, Sim::Medium second) {
        machine.RemoveFile("C:\\sysprep\\path.ini");
        machine.AddDrive('D', Win::DRIVE_CDROM);
        machine.InsertMedium('D', first);
        // Whatever the prompt asks for, the answer puts disc 2 in the drive, so disc 1 has to be
        // there from the start. The callback holds its own copy of the medium because it is called
        // later, during the run.
        machine.AnswerPromptsWith([second](Sim::Machine& m, const std::string&, const std::string&, unsigned) {
            m.RemoveMedium('D');
            m.InsertMedium('D', second);
            return Win::IDOK;
        });
        return RunOn(machine);
    };

    Sim::Machine given;
    Sim::Medium given1, given2;
    given1.IsDisc(1).AddFile("bin\\Wexmoor.ini", disc1.at("bin\\Wexmoor.ini"));
    given1.AddProgram("bin\\Plinder.exe", Sim::Program::EndsAfter(0));
    given1.AddProgram("bin\\OrvaneBrimvale\\Brimvale.exe", Sim::Program::EndsAfter(0));
    given2.IsDisc(2).AddProgram("apps\\setup.exe", Sim::Program::EndsAfter(0));

    Sim::Machine fromSource;
    const auto source1 = std::make_shared<CountingSource>(disc1);
    const auto source2 = std::make_shared<CountingSource>(disc2);
    Sim::Medium medium1, medium2;
    medium1.IsDisc(1).From(source1, Sim::Program::EndsAfter(0));
    medium2.IsDisc(2).From(source2, Sim::Program::EndsAfter(0));

    const std::vector<std::string> trace = run(fromSource, medium1, medium2);
    EXPECT_EQ(trace, run(given, given1, given2));
    // Setup2's trailing dot is dropped as Windows drops it: disc 2's setup is found and started.
    const std::string started = "] -> started D:\\apps\\setup.exe";
    // Equal traces alone would not show this, as both runs could have failed to start the setup in
    // the same way. Only the line's end is compared, because its beginning quotes the command line
    // with the dot still in it.
    EXPECT_NE(std::find_if(trace.begin(), trace.end(),
                           [&](const std::string& line) {
                               // Tested first because the subtraction on a shorter line would wrap
                               // around and compare() would throw.
                               return line.size() > started.size() &&
                                      line.compare(line.size() - started.size(), started.size(), started) == 0;
                           }),
              trace.end());
    for (const CountingSource* source : {source1.get(), source2.get()}) {
        ExpectEachAtMostOnce(source->asked, "asked about");
        ExpectEachAtMostOnce(source->read, "read");
    }
}

struct NotToldCase : TableRow {
    const char* commandLine;
    const char* line;  // the trace's line for the start
};

// The mounted source does not tell about "outside" and "Windows". The bare name "setup" is missing
// in C:\\sysprep, which is told, but could still lie in the Windows folders, so it is taken to
// start; the line then names the first path asked, not the one that was not told. The too long
// path also lies in "outside", yet it fails, because its length is judged before the source is
// asked.
const NotToldCase NotToldCases[] = {
    {"NotToldFolderStartsTheJob", "C:\\outside\\setup.exe /q",
     "CreateProcess [C:\\outside\\setup.exe /q] -> taken to start C:\\outside\\setup.exe (not told)"},
    {"FirstPathAskedNamesIt", "setup /q",
     "CreateProcess [setup /q] -> taken to start C:\\sysprep\\setup.exe (not told)"},
    {"AFileFoundIsStarted", "C:\\sysprep\\apps\\setup.exe", "CreateProcess [C:\\sysprep\\apps\\setup.exe] -> started "
                                                            "C:\\sysprep\\apps\\setup.exe"},
    {"MissingWhereToldFails", "C:\\sysprep\\gone.exe", "CreateProcess [C:\\sysprep\\gone.exe] -> error 2"},
    {"OtherDriveIsNotTold", "Q:\\setup.exe", "CreateProcess [Q:\\setup.exe] -> taken to start Q:\\setup.exe (not told)"},
    {"TooLongIsNeverAsked", "C:\\outside\\%300", "CreateProcess [C:\\outside\\%300] -> error 206"},
};

class NotTold : public SimTest, public ::testing::WithParamInterface<NotToldCase> {};

TEST_P(NotTold, AJobThatCanOnlyLieWhereTheMachineWasNotToldIsTakenToStart)
{
    // "Windows" is held back although JobImage has a program there, which leaves the search for a
    // bare name without a definite answer.
    machine.MountSource('C', std::make_shared<CountingSource>(JobImage, std::vector<std::string>{"outside", "Windows"}),
                        Sim::Program::EndsAfter(0));
    machine.TakeOtherDrivesAsNotTold();
    std::string line = GetParam().commandLine;
    const std::size_t at = line.find("%300");
    // Makes a path of 11 + 300 + 4 = 315 characters, beyond the 260 of MAX_PATH. The guard is
    // needed because replace() throws when given npos.
    if (at != std::string::npos) line.replace(at, 4, std::string(300, 'x') + ".exe");
    std::string expected = GetParam().line;
    for (std::size_t mark = expected.find("%300"); mark != std::string::npos; mark = expected.find("%300"))
        expected.replace(mark, 4, std::string(300, 'x') + ".exe");
    // CreateProcessA takes a command line it may write to, so it gets a terminated copy and not
    // the string's own constant text.
    std::vector<char> writable(line.begin(), line.end());
    writable.push_back('\0');
    Win::ProcessHandle process;
    const bool started = Win::CreateProcessA(writable.data(), process);
    EXPECT_EQ(machine.Trace(Sim::Event::Process), std::vector<std::string>{expected});
    // Derived from the trace line, so the two cannot disagree: a job taken to start counts as
    // started, just as one that was found.
    EXPECT_EQ(started, expected.find(" -> error ") == std::string::npos);
}

INSTANTIATE_TABLE(Rows, NotTold, NotToldCases);

TEST(FileSource, AFileTheSourceCannotReadEndsTheRunNeverReadsAsEmpty)
{
    // Only Read is replaced. KindAt still reports the job list as a file, so the run gets as far
    // as reading it. The exception then has to pass through RunQuenmar to the caller, unlike
    // running out of memory, which the entry shows in a box before it returns 0.
    class Failing : public CountingSource {
    public:
        Failing() : CountingSource(std::map<std::string, std::string>{{"sysprep\\path.ini", "[Path]\r\nNum=1\r\n"}}) {}
        std::shared_ptr<const std::string> Read(const std::string& below) override
        {
            throw std::runtime_error("cannot read " + below);
        }
    };
    Sim::Machine machine;
    machine.MountSource('C', std::make_shared<Failing>(), Sim::Program::EndsAfter(0));
    Sim::ActiveMachine bind(machine);
    EXPECT_THROW(RunQuenmar(), std::runtime_error);
}

TEST(FileSource, ARemovedFileOfTheSourceIsGone)
{
    Sim::Machine machine;
    machine.MountSource('C', std::make_shared<CountingSource>(JobImage), Sim::Program::EndsAfter(0));
    Sim::ActiveMachine bind(machine);
    // Asked before the removal as well, so the later miss is due to the removal and the machine
    // cannot fall back on what the source already told it.
    EXPECT_NE(Win::GetFileAttributesA("C:\\sysprep\\apps\\setup.exe"), Win::INVALID_FILE_ATTRIBUTES);
    // Removing the folder takes everything below it along, though the source itself still holds
    // the files.
    EXPECT_TRUE(machine.RemoveFile("C:\\sysprep\\apps"));
    EXPECT_EQ(Win::GetFileAttributesA("C:\\sysprep\\apps\\setup.exe"), Win::INVALID_FILE_ATTRIBUTES);
    // The removal does not block the path for good: a file added later under the same folder is
    // seen again.
    machine.AddFile("C:\\sysprep\\apps\\new.txt");
    EXPECT_NE(Win::GetFileAttributesA("C:\\sysprep\\apps\\new.txt"), Win::INVALID_FILE_ATTRIBUTES);
}

}  // namespace
