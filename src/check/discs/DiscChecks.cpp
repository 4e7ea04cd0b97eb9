// Checks of a recovery disc set: the disc-set file's keys and the files each disc must carry.
#include "DiscChecks.h"

#include <algorithm>

#include "CodePages.h"
#include "Codes.h"
#include "HostFiles.h"
#include "IniChecks.h"
#include "NearNames.h"
#include "Paths.h"

namespace Check {

using Sim::Ini::Line;

namespace {

using Facts::DiscSetSection;
constexpr unsigned ReadStringBuffer = 2048;  // TIniFile::ReadString's buffer
constexpr std::size_t MaxAnsiPath = 259;     // MAX_PATH less the terminator
constexpr std::size_t DriveRootLength = 3;   // "D:\"

std::string ReadString(const CheckedFile& file, const std::string& key, const char* defaultValue)
{
    std::vector<char> buffer(ReadStringBuffer, '\0');
    const std::uint32_t length = Sim::Ini::GetString(&file.bytes, DiscSetSection, key.c_str(), defaultValue, buffer.data(),
                                                     ReadStringBuffer);
    return std::string(buffer.data(), length);
}

bool IsFile(const std::string& folder, const std::string& relative)
{
    return ResolveBelow(folder, relative).kind == HostKind::File;
}

// The first part of value, up to a blank, that names a file on the disc; empty when none does.
std::string FileBeforeBlank(const std::string& folder, const std::string& value)
{
    for (std::size_t blank = value.find(' '); blank != std::string::npos; blank = value.find(' ', blank + 1)) {
        const std::string head = value.substr(0, blank);
        if (!head.empty() && IsFile(folder, head)) return head;
    }
    return std::string();
}

bool LooksLikeArguments(const std::string& value)
{
    for (std::size_t at = value.find_first_of(" \t"); at != std::string::npos; at = value.find_first_of(" \t", at + 1)) {
        if (at + 1 < value.size() && (value[at + 1] == '-' || value[at + 1] == '/')) return true;
    }
    return value.find('"') != std::string::npos;
}

// "Setup12" gives 12 for the prefix "setup"; -1 for a name that is not prefix and digits, -2 when
// the digits are not how the program writes the number (a leading zero).
long long NumberAfter(const std::string& name, const std::string& prefix)
{
    if (name.size() <= prefix.size() || !Sim::SameName(name.substr(0, prefix.size()), prefix)) return -1;
    const std::string digits = name.substr(prefix.size());
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
    }
    if (digits[0] == '0' || digits.size() > 12) return -2;
    return std::stoll(digits);
}

}  // namespace

std::vector<std::string> DiscSet::NamesOnDisc() const
{
    std::vector<std::string> names = {Facts::DiscSetFile};
    for (const Facts::ChainStep& step : Facts::DefaultChain) names.push_back(step.program);
    for (const std::string& setup : setups) {
        if (!setup.empty()) names.push_back(setup);
    }
    return names;
}

std::vector<Finding> CaseTwinFindings(const std::vector<CaseTwins>& twins, unsigned codePage)
{
    std::vector<Finding> findings;
    for (const CaseTwins& twin : twins) {
        std::string names;
        for (std::size_t i = 0; i < twin.names.size(); ++i) {
            names += (i == 0 ? "" : i + 1 == twin.names.size() ? " and " : ", ") + Utf8ToAnsi(twin.names[i], codePage);
        }
        findings.push_back(MakeFinding(
            "QC213", twin.folder, 0,
            names + " stand side by side here, names that differ only in case, which no disc can hold: Windows "
                    "sees one of them; this check looked in each, the exact spelling first",
            "merge them into one, " + Utf8ToAnsi(twin.names.front(), codePage)));
    }
    return findings;
}

DiscSet ReadDiscSet(const CheckedFile* file)
{
    DiscSet set;
    if (file == nullptr) return set;
    set.cdCount = ReadNumber(*file, DiscSetSection, Facts::DiscCountKey, Facts::DefaultDiscCount);
    set.count = set.cdCount < 0 ? 0 : set.cdCount > MaxDiscs ? MaxDiscs : set.cdCount;
    for (int k = 1; k <= set.count; ++k) {
        set.setups.push_back(ReadString(*file, Numbered(Facts::SetupKey, k), ""));
        set.messages.push_back(ReadString(*file, Numbered(Facts::MessageKey, k), Facts::DefaultDiscRequest));
    }
    return set;
}

