// The optical-drive routines.
#include "Miscfunctions.h"

#include "Classes.h"
#include "Platform.h"
#include "SysUtils.h"
#include "TextBuffers.h"
#include "WinConstants.h"

namespace {

constexpr std::uint32_t MediumPollMs = 500;
constexpr std::uint32_t MediumWaitMs = 20000;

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

    for (int d = 0; d < drives.Count(); ++d) {
        const AnsiString& driveRoot = drives.Strings(d);
        const AnsiString designator = driveRoot.SubString(1, 2);
        ControlMedia(false, designator);
        const int drive = static_cast<unsigned char>(driveRoot.c_str()[0]) - 64;
        // A tray this program opened may have just closed on the disc the person laid in.
        const bool readable = designator == ownTray ? WaitForMedium(drive) : DiskSize(drive) != -1;
        if (!readable) continue;
        if (FileExists(driveRoot + relativePath)) {
            root = driveRoot;
            return true;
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
