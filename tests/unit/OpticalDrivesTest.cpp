// The optical-drive routines on their own: which drives the search closes and reads, what it
// returns in root, and how a tray request goes when the device or the drive says no.
#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "DiscFixture.h"
#include "Miscfunctions.h"
#include "TraceMatch.h"
#include "WinConstants.h"

namespace {

using Disc::Load;
using Sim::Event;

constexpr char Wanted[] = "bin\\Wexmoor.ini";

// Returned by value so that a row can go on shaping the disc in the same expression, as in
// Holding(Wanted).ReadyAfter(5000).
Sim::Medium Holding(const char* path)
{
    Sim::Medium disc;
    disc.AddFile(path);
    return disc;
}

bool EndsWithOk(const std::string& line)
{
    // The length is tested first because size() - 5 is unsigned: on a shorter line it would wrap
    // round and compare would throw.
    return line.size() >= 5 && line.compare(line.size() - 5, 5, "-> ok") == 0;
}

// ---- FindOnOpticalDrives ------------------------------------------------------------------------

struct SearchCase : TableRow {
    std::function<void(Sim::Machine&)> setUp;
    bool found;
    // Checked when nothing is found too: it is then the first optical drive's root, or empty where
    // there is no optical drive.
    const char* root;
    std::vector<std::string> requests;  // tray and device lines, in order
};

class Search : public SimTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(Search, LoadsAndReadsTheOpticalDrivesInOrderUpToTheFirstThatHoldsTheFile)
{
    GetParam().setUp(machine);
    bool found = false;
    std::string root = "unchanged";
    {
        // The starting text is one no row expects, so a search that left root alone would fail
        // even the row that wants it empty.
        AnsiString foundRoot = "unchanged";
        found = FindOnOpticalDrives(Wanted, foundRoot);
        // Copied inside the block, as c_str() points into foundRoot, which ends with it.
        root = foundRoot.c_str();
    }

