// The optical-drive routines: finding a file on whichever optical drive holds it, and opening
// and closing drive trays.
#pragma once

#include "AnsiString.h"

// Looks for relativePath below the root of each optical drive in the order the system lists
// them, closing each drive's tray first. Returns true with root set to the drive root where the
// file was found. Returns false with root set to the first optical drive's root, or to the empty
// text when the system has no optical drive.
bool FindOnOpticalDrives(const AnsiString& relativePath, AnsiString& root);

// Opens (eject true) or closes (eject false) the tray of the drive with this designator ("D:").
// Returns true when the drive accepted the request.
bool ControlMedia(bool eject, const AnsiString& designator);
