// A recovery disc set as the program reads it, and its checks in order: the file as any INI file,
// its section, then each family (DiscSetFamilies.h); the names that differ only in case.
#include "DiscChecks.h"

#include "CodePages.h"
#include "DiscSetFamilies.h"
#include "FindingSink.h"
#include "HostFiles.h"
#include "IniChecks.h"
#include "NearNames.h"
#include "Paths.h"

namespace Check {

using Sim::Ini::Line;

namespace {

using Facts::DiscSetSection;

// TIniFile::ReadString on the disc-set file, through the file's index.
std::string ReadString(const CheckedFile& file, const std::string& key, const char* defaultValue)
{
    return ReadValue(file, DiscSetSection, key, Facts::ProfileStringBuffer, defaultValue);
}

// Every file Quenmar may look for on a disc of this set: the disc-set file, the default chain and
// each disc's own setup.
std::vector<std::string> NamesOnDisc(const DiscSet& set)
{
    std::vector<std::string> names = {Facts::DiscSetFile};
    for (const Facts::ChainStep& step : Facts::DefaultChain) names.push_back(step.program);
    for (const std::string& setup : set.setups) {
        if (!setup.empty()) names.push_back(setup);
    }
    return names;
}

// Looks at the folders on the way to each of those files on every disc that the plan put into a
// drive (disc 1 first, then each disc put in at a prompt), so that the HostRun notes the case
// twins there (QC213) whichever of the files Quenmar itself looked for.
void LookOnDiscsPutIn(const CheckedFile* file, const std::vector<std::string>& discs, const DiscPlan& plan)
{
    if (discs.empty()) return;
    const std::vector<std::string> names = NamesOnDisc(ReadDiscSet(file));
    const auto lookOn = [&](int disc) {
        if (disc < 1 || disc > static_cast<int>(discs.size())) return;
        for (const std::string& name : names) ResolveBelow(discs[static_cast<std::size_t>(disc) - 1], name);
    };
    lookOn(1);
    for (const DiscStep& step : plan.steps) {
        if (step.kind == DiscStep::Kind::Prompt && step.inserted != 0) lookOn(step.inserted);
    }
}

}  // namespace

std::vector<Finding> CaseTwinFindings(const std::vector<CaseTwins>& twins, unsigned codePage)
{
    std::vector<Finding> findings;
    FindingSink sink(findings, std::string());
    for (const CaseTwins& twin : twins) {
        std::string names;
        for (std::size_t i = 0; i < twin.names.size(); ++i) {
            names += (i == 0 ? "" : i + 1 == twin.names.size() ? " and " : ", ") + Utf8ToAnsi(twin.names[i], codePage);
        }
        sink.AddAt(twin.folder, Code::QC213, 0,
                   names + " stand side by side here, names that differ only in case, which no disc can hold: "
                           "Windows sees one of them; this check looked in each, the exact spelling first",
                   "merge them into one, " + Utf8ToAnsi(twin.names.front(), codePage));
    }
    return findings;
}

DiscSet ReadDiscSet(const CheckedFile* file)
{
    DiscSet set;
    if (file == nullptr) return set;
    set.cdCount = ReadNumber(*file, DiscSetSection, Facts::DiscCountKey, Facts::DefaultDiscCount);
    set.count = Facts::DiscsRead(set.cdCount);
    for (int k = 1; k <= set.count; ++k) {
        set.setups.push_back(ReadString(*file, Numbered(Facts::SetupKey, k), ""));
        set.messages.push_back(ReadString(*file, Numbered(Facts::MessageKey, k), Facts::DefaultDiscRequest));
    }
    return set;
}

std::vector<Finding> CheckDiscSet(const CheckedFile* file, const std::vector<std::string>& discs, const DiscPlan* plan)
{
    if (plan != nullptr) LookOnDiscsPutIn(file, discs, *plan);
    std::vector<Finding> findings;
    if (file == nullptr) {
        FindingSink(findings, discs.empty() ? std::string() : discs[0])
            .Add(Code::QC201, 0,
                 "disc 1 has no " + std::string(Facts::DiscSetFile) + ": Quenmar opens the tray and asks " +
                     Quoted(Facts::SupportCdPrompt.request) + " until the person answers Cancel, and installs nothing",
                 "put the disc-set file " + std::string(Facts::DiscSetFile) + ", with its [" + DiscSetSection +
                     "] section, on disc 1");
        return findings;
    }
    findings = CheckIniFile(*file);
    if (!IsTextFile(*file)) return findings;  // QC122, and nothing made from its bytes
    FindingSink sink(findings, file->name);
    const DiscSet set = ReadDiscSet(file);
    const std::string countKey = Facts::DiscCountKey;
    const std::optional<Sim::Ini::Line> countLine = file->index.Key(DiscSetSection, countKey);
    const DiscSetView view{*file, set, discs, countLine, countLine.has_value() ? countLine->number : 0, plan};

    const std::string section = DiscSetSection;
    const std::string unread = countKey + " reads as " + std::to_string(Facts::DefaultDiscCount) + ", and no " +
                               Facts::SetupKey + "K or " + Facts::MessageKey + "K is read";
    const bool nearSection = !CheckNearSections(*file, {{section, "the disc set is not read: " + unread}}, findings).empty();
    if (!nearSection && file->index.Find(section) == nullptr && !file->index.Sections().empty()) {
        sink.Add(Code::QC211, file->index.Sections().front().Header().number,
                 std::string(Facts::DiscSetFile) + " has no [" + section + "] section, only others: " + unread,
                 "put the keys into a section [" + section + "]");
    }
    CheckDiscCount(view, sink);
    CheckDiscSetups(view, sink);
    CheckUnreadDiscKeys(view, sink);
    return findings;
}

}  // namespace Check
