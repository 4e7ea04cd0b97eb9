// The optical-drive routines.
#include "Miscfunctions.h"

#include <vector>

#include "Classes.h"
#include "Platform.h"
#include "SysUtils.h"
#include "TextBuffers.h"
#include "WinConstants.h"

namespace {

constexpr std::uint32_t MediumPollMs = 500;
constexpr std::uint32_t MediumWaitMs = 20000;

// The drive number of a drive root: 1 for A.
int DriveNumber(const AnsiString& driveRoot)
{
    return static_cast<unsigned char>(driveRoot.c_str()[0]) - 64;
}

}  // namespace

bool WaitForMedium(int drive)
{
    for (std::uint32_t waited = 0; DiskSize(drive) == -1; waited += MediumPollMs) {
        if (waited >= MediumWaitMs) return false;
        Win::Sleep(MediumPollMs);
    }
    return true;
}

bool FindOnOpticalDrives(const AnsiString& relativePath, AnsiString& root, const AnsiString& ownTray)
{
    TStringList drives;
    char buffer[1024] = {};
    const std::uint32_t listed = Win::GetLogicalDriveStringsA(sizeof buffer, buffer);
    // A result of the buffer's size or more means it was too small and holds nothing; either way
    // the walk stays within what the system wrote, before the buffer's last byte.
    const std::size_t end = listed < sizeof buffer ? listed : 0;
    // Each entry is a root of three characters and its terminator.
    for (std::size_t entry = 0; entry + 3 <= end && buffer[entry] != '\0'; entry += 4) {
        char driveRoot[4];
        CopyText(driveRoot, sizeof driveRoot, buffer + entry);
        if (Win::GetDriveTypeA(driveRoot) == Win::DRIVE_CDROM) drives.Add(driveRoot);
    }

    // One pass over every drive, each read at once, finds every disc that is ready.
    int unreadOwnTray = -1;
    std::vector<int> unreadOthers;
    for (int d = 0; d < drives.Count(); ++d) {
        const AnsiString& driveRoot = drives.Strings(d);
        const AnsiString designator = driveRoot.SubString(1, 2);
        ControlMedia(false, designator);
        if (DiskSize(DriveNumber(driveRoot)) == -1) {
            if (designator == ownTray) unreadOwnTray = d;
            else unreadOthers.push_back(d);
            continue;
        }
        if (FileExists(driveRoot + relativePath)) {
            root = driveRoot;
            return true;
        }
    }
    // Only then is a tray this program opened, which has just closed on the disc the person laid
    // in, given time to read it; a disc in another drive is not kept waiting for it.
    if (unreadOwnTray >= 0) {
        const AnsiString& driveRoot = drives.Strings(unreadOwnTray);
        if (WaitForMedium(DriveNumber(driveRoot)) && FileExists(driveRoot + relativePath)) {
            root = driveRoot;
            return true;
        }
        // A disc the person put into another drive may have been spinning up in the first pass:
        // after that wait it is looked at once more, rather than the prompt coming back for it.
        for (int d : unreadOthers) {
            const AnsiString& other = drives.Strings(d);
            if (DiskSize(DriveNumber(other)) != -1 && FileExists(other + relativePath)) {
                root = other;
                return true;
            }
        }
    }
    root = drives.Count() > 0 ? drives.Strings(0) : AnsiString();
    return false;
}

bool ControlMedia(bool eject, const AnsiString& designator)
{
    char devicePath[16];
    FormatText(devicePath, sizeof devicePath, "\\\\.\\%s", designator.c_str());
    Win::DeviceHandle device;
    if (!Win::CreateFileA(devicePath, device)) return false;
    return Win::DeviceIoControl(device, eject ? Win::IOCTL_STORAGE_EJECT_MEDIA : Win::IOCTL_STORAGE_LOAD_MEDIA);
}
