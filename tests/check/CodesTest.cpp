// The table of codes against docs/checks.md, and the findings sink: the severity from the code's
// row, a reserved code refused, the cap per code and its summing up.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "CheckHelp.h"
#include "Codes.h"
#include "FindingSink.h"

namespace {

// "**QC101 (error): a title ..." gives "error".
std::string HeadingSeverity(const std::string& markdown)
{
    const std::size_t open = markdown.find(" (");
    const std::size_t close = markdown.find("):");
    if (open == std::string::npos || close == std::string::npos || close < open) return std::string();
    return markdown.substr(open + 2, close - open - 2);
}

}  // namespace

// Each code has its section in docs/checks.md, from which SARIF takes its help, and the severity
// in its heading is the table's; the docs describe no code that the table lacks.
TEST(Codes, TheDocsGiveEveryCodeWithTheTablesSeverity)
{
    for (const Check::CodeRow& row : Check::AllCodes()) {
        const Check::CheckHelp* help = Check::HelpOf(row.name);
        ASSERT_NE(help, nullptr) << row.name << " has no section in docs/checks.md";
        EXPECT_EQ(help->markdown.rfind(std::string("**") + row.name + " (", 0), 0u) << help->markdown;
        EXPECT_EQ(HeadingSeverity(help->markdown), Check::SeverityName(row.severity)) << row.name;
        EXPECT_GT(help->text.size(), std::string(row.name).size() + 20) << row.name;
        EXPECT_FALSE(row.title().empty()) << row.name;
        EXPECT_EQ(Check::CodeName(row.code), std::string(row.name));
    }
    for (const std::string& documented : Check::DocumentedCodes()) {
        EXPECT_NE(Check::FindCode(documented), nullptr) << documented << " is in docs/checks.md but not in the table";
    }
    EXPECT_EQ(Check::HelpOf("QC999"), nullptr);
    EXPECT_EQ(Check::FindCode("QC999"), nullptr);
    EXPECT_EQ(Check::FindCode("qc101"), nullptr);
}

// QC308 stays documented, so that a disable comment naming it is no mistake, but no check gives it.
TEST(Codes, AReservedCodeIsNeverAFinding)
{
    for (const Check::CodeRow& row : Check::AllCodes()) {
        EXPECT_EQ(row.reserved, row.code == Check::Code::QC308) << row.name;
    }
    std::vector<Check::Finding> findings;
    Check::FindingSink sink(findings, "halvine.reg");
    EXPECT_THROW(sink.Add(Check::Code::QC308, 3, "m", "h"), std::logic_error);
    EXPECT_TRUE(findings.empty());
}

TEST(FindingSink, TakesTheSeverityFromTheTableAndTheFileUnlessNamed)
{
    std::vector<Check::Finding> findings;
    Check::FindingSink sink(findings, "path.ini");
    sink.Add(Check::Code::QC112, 4, "no limit", "give a time");
    sink.AddAt("disc2", Check::Code::QC204, 0, "missing", "put it there");
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[0].severity, Check::Severity::Note);
    EXPECT_EQ(findings[0].file, "path.ini");
    EXPECT_EQ(findings[0].line, 4);
    EXPECT_EQ(findings[0].message, "no limit");
    EXPECT_EQ(findings[0].hint, "give a time");
    EXPECT_EQ(findings[1].severity, Check::Severity::Error);
    EXPECT_EQ(findings[1].file, "disc2");
}

// Past its cap a code's findings are counted, and summed up in one finding at the file; a code
// that stays within the cap gets no summing up. The summing up comes after every kept finding.
TEST(FindingSink, SumsUpWhatPassesTheCapPerCode)
{
    struct Row {
        const char* what;
        int cap;
        int many;  // findings of QC304, with one QC303 between the first and the rest
        std::vector<std::string> expected;
    } rows[] = {
        {"no cap", 0, 4, {"QC304:1", "QC303:9", "QC304:2", "QC304:3", "QC304:4"}},
        {"within the cap", 4, 4, {"QC304:1", "QC303:9", "QC304:2", "QC304:3", "QC304:4"}},
        {"past the cap", 2, 5, {"QC304:1", "QC303:9", "QC304:2", "QC304:0 3 more lines like the 2 above"}},
    };
    for (const Row& row : rows) {
        std::vector<Check::Finding> findings;
        Check::FindingSink sink(findings, "quenmar.reg", row.cap);
        for (int i = 1; i <= row.many; ++i) {
            sink.Add(Check::Code::QC304, i, "unreadable", "fix it");
            if (i == 1) sink.Add(Check::Code::QC303, 9, "not opened", "name it");
        }
        sink.SumUpCapped();
        std::vector<std::string> got;
        for (const Check::Finding& finding : findings) {
            std::string shown = std::string(Check::CodeName(finding.code)) + ":" + std::to_string(finding.line);
            if (finding.line == 0) shown += " " + finding.message;
            got.push_back(shown);
            EXPECT_EQ(finding.file, "quenmar.reg") << row.what;
        }
        EXPECT_EQ(got, row.expected) << row.what;
    }
}
