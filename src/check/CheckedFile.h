// A file under check: its name as shown, its bytes, its lines as the simulated machine scans them,
// and the index of what Windows reads from it.
#pragma once

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "IniIndex.h"
#include "IniReader.h"

namespace Check {

struct CheckedFile {
    CheckedFile(std::string shownName, std::string fileBytes)
        : name(std::move(shownName)), bytes(std::move(fileBytes)), lines(Sim::Ini::Scan(bytes, Checked())), index(lines)
    {
    }
    CheckedFile(const CheckedFile&) = delete;
    CheckedFile& operator=(const CheckedFile&) = delete;

    // The lines that a check or a disable comment may concern: every line but blank ones,
    // comments other than disable comments, and other lines (no key, no section) unless one ends
    // a disable comment's reach, none of which a check reads: a file of a million blank lines is
    // held as its few others.
    static std::function<bool(const Sim::Ini::Line&)> Checked()
    {
        return [afterDisable = false](const Sim::Ini::Line& line) mutable {
            using Sim::Ini::LineKind;
            if (line.kind == LineKind::Blank) return false;
            if (line.kind == LineKind::Comment) {
                // Disable comments are taken in any case ("; QUENMAR-CHECK: DISABLE=QC101").
                std::string folded = line.name;
                for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                if (folded.find("quenmar-check") == std::string::npos) return false;
                afterDisable = true;
                return true;
            }
            const bool keep = line.kind != LineKind::Other || afterDisable;
            afterDisable = false;
            return keep;
        };
    }

    const std::string name;
    const std::string bytes;
    const std::vector<Sim::Ini::Line> lines;
    const IniIndex index;  // points into lines
};

// GetPrivateProfileStringA on the file with a buffer of `size` bytes and the default " ", as the
// program reads its values (the key is found through the index, which reads as FindValue does).
std::string ReadValue(const CheckedFile& file, const std::string& section, const std::string& key, unsigned size);
// The whole value as read, without a buffer's limit.
std::string ReadWholeValue(const CheckedFile& file, const std::string& section, const std::string& key);
// GetPrivateProfileIntA on the file.
int ReadNumber(const CheckedFile& file, const std::string& section, const std::string& key, int defaultValue);
// A value as a plain decimal number ("12", "-3", "+4"), quotes removed; false for "5m" or "".
bool IsPlainNumber(const std::string& valueAsRead);
// The value without a comment written after it ("300 ; five minutes" gives "300"): the part before
// the first ';' that follows a blank or a tab, its trailing blanks removed; the value itself when
// it has none.
std::string BeforeComment(const std::string& value);
// Text quoted for a message: "value".
std::string Quoted(const std::string& text);

}  // namespace Check
