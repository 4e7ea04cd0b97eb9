// The registry editor of the simulated machine: what "regedit /s FILE" does when the program
// starts it with WinExec.
#include <string>
#include <vector>

#include "Paths.h"
#include "RegScript.h"
#include "State.h"

namespace Sim {

namespace {

// The words after the program's name: blanks separate them, and quotes hold blanks in one.
std::vector<std::string> Arguments(const std::string& commandLine)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    bool first = true;
    while (i < commandLine.size()) {
        while (i < commandLine.size() && (commandLine[i] == ' ' || commandLine[i] == '\t')) ++i;
        if (i == commandLine.size()) break;
        std::string word;
        bool quoted = false;
        for (; i < commandLine.size() && (quoted || (commandLine[i] != ' ' && commandLine[i] != '\t')); ++i) {
            if (commandLine[i] == '"') quoted = !quoted;
            else word += commandLine[i];
        }
        if (!first) words.push_back(word);
        first = false;
    }
    return words;
}

}  // namespace

void State::RunRegistryEditor(const std::string& commandLine)
{
    bool silent = false;
    std::vector<std::string> files;
    for (const std::string& word : Arguments(commandLine)) {
        if (!word.empty() && (word[0] == '/' || word[0] == '-')) {
            if (SameName(word.substr(1), "s")) silent = true;
            else return;  // another task (an export, say): nothing is imported
        } else {
            files.push_back(word);
        }
    }
    if (!silent) {
        // It would ask the person at the machine first; the program always passes /s.
        Fault("regedit without /s would ask before it imports; not simulated: [" + commandLine + "]");
        return;
    }
    for (const std::string& file : files) {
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
                const RegScript::Script script =
                    RegScript::Read(entry->content ? entry->content->Bytes() : std::string());
                import.format = script.format;
                import.summary = RegScript::Summarize(script);
                RegScript::Apply(script, registry);
            }
        }
        registryImports.push_back(import);
    }
}

}  // namespace Sim
