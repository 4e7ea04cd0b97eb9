// Where a simulated volume finds the files it was not given one by one: a source put behind a
// drive or a disc ("drive C: is this folder of the host", "this disc is that folder", "this drive
// is image 1 of that WIM file"). The machine asks it only when a path misses, each path at most
// once, and reads a file's bytes only when the program reads the file.
#pragma once

#include <memory>
#include <string>

namespace Sim {

// What a source says stands at a path. Unknown: the source holds no answer for it (a path outside
// what the tool was given); the machine takes it as missing, except that a program that can only
// lie there is taken to start, the worst case for what follows.
enum class SourceKind { Missing, Folder, File, Unknown };

class FileSource {
public:
    virtual ~FileSource() = default;
    // What stands at `below`: a path below the source's root as the program wrote it (after the
    // drive: "\\sysprep\\apps\\setup.exe."), which the source reads as Windows does, in its code
    // page (Sim::BelowRoot for single-byte text); "" or "\\" for the root itself.
    virtual SourceKind KindAt(const std::string& below) = 0;
    // The bytes of the file at `below`, which KindAt called a file. A source that cannot read it
    // throws, naming the file: the machine never takes a failed read for an empty file. The bytes
    // are shared, not copied, with whoever else holds them (the checks read the same file).
    virtual std::shared_ptr<const std::string> Read(const std::string& below) = 0;
};

}  // namespace Sim
