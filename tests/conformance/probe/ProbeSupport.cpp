// The conformance probe's files and report.
#include "WindowsHeader.h"

#include "ProbeSupport.h"

#include <cstdio>

namespace Probe {

namespace {

// Report raises exactly one of these three counters for each row. They have no lock: the runners
// report from the main thread, never from the threads they start.
int failures = 0;
int passes = 0;
int differences = 0;

// The path in the form the wide file functions take past MAX_PATH, without any normalisation.
std::wstring LongForm(const std::string& path)
{
    std::wstring wide = L"\\\\?\\";
    // Each byte becomes the wide character of the same value, with no code page involved. Where
    // char is signed, 0xE9 would otherwise be extended to 0xFFE9.
    for (char c : path) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return wide;
}

bool IsFolder(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesW(LongForm(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void MakeParentFolders(const std::string& path)
{
    const std::size_t slash = path.find_last_of('\\');
    if (slash != std::string::npos) MakeFolders(path.substr(0, slash));
}

}  // namespace

bool MakeFolders(const std::string& path)
{
    // The search starts behind the drive's root: for C:\a\b the loop makes C:\a, and the call
    // after it makes C:\a\b itself.
    for (std::size_t slash = path.find('\\', 3); slash != std::string::npos; slash = path.find('\\', slash + 1)) {
        ::CreateDirectoryW(LongForm(path.substr(0, slash)).c_str(), nullptr);
    }
    ::CreateDirectoryW(LongForm(path).c_str(), nullptr);
    // CreateDirectoryW also fails for a folder that is already there, so its results are ignored
    // and the path itself is looked at; a file of that name gives false.
    return IsFolder(path);
}

bool WriteBytes(const std::string& path, const std::string& bytes)
{
    MakeParentFolders(path);
    const HANDLE file = ::CreateFileW(LongForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
    return ok && written == bytes.size();
}

bool CopyProgram(const std::string& program, const std::string& path)
{
    MakeParentFolders(path);
    return ::CopyFileW(LongForm(program).c_str(), LongForm(path).c_str(), FALSE) != 0;
}

void Report(const std::string& row, const char* wine, bool matched, const std::string& got,
            const std::string& expected)
{
    // The note is tested before the match, so a row carrying one never changes the passes or
    // failures, whichever way it came out.
    if (wine != nullptr) {
        ++differences;
        std::printf("WINE  %s: a known difference of Wine's, not judged: %s. Wine gave %s (Windows: %s)%s\n",
                    row.c_str(), wine, got.c_str(), expected.c_str(),
                    matched ? "; Wine now agrees with Windows, so the note may go" : "");
    } else if (matched) {
        ++passes;
        std::printf("ok    %s\n", row.c_str());
    } else {
        ++failures;
        std::printf("FAIL  %s: got %s, expected %s\n", row.c_str(), got.c_str(), expected.c_str());
    }
}

int Failures()
{
    std::printf("%d rows passed, %d failed, %d known Wine differences not judged\n", passes, failures, differences);
    std::fflush(stdout);
    return failures;
}

std::string Lower(std::string text)
{
    for (char& c : text) {
        // Bytes outside A to Z stay as they are, so names differing in the case of an accented
        // letter still differ.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string Shown(const std::string& text)
{
    std::string shown = "[";
    // Taken as unsigned, a byte such as 0xE9 prints as \xE9 and not as a negative number's eight
    // digits.
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        }
    }
    return shown + "]";
}

}  // namespace Probe
