/* A setup program that asks the program that started it to quit, as a setup that ends the
 * programs left running does.
 *
 * Logs how it was started, posts WM_QUIT with PostThreadMessage to every thread of the process
 * that started it, logs whether one took it, waits a second so that the quit reaches its starter
 * while that still waits for it, and exits.
 */
#include "eventlog.h"

#include <tlhelp32.h>

int HelperMain(const char* self)
{
    LogStarted(self);

    const DWORD starter = StarterProcessId();
    int posted = 0;
    HANDLE snapshot = starter != 0 ? CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0) : INVALID_HANDLE_VALUE;
    if (snapshot != INVALID_HANDLE_VALUE) {
        THREADENTRY32 entry;
        entry.dwSize = sizeof entry;
        for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
            /* A thread without a message queue refuses the message; the starter's one with its
               window takes it. */
            if (entry.th32OwnerProcessID == starter && PostThreadMessageA(entry.th32ThreadID, WM_QUIT, 0, 0)) ++posted;
        }
        CloseHandle(snapshot);
    }
    if (posted > 0) LogEvent("quitter: posted WM_QUIT to the process that started it");
    else LogEvent("quitter: no thread of the process that started it took WM_QUIT (error %lu)", GetLastError());
    Sleep(1000);
    LogEvent("%s: ends", self);
    return 0;
}
