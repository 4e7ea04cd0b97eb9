// The SARIF 2.1.0 form of a report, for code-scanning services.
#include "Codes.h"
#include "Report.h"

namespace Check {

namespace {

// A relative or absolute file path as a URI reference: forward slashes, and the characters that
// may not stand in one percent-encoded.
std::string Uri(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri;
    // Taken as unsigned, so that c >> 4 below is an index from 0 to 15 for bytes above 127 too.
    for (unsigned char c : path) {
        // Comes before the test, or a backslash would be written as %5C instead of separating
        // folders.
        if (c == '\\') c = '/';
        // '%' is not among the plain characters: it becomes %25, so a name that holds "%20" is not
        // read back as a space.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           std::string("-._~/:").find(static_cast<char>(c)) != std::string::npos;
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            // Each byte is encoded by itself: a space becomes %20, and a two-byte UTF-8 letter
            // such as C3 A9 becomes %C3%A9.
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

}  // namespace

nlohmann::ordered_json ToSarif(const Report& ansiReport)
{
    // Converted before any text goes into the JSON, which must be UTF-8: by default the library
    // throws on other bytes when it writes them out.
    const Report report = Displayed(ansiReport);
    nlohmann::ordered_json rules = nlohmann::ordered_json::array();
    // Lists every code of the table, also those without a finding in this report.
    for (const CodeInfo& code : AllCodes()) {
        rules.push_back({{"id", code.code},
                         {"shortDescription", {{"text", code.title}}},
                         {"helpUri", std::string("docs/checks.md#") + code.code},
                         {"defaultConfiguration", {{"level", SeverityName(code.severity)}}}});
    }
    nlohmann::ordered_json results = nlohmann::ordered_json::array();
    for (const Finding& finding : report.findings) {
        nlohmann::ordered_json location = {{"artifactLocation", {{"uri", Uri(finding.file)}}}};
        if (finding.line != 0) location["region"] = {{"startLine", finding.line}};
        results.push_back({{"ruleId", finding.code},
                           {"level", SeverityName(finding.severity)},
                           {"message", {{"text", finding.message + ". Fix: " + finding.hint}}},
                           {"locations", nlohmann::ordered_json::array({{{"physicalLocation", location}}})}});
    }
    return {{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
            {"version", "2.1.0"},
            {"runs", nlohmann::ordered_json::array({{{"tool",
                                              {{"driver",
                                                {{"name", "quenmar-check"},
                                                 {"version", ToolVersion()},
                                                 {"rules", rules}}}}},
                                             {"results", results}}})}};
}

}  // namespace Check
