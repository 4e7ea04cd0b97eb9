// Installing from each disc, run as the whole program: the prompts while a disc is missing, the
// programs that cannot be started, Cancel, and how a disc's own setup path becomes its command.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "DiscFixture.h"
#include "TraceMatch.h"
#include "WinConstants.h"

namespace {

using namespace Disc;
using Sim::Event;

constexpr int OK = Win::IDOK;
constexpr int Cancel = Win::IDCANCEL;

// ---- Prompts for a missing disc -----------------------------------------------------------------

// Disc 2 is missing: its first prompt shows its message, the second one the longer not-found text.
// Disc 1 gives another message, so a prompt taking the wrong disc's shows.
struct PromptCase : TableRow {
    Sim::Medium disc1;  // in the drive at the start
    Sim::Medium disc2;  // put in at the second prompt
    std::vector<std::string> disc1Run;
    const char* caption;
    std::string firstText;
    std::string secondText;
    std::vector<std::string> disc2Run;
};

class MissingDisc : public DiscTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(MissingDisc, IsAskedForUntilItIsThere)
{
    const PromptCase& c = GetParam();
    AddOpticalDrives("D");
    machine.InsertMedium('D', c.disc1);
    machine.AnswerNextPrompt(OK);  // nothing changed: the search fails again
    machine.AnswerNextPrompt(OK, SwapIn('D', c.disc2));

