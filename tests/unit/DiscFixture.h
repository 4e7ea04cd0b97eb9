// Recovery discs for the disc recovery tests, and the trace lines that mode leaves on the machine.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "FileTree.h"
#include "SimFixture.h"

namespace Disc {

constexpr char DefaultMessage[] = "Please insert the correct CD/DVD.";

// ---- Discs ----------------------------------------------------------------------------------------

// A disc holding only bin\Wexmoor.ini, whose [Recovery] section holds `keys` (CRLF lines).
Sim::Medium SetFileDisc(const std::string& keys);
// The disc with the default chain added: bin\Plinder.exe and bin\OrvaneBrimvale\Brimvale.exe.
Sim::Medium WithChain(Sim::Medium disc);
// Disc 1 of a set: the disc-set file and the default chain.
inline Sim::Medium MakeDisc1(const std::string& keys) { return WithChain(SetFileDisc(keys)); }
// A later disc that carries only its own setup program, at `setup` below its root.
Sim::Medium MakeDisc2(const std::string& setup);
// The person at the machine taking out whatever disc is in the drive and putting this one in.
std::function<void(Sim::Machine&)> SwapIn(char drive, Sim::Medium disc);

// ---- Trace lines ----------------------------------------------------------------------------------

std::string Load(char drive);   // a load request the drive accepted
std::string Eject(char drive);  // an eject request the drive accepted
// A warning prompt owned by the form, with OK and Cancel; line feeds in text as they are shown.
std::string Prompt(const std::string& caption, const std::string& text, int answer);
// The prompt for a missing disc-set file on the drive whose root starts with `drive`.
std::string SetFilePrompt(char drive, int answer);
// An error box without owner.
std::string ErrorBox(const std::string& caption, const std::string& text);
// A program started and waited for until it ended.
std::vector<std::string> RunsAndEnds(const std::string& commandLine, const std::string& image);
// A command line that could not be started, with Windows' error code.
std::string FailsToStart(const std::string& commandLine, int error);
// The whole default chain from a drive: setup program, installer tool for drivers, for utilities.
std::vector<std::string> Chain(char drive);
// A disc's own setup program started from a drive: the drive root and the path, unquoted; quoted,
// for a path with a blank.
std::vector<std::string> RunsSetup(char drive, const std::string& setup);
std::vector<std::string> RunsSetupQuoted(char drive, const std::string& setup);

// One line or a run of lines, so that expected traces can be written as one flat list; the
// constructors are implicit for that reason.
struct Lines {
    Lines(const char* line) : lines{line} {}
    Lines(std::string line) : lines{std::move(line)} {}
    Lines(std::vector<std::string> run) : lines(std::move(run)) {}
    std::vector<std::string> lines;
};
std::vector<std::string> Flat(std::initializer_list<Lines> parts);

}  // namespace Disc

// The whole program on a machine without Path.ini beside the executable, so the disc mode runs.
class DiscTest : public ProgramTest {
protected:
    // Optical drives, one per letter, empty with their trays closed.
    void AddOpticalDrives(const char* letters);

    // Runs the program and returns what the disc mode did between the two registry scripts, in
    // the kinds given; fails the test when the scripts are not around it.
    std::vector<std::string> RunDiscMode(Sim::Events kinds = Sim::Event::Tray | Sim::Event::MessageBox |
                                                             Sim::Event::Process | Sim::Event::Wait);
};
