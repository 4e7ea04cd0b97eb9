// Recovery discs and expected trace lines for the disc recovery tests.
#include "DiscFixture.h"

#include "WinConstants.h"

namespace Disc {

namespace {

// How long each program on a disc runs; the tests look at the order, not at the times.
constexpr Sim::Ms RunMs = 1000;

std::string Root(char drive) { return std::string(1, drive) + ":\\"; }

// Rewrites only line feeds, as a backslash and an n, so a box text with two lines still fits one
// trace line; backslashes in paths stay single.
std::string Escaped(const std::string& text)
{
    std::string escaped;
    for (char c : text) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    return escaped;
}

// Any answer other than IDOK reads as IDCANCEL, so pass only these two.
std::string AnswerName(int answer) { return answer == Win::IDOK ? "IDOK" : "IDCANCEL"; }

}  // namespace

Sim::Medium SetFileDisc(const std::string& keys)
{
    Sim::Medium disc;
    // The keys follow the section header as they are, so each must bring its own CRLF; an empty
    // string leaves the section without keys.
    disc.AddFile("bin\\Wexmoor.ini", "[Recovery]\r\n" + keys);
    return disc;
}

Sim::Medium WithChain(Sim::Medium disc)
{
    disc.AddProgram("bin\\Plinder.exe", Sim::Program::EndsAfter(RunMs));
    disc.AddProgram("bin\\OrvaneBrimvale\\Brimvale.exe", Sim::Program::EndsAfter(RunMs));
    return disc;
}

Sim::Medium MakeDisc2(const std::string& setup)
{
    Sim::Medium disc;
    disc.AddProgram(setup, Sim::Program::EndsAfter(RunMs));
    return disc;
}

std::function<void(Sim::Machine&)> SwapIn(char drive, Sim::Medium disc)
{
    // Captures the letter and the disc by value, because the swap runs only when the prompt is
    // answered, after the caller's temporaries are gone.
    return [drive, disc](Sim::Machine& machine) {
        machine.RemoveMedium(drive);
        machine.InsertMedium(drive, disc);
    };
}

std::string Load(char drive) { return std::string("Tray ") + drive + ": load -> ok"; }
std::string Eject(char drive) { return std::string("Tray ") + drive + ": eject -> ok"; }

std::string Prompt(const std::string& caption, const std::string& text, int answer)
{
    // 0x31 is MB_OKCANCEL (0x1) with MB_ICONWARNING (0x30).
    return "MessageBox owner=form flags=0x31 caption=[" + caption + "] text=[" + Escaped(text) + "] -> " +
           AnswerName(answer);
}

std::string SetFilePrompt(char drive, int answer)
{
    return Prompt("Recovery", Root(drive) + "bin\\Wexmoor.ini not found.\nPlease insert the correct Support CD.",
                  answer);
}

std::string ErrorBox(const std::string& caption, const std::string& text)
{
    // 0x10 is MB_ICONERROR with the lone OK button, so the answer is fixed as IDOK.
    return "MessageBox owner=none flags=0x10 caption=[" + caption + "] text=[" + Escaped(text) + "] -> IDOK";
}

std::vector<std::string> RunsAndEnds(const std::string& commandLine, const std::string& image)
{
    // The command line appears exactly as passed, with quotes and arguments, while the image is
    // the bare path in both lines.
    return {"CreateProcess [" + commandLine + "] -> started " + image, "Wait " + image + " INFINITE -> WAIT_OBJECT_0"};
}

std::string FailsToStart(const std::string& commandLine, int error)
{
    return "CreateProcess [" + commandLine + "] -> error " + std::to_string(error);
}

std::vector<std::string> Chain(char drive)
{
    const std::string plinder = Root(drive) + "bin\\Plinder.exe";
    const std::string brimvale = Root(drive) + "bin\\OrvaneBrimvale\\Brimvale.exe";
    // Each program is waited for before the next starts, which makes six lines; 00 selects the
    // drivers and 01 the utilities.
    return Flat({
        RunsAndEnds("\"" + plinder + "\" -RECOVER", plinder),
        RunsAndEnds("\"" + brimvale + "\" 00 -RECOVER", brimvale),
        RunsAndEnds("\"" + brimvale + "\" 01 -RECOVER", brimvale),
    });
}

std::vector<std::string> RunsSetup(char drive, const std::string& setup)
{
    return RunsAndEnds(Root(drive) + setup, Root(drive) + setup);
}

std::vector<std::string> RunsSetupQuoted(char drive, const std::string& setup)
{
    // Only the command line carries the quotes; the started image is still the plain path.
    return RunsAndEnds("\"" + Root(drive) + setup + "\"", Root(drive) + setup);
}

std::vector<std::string> Flat(std::initializer_list<Lines> parts)
{
    std::vector<std::string> flat;
    // Keeps the order of the parts; a part without lines adds nothing.
    for (const Lines& part : parts) flat.insert(flat.end(), part.lines.begin(), part.lines.end());
    return flat;
}

}  // namespace Disc

void DiscTest::AddOpticalDrives(const char* letters)
{
    for (const char* letter = letters; *letter != '\0'; ++letter) machine.AddDrive(*letter, Win::DRIVE_CDROM);
}

std::vector<std::string> DiscTest::RunDiscMode(Sim::Events kinds)
{
    EXPECT_EQ(RunProgram(), 0);
    // WinExec is added to whatever kinds the caller asks for, since the two registry scripts mark
    // where the mode begins and ends.
    const std::vector<std::string> trace = machine.Trace(kinds | Sim::Event::WinExec);
    const std::string first = "WinExec regedit /s c:\\sysprep\\halvine.reg";
    const std::string second = "WinExec regedit /s c:\\sysprep\\quenmar.reg";
    // The scripts come first and last; nothing of the mode may fall outside them.
    if (trace.size() < 2 || trace.front() != first || trace.back() != second) {
        // ADD_FAILURE does not leave the function, so the whole trace goes back and the caller's
        // comparison can show it.
        ADD_FAILURE() << "the disc mode is not between the two registry scripts";
        return trace;
    }
    // Drops both script lines; a trace of just those two gives an empty result, meaning the mode
    // did nothing of the given kinds.
    return std::vector<std::string>(trace.begin() + 1, trace.end() - 1);
}