    EXPECT_TRUE(TraceIs(RunDiscMode(), Flat({
                                           Load('D'),
                                           Load('D'),
                                           c.disc1Run,
                                           Load('D'),
                                           Eject('D'),
                                           Prompt(c.caption, c.firstText, OK),
                                           Load('D'),
                                           Load('D'),
                                           Eject('D'),
                                           Prompt(c.caption, c.secondText, OK),
                                           Load('D'),
                                           Load('D'),
                                           c.disc2Run,
                                       })));
}

constexpr char ChainMessage[] = "Please insert the drivers disc.";
constexpr char OwnMessage[] = "Please insert the applications disc.";
const Sim::Program Quick = Sim::Program::EndsAfter(10);

// Disc 1 of a set whose disc 1 runs its own bin\own.exe and whose disc 2 has the default chain.
Sim::Medium OwnSetupThenChain(const std::string& message2Line)
{
    return SetFileDisc("CDCount=2\r\nSetup1=bin\\own.exe\r\nMessage1=Not this one\r\n" + message2Line)
        .AddProgram("bin\\own.exe", Quick);
}

const PromptCase PromptCases[] = {
    {"DefaultChainPromptHasNoCaptionAndNamesTheRoot",
     OwnSetupThenChain(std::string("Message2=") + ChainMessage + "\r\n"), WithChain(Sim::Medium()),
     RunsSetup('D', "bin\\own.exe"), "", ChainMessage,
     std::string("D:\\bin\\Plinder.exe not found.\n") + ChainMessage, Chain('D')},
    {"DefaultChainPromptWithoutMessageKey", OwnSetupThenChain(""), WithChain(Sim::Medium()),
     RunsSetup('D', "bin\\own.exe"), "", DefaultMessage,
     std::string("D:\\bin\\Plinder.exe not found.\n") + DefaultMessage, Chain('D')},
    {"OwnSetupPromptHasTheCaptionRecoveryAndNamesTheSetupPath",
     MakeDisc1(std::string("CDCount=2\r\nSetup2=apps\\own.exe\r\nMessage1=Not this one\r\nMessage2=") +
               OwnMessage + "\r\n"),
     MakeDisc2("apps\\own.exe"), Chain('D'), "Recovery", OwnMessage,
     std::string("apps\\own.exe not found.\n") + OwnMessage, RunsSetup('D', "apps\\own.exe")},
};

INSTANTIATE_TABLE(DiscInstall, MissingDisc, PromptCases);

// Cancel gives up on that disc only, with its tray left open; the next disc's search closes it.
TEST_F(DiscTest, CancelAtADiscPromptEndsThatDiscOnly)
{
    AddOpticalDrives("D");
    machine.InsertMedium('D', MakeDisc1("CDCount=3\r\nSetup2=bin\\second.exe\r\n"));
    machine.AnswerNextPrompt(Cancel);

    EXPECT_TRUE(TraceIs(RunDiscMode(), Flat({
                                           Load('D'),
                                           Load('D'),
                                           Chain('D'),
                                           Load('D'),
                                           Eject('D'),
                                           Prompt("Recovery", DefaultMessage, Cancel),
                                           Load('D'),
                                           Chain('D'),
                                       })));
}

// A disc laid into the tray that a Cancel left open: the next disc's search closes the tray and
// gives the drive time to read it (4 s, eight looks after the first), then finds the disc.
TEST_F(DiscTest, DiscLaidIntoTheTrayLeftOpenByCancelIsFoundByTheNextSearch)
{
    AddOpticalDrives("D");
    machine.InsertMedium('D', MakeDisc1("CDCount=3\r\nSetup2=bin\\second.exe\r\nSetup3=bin\\third.exe\r\n"));
    machine.AnswerNextPrompt(Cancel, SwapIn('D', MakeDisc2("bin\\third.exe").ReadyAfter(4000)));

    EXPECT_TRUE(TraceIs(RunDiscMode(Event::Tray | Event::MessageBox | Event::Process | Event::Wait | Event::Sleep),
                        Flat({
                            Load('D'),
                            Load('D'),
                            Chain('D'),
                            Load('D'),
                            Eject('D'),
                            Prompt("Recovery", DefaultMessage, Cancel),
                            Load('D'),
                            std::vector<std::string>(8, "Sleep 500"),
                            RunsSetup('D', "bin\\third.exe"),
                        })));
    EXPECT_FALSE(machine.TrayOpen('D'));
}

// Arguments after the program path make one file name that no disc holds.
TEST_F(DiscTest, SetupWithArgumentsIsLookedUpAsOneFileNameUntilCancel)
{
    AddOpticalDrives("D");
    machine.InsertMedium('D', SetFileDisc("Setup1=bin\\setup.exe /S\r\n").AddProgram("bin\\setup.exe", Quick));
    machine.AnswerNextPrompt(OK);
    machine.AnswerNextPrompt(OK);
    machine.AnswerNextPrompt(Cancel);

    const std::string again = "bin\\setup.exe /S not found.\n" + std::string(DefaultMessage);
    EXPECT_TRUE(TraceIs(RunDiscMode(), {
                                           Load('D'),
                                           Load('D'),
                                           Eject('D'),
                                           Prompt("Recovery", DefaultMessage, OK),
                                           Load('D'),
                                           Load('D'),
                                           Eject('D'),
                                           Prompt("Recovery", again, OK),
                                           Load('D'),
                                           Load('D'),
                                           Eject('D'),
                                           Prompt("Recovery", again, Cancel),
                                       }));
    EXPECT_TRUE(machine.TrayOpen('D'));
}

// ---- Programs that cannot be started ------------------------------------------------------------

// Each disc's failure gets its box without an owner, and the next disc is still handled.
struct LaunchCase : TableRow {
    Sim::Medium disc;
    std::vector<std::string> expected;
};

class LaunchFailure : public DiscTest, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(LaunchFailure, EndsThatDiscWithAnErrorBox)
{
    AddOpticalDrives("D");
    machine.InsertMedium('D', GetParam().disc);

