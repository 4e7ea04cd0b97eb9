// TFormQuenmar: the program's one form. Constructing it does the program's whole job.
#pragma once

#include <cstdint>
#include <memory>

#include "Classes.h"
#include "Facts.h"
#include "Forms.h"
#include "Platform.h"

// What the prompts for one missing disc show (FindDisc): the facts of Facts::PromptFacts, with the
// request as the disc-set file gives it.
struct DiscPrompt {
    using FirstPrompt = Facts::FirstPrompt;
    using MissingFile = Facts::MissingFile;

    // The prompt of these facts; request stands in for the disc's MessageK where they give none.
    DiscPrompt(const Facts::PromptFacts& facts, const AnsiString& discRequest = AnsiString())
        : caption(facts.caption),
          request(facts.request != nullptr ? AnsiString(facts.request) : discRequest),
          first(facts.first),
          missingFile(facts.missingFile)
    {
    }

    const char* caption;
    AnsiString request;
    FirstPrompt first;
    MissingFile missingFile;
};

class TFormQuenmar : public TForm {
public:
    static constexpr int MaxJobs = Facts::MaxJobs;
    static constexpr int MaxDiscs = Facts::MaxDiscs;

    // Runs the whole sequence: first registry script, the mode chosen by Path.ini beside the
    // executable, second registry script, end request.
    explicit TFormQuenmar(TApplication* Owner);

    // The job table: entries 1 to JobCount are valid, slot 0 is never used.
    char JobCommand[MaxJobs + 1][Facts::CommandBuffer];
    char JobTitle[MaxJobs + 1][Facts::TitleBuffer];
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

protected:
    // The session ends while the form's window exists (at a prompt, or while a later disc's
    // programs run): the second registry script is started now, for the process will not get to
    // the end of the run.
    void SessionEnding() override;

private:
    // Starts the second registry script, once in a run: at the run's end, or at the session's.
    void StartLastRegistryScript();
    bool LastRegistryScriptStarted = false;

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
