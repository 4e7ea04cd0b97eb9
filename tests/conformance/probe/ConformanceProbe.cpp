// The conformance probe: runs the case tables of tests/conformance on the Win32 side of the seam
// (under Wine in the cross builds) and exits non-zero when a row does not give its result.
//
//   ConformanceProbe.exe <stub.exe>    from C:\conformance\app, as run-probe.sh lays it out
#include "WindowsHeader.h"

#include <cstdio>

#include "ProbeRunners.h"
#include "ProbeSupport.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: ConformanceProbe <stub program>\n");
        return 2;
    }
    // No "insert a disk" boxes while rows look at drives.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    Probe::RunProfileTables();
    Probe::RunProgramTable(argv[1]);
    Probe::RunFileTables();
    Probe::RunRegistryTable();
    Probe::RunRegScriptTable();
    Probe::RunQuitTable();
    Probe::RunFormWindowTable();
    return Probe::Failures() == 0 ? 0 : 1;
}
