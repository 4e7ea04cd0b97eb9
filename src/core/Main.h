// TFormQuenmar: the program's one form. Constructing it does the program's whole job.
#pragma once

#include <cstdint>
#include <memory>

#include "Classes.h"
#include "Forms.h"
#include "Platform.h"

// What the prompts for one missing disc show (FindDisc). Every prompt has the caption; the first
// shows the request alone or already the not-found text; from the second on each shows
// "<missing file> not found.\n<request>", the file named after the drive root or alone.
struct DiscPrompt {
    enum class FirstPrompt { RequestAlone, NotFoundText };
    enum class MissingFile { AfterTheRoot, Alone };

    const char* caption;
    AnsiString request;
    FirstPrompt first;
    MissingFile missingFile;
};

class TFormQuenmar : public TForm {
public:
    static constexpr int MaxJobs = 20;
    // No disc set comes near this; a larger CDCount counts as this many.
    static constexpr int MaxDiscs = 100;

    // Runs the whole sequence: first registry script, the mode chosen by Path.ini beside the
    // executable, second registry script, end request.
    explicit TFormQuenmar(TApplication* Owner);

    // The job table: entries 1 to JobCount are valid, slot 0 is never used.
    char JobCommand[MaxJobs + 1][256];
    char JobTitle[MaxJobs + 1][32];
    std::int32_t JobTime[MaxJobs + 1];
    std::int32_t JobCount;
    // One item per disc of the recovery set, index 0 for disc 1; made by RecoverFromDiscs.
    std::unique_ptr<TStringList> SetupList;
    std::unique_ptr<TStringList> MessageList;

    // Fills the job table from C:\sysprep\path.ini for the default user's language.
    std::int32_t ReadJobList();
    // Runs one job, then waits for the installer window it opened, if any, to go with its process.
    void RunJob(const char* command, const char* titleFragment, std::uint32_t timeMs);
    // The disc recovery mode.
    void RecoverFromDiscs();
    void InstallDefaultDisc(int i);
    void InstallCustomDisc(int i);

private:
    void ReadLocaleKey(char* localeKey, std::size_t size);
    // Looks for file on the optical drives and, while it is missing, asks for the disc: the first
    // optical drive's tray opens and a warning owned by the form shows the prompt; OK closes the
    // tray and looks again. Returns true with root set to the drive that holds the file; false
    // with root empty when there is no optical drive, or with the first drive's root after Cancel.
    bool FindDisc(const AnsiString& file, const DiscPrompt& prompt, AnsiString& root);

    // The designator of the tray this program opened for a prompt, until a search has closed it
    // and given the drive time to read the disc laid in; empty when there is none.
    AnsiString OpenedTray;
};

extern TFormQuenmar* FormQuenmar;
