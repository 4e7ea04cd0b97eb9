// TIniFile: the VCL's INI file object, on the platform's profile functions.
#pragma once

#include "AnsiString.h"

class TIniFile {
public:
    explicit TIniFile(const AnsiString& fileName) : fileName_(fileName) {}
    // The value of key in section, or defaultValue when the file, section or key is missing.
    // Values are read through a buffer of 2048 bytes, so at most 2047 characters come back.
    AnsiString ReadString(const AnsiString& section, const AnsiString& key, const AnsiString& defaultValue) const;

private:
    AnsiString fileName_;
};