    EXPECT_TRUE(TraceIs(RunDiscMode(), GetParam().expected));
    EXPECT_FALSE(machine.FormWindowWasCreated());
}

constexpr char PlinderLine[] = "\"D:\\bin\\Plinder.exe\" -RECOVER";
constexpr char DriversLine[] = "\"D:\\bin\\OrvaneBrimvale\\Brimvale.exe\" 00 -RECOVER";
constexpr char UtilitiesLine[] = "\"D:\\bin\\OrvaneBrimvale\\Brimvale.exe\" 01 -RECOVER";
constexpr char Brimvale[] = "D:\\bin\\OrvaneBrimvale\\Brimvale.exe";
constexpr int NotAProgram = 193;
constexpr int Missing = Win::ERROR_FILE_NOT_FOUND;

// The chain for disc 1, then disc 2's own setup from the same disc; the chain's programs are
// added by each case.
Sim::Medium ChainThenNext()
{
    return SetFileDisc("CDCount=2\r\nSetup2=bin\\next.exe\r\n").AddProgram("bin\\next.exe", Quick);
}

const LaunchCase LaunchCases[] = {
    {"SetupProgram",
     ChainThenNext()
         .AddFile("bin\\Plinder.exe", "not a program")
         .AddProgram("bin\\OrvaneBrimvale\\Brimvale.exe", Quick),
     Flat({Load('D'), Load('D'), FailsToStart(PlinderLine, NotAProgram),
           ErrorBox("Recovering", "Launching Plinder.exe failed."), Load('D'), RunsSetup('D', "bin\\next.exe")})},
    {"InstallerToolForDrivers",
     ChainThenNext().AddProgram("bin\\Plinder.exe", Quick),
     Flat({Load('D'), Load('D'), RunsAndEnds(PlinderLine, "D:\\bin\\Plinder.exe"), FailsToStart(DriversLine, Missing),
           ErrorBox("Recovering", "Launching Brimvale for drivers failed..."), Load('D'),
           RunsSetup('D', "bin\\next.exe")})},
    // The person opens the tray while the drivers install: the tool is gone for the utilities.
    {"InstallerToolForUtilities",
     ChainThenNext()
         .AddProgram("bin\\Plinder.exe", Quick)
         .AddProgram("bin\\OrvaneBrimvale\\Brimvale.exe",
                     Sim::Program(Quick).WhileRunning([](Sim::Machine& m) { m.OpenTray('D'); })),
     Flat({Load('D'), Load('D'), RunsAndEnds(PlinderLine, "D:\\bin\\Plinder.exe"), RunsAndEnds(DriversLine, Brimvale),
           FailsToStart(UtilitiesLine, Missing), ErrorBox("Recovering", "Launching Brimvale for utilities failed..."),
           Load('D'), RunsSetup('D', "bin\\next.exe")})},
    {"OwnSetupProgram",
     WithChain(SetFileDisc("CDCount=2\r\nSetup1=bin\\readme.txt\r\n")).AddFile("bin\\readme.txt", "not a program"),
     Flat({Load('D'), Load('D'), FailsToStart("D:\\bin\\readme.txt", NotAProgram),
           ErrorBox("", "Launching bin\\readme.txt failed."), Load('D'), Chain('D')})},
};

INSTANTIATE_TABLE(DiscInstall, LaunchFailure, LaunchCases);

// ---- A disc's own setup path --------------------------------------------------------------------

// The setup path is started as the drive root followed by it, unquoted, as a setup that reads its
// own command line expects; one with a blank is quoted, so that it does not start the program its
// first word names (my.exe in the disc's root is there to catch that).
struct SetupPathCase : TableRow {
    const char* setup;
    bool quoted;
};

class SetupPath : public DiscTest, public ::testing::WithParamInterface<SetupPathCase> {};

TEST_P(SetupPath, IsStartedBelowTheRootWhereItWasFound)
{
    AddOpticalDrives("DE");
    const std::string setup = GetParam().setup;
    machine.InsertMedium('E', SetFileDisc("Setup1=" + setup + "\r\n")
                                  .AddProgram(setup, Quick)
                                  .AddProgram("my.exe", Quick));

    EXPECT_TRUE(TraceIs(RunDiscMode(Event::Process | Event::Wait),
                        GetParam().quoted ? RunsSetupQuoted('E', setup) : RunsSetup('E', setup)));
}

const SetupPathCase SetupPathCases[] = {
    {"InTheRootFolder", "setup.exe", false},
    {"WithAFolderPart", "tools\\x64\\setup.exe", false},
    {"WithABlank", "my setup\\run.exe", true},
    {"WithABlankInTheFileName", "my own setup.exe", true},
};

INSTANTIATE_TABLE(DiscInstall, SetupPath, SetupPathCases);

}  // namespace
