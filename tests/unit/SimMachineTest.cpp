// The simulated machine where tests of the program lean on it: drive listing, trays and discs
// that are not ready yet, message boxes and their script, waits and the clock, handles, the
// registry's raw bytes, and the guards that stop a run that would hang.
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "Platform.h"
#include "SimFixture.h"
#include "TraceMatch.h"
#include "WinConstants.h"

namespace {

using Sim::Event;

using MachineTest = SimTest;

// C: is in the listing although the test adds only Z: and D:, because a fresh machine already has
// a fixed drive C:. Drives come back in letter order whatever order they were added in, and a
// drive added as 'd' is listed as D:.
TEST_F(MachineTest, DriveStringsAreListedByLetterOrTheSizeNeededComesBack)
{
    machine.AddDrive('Z', Win::DRIVE_REMOTE);
    machine.AddDrive('d', Win::DRIVE_CDROM);
    char buffer[32];
    // The '#' fill makes any write to the buffer visible, so the check after the short call can
    // tell an untouched buffer from a cleared one.
    std::memset(buffer, '#', sizeof buffer);

    // Twelve characters and the final NUL: a buffer of 12 is too small and is left alone.
    EXPECT_EQ(Win::GetLogicalDriveStringsA(12, buffer), 13u);
    EXPECT_EQ(buffer[0], '#');
    // The two results count differently. On success the final NUL is left out, so three roots of
    // four characters give 12; when the buffer is too small it is counted, which gives 13, the
    // size to ask with next.
    EXPECT_EQ(Win::GetLogicalDriveStringsA(13, buffer), 12u);
    // The explicit length of 13 is needed on both sides: the list has NULs inside it, and a string
    // built without a length would stop after the first root.
    EXPECT_EQ(std::string(buffer, 13), std::string("C:\\\0D:\\\0Z:\\\0\0", 13));

    EXPECT_EQ(Win::GetDriveTypeA("D:\\"), Win::DRIVE_CDROM);
    EXPECT_EQ(Win::GetDriveTypeA("c:\\"), Win::DRIVE_FIXED);
    EXPECT_EQ(Win::GetDriveTypeA("E:\\"), Win::DRIVE_NO_ROOT_DIR);
    // A root needs its backslash: "D:" alone is answered like a drive that does not exist, though
    // D: is there.
    EXPECT_EQ(Win::GetDriveTypeA("D:"), Win::DRIVE_NO_ROOT_DIR);
}

// The program's tray request, as ControlMedia makes it.
bool Tray(char letter, std::uint32_t code)
{
    // For 'D' this gives \\.\D:, the path that opens the drive itself and not a folder on it.
    const std::string path = std::string("\\\\.\\") + letter + ":";
    Win::DeviceHandle device;
    // The request is sent only if the open succeeded, so a failed open leaves no tray line in the
    // trace. The handle closes itself when the function returns, which is where the traces get
    // their CloseHandle line after each request.
    return Win::CreateFileA(path.c_str(), device) && Win::DeviceIoControl(device, code);
}

// Only the success of the size query counts; the size itself is thrown away. The query can be made
// at any time, unlike a file lookup, which is recorded as a fault while the drive cannot read.
bool Readable(char letter)
{
    const char root[] = {letter, ':', '\\', '\0'};
    std::int64_t size = 0;
    return Win::GetDiskTotalSize(root, size);
}

// Takes one drive through its states in order: empty, tray open with a disc laid in, tray closed
// but not ready, ready. Each step relies on the state and the clock the step before it left.
TEST_F(MachineTest, DiscIsReadableOnlyWithTheTrayClosedAndOnceTheDriveIsReady)
{
    machine.AddDrive('D', Win::DRIVE_CDROM);
    EXPECT_FALSE(Readable('D'));  // empty

    ASSERT_TRUE(Tray('D', Win::IOCTL_STORAGE_EJECT_MEDIA));
    EXPECT_TRUE(machine.TrayOpen('D'));
    Sim::Medium disc;
    // The 3000 ms run from the closing of the tray, not from the moment the disc is put in.
    disc.AddFile("bin\\Plinder.exe").ReadyAfter(3000);
    machine.InsertMedium('D', std::move(disc));
    EXPECT_FALSE(Readable('D'));  // tray open

    ASSERT_TRUE(Tray('D', Win::IOCTL_STORAGE_LOAD_MEDIA));
    EXPECT_FALSE(machine.TrayOpen('D'));
    // The tray is closed and the disc is in, but none of the 3000 ms has passed, so the drive
    // still cannot be read.
    EXPECT_FALSE(Readable('D'));
    EXPECT_EQ(Win::GetFileAttributesA("D:\\bin\\Plinder.exe"), Win::INVALID_FILE_ATTRIBUTES);
    // Looking for a file before the drive is ready is a mistake of the program's, and is recorded.
    EXPECT_EQ(machine.TakeFaults(), std::vector<std::string>{"GetFileAttributesA on [D:\\bin\\Plinder.exe], whose drive D: cannot read a disc now"});
    // This stops one millisecond short of the 3000, so the check after it pins the last moment at
    // which the drive is not ready.
    machine.Advance(2999);
    EXPECT_FALSE(Readable('D'));
    // A load request on a closed tray does not start the wait again.
    ASSERT_TRUE(Tray('D', Win::IOCTL_STORAGE_LOAD_MEDIA));
    // 2999 + 1 = 3000. Had the second load request started the wait again, 2999 ms would still be
    // left here and the disc would not be readable.
    machine.Advance(1);
    EXPECT_TRUE(Readable('D'));
    EXPECT_NE(Win::GetFileAttributesA("D:\\bin\\Plinder.exe"), Win::INVALID_FILE_ATTRIBUTES);
    // Only the file was added to the disc; its folder exists because the file's path runs through
    // it.
    EXPECT_NE(Win::GetFileAttributesA("D:\\bin") & Win::FILE_ATTRIBUTE_DIRECTORY, 0u);

    // Three requests give three groups of open, move and close. The second load is traced as ok
    // although the tray was already closed.
    EXPECT_TRUE(TraceIs(machine.Trace(Event::Device | Event::Tray | Event::CloseHandle),
                        {"OpenDevice \\\\.\\D: -> ok", "Tray D: eject -> ok", "CloseHandle device D:",
                         "OpenDevice \\\\.\\D: -> ok", "Tray D: load -> ok", "CloseHandle device D:",
                         "OpenDevice \\\\.\\D: -> ok", "Tray D: load -> ok", "CloseHandle device D:"}));
}

// A tray request can fail at two points, when the device is opened or when the request is made.
// Tray returns false for both, so only the trace at the end tells them apart.
TEST_F(MachineTest, DrivesCanFailToOpenOrRefuseTrayRequests)
{
    machine.AddDrive('D', Win::DRIVE_CDROM);
    machine.AddDrive('E', Win::DRIVE_CDROM);
    machine.FailDeviceOpen('D');
    machine.RefuseTrayRequests('E');

    EXPECT_FALSE(Tray('D', Win::IOCTL_STORAGE_EJECT_MEDIA));
    EXPECT_FALSE(Tray('E', Win::IOCTL_STORAGE_EJECT_MEDIA));
    EXPECT_FALSE(Tray('C', Win::IOCTL_STORAGE_EJECT_MEDIA));  // no tray to open
    EXPECT_FALSE(Tray('F', Win::IOCTL_STORAGE_EJECT_MEDIA));  // no such drive
    // A refused eject must leave the tray as it was, that is closed.
    EXPECT_FALSE(machine.TrayOpen('E'));

    // D: and F: fail at the open and so have no tray line. E: and C: open and then refuse: a fixed
    // disk has a device that can be opened, but no tray.
    EXPECT_TRUE(TraceIs(machine.Trace(Event::Device | Event::Tray),
                        {"OpenDevice \\\\.\\D: -> failed", "OpenDevice \\\\.\\E: -> ok", "Tray E: eject -> refused",
                         "OpenDevice \\\\.\\C: -> ok", "Tray C: eject -> refused", "OpenDevice \\\\.\\F: -> failed"}));
}

// Scripted answers are used up in the order they were added, one for each box that offers Cancel.
TEST_F(MachineTest, MessageBoxesAreAnsweredFromTheScript)
{
    machine.AddDrive('D', Win::DRIVE_CDROM);
    // The action given with an answer runs while the box is up, before MessageBoxA returns, so the
    // program finds the disc in place as soon as it has its answer.
    machine.AnswerNextPrompt(Win::IDOK, [](Sim::Machine& m) { m.InsertMedium('D', Sim::Medium()); });
    machine.AnswerNextPrompt(Win::IDCANCEL);

    EXPECT_EQ(Win::MessageBoxA(0, "Insert\nthe disc", "", Win::MB_OKCANCEL | Win::MB_ICONWARNING), Win::IDOK);
    EXPECT_TRUE(machine.HasMedium('D'));  // put in while the box was up
    // 0x31 is the same pair of flags as in the first call: MB_OKCANCEL is 0x1 and MB_ICONWARNING
    // is 0x30. The trace shows both calls alike.
    EXPECT_EQ(Win::MessageBoxA(0, "Again", "Recovery", 0x31), Win::IDCANCEL);
    // A box with only OK needs no script; one with Cancel does, and gets Cancel without one.
    EXPECT_EQ(Win::MessageBoxA(0, "Failed.", "Recovering", Win::MB_ICONERROR), Win::IDOK);
    EXPECT_EQ(Win::MessageBoxA(0, "Unplanned", "", 0x31), Win::IDCANCEL);

    EXPECT_TRUE(TraceIs(machine.Trace(Event::MessageBox),
                        {"MessageBox owner=none flags=0x31 caption=[] text=[Insert\\nthe disc] -> IDOK",
                         "MessageBox owner=none flags=0x31 caption=[Recovery] text=[Again] -> IDCANCEL",
                         "MessageBox owner=none flags=0x10 caption=[Recovering] text=[Failed.] -> IDOK",
                         "MessageBox owner=none flags=0x31 caption=[] text=[Unplanned] -> IDCANCEL"}));
    // Taking the faults also clears them. A fault left in the machine would be reported by the
    // fixture's TearDown and fail the test, so a test that provokes one must take it.
    EXPECT_EQ(machine.TakeFaults(), std::vector<std::string>{"no scripted answer for the box [Unplanned]"});
}

TEST_F(MachineTest, BoxesOwnedByTheFormNameIt)
{
    const Win::WindowHandle form = Win::CreateFormWindow("FormQuenmar");
    EXPECT_EQ(machine.FormWindow(), form);
    machine.AnswerNextPrompt(Win::IDOK);
    Win::MessageBoxA(form, "text", "caption", 0x31);
    // The form has to be destroyed here, since TearDown counts a window that is still there as
    // left behind.
    Win::DestroyFormWindow(form);

    EXPECT_TRUE(TraceIs(machine.Trace(Event::MessageBox | Event::Form),
                        {"CreateFormWindow [FormQuenmar]",
                         "MessageBox owner=form flags=0x31 caption=[caption] text=[text] -> IDOK",
                         "DestroyFormWindow"}));
}

// No real time passes: the clock starts at 0 and moves only by what the calls wait for.
TEST_F(MachineTest, WaitsMoveTheClock)
{
    machine.AddProgram("C:\\jobs\\a.exe", Sim::Program::EndsAfter(5000));
    // The command line is a char array and not a literal, because CreateProcessA takes a buffer it
    // may write to.
    char line[] = "C:\\jobs\\a.exe";
    Win::ProcessHandle process;
    ASSERT_TRUE(Win::CreateProcessA(line, process));

    // The program needs 5000 ms, so this wait runs out and moves the clock by its whole limit.
    EXPECT_EQ(Win::WaitForSingleObject(process, 1000), Win::WAIT_TIMEOUT);
    EXPECT_EQ(machine.Now(), 1000u);
    // An endless wait moves the clock only to the program's end: from 1000 to 5000, not 5000
    // further.
    EXPECT_EQ(Win::WaitForSingleObject(process, Win::INFINITE), Win::WAIT_OBJECT_0);
    EXPECT_EQ(machine.Now(), 5000u);
    // A program that has ended satisfies even a wait of 0, and the clock stays at 5000, which is
    // why the sleep below ends at 5250.
    EXPECT_EQ(Win::WaitForSingleObject(process, 0), Win::WAIT_OBJECT_0);
    Win::Sleep(250);
    EXPECT_EQ(machine.Now(), 5250u);
}

TEST_F(MachineTest, HandlesClosedTwiceOrUnknownAreFaults)
{
    const Win::ProcessId pid = machine.AddProcess("other", std::nullopt);
    Win::ProcessHandle process;
    ASSERT_TRUE(Win::OpenProcess(pid, process));
    EXPECT_EQ(machine.OpenHandleCount(), 1u);
    // The raw value is copied before Reset, which closes the handle and gives it up; the copy is
    // what makes a second close possible.
    const Win::RawHandle raw = process.Get();
    process.Reset();
    EXPECT_EQ(machine.OpenHandleCount(), 0u);
    EXPECT_TRUE(machine.Faults().empty());

    // The first call closes a handle the machine remembers as closed, the second one it never gave
    // out. The two faults are worded differently, and the checks below rely on their order.
    Win::CloseHandle(raw);
    Win::CloseHandle(0x7777);
    const auto faults = machine.TakeFaults();
    // This stops the test if the count is wrong, since the lines after it index both entries.
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_NE(faults[0].find("a closed handle"), std::string::npos) << faults[0];
    EXPECT_NE(faults[1].find("an unknown handle"), std::string::npos) << faults[1];
}

TEST_F(MachineTest, RegistryValuesComeBackAsRawBytes)
{
    // The last argument, false, stores the text without a terminating NUL, so this value is
    // exactly 32 bytes. "Long" has the same text with its NUL and takes 33.
    machine.SetRegistryString("Key", "Exact", std::string(32, 'a'), false);
    machine.SetRegistryString("Key", "Long", std::string(32, 'a'));
    Win::RegistryKey key;
    // The key was written as "Key" and is opened as "key": names are matched without regard to
    // case.
    ASSERT_EQ(Win::RegOpenKeyExA(Win::RegistryRoot::Users, "key", Win::KEY_QUERY_VALUE, key), Win::ERROR_SUCCESS);
    std::uint8_t data[33];
    // The array is one byte longer than the size passed to the calls, and this mark in the extra
    // byte would show a write past that size.
    data[32] = '#';

    std::uint32_t size = 32;
    EXPECT_EQ(Win::RegQueryValueExA(key, "Exact", data, size), Win::ERROR_SUCCESS);
    EXPECT_EQ(size, 32u);
    EXPECT_EQ(data[31], 'a');
    EXPECT_EQ(data[32], '#');  // no terminator where there is no room

    size = 32;
    EXPECT_EQ(Win::RegQueryValueExA(key, "Long", data, size), Win::ERROR_MORE_DATA);
    // The size is both input and output: the call was given 32 and puts back the 33 bytes it
    // needs. It has to be set to 32 again before the next query.
    EXPECT_EQ(size, 33u);
    size = 32;
    EXPECT_EQ(Win::RegQueryValueExA(key, "Missing", data, size), Win::ERROR_FILE_NOT_FOUND);
    Win::RegistryKey missing;
    EXPECT_EQ(Win::RegOpenKeyExA(Win::RegistryRoot::Users, "Other", Win::KEY_QUERY_VALUE, missing),
              Win::ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(missing.Valid());
}

TEST_F(MachineTest, WindowTextIsCutToTheBuffer)
{
    // The last argument is the time at which the window goes, 500 ms on the machine's clock.
    const Win::WindowHandle window = machine.AddWindow("Class", "Title", 0, 0, 500);
    char buffer[8] = "#######";
    EXPECT_EQ(Win::GetWindowTextA(window, buffer, 0), 0);
    EXPECT_STREQ(buffer, "#######");
    // A buffer of 4 holds three characters and the NUL, so "Title" becomes "Tit" and the result is
    // 3, without the NUL.
    EXPECT_EQ(Win::GetWindowTextA(window, buffer, 4), 3);
    EXPECT_STREQ(buffer, "Tit");
    EXPECT_EQ(Win::GetClassNameA(window, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "Class");
    machine.Advance(500);  // gone
    // A window that is gone also gives 0, but here the buffer is emptied, whereas a buffer size of
    // 0 leaves it untouched.
    EXPECT_EQ(Win::GetWindowTextA(window, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
}

TEST_F(MachineTest, RunsThatWouldHangOnWindowsThrowRunaway)
{
    machine.AddProgram("C:\\jobs\\forever.exe", Sim::Program::NeverEnds());
    char line[] = "C:\\jobs\\forever.exe";
    Win::ProcessHandle process;
    ASSERT_TRUE(Win::CreateProcessA(line, process));

    // The program never ends and the wait has no limit, so no time exists to which the clock could
    // move; the machine throws instead of blocking the test.
    EXPECT_THROW(Win::WaitForSingleObject(process, Win::INFINITE), Sim::Runaway);
    machine.SetTimeLimit(10000);
    // A sleep of 20000 ms would pass the limit of 10000 set above, and that counts as a hang too.
    EXPECT_THROW(Win::Sleep(20000), Sim::Runaway);
    Win::RunMessageLoop();  // returns at once, but no quit was asked for

    // One fault for each of the three: the two that threw are recorded as well, so a hang is noted
    // even if the exception is caught on the way.
    EXPECT_EQ(machine.TakeFaults().size(), 3u);
}

// A machine used wrong says what went wrong, to a caller that may go on: nothing ends the process.
TEST(MachineUsedWrong, ReportsTheMistakeToTheCaller)
{
    // This is a plain TEST and not a MachineTest because the fixture binds a machine before the
    // body starts, and this part needs none bound.
    try {
        Win::Sleep(1);
        ADD_FAILURE() << "the seam was called with no machine bound, and nothing was said";
    } catch (const Sim::MachineMisuse& misuse) {
        EXPECT_NE(std::string(misuse.what()).find("Win::Sleep was called with no simulated machine bound"),
                  std::string::npos)
            << misuse.what();
    }
    // The heap's calls must not throw: with no machine there is no memory.
    EXPECT_EQ(Win::AllocateMemory(16), nullptr);
    Win::FreeMemory(nullptr);

    Sim::Machine first;
    Sim::Machine second;
    // The binding is declared after the machines, so it is destroyed before them and never refers
    // to a machine that is gone.
    Sim::ActiveMachine bind(first);
    EXPECT_THROW(Sim::ActiveMachine again(second), Sim::MachineMisuse);
    // The first stays bound and usable.
    Win::Sleep(5);
    // The sleep moved the clock of the first machine, so the refused binding did not replace it.
    EXPECT_EQ(first.Now(), 5u);

    // Builders refuse what the machine cannot hold, and say whether it can beforehand.
    EXPECT_FALSE(first.CanHold("Q:\\setup.exe"));
    EXPECT_THROW(first.AddFile("Q:\\setup.exe"), std::invalid_argument);
    first.AddDrive('D', Win::DRIVE_CDROM);
    // The drive exists now, but with no disc in it there is nothing to hold the file.
    EXPECT_FALSE(first.CanHold("D:\\setup.exe"));
    EXPECT_TRUE(first.CanHold("C:\\sysprep\\setup.exe"));
    first.InsertMedium('D', Sim::Medium());
    // A drive holds one disc; a second is refused until the first is taken out.
    EXPECT_THROW(first.InsertMedium('D', Sim::Medium()), std::invalid_argument);
}

}  // namespace

namespace {

// The trace's entries carry their fields; the lines the tests compare are rendered from them.
TEST_F(MachineTest, TraceEntriesCarryTheirFieldsAndTheLinesAreRenderedFromThem)
{
    machine.AddProgram("C:\\sysprep\\setup.exe", Sim::Program::EndsAfter(500));
    machine.AddDrive('D', Win::DRIVE_CDROM);
    machine.AnswerNextPrompt(Win::IDCANCEL);
    Win::WinExec("regedit /s x.reg");
    char command[] = "setup.exe -s";
    char missing[] = "\"C:\\nothing.exe\"";
    {
        Win::ProcessHandle process;
        ASSERT_TRUE(Win::CreateProcessA(command, process));
        Win::ProcessHandle none;
        EXPECT_FALSE(Win::CreateProcessA(missing, none));
        ASSERT_TRUE(Win::CreateProcessA(command, process));
        Win::WaitForSingleObject(process, 200);
        Win::WaitForSingleObject(process, Win::INFINITE);
    }
    Win::Sleep(1000);
    Win::MessageBoxA(0, "line one\nline two", "caption", Win::MB_OKCANCEL | Win::MB_ICONWARNING);
    machine.InsertMedium('D', Sim::Medium().IsDisc(2));
    machine.RemoveMedium('D');

    const std::vector<Sim::TraceEntry>& entries = machine.Entries();
    std::vector<std::string> rendered;
    for (const Sim::TraceEntry& entry : entries) {
        // Closed handles are left out of this list only. The entries themselves still contain
        // them, so positions in the two lists agree only up to the first close.
        if (entry.kind != Event::CloseHandle) rendered.push_back(entry.Text());
    }
    EXPECT_TRUE(TraceIs(rendered, {
                                      "WinExec regedit /s x.reg",
                                      "CreateProcess [setup.exe -s] -> started C:\\sysprep\\setup.exe",
                                      "CreateProcess [\"C:\\nothing.exe\"] -> error 2",
                                      "CreateProcess [setup.exe -s] -> started C:\\sysprep\\setup.exe",
                                      "Wait C:\\sysprep\\setup.exe 200 -> WAIT_TIMEOUT",
                                      "Wait C:\\sysprep\\setup.exe INFINITE -> WAIT_OBJECT_0",
                                      "Sleep 1000",
                                      "MessageBox owner=none flags=0x31 caption=[caption] text=[line one\\nline two] -> "
                                      "IDCANCEL",
                                      "Medium D: in disc 2",
                                      "Medium D: out disc 2",
                                  }));

    // Indexes 1 and 2 can be used on the full list because no handle is closed before these
    // entries. As gives a null pointer when the entry is of another kind, hence the check before
    // its fields are read.
    const Sim::ProcessStart* failed = entries[2].As<Sim::ProcessStart>();
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->commandLine, "\"C:\\nothing.exe\"");
    EXPECT_FALSE(failed->started);
    EXPECT_EQ(failed->error, Win::ERROR_FILE_NOT_FOUND);
    const Sim::ProcessStart* started = entries[1].As<Sim::ProcessStart>();
    ASSERT_NE(started, nullptr);
    // The command line said only "setup.exe -s"; the image is the full path of the program that
    // was found and started.
    EXPECT_EQ(started->image, "C:\\sysprep\\setup.exe");
    std::vector<std::optional<std::uint32_t>> limits;
    for (const Sim::TraceEntry& entry : entries) {
        if (const Sim::WaitCall* wait = entry.As<Sim::WaitCall>()) limits.push_back(wait->limitMs);
    }
    // INFINITE is kept as no limit at all and not as a number, so the two waits give 200 and an
    // empty value.
    EXPECT_EQ(limits, (std::vector<std::optional<std::uint32_t>>{200u, std::nullopt}));
    const Sim::MessageBoxCall* box = nullptr;
    for (const Sim::TraceEntry& entry : entries) {
        if (entry.As<Sim::MessageBoxCall>() != nullptr) box = entry.As<Sim::MessageBoxCall>();
    }
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "line one\nline two");  // as shown, not as the line escapes it
    EXPECT_EQ(box->answer, Win::IDCANCEL);
    EXPECT_EQ(box->outcome, Sim::BoxOutcome::Answered);

    // What the person does with the discs is no call of the program's: only a trace that names it
    // shows it.
    for (const std::string& line : machine.Trace()) EXPECT_EQ(line.find("Medium"), std::string::npos) << line;
    EXPECT_EQ(machine.Trace(Event::Medium), (std::vector<std::string>{"Medium D: in disc 2", "Medium D: out disc 2"}));
}

// Every kind has its fields, the entry's kind is its fields' own, and each line is rendered from
// them; a start that fails names the program it sought, so no reader takes it out of the line.
TEST_F(MachineTest, EveryKindOfEntryHasItsFields)
{
    machine.AddDrive('D', Win::DRIVE_CDROM);
    char quoted[] = "\"C:\\nothing.exe\" -x";
    char unquoted[] = "C:\\no where\\x.exe -s";
    {
        Win::ProcessHandle none;
        EXPECT_FALSE(Win::CreateProcessA(quoted, none));
        EXPECT_FALSE(Win::CreateProcessA(unquoted, none));
        EXPECT_FALSE(Win::OpenProcess(4242, none));
    }
    Win::EnumWindows([](Win::WindowHandle, void*) { return true; }, nullptr);
    {
        Win::DeviceHandle device;
        ASSERT_TRUE(Win::CreateFileA("\\\\.\\D:", device));
        EXPECT_TRUE(Win::DeviceIoControl(device, Win::IOCTL_STORAGE_EJECT_MEDIA));
    }
    const Win::WindowHandle form = Win::CreateFormWindow("Quenmar");
    Win::DestroyFormWindow(form);
    // The form is already gone, so the second call is a fault. It puts a FAULT line in the trace
    // where the call's own line would be.
    Win::DestroyFormWindow(form);
    // The quit has to be asked for before the loop runs; a loop entered without it is recorded as
    // a fault.
    Win::PostQuitMessage();
    Win::RunMessageLoop();
    // This empties the list that TearDown reports from, but the trace keeps its FAULT entry, which
    // the expected lines below include.
    machine.TakeFaults();

    std::vector<std::string> rendered;
    for (const Sim::TraceEntry& entry : machine.Entries()) {
        // The visit reads the constant Kind of whichever type the entry holds, so an entry
        // labelled with another type's kind fails here with its line as the message.
        EXPECT_EQ(entry.kind, std::visit([](const auto& fields) { return fields.Kind; }, entry.fields)) << entry.Text();
        rendered.push_back(entry.Text());
    }
    EXPECT_TRUE(TraceIs(rendered, {
                                      "CreateProcess [\"C:\\nothing.exe\" -x] -> error 2",
                                      "CreateProcess [C:\\no where\\x.exe -s] -> error 2",
                                      "OpenProcess pid 4242 -> failed",
                                      "EnumWindows",
                                      "OpenDevice \\\\.\\D: -> ok",
                                      "Tray D: eject -> ok",
                                      "CloseHandle device D:",
                                      "CreateFormWindow [Quenmar]",
                                      "DestroyFormWindow",
                                      "FAULT DestroyFormWindow on 0x10010, which is not the form's window",
                                      "PostQuitMessage",
                                      "RunMessageLoop",
                                  }));
    const std::vector<Sim::TraceEntry>& entries = machine.Entries();
    // The checks below use indexes 0 to 11, one for each of the twelve expected lines.
    ASSERT_GE(entries.size(), 12u);
    // For a quoted line the program sought is what stands between the quotes. For the unquoted
    // one, which names no program that exists, it is the whole line with its argument.
    EXPECT_EQ(entries[0].As<Sim::ProcessStart>()->sought, "C:\\nothing.exe");
    EXPECT_EQ(entries[1].As<Sim::ProcessStart>()->sought, "C:\\no where\\x.exe -s");
    EXPECT_FALSE(entries[2].As<Sim::OpenProcessCall>()->opened);
    EXPECT_EQ(entries[4].As<Sim::DeviceOpen>()->path, "\\\\.\\D:");
    const Sim::TrayMove* tray = entries[5].As<Sim::TrayMove>();
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->drive, 'D');
    EXPECT_TRUE(tray->eject);
    EXPECT_TRUE(tray->accepted);
    const Sim::CloseHandleCall* closed = entries[6].As<Sim::CloseHandleCall>();
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(closed->handle, Sim::HandleKind::Device);
    EXPECT_EQ(closed->drive, 'D');
    EXPECT_EQ(entries[7].As<Sim::FormWindowCall>()->caption, "Quenmar");
    EXPECT_EQ(entries[8].As<Sim::FormWindowCall>()->action, Sim::FormAction::Destroyed);
    EXPECT_NE(entries[9].As<Sim::FaultNote>()->what.find("DestroyFormWindow"), std::string::npos);
    EXPECT_EQ(entries[10].As<Sim::LoopCall>()->action, Sim::LoopAction::PostQuit);
    EXPECT_EQ(entries[11].As<Sim::LoopCall>()->action, Sim::LoopAction::Run);
}

}  // namespace
