// TIniFile: the VCL's INI file object.
#include "IniFiles.h"

#include "Facts.h"
#include "Platform.h"

// Fetches one INI value through the platform's profile call into a stack buffer, then copies it
// into an AnsiString.
AnsiString TIniFile::ReadString(const AnsiString& section, const AnsiString& key,
                                const AnsiString& defaultValue) const
{
    char buffer[Facts::ProfileStringBuffer];
    const std::uint32_t length = Win::GetPrivateProfileStringA(section.c_str(), key.c_str(), defaultValue.c_str(),
                                                               buffer, sizeof buffer, fileName_.c_str());
    // A reported length of 2048 or more is held to 2047, the last place being the terminator's.
    return AnsiString(buffer, length < sizeof buffer ? static_cast<int>(length) : static_cast<int>(sizeof buffer) - 1);
}
