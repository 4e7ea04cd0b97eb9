// The shared tables' files on a simulated machine.
#include "ConformanceLayout.h"

#include <string>

#include "ProgramCases.h"

// Sets the module path, current folder and search path before adding the table's rows, each under
// its expanded path. A row whose kind is neither Program nor Text becomes a folder, so a new kind
// needs its own branch.
void LayOutConformanceFiles(Sim::Machine& machine)
{
    machine.SetModulePath(std::string(Conformance::ApplicationFolder) + "\\ConformanceProbe.exe");
    machine.SetCurrentFolder(Conformance::CurrentFolder);
    machine.SetPathFolders({Conformance::PathFolder});
    for (const Conformance::LayoutEntry& entry : Conformance::ProgramLayout) {
        const std::string path = Conformance::Expanded(entry.path);
        if (entry.kind == Conformance::EntryKind::Program) machine.AddProgram(path, Sim::Program::EndsAfter(0));
        else if (entry.kind == Conformance::EntryKind::Text) machine.AddFile(path, "text");
        else machine.AddFolder(path);
    }
}
