// The optical-drive routines: finding a file on whichever optical drive holds it, and opening
// and closing drive trays.
#pragma once

#include "AnsiString.h"

// Looks for relativePath below the root of each optical drive in the order the system lists
// them, closing each drive's tray first and reading it at once. Only when that pass finds nothing
// and the drive whose designator is ownTray, a tray this program opened, could not be read, is
// that drive given time to read the disc it took in (WaitForMedium) and looked at again. Returns
// true with root set to the drive root where the file was found.
// Returns false with root set to the first optical drive's root, or to the empty text when the
// system has no optical drive.
bool FindOnOpticalDrives(const AnsiString& relativePath, AnsiString& root, const AnsiString& ownTray = AnsiString());

// After a load request: looks every 500 ms, for at most 20 s, until the medium in drive number
// drive (1 for A) can be read, serving the thread's messages meanwhile. An optical drive needs
// several seconds after its tray closes before it reads a disc. True when it can be read.
bool WaitForMedium(int drive);

// Opens (eject true) or closes (eject false) the tray of the drive with this designator ("D:").
// Returns true when the drive accepted the request.
bool ControlMedia(bool eject, const AnsiString& designator);
