// The disc recovery mode from the first disc: finding the disc-set file, the prompt while it is
// missing, the number of discs it gives and the walk over them, run as the whole program.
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

// Disc 1 without a Setup1 key; disc 2 with a setup program that only disc 2 carries.
TEST_F(DiscTest, TypicalTwoDiscSetRunsTheChainThenAsksForDiscTwoAndRunsItsSetup)
{
    AddOpticalDrives("D");
    machine.InsertMedium('D', MakeDisc1("CDCount=2\r\nSetup2=apps\\Photo Suite\\setup.exe\r\n"
                                        "Message2=Please insert the applications disc.\r\n"));
    machine.AnswerNextPrompt(OK, SwapIn('D', MakeDisc2("apps\\Photo Suite\\setup.exe")));

    EXPECT_TRUE(TraceIs(RunDiscMode(), Flat({
                                           Load('D'),  // finds the disc-set file
                                           Load('D'),
                                           Chain('D'),
                                           Load('D'),  // disc 2's setup is not on disc 1
                                           Eject('D'),
                                           Prompt("Recovery", "Please insert the applications disc.", OK),
                                           Load('D'),
                                           Load('D'),
                                           RunsSetupQuoted('D', "apps\\Photo Suite\\setup.exe"),
                                       })));
    EXPECT_FALSE(machine.TrayOpen('D'));
    EXPECT_TRUE(TraceIs(machine.Trace(Event::Form), {"CreateFormWindow [FormQuenmar]", "DestroyFormWindow"}));
}

TEST_F(DiscTest, NoOpticalDriveShowsAnErrorAndSendsNoTrayRequest)
{
    // A set file on a removable drive is not looked at.
    machine.AddDrive('E', Win::DRIVE_REMOVABLE);
    machine.AddFile("E:\\bin\\Wexmoor.ini", "[Recovery]\r\nCDCount=1\r\n");

    const std::string noDrive =
        "MessageBox owner=form flags=0x10 caption=[Recovery-Quenmar] text=[No CD-ROM Found.] -> IDOK";
    EXPECT_TRUE(TraceIs(RunDiscMode(Event::Tray | Event::Device | Event::MessageBox | Event::Process), {noDrive}));
}

// ---- The disc-set file missing --------------------------------------------------------------------

TEST_F(DiscTest, CancelAtTheSetFilePromptReadsAndInstallsNothingAndLeavesTheTrayOpen)
{
    AddOpticalDrives("D");
    // The chain is there, but without the set file nothing may run from it.
    machine.InsertMedium('D', WithChain(Sim::Medium()));
    machine.AnswerNextPrompt(Cancel);

    EXPECT_TRUE(TraceIs(RunDiscMode(), {Load('D'), Eject('D'), SetFilePrompt('D', Cancel)}));
    EXPECT_TRUE(machine.TrayOpen('D'));
}

TEST_F(DiscTest, OkAfterInsertingTheFirstDiscClosesTheTrayAndGoesOn)
{
    AddOpticalDrives("D");
    machine.AnswerNextPrompt(OK, SwapIn('D', MakeDisc1("")));

    EXPECT_TRUE(TraceIs(RunDiscMode(), Flat({
                                           Load('D'),
                                           Eject('D'),
                                           SetFilePrompt('D', OK),
                                           Load('D'),  // the answer closes the tray
                                           Load('D'),  // the search closes it again
                                           Load('D'),
                                           Chain('D'),
                                       })));
}

TEST_F(DiscTest, DiscPutIntoTheSecondDriveWhileTheFirstTrayIsOpenIsFoundAfterOk)
{
    AddOpticalDrives("DE");
    machine.AnswerNextPrompt(OK, [](Sim::Machine& m) { m.InsertMedium('E', MakeDisc1("")); });

    EXPECT_TRUE(TraceIs(RunDiscMode(), Flat({
                                           Load('D'),
                                           Load('E'),
                                           Eject('D'),  // only the first drive opens
                                           SetFilePrompt('D', OK),
                                           Load('D'),
                                           Load('D'),
                                           Load('E'),
                                           Load('D'),
                                           Load('E'),
                                           Chain('E'),
                                       })));
    EXPECT_FALSE(machine.TrayOpen('E'));
}

// ---- Time for a drive whose tray the program closed ----------------------------------------

// A drive needs several seconds after its tray closed before it reads the disc in it. When the
// tray is one the program opened, the search gives the drive up to 20 s, looking every 500 ms;
// every other drive is read at once.
struct TrayWaitCase : TableRow {
    const char* drives;
    std::function<void(Sim::Machine&)> discsAndAnswers;
    std::vector<std::string> expected;  // tray requests, boxes, programs, waits and sleeps
};

class TrayWait : public DiscTest, public ::testing::WithParamInterface<TrayWaitCase> {};

