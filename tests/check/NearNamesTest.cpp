// The search for the first name read that each written name is near, held to IsNearName asked of
// every pair in order, on generated names close to each other and on a job list of many tags.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "NearNames.h"
#include "Paths.h"

namespace {

// What the search must give: the first name read that IsNearName accepts, none for a name that
// is itself read.
std::vector<std::uint32_t> AskedOfEveryPair(const std::vector<std::string>& read, const std::vector<std::string>& written)
{
    std::vector<std::uint32_t> first;
    for (const std::string& name : written) {
        std::uint32_t found = Check::NotNear;
        bool isRead = false;
        for (const std::string& r : read) isRead = isRead || Sim::Folded(name) == Sim::Folded(r);
        for (std::size_t i = 0; i < read.size() && !isRead; ++i) {
            if (Check::IsNearName(name, read[i])) {
                found = static_cast<std::uint32_t>(i);
                break;
            }
        }
        first.push_back(found);
    }
    return first;
}

std::vector<std::uint32_t> Searched(const std::vector<std::string>& read, const std::vector<std::string>& written,
                                    std::size_t indexedVariants)
{
    return Check::FirstNearNames(read, written.size(), [&written](std::size_t i) { return std::string_view(written[i]); },
                                 indexedVariants);
}

// Names of a few letters, so that many are near each other: runs of one letter (their deletions
// leave the same name), case, blanks and underscores, and a few longer than edits are counted for.
class Names {
public:
    explicit Names(unsigned seed) : random_(seed) {}

    std::string Fresh()
    {
        static const std::string letters = "aabBc_ 1s";
        const std::size_t length = Pick(8) == 0 ? 60 + Pick(8) : Pick(13);
        std::string name;
        for (std::size_t i = 0; i < length; ++i) name += letters[Pick(letters.size())];
        return name;
    }

    // `name` after up to three edits of every kind, or its case changed.
    std::string Slip(std::string name)
    {
        for (std::size_t edits = Pick(4); edits > 0; --edits) {
            const std::size_t at = name.empty() ? 0 : Pick(name.size());
            switch (Pick(5)) {
            case 0: name.insert(at, 1, "abcS_"[Pick(5)]); break;
            case 1: if (!name.empty()) name.erase(at, 1); break;
            case 2: if (!name.empty()) name[at] = "abc1 "[Pick(5)]; break;
            case 3: if (at + 1 < name.size()) std::swap(name[at], name[at + 1]); break;
            default:
                for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
        }
        return name;
    }

    std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

private:
    std::mt19937 random_;
};

TEST(NearNames, TheSearchFindsWhatEveryPairAskedInOrderFinds)
{
    struct Row {
        const char* name;
        std::size_t readCount;      // more than a few: the index, not one by one
        std::size_t indexedVariants;  // small: the names read indexed in many parts
    };
    const Row rows[] = {
        {"FewNamesReadOneByOne", 12, Check::IndexedVariants},
        {"ManyNamesInOneIndex", 150, Check::IndexedVariants},
        {"ManyNamesInParts", 150, 200},
        {"APartForEveryFewVariants", 60, 40},
    };
    for (const Row& row : rows) {
        Names names(7);
        std::vector<std::string> read;
        for (std::size_t i = 0; i < row.readCount; ++i) read.push_back(i % 3 == 0 && !read.empty() ? names.Slip(read[names.Pick(read.size())]) : names.Fresh());
        std::vector<std::string> written;
        for (std::size_t i = 0; i < 1200; ++i) written.push_back(i % 4 == 0 ? names.Fresh() : names.Slip(read[names.Pick(read.size())]));
        const std::vector<std::uint32_t> expected = AskedOfEveryPair(read, written);
        const std::vector<std::uint32_t> found = Searched(read, written, row.indexedVariants);
        ASSERT_EQ(found.size(), written.size()) << row.name;
        std::size_t near = 0;
        for (std::size_t i = 0; i < written.size(); ++i) {
            EXPECT_EQ(found[i], expected[i]) << row.name << ": [" << written[i] << "]";
            if (expected[i] != Check::NotNear) ++near;
        }
        // The generated names hold both kinds, or the row shows nothing.
        EXPECT_GT(near, 0u) << row.name;
        EXPECT_LT(near, written.size()) << row.name;
    }
}

// Language tags as a job list names them, misspelt every way: the first section read that each is
// near, even where an earlier tag's section is near too ([T12Path] is two edits from [T1Paht]).
TEST(NearNames, ManyTagSectionsMisspelt)
{
    std::vector<std::string> read = {"OS_Language_Tag", "Path"};
    for (int i = 1; i <= 200; ++i) read.push_back("T" + std::to_string(i) + "Path");
    std::vector<std::string> written;
    for (int i = 1; i <= 200; ++i) {
        const std::string n = std::to_string(i);
        for (const std::string& name : {"T" + n + "Paht", "T" + n + "Pth", "t" + n + "path", "T" + n + "_Paths", "T" + n + "Pa",
                                        "X" + n + "Path", "T" + n + "Pathxyz", n + "T" + "Path"})
            written.push_back(name);
    }
    written.push_back("OS_Language_Tags");
    written.push_back("Pth");
    const std::vector<std::uint32_t> expected = AskedOfEveryPair(read, written);
    EXPECT_EQ(Searched(read, written, Check::IndexedVariants), expected);
    EXPECT_EQ(Searched(read, written, 500), expected);
}

}  // namespace
