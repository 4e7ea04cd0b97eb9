// Host files looked up by their Windows names: without regard to case, and only inside what
// was given.
#include <gtest/gtest.h>

#include "HostFiles.h"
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

}  // namespace
