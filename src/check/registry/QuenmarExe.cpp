// Where Quenmar.exe lies in what was given and what lies around it (the registry scripts, the
// registry editor, the Path.ini beside it), and the checks of it: QC309 and QC310.
#include "QuenmarExe.h"

#include <memory>

#include "DiscChecks.h"
#include "Facts.h"
#include "FindingSink.h"
#include "Paths.h"
#include "ProgramFacts.h"
#include "RegScriptChecks.h"

namespace Check {

std::vector<Finding> CheckQuenmarExe(const std::string& shown, const std::string& exePath, HostKind exeKind,
                                     bool pathIniBeside, bool jobsChecked)
{
    std::vector<Finding> findings;
    FindingSink sink(findings, shown);
    if (exeKind != HostKind::File) {
        sink.Add(Code::QC310, 0, exePath + " is not in the image",
                 "give --exe the Windows path where the image holds Quenmar.exe");
    }
    // The mode is chosen by the Path.ini beside the executable, not by what was checked: a check
    // of the other mode's files checks files Quenmar never reads.
    const std::string beside = Sim::JoinPath(Sim::FolderOf(exePath), Facts::ModeFile);
    if (jobsChecked && !pathIniBeside) {
        sink.Add(Code::QC309, 0,
                 "no " + beside + ": Quenmar.exe at " + exePath + " runs the disc recovery mode and never reads the "
                 "job list",
                 "put a file Path.ini (any content) beside Quenmar.exe, or give --exe where Quenmar.exe lies");
    } else if (!jobsChecked && pathIniBeside) {
        sink.Add(Code::QC309, 0,
                 beside + " stands beside Quenmar.exe at " + exePath +
                     ": it runs the job-list mode and never asks for a disc",
                 "run Quenmar.exe for the discs from a folder without Path.ini (the job list's path.ini in "
                 "C:\\sysprep counts as one), or give --exe where it lies");
    }
    return findings;
}

Surroundings LookAround(const HostImage& image, const std::string& exePath, bool exeNamed, bool jobList,
                        std::vector<Finding>& findings)
{
    Surroundings around;
    around.scriptsChecked = true;
    around.exePath = exePath;
    for (const std::string& windowsPath : RegistryScriptPaths()) {
        ScriptOnHost script;
        script.windowsPath = windowsPath;
        const std::optional<HostEntry> entry = image.Look(windowsPath);
        const std::string name = Sim::FileNameOf(windowsPath);
        std::string where = image.SysprepHostPath();
        if (!where.empty() && where.back() != '/') where += '/';
        script.shown = entry && entry->kind != HostKind::Missing ? entry->hostPath : where + name;
        script.folder = image.SysprepHostPath();
        if (entry) script.kind = entry->kind;
        ScriptFile file{windowsPath, script.shown, nullptr, nullptr, script.kind == HostKind::Folder};
        std::vector<Finding> found;
        if (script.kind == HostKind::File || script.kind == HostKind::Other) {
            FileBytes bytes = image.Read(*entry, MaxFileBytes);
            if (!bytes.ok) throw UnreadableInput{bytes.error};
            // Read once for the checks and every dry run, which share the script's text with the
            // record of the files read.
            auto read = std::make_shared<Sim::RegScript::ReadOnce>();
            file.empty = bytes.Bytes().find_first_not_of(" \t\r\n") == std::string::npos;
            read->script = Sim::RegScript::Read(bytes.shared);
            bytes = FileBytes();
            read->summary = Sim::RegScript::Summarize(read->script);
            found = CheckRegistryScript(script, file.empty, read->script);
            file.forLocale = ForLocale(*read);
            file.read = std::move(read);
        } else {
            found = CheckRegistryScript(script);
        }
        findings.insert(findings.end(), found.begin(), found.end());
        around.scripts.push_back(std::move(file));
    }
    if (image.WholeImage()) {
        const std::optional<HostEntry> regedit = image.Look(Facts::RegistryEditorPath);
        around.regeditPresent = regedit && regedit->kind == HostKind::File;
    }
    const std::string folder = Sim::FolderOf(exePath);
    const std::optional<HostEntry> exe = image.Look(exePath);
    const std::optional<HostEntry> modeFile = image.Look(Sim::JoinPath(folder, Facts::ModeFile));
    if (!exe || !modeFile) {
        throw UnreadableInput{exePath + " lies outside " + image.SysprepHostPath() + ": give --image ROOT to look it up"};
    }
    // SearchPathA finds a folder of that name as well as a file; in the job-list check the job
    // list itself stands beside the default Quenmar.exe.
    const bool besideJobList = jobList && Sim::SameName(folder, JobListFolder());
    around.pathIniBesideExe = modeFile->kind != HostKind::Missing || besideJobList;
    const std::string shown = exe->kind != HostKind::Missing ? exe->hostPath : image.SysprepHostPath();
    // Whether the named Quenmar.exe is there is looked at only in a whole image: a sysprep folder
    // given alone does not say where the image holds it.
    std::vector<Finding> found = CheckQuenmarExe(shown, exePath, image.WholeImage() && exeNamed ? exe->kind : HostKind::File,
                                                 around.pathIniBesideExe, jobList);
    findings.insert(findings.end(), found.begin(), found.end());
    return around;
}

}  // namespace Check
