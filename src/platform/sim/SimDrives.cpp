// The seam's drives, discs and tray requests on the simulated machine.
#include <cstring>
#include <string>

#include "Platform.h"
#include "SeamSupport.h"
#include "WinConstants.h"

namespace Sim {

namespace {

// The drive letter of a root "X:\", or 0 for anything else.
char RootLetter(const char* root)
{
    // The length must be exactly 3, so "D:" and "D:\setup" both give 0. The null test comes first
    // because strlen may not be given null.
    if (root == nullptr || std::strlen(root) != 3 || root[1] != ':' || root[2] != '\\') return 0;
    const char c = root[0];
    // Lower case is folded, so "d:\" and "D:\" both give 'D' and lead to the same drive.
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    return c >= 'A' && c <= 'Z' ? c : 0;
}

}  // namespace

}  // namespace Sim

namespace Win {

using Sim::Bound;
using Sim::Event;
using Sim::HandleRecord;
using Sim::State;

// ---- Drives -----------------------------------------------------------------------------------

std::uint32_t GetLogicalDriveStringsA(std::uint32_t length, char* buffer)
{
    State& state = Bound("GetLogicalDriveStringsA");
    // Each drive takes four bytes: letter, colon, backslash, NUL. Two drives need 8, so a length
    // of 9 succeeds and returns 8, while a length of 8 fails and returns 9.
    const std::uint32_t needed = static_cast<std::uint32_t>(state.drives.size() * 4);
    // Too small: nothing is written, and the result is the size needed with the final NUL.
    if (needed + 1 > length || buffer == nullptr) return needed + 1;
    char* out = buffer;
    for (const auto& [letter, drive] : state.drives) {
        *out++ = letter;
        *out++ = ':';
        *out++ = '\\';
        *out++ = '\0';
    }
    *out = '\0';
    return needed;
}

// A malformed root and a letter without a drive get the same answer. The disc is not consulted, so
// an optical drive keeps its type while empty.
unsigned GetDriveTypeA(const char* root)
{
    State& state = Bound("GetDriveTypeA");
    const char letter = Sim::RootLetter(root);
    const Sim::DriveState* drive = letter != 0 ? state.Drive(letter) : nullptr;
    return drive != nullptr ? drive->type : DRIVE_NO_ROOT_DIR;
}

// On failure totalBytes keeps the value the caller gave it.
bool GetDiskTotalSize(const char* root, std::int64_t& totalBytes)
{
    State& state = Bound("GetDiskTotalSize");
    const char letter = Sim::RootLetter(root);
    // This test must precede the read of drive->medium below: an optical drive without a readable
    // disc ends here.
    if (letter == 0 || state.ReadableVolume(letter) == nullptr) return false;
    const Sim::DriveState* drive = state.Drive(letter);
    totalBytes = drive->Optical() ? drive->medium->totalBytes : drive->totalBytes;
    return true;
}

bool CreateFileA(const char* devicePath, DeviceHandle& device)
{
    State& state = Bound("CreateFileA");
    device.Reset();
    const std::string path = devicePath != nullptr ? devicePath : "";
    // Only drive devices are opened here: "\\.\D:".
    const bool isDevice = path.size() == 6 && path.compare(0, 4, "\\\\.\\") == 0 && path[5] == ':';
    if (!isDevice) {
        state.Fault("CreateFileA on [" + path + "], which is no drive device");
        return false;
    }
    // Characters 4 and 5 of "\\.\D:" are "D:"; the added backslash makes the root form that
    // RootLetter accepts. "\\.\1:" gives 0 and so counts as a drive that is not there.
    const char letter = Sim::RootLetter((path.substr(4, 2) + "\\").c_str());
    Sim::DriveState* drive = letter != 0 ? state.Drive(letter) : nullptr;
    const bool opened = drive != nullptr && !drive->openFails;
    // Recorded before the early return, so the trace shows failed opens too.
    state.Record(Sim::DeviceOpen{path, opened});
    if (!opened) return false;
    HandleRecord record;
    record.kind = HandleRecord::Kind::Device;
    // The handle keeps the letter, not a pointer; DeviceIoControl looks the drive up again with
    // it.
    record.drive = letter;
    device.Reset(state.OpenHandle(record));
    return true;
}

bool DeviceIoControl(const DeviceHandle& device, std::uint32_t ioControlCode)
{
    State& state = Bound("DeviceIoControl");
    const HandleRecord* handle = state.Handle(device.Get(), HandleRecord::Kind::Device, "DeviceIoControl");
    if (handle == nullptr) return false;
    if (ioControlCode != IOCTL_STORAGE_EJECT_MEDIA && ioControlCode != IOCTL_STORAGE_LOAD_MEDIA) {
        state.Fault("DeviceIoControl with the unexpected code " + Sim::Hex(ioControlCode));
        return false;
    }
    const bool eject = ioControlCode == IOCTL_STORAGE_EJECT_MEDIA;
    // Dereferenced without a null test: CreateFileA makes a device handle only for a letter that
    // has a drive.
    Sim::DriveState& drive = *state.Drive(handle->drive);
    // Only an optical drive has a tray to move.
    const bool accepted = drive.Optical() && !drive.refusesRequests;
    // Refused requests are recorded as well, and the entry precedes whatever moving the tray
    // brings about.
    state.Record(Sim::TrayMove{handle->drive, eject, accepted});
    if (accepted) state.SetTray(drive, eject);
    return accepted;
}

}  // namespace Win
