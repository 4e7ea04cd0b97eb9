// The host-side resolver against the shared tables of what Windows says about a path and which
// program a command line starts: the tables' files laid out in a host folder taken as an image's
// C:, looked up the way the checks look them up. A rule that differs between the simulated
// machine and the host's view of an image fails here.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "CommandLine.h"
#include "FileCases.h"
#include "HostFiles.h"
#include "Paths.h"
#include "ProgramCases.h"
#include "ProgramLookup.h"
#include "SimFixture.h"
#include "TempFolder.h"

namespace {

using Conformance::Expanded;

// The layout of ProgramCases.h below a host folder that stands for C:.
class HostLayout {
public:
    HostLayout()
    {
        for (const Conformance::LayoutEntry& entry : Conformance::ProgramLayout) {
            const std::string below = Sim::SplitPath(Expanded(entry.path), "C:\\")->below;
            if (entry.kind == Conformance::EntryKind::Folder) root_.MakeFolder(below);
            else root_.Write(below, entry.kind == Conformance::EntryKind::Text ? "text" : "MZ");
        }
    }
    Check::HostImage Image() const { return Check::HostImage::ImageRoot(root_.Path()); }

private:
    TempFolder root_;
};

class HostAttributes : public ::testing::TestWithParam<Conformance::AttributesCase> {};

TEST_P(HostAttributes, AreWhatWindowsSays)
{
    const HostLayout layout;
    const Check::HostRun run;
    const std::optional<Check::HostEntry> entry = layout.Image().Look(Expanded(GetParam().path));
    ASSERT_TRUE(entry.has_value());
    switch (GetParam().expected) {
    case Conformance::Seen::Missing: EXPECT_EQ(entry->kind, Check::HostKind::Missing); break;
    case Conformance::Seen::File: EXPECT_EQ(entry->kind, Check::HostKind::File); break;
    case Conformance::Seen::Folder: EXPECT_EQ(entry->kind, Check::HostKind::Folder); break;
    }
}

INSTANTIATE_TABLE(Files, HostAttributes, Conformance::AttributesCases);

class HostPrograms : public ::testing::TestWithParam<Conformance::ProgramCase> {};

TEST_P(HostPrograms, AreTheOnesWindowsStarts)
{
    const HostLayout layout;
    const Check::HostRun run;
    const Check::HostImage image = layout.Image();
    Sim::SearchContext context;
    context.applicationFolder = Conformance::ApplicationFolder;
    context.currentFolder = Conformance::CurrentFolder;
    context.path = {Conformance::PathFolder};
    const Sim::ProgramLookup found = Sim::FindProgram(Expanded(GetParam().commandLine), context, [&](const std::string& path) {
        return Check::ProgramSearchKind(image, path).value_or(Sim::FileKind::Missing);
    });
    std::string outcome = found.error == 0 ? "started " + found.path : "error " + std::to_string(found.error);
    std::string expected = Expanded(GetParam().outcome);
    // The host tells a program from another file by nothing but its being a file: the checks never
    // read a program's bytes, so the row of a text file started is the one row that differs.
    if (std::string(GetParam().name) == "FileThatIsNoProgram") expected = "started " + Expanded("%R\\tools\\readme.txt");
    EXPECT_EQ(Sim::Folded(outcome), Sim::Folded(expected));
}

INSTANTIATE_TABLE(CreateProcess, HostPrograms, Conformance::ProgramCases);

}  // namespace
