// The simulated GetFileAttributesA and the FileExists built on it, against the shared table of
// what Windows says about a path; the drive search trusts FileExists to tell a disc's file.
#include <ostream>
#include <string>

#include "ConformanceLayout.h"
#include "FileCases.h"
#include "Platform.h"
#include "SimFixture.h"
#include "SysUtils.h"
#include "WinConstants.h"

namespace {

class Attributes : public SimTest, public ::testing::WithParamInterface<Conformance::AttributesCase> {
protected:
    void SetUp() override { LayOutConformanceFiles(machine); }
};

TEST_P(Attributes, AreWhatWindowsSays)
{
    const std::string path = Conformance::Expanded(GetParam().path);
    const std::uint32_t attributes = Win::GetFileAttributesA(path.c_str());
    switch (GetParam().expected) {
    case Conformance::Seen::Missing: EXPECT_EQ(attributes, Win::INVALID_FILE_ATTRIBUTES); break;
    case Conformance::Seen::File:
        EXPECT_NE(attributes, Win::INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(attributes & Win::FILE_ATTRIBUTE_DIRECTORY, 0u);
        break;
    case Conformance::Seen::Folder:
        EXPECT_NE(attributes, Win::INVALID_FILE_ATTRIBUTES);
        EXPECT_NE(attributes & Win::FILE_ATTRIBUTE_DIRECTORY, 0u);
        break;
    }
    EXPECT_EQ(FileExists(AnsiString(path.c_str())), GetParam().fileExists);
}

INSTANTIATE_TABLE(Files, Attributes, Conformance::AttributesCases);

}  // namespace
