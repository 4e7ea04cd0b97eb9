// Hives and WIM files made by the tests.
#include "ImageFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// A shell word: the text in single quotes (the tests' paths and texts hold none).
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

// Turns the error text of WriteHiveFile into a test failure; the test goes on after it, so a
// caller that needs the hive must look at the result.
bool WriteHive(const std::string& path, const std::string& scratch, const std::vector<HiveValueSpec>& values)
{
    const std::string error = WriteHiveFile(path, scratch, values);
    if (!error.empty()) ADD_FAILURE() << error;
    return error.empty();
}

// Reads the value back through a library other than the one that wrote it. A missing key or value
// gives empty text with ok still true.
std::string ReadWithLibregf(const std::string& hivePath, const std::string& key, const std::string& name, bool& ok)
{
    // The script may hold double quotes only, as a single quote would end the shell word that
    // Quoted makes of it.
    const std::string script =
        "import sys\n"
        "try:\n    import pyregf\n"
        "except ImportError:\n    sys.exit(\"python3-libregf is missing: run scripts/ensure-deps.sh native\")\n"
        "f = pyregf.file(); f.open(sys.argv[1]); k = f.get_key_by_path(sys.argv[2])\n"
        "v = k.get_value_by_name(sys.argv[3]) if k else None\n"
        "print(v.get_data_as_string() if v else \"\", end=\"\")\n";
    const std::string command = "'" QUENMAR_PYTHON "' -c " + Quoted(script) + " " + Quoted(hivePath) + " " +
                                Quoted(key) + " " + Quoted(name);
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    ok = pipe != nullptr;
    if (!ok) return out;
    char chunk[256];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, got);
    // The status is 0 only if Python ran through; sys.exit with a message, as for a missing
    // pyregf, ends it with 1.
    ok = ::pclose(pipe) == 0;
    return out;
}

bool CaptureWim(const std::string& folder, const std::string& wim, const std::string& name, bool append)
{
    if (std::system("command -v wimcapture >/dev/null 2>&1") != 0) {
        ADD_FAILURE() << "wimcapture is missing (wimtools): run scripts/ensure-deps.sh native";
        return false;
    }
    // wimappend adds an image to a WIM that exists already. Only standard output is dropped, so
    // error messages still show.
    const std::string command = std::string(append ? "wimappend " : "wimcapture ") + Quoted(folder) + " " + Quoted(wim) +
                                " " + Quoted(name) + " >/dev/null";
    const bool ok = std::system(command.c_str()) == 0;
    if (!ok) ADD_FAILURE() << command << " failed";
    return ok;
}
