// The registry editor of the simulated machine: what "regedit /s FILE" does when the program
// starts it with WinExec.
#include <string>
#include <vector>

#include "Paths.h"
#include "RegScript.h"
#include "State.h"

namespace Sim {

void State::RunRegistryEditor(const std::string& commandLine)
{
    const RegScript::EditorCommand command = RegScript::ReadEditorCommand(commandLine);
    if (command.otherTask) return;  // an export, say: nothing is imported
    if (!command.silent) {
        // It would ask the person at the machine first; the program always passes /s.
        Fault("regedit without /s would ask before it imports; not simulated: [" + commandLine + "]");
        return;
    }
    for (const std::string& file : command.files) {
        Machine::RegistryImport import;
        import.file = file;
        const FileTree::Entry* entry = Lookup(file);
        if (entry != nullptr && !entry->folder) {
            import.found = true;
            if (entry->regScript) {
                import.format = entry->regScript->script.format;
                import.summary = entry->regScript->summary;
                RegScript::Apply(entry->regScript->script, registry);
            } else {
                // A file of a source is read from it the first time.
                const FileContent* content = ContentOf(file);
                const RegScript::Script script = RegScript::Read(content != nullptr ? content->Bytes() : std::string());
                import.format = script.format;
                import.summary = RegScript::Summarize(script);
                RegScript::Apply(script, registry);
            }
        }
        registryImports.push_back(import);
    }
}

}  // namespace Sim
