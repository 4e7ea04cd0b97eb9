// An image inside a WIM file, read in place with wimlib: each path is asked of the WIM's metadata
// once (no folder is listed), and only the files that a check or the dry run reads are taken out
// of it, into memory. Nothing is written to disk.
#pragma once

#include <memory>
#include <string>

#include "HostFiles.h"

namespace Check {

// Whether this build reads WIM files (the native build, with wimlib).
bool ReadsWimFiles();

// `given` names a WIM file: "install.wim", or "install.wim:N" with an image's index or name
// after the colon. False for a folder (or anything else), which is an image's root instead.
bool NamesWimFile(const std::string& given);

struct WimImageInfo {
    std::string file;  // the WIM file as given, without the selector
    int index = 0;
    std::string name;  // the image's name, "" when it has none
};

// The image that `given` selects. Throws UnreadableInput (exit 2) for what is no WIM, a split or
// damaged one (with wimlib's own message), an index or name that is not there (saying how many
// images the file holds), and a file of several images without a selector (naming each).
std::shared_ptr<ImageTree> OpenWimImage(const std::string& given, WimImageInfo& info);

}  // namespace Check
