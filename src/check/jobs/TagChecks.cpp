// Checks of the language tags: the locale keys and the sections their tags name.
#include "TagChecks.h"

#include <set>

#include "FindingSink.h"
#include "Paths.h"

namespace Check {

using Sim::Ini::Line;

// The length must match exactly, so a shorter or padded key fails before its characters are looked
// at. Digits of either case pass, and the ranges are written out so that the answer does not hang
// on the C locale.
bool IsLocaleKey(const std::string& key)
{
    if (key.size() != Facts::LocaleKeyLength) return false;
    for (char c : key) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

// The name is built from the tag as cut to TagBuffer, not from the whole value. An empty tag gives
// the fall-back section's name. The section is named here, not looked up, so it may not exist.
JobSection SectionForLocale(const CheckedFile& file, const std::string& localeKey)
{
    JobSection result;
    result.tag = ReadValue(file, Facts::TagSection, localeKey, TagBuffer);
    result.section = JobSectionOf(result.tag);
    return result;
}

// A tag whose section is missing still counts here; without a tag section the list is empty.
std::vector<std::string> TaggedLocales(const CheckedFile& file)
{
    std::vector<std::string> locales;
    if (const IniIndex::Section* tags = file.index.Find(Facts::TagSection)) {
        for (const Line& key : tags->Keys()) {
            if (IsLocaleKey(std::string(key.name))) locales.emplace_back(key.name);
        }
    }
    return locales;
}

std::vector<const IniIndex::Section*> CheckTags(const CheckedFile& file, std::vector<Finding>& findings)
{
    FindingSink sink(findings, file.name);
    std::vector<const IniIndex::Section*> reached;
    // Locales may share a tag: with 0409=ENG and 0809=ENG the second insert fails, so the section
    // is listed once, while the vector keeps the order of the keys.
    std::set<const IniIndex::Section*> seen;
    const IniIndex::Section* tags = file.index.Find(Facts::TagSection);
    if (tags == nullptr) return reached;
    for (const Line& line : tags->Keys()) {
        const std::string name(line.name);
        if (!IsLocaleKey(name)) {
            const std::string digits = std::to_string(Facts::LocaleKeyLength);
            sink.Add(Code::QC118, line.number,
                "the locale key " + Quoted(name) + " is not " + digits +
                    " hex digits: the last " + digits + " characters of a Locale value never match it",
                "write the language's identifier as " + digits + " hex digits, as in " + Facts::DefaultLocaleKey +
                    "=ENG");
            // No Locale value can match this key, so the section its tag names does not count as
            // reached through it.
            continue;
        }
        const JobSection target = SectionForLocale(file, name);
        // Read uncut, because the tag in target is already shortened and could not show that it
        // was too long.
        const std::string whole = ReadWholeValue(file, Facts::TagSection, name);
        if (whole.size() > MaxWholeTagLength()) {
            sink.Add(Code::QC115, line.number,
                "the tag " + Quoted(whole) + " is over " + std::to_string(MaxWholeTagLength()) +
                    " characters: the section name is cut at " + std::to_string(MaxSectionLength) +
                    " characters, so locale " + name + " reads [" + target.section + "]",
                "use a tag of at most " + std::to_string(MaxWholeTagLength()) + " characters");
        }
        // An overlong tag comes here too and is looked up by its cut name, so one key can give
        // both QC115 and QC113.
        const IniIndex::Section* section = file.index.Find(target.section);
        if (section == nullptr) {
            sink.Add(Code::QC113, line.number,
                "locale " + name + " names the section [" + target.section +
                    "], which does not exist: that language runs no job (there is no fall-back to [" +
                    Facts::JobSectionSuffix + "])",
                "add the section [" + target.section + "], or correct the tag");
            continue;
        }
        if (seen.insert(section).second) reached.push_back(section);
    }
    return reached;
}

}  // namespace Check
