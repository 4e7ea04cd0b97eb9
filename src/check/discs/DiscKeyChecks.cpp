// Checks of the keys of [Recovery] that the program never reads: a SetupK or MessageK past the
// count, numbered from 0 or with a leading zero.
#include "DiscSetFamilies.h"

#include <string_view>

#include "Paths.h"
#include "ProgramFacts.h"

namespace Check {

namespace {

// "Setup12" gives 12 for the prefix "setup"; -1 for a name that is not prefix and digits, -2 when
// the digits are not how the program writes the number (a leading zero).
long long NumberAfter(std::string_view name, std::string_view prefix)
{
    if (name.size() <= prefix.size() || !Sim::SameName(name.substr(0, prefix.size()), prefix)) return -1;
    const std::string_view digits = name.substr(prefix.size());
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
    }
    if (digits[0] == '0' || digits.size() > 12) return -2;
    return std::stoll(std::string(digits));
}

}  // namespace

void CheckUnreadDiscKeys(const DiscSetView& view, FindingSink& sink)
{
    const IniIndex::Section* recovery = view.file.index.Find(Facts::DiscSetSection);
    if (recovery == nullptr) return;
    const int count = view.set.count;
    // Names and lines only, and no copy of each name: a disc set may hold millions of other keys.
    static constexpr std::string_view Prefixes[] = {Facts::SetupKey, Facts::MessageKey};
    for (const IniIndex::KeyLine& key : recovery->KeyNames()) {
        for (std::string_view prefix : Prefixes) {
            const long long k = NumberAfter(key.name, prefix);
            if (k == -1 || (k >= 1 && k <= count)) continue;
            const std::string name(key.name);
            sink.Add(Code::QC208, key.number,
                     name + " is never read: " +
                         (k == -2 || k == 0 ? std::string("Quenmar writes the disc's number without leading zeros, from 1")
                                            : "the set has " + std::to_string(count) + " disc" + (count == 1 ? "" : "s")),
                     "number the keys from 1 to " + std::string(Facts::DiscCountKey) + ", as " +
                         Numbered(Facts::SetupKey, 2) + ", " + Numbered(Facts::MessageKey, 2));
        }
    }
}

}  // namespace Check
