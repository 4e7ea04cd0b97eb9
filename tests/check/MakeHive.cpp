// quenmar-make-hive: writes a registry hive for the demo and the benchmark, with the tests' own
// writer (hivex, from the empty hive of HiveWriter.cpp). Each value is KEY\NAME=TYPE:VALUE, TYPE
// sz, expand or dword: "Control Panel\International\Locale=sz:00000407".
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ImageFixture.h"

// Turns each argument after OUT into a value spec and writes the hive once, after the last one has
// parsed, so a malformed argument returns 2 with nothing written; a failed write returns 1.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: quenmar-make-hive OUT KEY\\NAME=TYPE:VALUE...\n");
        return 2;
    }
    std::vector<HiveValueSpec> values;
    for (int i = 2; i < argc; ++i) {
        const std::string spec = argv[i];
        const std::size_t equals = spec.find('=');
        // The colon is sought after the first equals sign and the backslash before it, so the
        // value may hold all three characters: A\B=sz:C:\x gives key A, name B, text C:\x.
        const std::size_t colon = spec.find(':', equals);
        const std::size_t slash = spec.rfind('\\', equals);
        if (equals == std::string::npos || colon == std::string::npos || slash == std::string::npos) {
            std::fprintf(stderr, "not KEY\\NAME=TYPE:VALUE: %s\n", argv[i]);
            return 2;
        }
        HiveValueSpec value;
        value.key = spec.substr(0, slash);
        value.name = spec.substr(slash + 1, equals - slash - 1);
        const std::string type = spec.substr(equals + 1, colon - equals - 1);
        const std::string text = spec.substr(colon + 1);
        if (type == "sz" || type == "expand") {
            value.type = type == "sz" ? 1 : 2;
            value.text = text;
        } else if (type == "dword") {
            value.type = 4;
            // Base 0 takes the base from the prefix: 0x10 is 16, 010 is 8.
            const unsigned long number = std::strtoul(text.c_str(), nullptr, 0);
            // Lowest byte first, as a REG_DWORD is stored: 0x407 becomes 07 04 00 00.
            for (int b = 0; b < 4; ++b) value.data.push_back(static_cast<std::uint8_t>(number >> (8 * b)));
        } else {
            std::fprintf(stderr, "no type %s (sz, expand, dword)\n", type.c_str());
            return 2;
        }
        values.push_back(value);
    }
    const std::string out = argv[1];
    const std::size_t cut = out.rfind('/');
    // The folder passed along is OUT up to its last slash, or the current one for a bare file
    // name.
    const std::string error = WriteHiveFile(out, cut == std::string::npos ? "." : out.substr(0, cut), values);
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
