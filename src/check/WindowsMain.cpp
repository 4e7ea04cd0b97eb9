// QuenmarCheck.exe's entry: the tool on the process's arguments as UTF-8, the text its file
// lookups work in, and its standard streams as a Windows console program writes them: lines
// ending in CR LF, and on a console the characters themselves, whatever its code page.
//
// Win32 only. A narrow main() would get the arguments in the ANSI code page, which the tool's
// UTF-8 paths cannot take: a folder named "café" would stop it. The wide command line holds
// every name as Windows spells it.
#include "WindowsHeader.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "Tool.h"

namespace {

std::string Utf8(const wchar_t* text)
{
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1) return std::string();
    std::string converted(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, &converted[0], bytes, nullptr, nullptr);
    converted.resize(static_cast<std::size_t>(bytes) - 1);  // without the terminator
    return converted;
}

// The UTF-8 text as UTF-16. A byte that starts no UTF-8 character is taken in the ANSI code page,
// so that nothing is lost.
std::wstring Wide(const std::string& text)
{
    std::wstring wide;
    std::size_t at = 0;
    while (at < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        bool valid = length != 0 && at + length <= text.size();
        for (std::size_t i = 1; valid && i < length; ++i) valid = (static_cast<unsigned char>(text[at + i]) & 0xC0) == 0x80;
        wchar_t units[2];
        int count = 0;
        if (valid) {
            count = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, &text[at], static_cast<int>(length), units, 2);
        }
        if (count <= 0) {
            length = 1;
            count = ::MultiByteToWideChar(CP_ACP, 0, &text[at], 1, units, 2);
        }
        wide.append(units, static_cast<std::size_t>(count > 0 ? count : 0));
        at += length;
    }
    return wide;
}

// Writes the tool's text to a standard handle: each line feed as CR LF; to a console through
// WriteConsoleW, so that accents show in any console code page; elsewhere (a file, a pipe) as the
// UTF-8 bytes the report is written in.
void WriteOut(DWORD which, const std::string& text)
{
    if (text.empty()) return;
    std::string lines;
    lines.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) lines += '\r';
        lines += text[i];
    }
    const HANDLE handle = ::GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode)) {
        const std::wstring wide = Wide(lines);
        std::size_t at = 0;
        while (at < wide.size()) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 8192));
            DWORD written = 0;
            if (!::WriteConsoleW(handle, wide.data() + at, chunk, &written, nullptr) || written == 0) return;
            at += written;
        }
        return;
    }
    std::size_t at = 0;
    while (at < lines.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(lines.size() - at, 1u << 20));
        DWORD written = 0;
        if (!::WriteFile(handle, lines.data() + at, chunk, &written, nullptr) || written == 0) return;
        at += written;
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) arguments.push_back(Utf8(argv[i]));
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    pointers.push_back(nullptr);
    std::ostringstream out;
    std::ostringstream err;
    const int code = Check::RunTool(argc, pointers.data(), out, err);
    WriteOut(STD_OUTPUT_HANDLE, out.str());
    WriteOut(STD_ERROR_HANDLE, err.str());
    return code;
}
