/* A job that opens an installer and goes on working: starts a command line, then sleeps and exits.
 *
 *   slowjob.exe <sleep ms> <command line>
 * starts <command line> (everything after the sleep time, as it stands) without waiting for it,
 * sleeps <sleep ms> and exits. With the installer helper as the command line it plays a job that
 * keeps running while its installer window is up, so that Quenmar.exe first waits for the job
 * itself and then for the installer's process.
 */
#include <stdlib.h>

#include "eventlog.h"

/* The text after the first blank-separated token of text, quoted or not, and the blanks after it. */
static char* SkipToken(char* text)
{
    if (*text == '"') {
        ++text;
        while (*text != '\0' && *text != '"') ++text;
        if (*text == '"') ++text;
    } else {
        while (*text != '\0' && *text != ' ' && *text != '\t') ++text;
    }
    while (*text == ' ' || *text == '\t') ++text;
    return text;
}

int HelperMain(const char* self)
{
    LogStarted(self);

    char line[2048];
    lstrcpynA(line, GetCommandLineA(), sizeof line);
    char* sleepText = SkipToken(line);
    const DWORD sleepMs = strtoul(sleepText, NULL, 10);
    char* started = SkipToken(sleepText);
    if (*started == '\0') {
        LogEvent("%s: usage: slowjob.exe <sleep ms> <command line>", self);
        return 2;
    }

    PROCESS_INFORMATION process;
    if (StartProgram(started, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        LogEvent("%s: could not start %s, error %lu", self, started, GetLastError());
    }
    Sleep(sleepMs);
    LogEvent("%s: ends", self);
    return 0;
}
