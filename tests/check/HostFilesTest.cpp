// Host files looked up by their Windows names: without regard to case, and only inside what
// was given.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

#include "HostFiles.h"
#include "ProgramLookup.h"
#include "TempFolder.h"

namespace {

using Check::HostKind;

TEST(HostFiles, EachPartIsMatchedWithoutRegardToCase)
{
    TempFolder root;
    root.Write("Bin\\OrvaneBrimvale\\Brimvale.EXE");
    EXPECT_EQ(Check::ResolveBelow(root.Path(), "bin\\orvanebrimvale\\brimvale.exe").kind, HostKind::File);
    EXPECT_EQ(Check::ResolveBelow(root.Path(), "BIN/ORVANEBRIMVALE").kind, HostKind::Folder);
    EXPECT_EQ(Check::ResolveBelow(root.Path(), "bin\\.\\x\\..\\OrvaneBrimvale\\Brimvale.exe").kind, HostKind::File);
    EXPECT_EQ(Check::ResolveBelow(root.Path(), "bin\\Plinder.exe").kind, HostKind::Missing);
    // A file where a folder is needed.
    EXPECT_EQ(Check::ResolveBelow(root.Path(), "bin\\orvanebrimvale\\brimvale.exe\\x").kind, HostKind::Missing);
    EXPECT_EQ(Check::ResolveBelow(root.At("missing"), "").kind, HostKind::Missing);
}

TEST(HostFiles, ASysprepFolderStandsForCSysprepOnly)
{
    TempFolder sysprep;
    sysprep.Write("Apps\\Setup.exe");
    const Check::HostImage image = Check::HostImage::SysprepFolder(sysprep.Path());
    ASSERT_TRUE(image.Look("c:\\SYSPREP\\apps\\setup.exe").has_value());
    EXPECT_EQ(image.Look("c:\\SYSPREP\\apps\\setup.exe")->kind, HostKind::File);
    EXPECT_EQ(image.Look("C:\\sysprep\\apps\\other.exe")->kind, HostKind::Missing);
    EXPECT_FALSE(image.Look("C:\\Windows\\notepad.exe").has_value());
    EXPECT_FALSE(image.Look("D:\\setup.exe").has_value());
    EXPECT_FALSE(image.Look("C:\\sysprepx\\setup.exe").has_value());
}

TEST(HostFiles, AnImageRootHoldsTheWholeDriveC)
{
    TempFolder root;
    root.Write("Windows\\System32\\msiexec.exe");
    const Check::HostImage image = Check::HostImage::ImageRoot(root.Path());
    EXPECT_EQ(image.Look("C:\\WINDOWS\\system32\\MSIEXEC.exe")->kind, HostKind::File);
    EXPECT_FALSE(image.Look("E:\\x.exe").has_value());
}

TEST(HostFiles, AFileLargerThanTheLimitIsNotRead)
{
    TempFolder folder;
    folder.Write("big.ini", std::string(100, 'x'));
    EXPECT_FALSE(Check::ReadHostFile(folder.At("big.ini"), 99).ok);
    EXPECT_TRUE(Check::ReadHostFile(folder.At("big.ini"), 100).ok);
    EXPECT_FALSE(Check::ReadHostFile(folder.Path(), 100).ok);
}

// A FIFO, a socket or a device is never opened, as opening one can block: a lookup says what it
// is (no Windows image holds one, so where a folder is needed it is none); reading one as a file
// is refused, naming it. A symbolic link that loops leads to nothing.
TEST(HostFiles, WhatIsNeitherFileNorFolderIsNamedUnopened)
{
    TempFolder root;
    root.MakeFolder("bin");
    ASSERT_EQ(mkfifo(root.At("bin\\Wexmoor.ini").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(root.At("apps").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/null", root.At("bin\\Plinder.exe"));
    std::filesystem::create_symlink("loop.exe", root.At("loop.exe"));
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = root.At("sock.exe");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    struct Row {
        const char* path;
        Check::HostKind kind;
        const char* what;
        const char* refusal;  // what reading it says
    };
    const Row rows[] = {
        {"bin\\wexmoor.ini", Check::HostKind::Other, "a FIFO", "bin/Wexmoor.ini: a FIFO, not a file"},
        {"APPS\\setup.exe", Check::HostKind::Missing, "", nullptr},  // on the way
        {"bin\\plinder.exe", Check::HostKind::Other, "a device", "bin/Plinder.exe: a device, not a file"},
        {"sock.exe", Check::HostKind::Other, "a socket", "sock.exe: a socket, not a file"},
        {"LOOP.exe", Check::HostKind::Missing, "", nullptr},
    };
    for (const Row& row : rows) {
        const Check::HostEntry entry = Check::ResolveBelow(root.Path(), row.path);
        EXPECT_EQ(static_cast<int>(entry.kind), static_cast<int>(row.kind)) << row.path;
        EXPECT_EQ(entry.what, row.what) << row.path;
        if (row.refusal == nullptr) continue;
        const Check::FileBytes read = Check::ReadHostFile(entry.hostPath, 100);
        EXPECT_FALSE(read.ok) << row.path;
        EXPECT_NE(read.error.find(row.refusal), std::string::npos) << read.error;
    }
    close(sock);
}

// A file that cannot be opened says why.
TEST(HostFiles, AFileThatCannotBeOpenedSaysWhy)
{
    if (geteuid() == 0) GTEST_SKIP() << "root opens every file";
    TempFolder root;
    root.Write("closed.ini", "[s]\n");
    ASSERT_EQ(chmod(root.At("closed.ini").c_str(), 0), 0);
    const Check::FileBytes read = Check::ReadHostFile(root.At("closed.ini"), 100);
    EXPECT_FALSE(read.ok);
    EXPECT_NE(read.error.find("cannot be opened (Permission denied)"), std::string::npos) << read.error;
    chmod(root.At("closed.ini").c_str(), 0644);
}

// Folders the host may not read: exit 2 naming them in the tool, never a file taken as missing.
// Root reads every folder, so there the test has nothing to show.
TEST(HostFiles, AFolderThatCannotBeReadIsNamedNotTakenAsMissing)
{
    if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    TempFolder root;
    root.Write("closed\\setup.exe");
    root.Write("unsearchable\\setup.exe");
    ASSERT_EQ(chmod(root.At("closed").c_str(), 0), 0);
    ASSERT_EQ(chmod(root.At("unsearchable").c_str(), 0444), 0);  // listed, but not looked into
    const std::pair<const char*, const char*> rows[] = {
        {"closed\\setup.exe", "/closed: the folder cannot be read"},
        {"CLOSED\\missing.exe", "/closed: the folder cannot be read"},
        {"unsearchable\\setup.exe", "/unsearchable: the folder cannot be read"},
    };
    for (const auto& [path, named] : rows) {
        try {
            Check::ResolveBelow(root.Path(), path);
            ADD_FAILURE() << path << ": no exception";
        } catch (const Check::UnreadableInput& unreadable) {
            EXPECT_NE(std::string(unreadable.what()).find(named), std::string::npos) << unreadable.what();
        }
    }
    chmod(root.At("closed").c_str(), 0755);
    chmod(root.At("unsearchable").c_str(), 0755);
}

// Each folder is listed once per run, however many command lines search it: twelve jobs that
// name programs of no folder search C:\sysprep and the system folders twelve times.
TEST(HostFiles, EachFolderIsListedOncePerRun)
{
    TempFolder root;
    root.Write("sysprep\\path.ini");
    root.Write("Windows\\System32\\msiexec.exe");
    const Check::HostImage image = Check::HostImage::ImageRoot(root.Path());
    const Check::HostRun run;
    for (int job = 1; job <= 12; ++job) {
        const Check::ProgramOnHost program = Check::LookUpProgram("tool" + std::to_string(job) + ".exe /s", image);
        EXPECT_FALSE(program.found);
        EXPECT_TRUE(program.checked);
    }
    EXPECT_TRUE(Check::LookUpProgram("msiexec /i x.msi", image).found);
    // The image's root, sysprep, Windows and System32: a missing folder is never listed.
    EXPECT_EQ(run.Listings(), 4u);
}

// A file read by the checks and again by a dry run's machine is opened once and held once: the
// second read gives the very bytes of the first, not a copy (a 60 MiB job list is not held twice),
// and a changed file does not change what the run saw.
TEST(HostFiles, AFileIsReadOnceAndHeldOncePerRun)
{
    TempFolder folder;
    folder.Write("path.ini", "[Path]\r\nNum=1\r\n");
    const Check::HostRun run;
    const Check::FileBytes first = Check::ReadHostFile(folder.At("path.ini"), 100);
    folder.Write("path.ini", "[Path]\r\nNum=2\r\n");
    const Check::FileBytes second = Check::ReadHostFile(folder.At("path.ini"), 100);
    ASSERT_TRUE(first.ok && second.ok);
    EXPECT_EQ(second.shared.get(), first.shared.get());
    EXPECT_EQ(second.Bytes(), "[Path]\r\nNum=1\r\n");
    EXPECT_EQ(run.FilesRead(), 1u);
}

// Names that differ only in case stand side by side on Linux, never on a Windows disc: both are
// searched, the exact spelling first, and the pair is noted for a warning.
TEST(HostFiles, CaseTwinsAreAllSearchedAndNoted)
{
    TempFolder disc;
    disc.Write("BIN\\Plinder.exe");
    disc.Write("bin\\Wexmoor.ini");
    const Check::HostRun run;
    EXPECT_EQ(Check::ResolveBelow(disc.Path(), "bin\\Plinder.exe").kind, HostKind::File);
    EXPECT_EQ(Check::ResolveBelow(disc.Path(), "BIN\\Wexmoor.ini").kind, HostKind::File);
    ASSERT_EQ(run.Twins().size(), 1u);
    EXPECT_EQ(run.Twins()[0].folder, std::filesystem::path(disc.Path()).generic_string());
    std::vector<std::string> names = run.Twins()[0].names;
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"BIN", "bin"}));
}

// Names in a job list are ANSI text in the image's code page; the host spells them in UTF-8.
TEST(HostFiles, AnsiNamesAreMatchedInTheCodePage)
{
    TempFolder root;
    root.Write("\xc3\x89" "diteur\\setup.exe");                 // "Éditeur" in UTF-8
    root.Write("\xd0\x9f\xd1\x80\xd0\xbe\\setup.exe");  // "Про" in UTF-8
    {
        const Check::HostRun run(1252);
        EXPECT_EQ(Check::ResolveBelow(root.Path(), "\xc9" "diteur\\setup.exe").kind, HostKind::File);
    }
    const Check::HostRun run(1251);
    EXPECT_EQ(Check::ResolveBelow(root.Path(), "\xcf\xf0\xee\\setup.exe").kind, HostKind::File);
    EXPECT_EQ(Check::ResolveBelow(root.Path(), "\xc9" "diteur\\setup.exe").kind, HostKind::Missing);
}

}  // namespace
