// Checks of each disc's setup: the default chain's files on the disc, or its own SetupK's path.
#include "DiscSetFamilies.h"

#include <algorithm>

#include "HostFiles.h"
#include "Paths.h"
#include "ProgramFacts.h"

namespace Check {

namespace {

constexpr std::size_t DriveRootLength = 3;  // "D:\"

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

// Disc k on the default chain: QC210 when the disc before it is taken for it, else QC204 for each
// program of the chain that the disc lacks.
void CheckDefaultChain(const DiscSetView& view, int k, FindingSink& sink)
{
    const std::string key = Numbered(Facts::SetupKey, k);
    if (const int other = TakenFor(view.plan, k)) {
        sink.Add(Code::QC210, view.countAt,
                 "disc " + std::to_string(k) + " runs the default chain, but disc " + std::to_string(other) +
                     ", still in the drive, carries " + ChainDiscFile() + " too: Quenmar runs disc " +
                     std::to_string(other) + "'s programs again and never asks for disc " + std::to_string(k),
                 "give disc " + std::to_string(k) + " its own setup with " + key + ", on a path that disc " +
                     std::to_string(other) + " does not carry");
        // Quenmar never looks at disc k: nothing it lacks is missed.
        return;
    }
    if (k > static_cast<int>(view.discs.size())) return;
    const std::string& disc = view.discs[k - 1];
    // Each program of the chain once: the first finds the disc, a later one that is missing ends
    // the chain with its error box after the steps before it.
    std::vector<std::string> needed;
    for (const Facts::ChainStep& step : Facts::DefaultChain) {
        if (std::find(needed.begin(), needed.end(), step.program) == needed.end()) needed.push_back(step.program);
    }
    for (std::size_t n = 0; n < needed.size(); ++n) {
        if (IsFile(disc, needed[n])) continue;
        // The file is missing: the finding stands at the disc that lacks it.
        sink.AddAt(disc, Code::QC204, 0,
                   "disc " + std::to_string(k) + " runs the default chain, but " + needed[n] + " is not on it: " +
                       (n == 0 ? "Quenmar does not find the disc and asks for it until Cancel"
                               : "Quenmar shows an error box after " + needed[n - 1] + " and goes on with the next disc"),
                   "put " + needed[n] + " on disc " + std::to_string(k) + ", or give " + key);
    }
}

// Disc k with its own setup, SetupK's value.
void CheckOwnSetup(const DiscSetView& view, int k, const std::string& setup, FindingSink& sink)
{
    const std::string key = Numbered(Facts::SetupKey, k);
    const std::optional<Sim::Ini::Line> line = view.file.index.Key(Facts::DiscSetSection, key);
    const int at = line.has_value() ? line->number : view.countAt;
    const bool haveDisc = k <= static_cast<int>(view.discs.size());
    // The search looks for a file, not for a disc: the disc before, still in the drive, that carries
    // the file named is taken for disc k, as for the default chain.
    if (const int other = TakenFor(view.plan, k)) {
        const std::string n = std::to_string(k);
        const std::string before = std::to_string(other);
        sink.Add(Code::QC210, at,
                 "disc " + n + "'s setup " + setup + " (" + key + ") is on disc " + before +
                     " too, which is still in the drive: Quenmar runs disc " + before + "'s " + setup +
                     " again and never asks for disc " + n,
                 "put disc " + n + "'s setup on a path that disc " + before + " does not carry (" +
                     Sim::JoinPath("disc" + n, setup.substr(setup.find_last_of("\\/") + 1)) + ") and name it in " +
                     key);
        // Quenmar never looks at disc k: nothing it lacks is missed.
        return;
    }
    if (setup[0] == '\\' || setup[0] == '/') {
        sink.Add(Code::QC203, at,
                 key + "=" + setup + " starts with a backslash: Quenmar puts the drive root before it, giving D:\\" + setup,
                 "write the path relative to the disc's root, without the leading backslash");
    }
    if (DriveRootLength + setup.size() > Sim::LongestAnsiPath) {
        sink.Add(Code::QC209, at,
                 key + " makes a path of " + std::to_string(DriveRootLength + setup.size()) +
                     " characters on the disc: Windows' ANSI calls accept at most " +
                     std::to_string(Sim::LongestAnsiPath) + ", so the file is never found",
                 "move the setup program to a shorter path on the disc");
    }
    const std::string before = haveDisc ? FileBeforeBlank(view.discs[k - 1], setup) : std::string();
    const bool wholeThere = haveDisc && IsFile(view.discs[k - 1], setup);
    if (!wholeThere && (!before.empty() || LooksLikeArguments(setup))) {
        sink.Add(Code::QC202, at,
                 key + "=" + setup + " holds arguments: Quenmar looks for a file of that whole name, never finds the "
                     "disc, and asks for it until Cancel",
                 "give only the program's path" + (before.empty() ? std::string() : " (" + before + ")") +
                     "; a disc's own setup takes no arguments");
        return;
    }
    if (haveDisc && !wholeThere) {
        sink.Add(Code::QC204, at,
                 "disc " + std::to_string(k) + " has no " + setup + " (" + key +
                     "): Quenmar does not find the disc and asks for it until Cancel",
                 "put the setup program on disc " + std::to_string(k) + ", or correct " + key);
    }
}

}  // namespace

void CheckDiscSetups(const DiscSetView& view, FindingSink& sink)
{
    for (int k = 1; k <= view.set.count; ++k) {
        const std::string& setup = view.set.setups[k - 1];
        if (setup.empty()) CheckDefaultChain(view, k, sink);
        else CheckOwnSetup(view, k, setup, sink);
    }
}

}  // namespace Check
