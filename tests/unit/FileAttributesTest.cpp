// The simulated GetFileAttributesA and the FileExists built on it, against the shared table of
// what Windows says about a path; the drive search trusts FileExists to tell a disc's file.
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "ConformanceLayout.h"
#include "FileCases.h"
#include "Paths.h"
#include "Platform.h"
#include "SimFixture.h"
#include "SysUtils.h"
#include "WinConstants.h"

namespace {

// googletest builds a new fixture for each row, so SetUp lays the files out afresh and a row
// cannot depend on what an earlier one left behind.
class Attributes : public SimTest, public ::testing::WithParamInterface<Conformance::AttributesCase> {
protected:
    void SetUp() override { LayOutConformanceFiles(machine); }
};

TEST_P(Attributes, AreWhatWindowsSays)
{
    const std::string path = Conformance::Expanded(GetParam().path);
    const std::uint32_t attributes = Win::GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all 32 bits set, the directory bit among them. The folder case
    // must therefore rule it out first, or a missing path would pass for a folder.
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
    // FileExists has its own column in the table, so a row states its answer directly instead of
    // having it derived from the kind above.
    EXPECT_EQ(FileExists(AnsiString(path.c_str())), GetParam().fileExists);
}

INSTANTIATE_TABLE(Files, Attributes, Conformance::AttributesCases);

}  // namespace

namespace {

class SearchPath : public SimTest, public ::testing::WithParamInterface<Conformance::SearchPathCase> {
protected:
    void SetUp() override { LayOutConformanceFiles(machine); }
};

TEST_P(SearchPath, FindsWhatWindowsFinds)
{
    const Conformance::SearchPathCase& c = GetParam();
    const std::string found = c.found != nullptr ? Conformance::Expanded(c.found) : std::string();
    // Worked out only after the expected path is expanded, because the size can depend on that
    // path's length. It must stay within the array below, since the call is told this size and not
    // the array's.
    const std::uint32_t size = Conformance::SearchBufferSize(c.size, found.size());
    char buffer[300];
    // The filler makes an untouched buffer differ from an empty string, so the last check below
    // passes only if the call itself wrote the terminator.
    std::memset(buffer, '#', sizeof buffer);
    const std::uint32_t result = Win::SearchPathA(Conformance::Expanded(c.folder).c_str(),
                                                  Conformance::Expanded(c.fileName).c_str(), buffer, size);
    if (c.found == nullptr) {
        EXPECT_EQ(result, 0u);
    } else if (found.size() < size) {
        // The result leaves out the terminator when the path fits and counts it when it does not.
        // A path of 20 characters gives 20 with a size of 21, but 21 and an empty buffer with a
        // size of 20.
        EXPECT_EQ(result, found.size());
        EXPECT_EQ(Sim::Folded(buffer), Sim::Folded(found));
    } else {
        EXPECT_EQ(result, found.size() + 1);  // the size it needs
        EXPECT_STREQ(buffer, "");
    }
}

INSTANTIATE_TABLE(Files, SearchPath, Conformance::SearchPathCases);

class ModuleName : public SimTest, public ::testing::WithParamInterface<Conformance::ModuleNameCase> {
protected:
    void SetUp() override { LayOutConformanceFiles(machine); }
};

TEST_P(ModuleName, IsCutToTheBufferBeforeTheFolderIsTaken)
{
    const Conformance::ModuleNameCase& c = GetParam();
    char buffer[300];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(Win::GetModuleFileNameA(buffer, c.size), c.expectedLength);
    EXPECT_EQ(std::string(buffer), Conformance::Expanded(c.expected));
    // Cuts the name to its folder in place; a name cut so short that it has no backslash stays as
    // it is.
    if (char* lastBackslash = std::strrchr(buffer, '\\')) *lastBackslash = '\0';
    EXPECT_EQ(std::string(buffer), Conformance::Expanded(c.folder));
}

INSTANTIATE_TABLE(Files, ModuleName, Conformance::ModuleNameCases);

class RegistryValue : public SimTest, public ::testing::WithParamInterface<Conformance::RegistryCase> {};

TEST_P(RegistryValue, FillsTheProgramsBufferAsWindowsDoes)
{
    const Conformance::RegistryCase& c = GetParam();
    machine.AddRegistryKey(Conformance::RegistryKeyPath);
    // Type 0 marks a row that stores no value, so its query runs against a key without one.
    if (c.type != 0) {
        const std::string bytes = c.data.String();
        machine.SetRegistryValue(Conformance::RegistryKeyPath, c.valueName, c.type,
                                 std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
    Win::RegistryKey key;
    ASSERT_EQ(Win::RegOpenKeyExA(Win::RegistryRoot::Users, Conformance::RegistryKeyPath, Win::KEY_QUERY_VALUE, key),
              Win::ERROR_SUCCESS);
    std::uint8_t data[32];
    std::memset(data, 0xAB, sizeof data);
    // Goes in as the buffer's capacity, 32, and comes back as the value's byte count. That count
    // is checked for failures other than a missing value too, while the bytes are compared only on
    // success.
    std::uint32_t size = sizeof data;
    EXPECT_EQ(Win::RegQueryValueExA(key, c.queryName, data, size), c.expectedResult);
    if (c.expectedResult == Win::ERROR_FILE_NOT_FOUND) return;
    EXPECT_EQ(size, c.expectedSize);
    if (c.expectedResult == Win::ERROR_SUCCESS) {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), c.data.String());
    }
}

INSTANTIATE_TABLE(Files, RegistryValue, Conformance::RegistryCases);

}  // namespace
