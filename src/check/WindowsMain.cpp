// QuenmarCheck.exe's entry: the tool on the process's arguments as UTF-8, the text its file
// lookups work in, and its standard streams.
//
// Win32 only. A narrow main() would get the arguments in the ANSI code page, which the tool's
// UTF-8 paths cannot take: a folder named "café" would stop it. The wide command line holds
// every name as Windows spells it.
#include "WindowsHeader.h"

#include <iostream>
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

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) arguments.push_back(Utf8(argv[i]));
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
    pointers.push_back(nullptr);
    return Check::RunTool(argc, pointers.data(), std::cout, std::cerr);
}