    EXPECT_EQ(found, GetParam().found);
    EXPECT_EQ(root, GetParam().root);
    std::vector<std::string> requests = machine.Trace(Event::Tray | Event::Device);
    // A device that opens says nothing a case looks for; failures to open stay in.
    const auto opened = [](const std::string& line) { return line.rfind("OpenDevice", 0) == 0 && EndsWithOk(line); };
    // Only lines that both begin with OpenDevice and end in "-> ok" go. "OpenDevice \\.\D: ->
    // failed" stays and has to be in the row's list.
    requests.erase(std::remove_if(requests.begin(), requests.end(), opened), requests.end());
    EXPECT_TRUE(TraceIs(requests, GetParam().requests));
}

const SearchCase SearchCases[] = {
    {"NoOpticalDriveGivesTheEmptyRootAndNoRequests",
     [](Sim::Machine& m) {
         // Other kinds of drive holding the file do not count.
         m.AddDrive('E', Win::DRIVE_REMOVABLE);
         m.AddFile("E:\\bin\\Wexmoor.ini");
         m.AddFile("C:\\bin\\Wexmoor.ini");
     },
     false, "", {}},
    {"FileOnTheSecondDriveLeavesTheThirdUntouched",
     [](Sim::Machine& m) {
         // F: holds the file as well, so a search that ran on past E: would give itself away by a
         // Load('F') line.
         for (char letter : {'D', 'E', 'F'}) m.AddDrive(letter, Win::DRIVE_CDROM);
         m.InsertMedium('D', Holding("bin\\Other.ini"));
         m.InsertMedium('E', Holding(Wanted));
         m.InsertMedium('F', Holding(Wanted));
     },
     true, "E:\\", {Load('D'), Load('E')}},
    {"OnlyOpticalDrivesAreSearched",
     [](Sim::Machine& m) {
         m.AddDrive('D', Win::DRIVE_CDROM);
         m.AddDrive('E', Win::DRIVE_REMOTE);
         m.AddFile("E:\\bin\\Wexmoor.ini");
         m.AddDrive('F', Win::DRIVE_CDROM);
         m.InsertMedium('F', Holding(Wanted));
     },
     true, "F:\\", {Load('D'), Load('F')}},
    {"EveryDriveEmptyGivesTheFirstOpticalDrive",
     [](Sim::Machine& m) {
         m.AddDrive('E', Win::DRIVE_CDROM);
         // Two empty drives show which one root falls back on: E:, the first, and not G:, the last
         // one tried.
         m.AddDrive('G', Win::DRIVE_CDROM);
     },
     false, "E:\\", {Load('E'), Load('G')}},
    {"FolderOfThatNameIsNotTheFile",
     [](Sim::Machine& m) {
         m.AddDrive('D', Win::DRIVE_CDROM);
         Sim::Medium disc;
         // The folder has exactly the wanted path, so a test for mere existence would wrongly
         // report it as found.
         disc.AddFolder(Wanted);
         m.InsertMedium('D', disc);
     },
     false, "D:\\", {Load('D')}},
    {"UnreadyDiscIsSkippedThoughItHoldsTheFile",
     [](Sim::Machine& m) {
         m.AddDrive('D', Win::DRIVE_CDROM);
         m.AddDrive('E', Win::DRIVE_CDROM);
         // No tray is named as the program's own in this call, so the 5000 ms are not waited out:
         // D: is loaded, found unready, and E: is read.
         m.InsertMedium('D', Holding(Wanted).ReadyAfter(5000));
         m.InsertMedium('E', Holding(Wanted));
     },
     true, "E:\\", {Load('D'), Load('E')}},
    {"OpenTrayIsClosedAndTheDiscInItRead",
     [](Sim::Machine& m) {
         m.AddDrive('D', Win::DRIVE_CDROM);
         m.OpenTray('D');
         m.InsertMedium('D', Holding(Wanted));
     },
     true, "D:\\", {Load('D')}},
    {"DeviceThatCannotBeOpenedIsStillRead",
     [](Sim::Machine& m) {
         m.AddDrive('D', Win::DRIVE_CDROM);
         // The load request needs the open device, so no tray line is expected, yet the disc is
         // still looked at and found.
         m.FailDeviceOpen('D');
         m.InsertMedium('D', Holding(Wanted));
     },
     true, "D:\\", {"OpenDevice \\\\.\\D: -> failed"}},
    {"DriveRefusingToCloseItsOpenTrayIsPassedOver",
     [](Sim::Machine& m) {
         m.AddDrive('D', Win::DRIVE_CDROM);
         m.AddDrive('E', Win::DRIVE_CDROM);
         m.OpenTray('D');
         m.InsertMedium('D', Holding(Wanted));
         // The tray stays open, so the wanted file on D:'s disc cannot be read and the search has
         // to go on to E:.
         m.RefuseTrayRequests('D');
         m.InsertMedium('E', Holding(Wanted));
     },
     true, "E:\\", {"Tray D: load -> refused", Load('E')}},
};

INSTANTIATE_TABLE(OpticalDrives, Search, SearchCases);

// ---- A tray the program opened ------------------------------------------------------------------

// D:'s tray is open with a disc in it that the drive reads 2 s after the tray closes; E:'s disc is
// read 1 s from the start. Only the drive named as the program's own tray is waited for.
struct OwnTrayCase : TableRow {
    const char* ownTray;
    bool found;
    const char* root;
    std::size_t sleeps;  // of 500 ms each
};

class OwnTray : public SimTest, public ::testing::WithParamInterface<OwnTrayCase> {};

TEST_P(OwnTray, IsGivenUpToTwentySecondsAfterItClosesAndNoOtherDriveIs)
{
    machine.AddDrive('D', Win::DRIVE_CDROM);
    machine.AddDrive('E', Win::DRIVE_CDROM);
    machine.OpenTray('D');
    machine.InsertMedium('D', Holding(Wanted).ReadyAfter(2000));
    machine.InsertMedium('E', Holding(Wanted).ReadyAfter(1000));
    bool found = false;
    std::string root;
    {
        AnsiString foundRoot;
        // The third argument is the drive whose disc is waited for; the searches above leave it
        // out.
        found = FindOnOpticalDrives(Wanted, foundRoot, GetParam().ownTray);
        root = foundRoot.c_str();
    }

    EXPECT_EQ(found, GetParam().found);
    EXPECT_EQ(root, GetParam().root);
    EXPECT_EQ(machine.Trace(Event::Sleep), std::vector<std::string>(GetParam().sleeps, "Sleep 500"));
    // The clock moves by the sleeps alone, so closing trays and looking for the file must cost no
    // simulated time.
    EXPECT_EQ(machine.Now(), 500u * GetParam().sleeps);
}

// With D: named, four sleeps bring the clock to 2000 ms, its disc is ready and E: is not needed.
// With E: named, D: is passed over unready and two sleeps reach E:'s 1000 ms. With none named,
// both are unready at once, and the root falls back to the first drive.
const OwnTrayCase OwnTrayCases[] = {
    {"FirstDriveIsReadOnceItsDiscIsReady", "D:", true, "D:\\", 4},
    {"FirstDriveIsReadAtOnceAndTheSecondWaitedFor", "E:", true, "E:\\", 2},
    {"WithoutOneEveryDriveIsReadAtOnce", "", false, "D:\\", 0},
};

INSTANTIATE_TABLE(OpticalDrives, OwnTray, OwnTrayCases);

// ---- ControlMedia -------------------------------------------------------------------------------

struct TrayCase : TableRow {
    bool eject;
    std::function<void(Sim::Machine&)> setUp;
    bool accepted;
    // Tells a refused or unsent request, which leaves the tray as it was, from one that moved it.
    bool trayOpenAfter;
    std::vector<std::string> calls;
};

class Tray : public SimTest, public ::testing::WithParamInterface<TrayCase> {};

TEST_P(Tray, OpensTheDriveDeviceSendsOneRequestAndClosesTheDevice)
{
    // The drive is added before setUp runs, since the rows act on a D: that is already there.
    machine.AddDrive('D', Win::DRIVE_CDROM);
    GetParam().setUp(machine);
    bool accepted = false;
    {
        const AnsiString designator = "D:";
        accepted = ControlMedia(GetParam().eject, designator);
    }

    EXPECT_EQ(accepted, GetParam().accepted);
    EXPECT_EQ(machine.TrayOpen('D'), GetParam().trayOpenAfter);
    // Closing the handle is traced with the requests, so a device left open shows up as a missing
    // last line, and one closed too early as a line out of order.
    EXPECT_TRUE(TraceIs(machine.Trace(Event::Device | Event::Tray | Event::CloseHandle), GetParam().calls));
}

const char OpenD[] = "OpenDevice \\\\.\\D: -> ok";
const char CloseD[] = "CloseHandle device D:";

// A device that fails to open gives no handle, so that row expects no CloseHandle line. A refused
// request comes after a successful open, so the handle must still be closed although the result is
// false.
const TrayCase TrayCases[] = {
    {"EjectOpensTheTray", true, [](Sim::Machine&) {}, true, true, {OpenD, "Tray D: eject -> ok", CloseD}},
    {"LoadClosesTheTray", false, [](Sim::Machine& m) { m.OpenTray('D'); }, true, false,
     {OpenD, "Tray D: load -> ok", CloseD}},
    {"DeviceThatCannotBeOpenedGetsNoRequest", true, [](Sim::Machine& m) { m.FailDeviceOpen('D'); }, false, false,
     {"OpenDevice \\\\.\\D: -> failed"}},
    {"RefusedRequestStillClosesTheDevice", true, [](Sim::Machine& m) { m.RefuseTrayRequests('D'); }, false, false,
     {OpenD, "Tray D: eject -> refused", CloseD}},
};

INSTANTIATE_TABLE(OpticalDrives, Tray, TrayCases);

}  // namespace
