// The checks of the language tags (the program's tag section): QC113, QC115, QC118; and the
// section that a locale key leads to, as the program reads it.
#pragma once

#include <string>
#include <vector>

#include "CheckedFile.h"
#include "Finding.h"
#include "ProgramFacts.h"

namespace Check {

// The section the jobs of a locale key are read from: the tag, cut as the program reads it, and
// the section named after it.
struct JobSection {
    std::string tag;
    std::string section;
};

// Whether a key or a part of the Locale value has the form of a locale key: hex digits, as many
// as the program takes from the Locale value.
bool IsLocaleKey(const std::string& key);
// The section that the locale key leads to, read as the program reads it.
JobSection SectionForLocale(const CheckedFile& file, const std::string& localeKey);
// The locale keys of the tag section that a Locale value can match, in order.
std::vector<std::string> TaggedLocales(const CheckedFile& file);

// Checks every key of the tag section and returns the job sections the tags lead to, each once,
// in the order of the keys.
std::vector<const IniIndex::Section*> CheckTags(const CheckedFile& file, std::vector<Finding>& findings);

}  // namespace Check
