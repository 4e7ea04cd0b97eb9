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

// A FIFO, a socket or a device where a file or a folder is looked for is never opened, as
// opening one can block: the lookup stops with the path named.
TEST(HostFiles, WhatIsNeitherFileNorFolderStopsTheLookupUnopened)
{
    TempFolder root;
    root.MakeFolder("bin");
    ASSERT_EQ(mkfifo(root.At("bin\\Wexmoor.ini").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(root.At("apps").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/null", root.At("bin\\Plinder.exe"));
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
        const char* named;  // what the message names
        const char* says;
    };
    const Row rows[] = {
        {"bin\\wexmoor.ini", "bin/Wexmoor.ini", "a FIFO"},
        {"APPS\\setup.exe", "/apps", "a FIFO"},  // on the way
        {"bin\\plinder.exe", "bin/Plinder.exe", "a device"},
        {"sock.exe", "sock.exe", "a socket"},
    };
    for (const Row& row : rows) {
        try {
            Check::ResolveBelow(root.Path(), row.path);
            ADD_FAILURE() << row.path << ": no exception";
        } catch (const Check::UnreadableInput& unreadable) {
            const std::string what = unreadable.what();
            EXPECT_NE(what.find(row.named), std::string::npos) << what;
            EXPECT_NE(what.find(row.says), std::string::npos) << what;
        }
    }
    EXPECT_THROW(Check::ReadHostFile(root.At("bin/Wexmoor.ini"), 100), Check::UnreadableInput);
    close(sock);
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