TEST_P(TrayWait, GivesTheDriveTimeOnlyAfterClosingATrayTheProgramOpened)
{
    AddOpticalDrives(GetParam().drives);
    GetParam().discsAndAnswers(machine);

    EXPECT_TRUE(TraceIs(RunDiscMode(Event::Tray | Event::MessageBox | Event::Process | Event::Wait | Event::Sleep),
                        GetParam().expected));
}

// The looks of the wait: one Sleep of 500 ms before each look but the first.
std::vector<std::string> Polls(int sleeps) { return std::vector<std::string>(sleeps, "Sleep 500"); }

const std::vector<std::string> AskedAndOk{Load('D'), Eject('D'), SetFilePrompt('D', OK), Load('D'), Load('D')};
const std::vector<std::string> TwentySeconds = Polls(40);
const std::vector<std::string> AskedAgainAndCancel{Eject('D'), SetFilePrompt('D', Cancel)};

const TrayWaitCase TrayWaitCases[] = {
    {"DiscInsertedThenOkIsFoundOnceTheDriveReadsIt", "D",
     [](Sim::Machine& m) { m.AnswerNextPrompt(OK, SwapIn('D', MakeDisc1("").ReadyAfter(7000))); },
     Flat({AskedAndOk, Polls(14), Load('D'), Chain('D')})},
    {"OkOnAnEmptyDriveBringsThePromptBackAfterTwentySeconds", "D",
     [](Sim::Machine& m) {
         m.AnswerNextPrompt(OK);
         m.AnswerNextPrompt(Cancel);
     },
     Flat({AskedAndOk, TwentySeconds, AskedAgainAndCancel})},
    {"DiscNeedingLongerThanTwentySecondsBringsThePromptBack", "D",
     [](Sim::Machine& m) {
         m.AnswerNextPrompt(OK, SwapIn('D', MakeDisc1("").ReadyAfter(20001)));
         m.AnswerNextPrompt(Cancel);
     },
     Flat({AskedAndOk, TwentySeconds, AskedAgainAndCancel})},
    // The person closed the tray and waited before answering: the first look finds the disc.
    {"DiscReadyAtOkIsReadAtOnce", "D",
     [](Sim::Machine& m) {
         m.AnswerNextPrompt(OK, [](Sim::Machine& machine) {
             SwapIn('D', MakeDisc1("").ReadyAfter(3000))(machine);
             machine.CloseTray('D');
             machine.Advance(3000);
         });
     },
     Flat({AskedAndOk, Load('D'), Chain('D')})},
    // The second drive, which still spins its disc up, is read at once in the pass over every
    // drive and passed over; only then does the first, whose tray the program opened, get its 20 s.
    {"SecondDriveIsReadAtOnce", "DE",
     [](Sim::Machine& m) {
         m.AnswerNextPrompt(OK, [](Sim::Machine& machine) {
             machine.InsertMedium('E', MakeDisc1("").ReadyAfter(30000));
         });
         m.AnswerNextPrompt(Cancel);
     },
     Flat({Load('D'), Load('E'), Eject('D'), SetFilePrompt('D', OK), Load('D'), Load('D'), Load('E'), TwentySeconds,
           AskedAgainAndCancel})},
    // The second drive spins its disc up for 5 s: passed over in the pass over every drive, it is
    // looked at again once the first, whose tray the program opened, has had its 20 s.
    {"SecondDriveSpinningUpIsLookedAtAgainAfterTheOpenedTraysWait", "DE",
     [](Sim::Machine& m) {
         m.AnswerNextPrompt(OK, [](Sim::Machine& machine) {
             machine.InsertMedium('E', MakeDisc1("").ReadyAfter(5000));
         });
     },
     Flat({Load('D'), Load('E'), Eject('D'), SetFilePrompt('D', OK), Load('D'), Load('D'), Load('E'), TwentySeconds,
           Load('D'), Load('E'), Chain('E')})},
    // A disc the person put into the second drive is found by the pass over every drive, before
    // the tray the program opened would get its time.
    {"DiscPutIntoTheSecondDriveBeforeOkIsFoundAtOnce", "DE",
     [](Sim::Machine& m) {
         m.AnswerNextPrompt(OK, [](Sim::Machine& machine) { machine.InsertMedium('E', MakeDisc1("")); });
     },
     Flat({Load('D'), Load('E'), Eject('D'), SetFilePrompt('D', OK), Load('D'), Load('D'), Load('E'), Load('D'),
           Load('E'), Chain('E')})},
    // Disc 2 is given up with Cancel, and the person takes disc 1 out of the open tray; disc 3 is
    // in the second drive already and is found at once, with the first drive left empty.
    {"NextDiscInTheSecondDriveAfterCancelIsFoundAtOnce", "DE",
     [](Sim::Machine& m) {
         m.InsertMedium('D', MakeDisc1("CDCount=3\r\nSetup2=bin\\second.exe\r\nSetup3=bin\\third.exe\r\n"));
         m.InsertMedium('E', MakeDisc2("bin\\third.exe"));
         m.AnswerNextPrompt(Cancel, [](Sim::Machine& machine) { machine.RemoveMedium('D'); });
     },
     Flat({Load('D'), Load('D'), Chain('D'), Load('D'), Load('E'), Eject('D'),
           Prompt("Recovery", DefaultMessage, Cancel), Load('D'), Load('E'), RunsSetup('E', "bin\\third.exe")})},
};

