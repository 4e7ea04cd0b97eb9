// The image that --image names, opened as the kind it is (a folder, or an image in a WIM file),
// with what its registry hives say about the run: the default user's Locale and the PATH.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Finding.h"
#include "HostFiles.h"
#include "Plan.h"

namespace Check {

struct OpenedImage {
    HostImage image = HostImage::ImageRoot(std::string());
    ImageFacts facts;
    // The Locale value the image gives, when its default-user hive was read and gives one that
    // Quenmar can use ("00000407"; "0409" when the hive holds none); none: plan every locale.
    std::optional<std::string> locale;
    bool hiveHasLocale = false;
    // QC401 to QC404 about the hives.
    std::vector<Finding> findings;
};

// Opens `given` (a folder, "install.wim" or "install.wim:N"); throws UnreadableInput for what
// cannot be read. readLocale: the default-user hive is read (no --locale was given); readPath:
// the SYSTEM hive is read for the program search's PATH (the job-list mode).
OpenedImage OpenImage(const std::string& given, unsigned codePage, bool readLocale, bool readPath);

}  // namespace Check
