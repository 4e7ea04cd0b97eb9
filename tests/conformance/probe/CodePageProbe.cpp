// The probe's runner of the code-page table: QuenmarCheck.exe's conversion, MultiByteToWideChar
// and WideCharToMultiByte, on every row.
#include "CodePageCases.h"
#include "CodePages.h"
#include "ProbeRunners.h"
#include "ProbeSupport.h"

namespace Probe {

void RunCodePageTable()
{
    for (const Conformance::CodePageCase& row : Conformance::CodePageCases) {
        const std::string name = std::string("CodePage/") + row.name;
        // An unknown code page ends the row here as not matched, before either conversion is tried
        // with it.
        if (!Check::IsKnownCodePage(row.codePage)) {
            Report(name, row.wine, false, "code page " + std::to_string(row.codePage) + " unknown", "known");
            continue;
        }
        const std::string shown = Check::Displayed(row.bytes, row.codePage);
        std::string got = Shown(shown);
        std::string expected = Shown(row.shown);
        // The way back starts from the expected text, not from the first conversion's result, so
        // an error there does not spill into this half. Both halves join one string and are judged
        // together.
        if (row.roundTrip) {
            got += " back " + Shown(Check::Utf8ToAnsi(row.shown, row.codePage));
            expected += std::string(" back ") + Shown(row.bytes);
        }
        Report(name, row.wine, got == expected, got, expected);
    }
}

}  // namespace Probe
