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
            // A late registry editor keeps what it read, to apply it before the program's next step.
            std::shared_ptr<const RegScript::Script> script;
            if (entry->regScript) {
                import.format = entry->regScript->script.format;
                import.summary = entry->regScript->summary;
                script = std::shared_ptr<const RegScript::Script>(entry->regScript, &entry->regScript->script);
            } else {
                // A file of a source is read from it the first time.
                const FileContent* content = ContentOf(file);
                auto read = std::make_shared<RegScript::Script>(
                    RegScript::Read(content != nullptr ? content->Bytes() : std::string()));
                import.format = read->format;
                import.summary = RegScript::Summarize(*read);
                script = std::move(read);
            }
            if (registryEditorLate) {
                importsPending.push_back(std::move(script));
            } else {
                RegScript::Apply(*script, registry);
                importsLanded.push_back(std::move(script));
            }
        }
        registryImports.push_back(import);
    }
}

void State::LandImports()
{
    if (importsPending.empty()) return;
    std::vector<std::shared_ptr<const RegScript::Script>> pending;
    pending.swap(importsPending);
    for (std::shared_ptr<const RegScript::Script>& script : pending) {
        RegScript::Apply(*script, registry);
        importsLanded.push_back(std::move(script));
    }
}

}  // namespace Sim
