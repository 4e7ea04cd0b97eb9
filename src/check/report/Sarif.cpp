// The SARIF 2.1.0 form of a report, for code-scanning services.
#include "CheckHelp.h"
#include "Codes.h"
#include "Report.h"

namespace Check {

namespace {

// The base that relative artifact locations are resolved against: the folder the tool ran in.
constexpr char CurrentFolderBase[] = "SRCROOT";

// The bytes of a path as a URI's path: forward slashes, and everything but the unreserved
// characters and the slash percent-encoded (a colon too, which in a relative reference's first
// segment would read as a scheme).
std::string Encoded(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri;
    for (unsigned char c : path) {
        if (c == '\\') c = '/';
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

ArtifactUri SarifArtifactUri(const std::string& path)
{
    ArtifactUri uri;
    const bool drive = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                       path[1] == ':' && IsSeparator(path[2]);
    if (drive) {
        uri.uri = std::string("file:///") + path[0] + ":" + Encoded(path.substr(2));
    } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        uri.uri = "file:" + Encoded(path);  // \\server\share: file://server/share
    } else if (!path.empty() && IsSeparator(path[0])) {
        uri.uri = "file://" + Encoded(path);
    } else {
        uri.uri = Encoded(path);
        uri.relative = true;
    }
    return uri;
}

nlohmann::ordered_json ToSarif(const Report& ansiReport)
{
    const Report report = Displayed(ansiReport);
    nlohmann::ordered_json rules = nlohmann::ordered_json::array();
    for (const CodeRow& code : AllCodes()) {
        const CheckHelp* help = HelpOf(code.name);
        const std::string title = code.title();
        rules.push_back({{"id", code.name},
                         {"shortDescription", {{"text", title}}},
                         {"help",
                          {{"text", help != nullptr ? help->text : title},
                           {"markdown", help != nullptr ? help->markdown : title}}},
                         {"defaultConfiguration", {{"level", SeverityName(code.severity)}}}});
    }
    nlohmann::ordered_json results = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < report.findings.size(); ++i) {
        const Finding& finding = report.findings[i];
        // The URI from the name as the host spells it, every byte percent-encoded as it is.
        const ArtifactUri uri = SarifArtifactUri(ansiReport.findings[i].file);
        nlohmann::ordered_json artifact = {{"uri", uri.uri}};
        if (uri.relative) artifact["uriBaseId"] = CurrentFolderBase;
        nlohmann::ordered_json location = {{"artifactLocation", artifact}};
        if (finding.line != 0) location["region"] = {{"startLine", finding.line}};
        results.push_back({{"ruleId", CodeName(finding.code)},
                           {"level", SeverityName(finding.severity)},
                           {"message", {{"text", finding.message + ". Fix: " + finding.hint}}},
                           {"locations", nlohmann::ordered_json::array({{{"physicalLocation", location}}})}});
    }
    nlohmann::ordered_json run = {
        {"tool", {{"driver", {{"name", "quenmar-check"}, {"version", ToolVersion()}, {"rules", rules}}}}}};
    std::string base = SarifArtifactUri(ansiReport.currentFolder).uri;
    if (base.empty() || base.back() != '/') base += '/';
    run["originalUriBaseIds"] = {
        {CurrentFolderBase, {{"uri", base}, {"description", {{"text", "the folder quenmar-check ran in"}}}}}};
    run["results"] = results;
    return {{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
            {"version", "2.1.0"},
            {"runs", nlohmann::ordered_json::array({run})}};
}

}  // namespace Check
