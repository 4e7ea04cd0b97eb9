// The checks of a job list (C:\sysprep\path.ini): QC101 to QC124.
#pragma once

#include <string>
#include <vector>

#include "CheckedFile.h"
#include "Finding.h"
#include "HostFiles.h"
#include "JobLimits.h"

namespace Check {

std::vector<Finding> CheckJobList(const CheckedFile& file, const HostImage& image);

// The section that the locale key leads to, read as the program reads it.
JobSection SectionForLocale(const CheckedFile& file, const std::string& localeKey);
// The locale keys of [OS_Language_Tag] that a Locale value can match (4 hex digits), in order.
std::vector<std::string> TaggedLocales(const CheckedFile& file);
bool IsLocaleKey(const std::string& key);

}  // namespace Check
