// Each check's section of docs/checks.md, which the build puts into the tool (CheckDocs).
#include "CheckHelp.h"

#include <map>
#include <sstream>

namespace Check {

extern const char CheckDocs[];

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string Trimmed(const std::string& text)
{
    const std::size_t begin = text.find_first_not_of(" \n");
    if (begin == std::string::npos) return std::string();
    return text.substr(begin, text.find_last_not_of(" \n") - begin + 1);
}

// Markdown as plain text: the lines of code fences dropped, backticks removed.
std::string PlainText(const std::string& markdown)
{
    std::istringstream lines(markdown);
    std::string text;
    for (std::string line; std::getline(lines, line);) {
        if (StartsWith(line, "```")) continue;
        for (char c : line) {
            if (c != '`') text += c;
        }
        text += '\n';
    }
    return Trimmed(text);
}

// "### QC101 (error): a title fragment holds a capital letter" and what follows it, up to the next
// heading, for every code.
std::map<std::string, CheckHelp> ReadDocs()
{
    std::map<std::string, CheckHelp> helps;
    std::istringstream lines{std::string(CheckDocs)};
    std::string code;
    std::string heading;
    std::string section;
    bool inFence = false;
    const auto close = [&]() {
        if (!code.empty()) {
            const std::string body = Trimmed(section);
            helps[code] = CheckHelp{"**" + heading + "**\n\n" + body, PlainText(heading + "\n\n" + body)};
        }
        code.clear();
        section.clear();
    };
    for (std::string line; std::getline(lines, line);) {
        if (StartsWith(line, "```")) inFence = !inFence;
        if (!inFence && StartsWith(line, "#")) {
            close();
            if (StartsWith(line, "### QC")) {
                code = line.substr(4, line.find(' ', 4) - 4);
                heading = line.substr(4);
                continue;
            }
        }
        if (!code.empty()) section += line + "\n";
    }
    close();
    return helps;
}

const std::map<std::string, CheckHelp>& Helps()
{
    static const std::map<std::string, CheckHelp> helps = ReadDocs();
    return helps;
}

}  // namespace

const CheckHelp* HelpOf(const std::string& code)
{
    const auto found = Helps().find(code);
    return found != Helps().end() ? &found->second : nullptr;
}

std::vector<std::string> DocumentedCodes()
{
    std::vector<std::string> codes;
    for (const auto& [code, help] : Helps()) codes.push_back(code);
    return codes;
}

}  // namespace Check
