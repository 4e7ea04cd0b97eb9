// The command-line table on the real CreateProcessA of the seam: the layout is laid out for real
// (the system folders included), and the image of each started process tells which file ran.
#include "WindowsHeader.h"

#include "ProbeRunners.h"

#include <string>
#include <vector>

#include "Platform.h"
#include "ProbeSupport.h"
#include "ProgramCases.h"

namespace Probe {

namespace {

using Conformance::EntryKind;
using Conformance::Expanded;

void LayOut(const std::string& stub)
{
    for (const Conformance::LayoutEntry& entry : Conformance::ProgramLayout) {
        const std::string path = Expanded(entry.path);
        if (entry.kind == EntryKind::Folder) MakeFolders(path);
        else if (entry.kind == EntryKind::Text) WriteBytes(path, "text");
        else CopyProgram(stub, path);
    }
    MakeFolders(Conformance::CurrentFolder);
    MakeFolders(Conformance::PathFolder);
}

std::string Outcome(const std::string& commandLine)
{
    std::vector<char> writable(commandLine.begin(), commandLine.end());
    writable.push_back('\0');
    Win::ProcessHandle process;
    ::SetLastError(0);
    if (!Win::CreateProcessA(writable.data(), process)) return "error " + std::to_string(::GetLastError());
    char image[1024] = "";
    DWORD size = sizeof image;
    const HANDLE handle = reinterpret_cast<HANDLE>(process.Get());
    const std::string started = ::QueryFullProcessImageNameA(handle, 0, image, &size) ? image : "<image unknown>";
    ::WaitForSingleObject(handle, 10000);
    return "started " + started;
}

// A 32-bit program on 64-bit Windows finds the files it puts into System32 in SysWOW64, where
// the system redirects its file calls, and the started image is named there.
std::string AsSeenByThisProcess(const std::string& path)
{
    BOOL wow64 = FALSE;
    const std::string system = Lower(Conformance::SystemFolder);
    if (!::IsWow64Process(::GetCurrentProcess(), &wow64) || !wow64) return path;
    const std::size_t at = Lower(path).find(system);
    if (at == std::string::npos) return path;
    return path.substr(0, at) + "C:\\Windows\\SysWOW64" + path.substr(at + system.size());
}

}  // namespace

void RunProgramTable(const std::string& stub)
{
    LayOut(stub);
    ::SetCurrentDirectoryA(Conformance::CurrentFolder);
    char oldPath[8192] = "";
    ::GetEnvironmentVariableA("PATH", oldPath, sizeof oldPath);
    ::SetEnvironmentVariableA("PATH", (std::string(Conformance::PathFolder) + ";" + oldPath).c_str());

    for (const Conformance::ProgramCase& row : Conformance::ProgramCases) {
        const std::string got = Outcome(Expanded(row.commandLine));
        const std::string expected = AsSeenByThisProcess(Expanded(row.outcome));
        Report(std::string("CreateProcess/") + row.name, row.wine, Lower(got) == Lower(expected), got, expected);
    }
}

}  // namespace Probe
