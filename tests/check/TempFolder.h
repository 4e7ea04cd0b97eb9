// A folder of files for one test, removed when the test ends; names may use backslashes.
#pragma once

#include <string>
#include <vector>

#include "CheckedFile.h"
#include "Finding.h"

class TempFolder {
public:
    // A fresh folder named after the running test.
    TempFolder();
    // Another fresh folder for the same test, its name ending in "-" + suffix.
    explicit TempFolder(const std::string& suffix);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    // The host path of a file or folder below this one.
    std::string At(const std::string& relative) const;
    void Write(const std::string& relative, const std::string& content = "");
    void MakeFolder(const std::string& relative);

private:
    std::string path_;
};

// "\n" line ends of a test's text as CRLF, as the files are written on Windows.
std::string Crlf(const std::string& text);
// The findings as "CODE:line", sorted, for comparison with a row's expected list.
std::vector<std::string> CodesAndLines(const std::vector<Check::Finding>& findings);
