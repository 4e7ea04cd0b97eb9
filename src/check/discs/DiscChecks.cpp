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
constexpr unsigned ReadStringBuffer = 2048;  // TIniFile::ReadString's buffer

std::string ReadString(const CheckedFile& file, const std::string& key, const char* defaultValue)
{
    std::vector<char> buffer(ReadStringBuffer, '\0');
    const std::uint32_t length = Sim::Ini::GetString(&file.content->Profile(), DiscSetSection, key.c_str(),
                                                     defaultValue, buffer.data(), ReadStringBuffer);
    return std::string(buffer.data(), length);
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
    set.count = set.cdCount < 0 ? 0 : set.cdCount > MaxDiscs ? MaxDiscs : set.cdCount;
    for (int k = 1; k <= set.count; ++k) {
        set.setups.push_back(ReadString(*file, Numbered(Facts::SetupKey, k), ""));
        set.messages.push_back(ReadString(*file, Numbered(Facts::MessageKey, k), Facts::DefaultDiscRequest));
    }
    return set;
}

std::vector<Finding> CheckDiscSet(const CheckedFile* file, const std::vector<std::string>& discs, const DiscPlan* plan)
{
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
    const Line* countLine = file->index.Key(DiscSetSection, countKey);
    const DiscSetView view{*file, set, discs, countLine, countLine != nullptr ? countLine->number : 0, plan};

    const std::string section = DiscSetSection;
    const std::string unread = countKey + " reads as " + std::to_string(Facts::DefaultDiscCount) + ", and no " +
                               Facts::SetupKey + "K or " + Facts::MessageKey + "K is read";
    const bool nearSection = !CheckNearSections(*file, {{section, "the disc set is not read: " + unread}}, findings).empty();
    if (!nearSection && file->index.Find(section) == nullptr && !file->index.Sections().empty()) {
        sink.Add(Code::QC211, file->index.Sections().front().header->number,
                 std::string(Facts::DiscSetFile) + " has no [" + section + "] section, only others: " + unread,
                 "put the keys into a section [" + section + "]");
    }
    CheckDiscCount(view, sink);
    CheckDiscSetups(view, sink);
    CheckUnreadDiscKeys(view, sink);
    return findings;
}

}  // namespace Check