namespace {

// The disc whose programs Quenmar ran for disc k in the plan, when that is another disc than k; 0
// when none did.
int TakenFor(const DiscPlan* plan, int k)
{
    if (plan == nullptr) return 0;
    for (const DiscStep& step : plan->steps) {
        if (step.kind == DiscStep::Kind::Command && step.disc == k && step.found && step.fromDisc != 0 &&
            step.fromDisc != k) {
            return step.fromDisc;
        }
    }
    return 0;
}

}  // namespace

std::vector<Finding> CheckDiscSet(const CheckedFile* file, const std::vector<std::string>& discs, const DiscPlan* plan)
{
    std::vector<Finding> findings;
    const auto add = [&](const char* code, const std::string& where, int line, std::string message, std::string hint) {
        findings.push_back(MakeFinding(code, where, line, std::move(message), std::move(hint)));
    };
    if (file == nullptr) {
        add("QC201", discs.empty() ? std::string() : discs[0], 0,
            "disc 1 has no " + std::string(Facts::DiscSetFile) + ": Quenmar opens the tray and asks " +
                Quoted(Facts::SupportCdPrompt.request) + " until the person answers Cancel, and installs nothing",
            "put the disc-set file " + std::string(Facts::DiscSetFile) + ", with its [" + DiscSetSection +
                "] section, on disc 1");
        return findings;
    }
    findings = CheckIniFile(*file);
    if (!IsTextFile(*file)) return findings;  // QC122, and nothing made from its bytes
    const DiscSet set = ReadDiscSet(file);
    const std::string countKey = Facts::DiscCountKey;
    const Line* countLine = file->index.Key(DiscSetSection, countKey);
    const int countAt = countLine != nullptr ? countLine->number : 0;

    const std::string section = DiscSetSection;
    const bool nearSection = !CheckNearSections(*file, {{section, "the disc set is not read: " + countKey + " reads as " +
                                                                     std::to_string(Facts::DefaultDiscCount) + ", and no " +
                                                                     Facts::SetupKey + "K or " + Facts::MessageKey +
                                                                     "K is read"}},
                                                findings)
                                  .empty();
    if (!nearSection && file->index.Find(section) == nullptr && !file->index.Sections().empty()) {
        add("QC211", file->name, file->index.Sections().front().header->number,
            std::string(Facts::DiscSetFile) + " has no [" + section + "] section, only others: " + countKey +
                " reads as " + std::to_string(Facts::DefaultDiscCount) + ", and no " + Facts::SetupKey + "K or " +
                Facts::MessageKey + "K is read",
            "put the keys into a section [" + section + "]");
    }
    // A count that is no number reads as 0: QC212, not QC205, which is for a 0 or less written so.
    const bool notANumber = countLine != nullptr && set.cdCount == 0 &&
                            !IsPlainNumber(BeforeComment(ReadWholeValue(*file, section, countKey)));
    if (notANumber) {
        add("QC212", file->name, countAt,
            countKey + "=" + countLine->value + " is not a number: Quenmar reads it as 0 and installs nothing",
            "write the number of discs in digits: " + countKey + "=2");
    } else if (set.cdCount <= 0) {
        add("QC205", file->name, countAt,
            countKey + "=" + std::to_string(set.cdCount) + ": Quenmar installs nothing from the discs",
            "write the number of discs in the set");
    }
    if (set.cdCount > MaxDiscs) {
        add("QC206", file->name, countAt,
            countKey + "=" + std::to_string(set.cdCount) + ": Quenmar reads only discs 1 to " +
                std::to_string(MaxDiscs),
            "a set has at most " + std::to_string(MaxDiscs) + " discs");
    }
    if (set.count >= 1 && static_cast<int>(discs.size()) != set.count) {
        add("QC207", file->name, countAt,
            "the set has " + std::to_string(set.count) + " disc" + (set.count == 1 ? "" : "s") + " (" + countKey +
                (countLine == nullptr ? " missing, read as " + std::to_string(Facts::DefaultDiscCount)
                                      : "=" + countLine->value) + "), but " +
                std::to_string(discs.size()) + " disc folder" + (discs.size() == 1 ? " was" : "s were") + " given",
            "give one folder per disc, in order, or correct " + countKey);
    }

    for (int k = 1; k <= set.count; ++k) {
        const std::string key = Numbered(Facts::SetupKey, k);
        const Line* line = file->index.Key(DiscSetSection, key);
        const int at = line != nullptr ? line->number : countAt;
        const std::string& setup = set.setups[k - 1];
        const bool haveDisc = k <= static_cast<int>(discs.size());
        // The search looks for a file, not for a disc: the disc before, still in the drive, that
        // carries the file disc k is looked for by is taken for disc k, whichever program that is.
        if (const int other = TakenFor(plan, k)) {
            const std::string n = std::to_string(k);
            const std::string before = std::to_string(other);
            if (setup.empty()) {
                add("QC210", file->name, countAt,
                    "disc " + n + " runs the default chain, but disc " + before + ", still in the drive, carries " +
                        ChainDiscFile() + " too: Quenmar runs disc " + before + "'s programs again and never asks "
                        "for disc " + n,
                    "give disc " + n + " its own setup with " + key + ", on a path that disc " + before +
                        " does not carry");
            } else {
                add("QC210", file->name, at,
                    "disc " + n + "'s setup " + setup + " (" + key + ") is on disc " + before +
                        " too, which is still in the drive: Quenmar runs disc " + before + "'s " + setup +
                        " again and never asks for disc " + n,
                    "put disc " + n + "'s setup on a path that disc " + before + " does not carry (" +
                        Sim::JoinPath("disc" + n, setup.substr(setup.find_last_of("\\/") + 1)) + ") and name it in " +
                        key);
            }
            // Quenmar never looks at disc k: nothing it lacks is missed.
            continue;
        }
        if (setup.empty()) {
            if (!haveDisc) continue;
            // Each program of the chain once: the first finds the disc, a later one that is missing
            // ends the chain with its error box after the steps before it.
            std::vector<std::string> needed;
            for (const Facts::ChainStep& step : Facts::DefaultChain) {
                if (std::find(needed.begin(), needed.end(), step.program) == needed.end()) needed.push_back(step.program);
            }
            for (std::size_t n = 0; n < needed.size(); ++n) {
                if (IsFile(discs[k - 1], needed[n])) continue;
                // The file is missing: the finding stands at the disc that lacks it.
                add("QC204", discs[k - 1], 0,
                    "disc " + std::to_string(k) + " runs the default chain, but " + needed[n] + " is not on it: " +
                        (n == 0 ? "Quenmar does not find the disc and asks for it until Cancel"
                                : "Quenmar shows an error box after " + needed[n - 1] +
                                      " and goes on with the next disc"),
                    "put " + needed[n] + " on disc " + std::to_string(k) + ", or give " + key);
            }
            continue;
        }
        if (setup[0] == '\\' || setup[0] == '/') {
            add("QC203", file->name, at,
                key + "=" + setup + " starts with a backslash: Quenmar puts the drive root before it, giving \"D:\\" +
                    setup + "\"",
                "write the path relative to the disc's root, without the leading backslash");
        }
        if (DriveRootLength + setup.size() > MaxAnsiPath) {
            add("QC209", file->name, at,
                key + " makes a path of " + std::to_string(DriveRootLength + setup.size()) +
                    " characters on the disc: Windows' ANSI calls accept at most 259, so the file is never found",
                "move the setup program to a shorter path on the disc");
        }
        const std::string before = haveDisc ? FileBeforeBlank(discs[k - 1], setup) : std::string();
        const bool wholeThere = haveDisc && IsFile(discs[k - 1], setup);
        if (!wholeThere && (!before.empty() || LooksLikeArguments(setup))) {
            add("QC202", file->name, at,
                key + "=" + setup + " holds arguments: Quenmar looks for a file of that whole name, never finds the disc, "
                    "and asks for it until Cancel",
                "give only the program's path" + (before.empty() ? std::string() : " (" + before + ")") +
                    "; a disc's own setup takes no arguments");
            continue;
        }
        if (haveDisc && !wholeThere) {
            add("QC204", file->name, at,
                "disc " + std::to_string(k) + " has no " + setup + " (" + key +
                    "): Quenmar does not find the disc and asks for it until Cancel",
                "put the setup program on disc " + std::to_string(k) + ", or correct " + key);
        }
    }

    if (const IniIndex::Section* recovery = file->index.Find(DiscSetSection)) {
        for (const Line* key : recovery->keys) {
            for (const char* prefix : {Facts::SetupKey, Facts::MessageKey}) {
                const long long k = NumberAfter(key->name, prefix);
                if (k == -1 || (k >= 1 && k <= set.count)) continue;
                add("QC208", file->name, key->number,
                    key->name + " is never read: " +
                        (k == -2 || k == 0 ? std::string("Quenmar writes the disc's number without leading zeros, from 1")
                                           : "the set has " + std::to_string(set.count) + " disc" +
                                                 (set.count == 1 ? "" : "s")),
                    "number the keys from 1 to " + countKey + ", as " + Numbered(Facts::SetupKey, 2) + ", " +
                        Numbered(Facts::MessageKey, 2));
            }
        }
    }
    return findings;
}

}  // namespace Check
