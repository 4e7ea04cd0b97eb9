// A file under check: its name as shown, its bytes, its lines as the simulated machine scans them,
// and the index of what Windows reads from it.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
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
    // A UTF-16 file's text as the profile functions read it (empty for any other file, whose
    // bytes are its text): converted once, for the index and every line read from it.
    const std::string utf16Text;
    // The lines that a check or a disable comment may concern, with the sections and keys that
    // Windows reads; it points into the text.
    const IniIndex index;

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