INSTANTIATE_TABLE(DiscSet, TrayWait, TrayWaitCases);

// A drive whose tray the program cannot move still gets the prompt, and the person's disc is
// found after OK.
struct StuckTrayCase : TableRow {
    std::function<void(Sim::Machine&)> fault;
    std::vector<std::string> expected;
};

class StuckTray : public DiscTest, public ::testing::WithParamInterface<StuckTrayCase> {};

TEST_P(StuckTray, IsPassedOverSilently)
{
    AddOpticalDrives("D");
    GetParam().fault(machine);
    machine.AnswerNextPrompt(OK, SwapIn('D', MakeDisc1("")));

    EXPECT_TRUE(TraceIs(RunDiscMode(Event::Tray | Event::Device | Event::MessageBox), GetParam().expected));
}

const char OpenFailed[] = "OpenDevice \\\\.\\D: -> failed";
const char Opened[] = "OpenDevice \\\\.\\D: -> ok";
const char Refused[] = "Tray D: load -> refused";

const StuckTrayCase StuckTrayCases[] = {
    {"DeviceThatCannotBeOpened", [](Sim::Machine& m) { m.FailDeviceOpen('D'); },
     {OpenFailed, OpenFailed, SetFilePrompt('D', OK), OpenFailed, OpenFailed, OpenFailed}},
    {"DriveRefusingRequests", [](Sim::Machine& m) { m.RefuseTrayRequests('D'); },
     {Opened, Refused, Opened, "Tray D: eject -> refused", SetFilePrompt('D', OK), Opened, Refused, Opened, Refused,
      Opened, Refused}},
};

INSTANTIATE_TABLE(DiscSet, StuckTray, StuckTrayCases);

// ---- The number of discs ------------------------------------------------------------------------

struct CountCase : TableRow {
    const char* keys;
    int chains;  // default chains run from the disc, which stays in its drive
};

class DiscCount : public DiscTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(DiscCount, GivesHowManyTimesTheChainRuns)
{
    AddOpticalDrives("D");
    machine.InsertMedium('D', MakeDisc1(GetParam().keys));

    std::vector<std::string> expected{Load('D')};
    for (int disc = 0; disc < GetParam().chains; ++disc) expected = Flat({expected, Load('D'), Chain('D')});
    EXPECT_TRUE(TraceIs(RunDiscMode(), expected));
    // Setup and Message of each disc installed, and of no disc past them.
    EXPECT_EQ(machine.CallCount("GetPrivateProfileStringA"), 2u * static_cast<unsigned>(GetParam().chains));
}

const CountCase CountCases[] = {
    {"Zero", "CDCount=0\r\n", 0},
    {"Negative", "CDCount=-2\r\nSetup1=bin\\gone.exe\r\n", 0},
    {"MissingMeansOne", "Setup2=bin\\gone.exe\r\n", 1},
    {"TwoWithoutSetupKeysRunTheChainTwiceFromOneDisc", "CDCount=2\r\n", 2},
    {"OneHundredIsTheLast", "CDCount=100\r\n", 100},
    {"OneHundredAndOneCountsAsOneHundred", "CDCount=101\r\n", 100},
    {"LargestCountCountsAsOneHundred", "CDCount=2147483647\r\n", 100},
};

INSTANTIATE_TABLE(DiscSet, DiscCount, CountCases);

// The set file is read from the drive where it was found, and every disc's search goes over the
// drives in order again, closing each tray up to the one that holds the chain.
TEST_F(DiscTest, ThreeDiscsWithoutSetupKeysRunFromTheSecondDriveWithoutAPrompt)
{
    AddOpticalDrives("DEF");
    machine.InsertMedium('E', MakeDisc1("CDCount=3\r\n"));
    machine.InsertMedium('F', MakeDisc1("CDCount=1\r\n"));

    const std::vector<std::string> search{Load('D'), Load('E')};
    EXPECT_TRUE(TraceIs(RunDiscMode(), Flat({search, search, Chain('E'), search, Chain('E'), search, Chain('E')})));
}

}  // namespace
