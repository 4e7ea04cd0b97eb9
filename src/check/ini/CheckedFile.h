// A file under check: its name as shown, its bytes, its lines as the simulated machine scans them,
// and the index of what Windows reads from it.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

#include "FileTree.h"
#include "IniIndex.h"
#include "IniReader.h"

namespace Check {

struct CheckedFile {
    CheckedFile(std::string shownName, std::string fileBytes);
    // Bytes that the host's record of the files read holds too: shared, not copied.
    CheckedFile(std::string shownName, std::shared_ptr<const std::string> fileBytes);
    CheckedFile(const CheckedFile&) = delete;
    CheckedFile& operator=(const CheckedFile&) = delete;

    const std::string name;
    // The bytes, held once for the checks and every dry run's machine, with the index of the
    // profile reads that the dry runs and the checks make.
    const std::shared_ptr<Sim::FileContent> content;
    const std::string& bytes;
    // The lines that a check or a disable comment may concern: every line but blank ones,
    // comments other than disable comments, other lines (no key, no section) unless one ends a
    // disable comment's reach, none of which a check reads, and the later keys of a name beyond
    // the first ShownRepeats, unless a check reads them (a disable comment before one, or a ';'
    // in its value). A file of a million blank lines, or of a million repeats of one key, is
    // held as its few others. A deque, so that the index can point into it as it grows.
    std::deque<Sim::Ini::Line> lines;
    IniIndex index;  // points into lines

private:
    // The profile reads of the dry runs' machines, through the index.
    class Lookup : public Sim::Ini::ProfileLookup {
    public:
        explicit Lookup(const IniIndex& index) : index_(index) {}
        std::optional<std::string> FindValue(const std::string& section, const std::string& key) const override;

    private:
        const IniIndex& index_;
    };
    Lookup lookup_{index};
};

// GetPrivateProfileStringA on the file with a buffer of `size` bytes and the default " " (or the
// one given), as the program reads its values (the key is found through the index, which reads as
// FindValue does).
std::string ReadValue(const CheckedFile& file, const std::string& section, const std::string& key, unsigned size,
                      const char* defaultValue = " ");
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
