// What Quenmar will do with the files, as the dry run on the simulated machine saw it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Check {

// One of the two registry imports that Quenmar starts with WinExec and does not wait for, as the
// dry run saw it.
// Whether an import is started before the mode or after it.
enum class ScriptWhen { Before, After };
// "before" or "after", as the reports write it.
inline const char* ScriptWhenName(ScriptWhen when) { return when == ScriptWhen::Before ? "before" : "after"; }

struct ScriptRun {
    ScriptWhen when = ScriptWhen::Before;
    std::string command;  // exactly as passed to WinExec
    std::string file;     // the script as found on the host; its Windows path when it is not there
    bool found = false;   // false: no such file (or a folder), and nothing is imported
    int values = 0;       // values set or deleted
    int keys = 0;         // the distinct keys they are in, with the keys made or deleted
    int skipped = 0;      // key and value lines the registry editor skips
    std::string nothing;  // why nothing at all is imported, when that is so ("not a registry script")
};

// The registry as a dry run left it, value by value (RegistryListing.h).
class RegistryListing;

struct JobStep {
    int job = 0;
    std::string command;  // exactly as passed to CreateProcessA
    std::string program;  // the file Windows runs; when not found, the first one it looks for
    std::optional<bool> found;  // none: it lies outside what was given and was not looked up
    std::string title;          // the title fragment as read
    std::optional<double> limitSeconds;  // the wait for the job's process; none: no limit
    unsigned watchSeconds = 0;           // the installer watch after it (0 when it never started)
    // For a program named relative to the current folder (.\setup.exe): the folder taken as the
    // current one, C:\sysprep; empty for any other.
    std::string currentFolder;
    // The job list's lines of the PathN, TitleN and TimeN keys that were read for it (those there):
    // a finding on one of them is about this job.
    std::vector<int> keyLines;
};

// Where a plan's locale came from: the image's default-user hive (its Locale value, or its lack of
// one), --locale, or one of the locales that the job list names (one without a tag among them).
enum class LocaleFrom { Image, Option, JobList };

struct JobPlan {
    std::string locale;   // as given
    LocaleFrom localeFrom = LocaleFrom::JobList;
    // With LocaleFrom::Image: false when the hive has no Locale value, and Quenmar takes 0409.
    bool imageHasLocale = true;
    std::string section;  // the section the jobs come from
    std::vector<JobStep> steps;
    std::optional<double> worstCaseSeconds;  // none: no upper bound
    std::string problem;  // why the run stopped early, when it did
    // The Quenmar.exe named has no Path.ini beside it: it runs the disc recovery mode and reads
    // no job list (steps is empty).
    bool discMode = false;
    std::vector<ScriptRun> scripts;
    std::shared_ptr<const RegistryListing> registry;  // every value when the run ended; null: not asked for
    std::string jobList;  // the job list's file as its findings name it
};

// How the person answered a prompt for a disc.
enum class PromptAnswer { Ok, Cancel };
// "OK" or "Cancel", as the reports write it.
inline const char* PromptAnswerName(PromptAnswer answer) { return answer == PromptAnswer::Ok ? "OK" : "Cancel"; }

struct DiscStep {
    enum class Kind { Command, Prompt, Error } kind = Kind::Command;
    int disc = 0;  // the disc of the set that Quenmar is at
    std::string command;
    std::string program;
    bool found = false;
    int fromDisc = 0;  // for a program started: the disc whose copy of it ran (0 when none started)
    std::string caption;
    std::string text;
    PromptAnswer answer = PromptAnswer::Cancel;  // for a prompt: OK with the disc put in, or Cancel
    int inserted = 0;    // for a prompt answered OK: the disc put in
};

// The image that --image named, as the JSON report describes it.
struct ImageFacts {
    std::string kind;  // "folder" or "wim"
    std::string path;  // the folder, or the WIM file
    int index = 0;     // a WIM's image; 0 for a folder
    std::string name;  // a WIM image's name
    std::vector<std::string> hivesRead;  // below the image's root, as Windows names them
    // The PATH that the program search used, from the image's SYSTEM hive; none: the default
    // (the executable's folder, the current one and the system folders only).
    std::optional<std::vector<std::string>> searchPath;
    std::string controlSet;  // the control set it came from
};

// Where the findings about one disc of the set are: its folder (as given) and the disc-set file's
// lines of its SetupK and MessageK keys (those there).
struct DiscSource {
    std::string folder;
    std::vector<int> keyLines;
};

struct DiscPlan {
    std::vector<DiscStep> steps;
    std::string problem;
    // The Quenmar.exe named has a Path.ini beside it: it runs the job-list mode and asks for no
    // disc (steps is empty).
    bool jobMode = false;
    std::vector<ScriptRun> scripts;
    std::shared_ptr<const RegistryListing> registry;
    std::string discSetFile;          // as its findings name it; empty when it is missing
    std::vector<DiscSource> sources;  // disc 1 first: each disc given or counted by the set
};

}  // namespace Check
