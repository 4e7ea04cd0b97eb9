// The checks of the language tags, [OS_Language_Tag]: QC113, QC115, QC118; and the section that
// a locale key leads to, as the program reads it.
#pragma once

#include <string>
#include <vector>

#include "CheckedFile.h"
#include "Finding.h"
#include "JobLimits.h"

namespace Check {

// Whether a key or a part of the Locale value is 4 hex digits, the form of a locale key.
bool IsLocaleKey(const std::string& key);
// The section that the locale key leads to, read as the program reads it.
JobSection SectionForLocale(const CheckedFile& file, const std::string& localeKey);
// The locale keys of [OS_Language_Tag] that a Locale value can match (4 hex digits), in order.
std::vector<std::string> TaggedLocales(const CheckedFile& file);

// Checks every key of [OS_Language_Tag] and returns the job sections the tags lead to, each once,
// in the order of the keys.
std::vector<const IniIndex::Section*> CheckTags(const CheckedFile& file, std::vector<Finding>& findings);

}  // namespace Check
