/* A stand-in for any program Quenmar.exe starts: logs how it was started, then sleeps and exits.
 *
 * Copies of it play the disc's setup program, the installer tool and custom setups. It logs its
 * exact command line and the file that really ran, sleeps (300 ms unless told otherwise, so that a
 * caller that does not wait would start the next program before this one's "ends" line), and exits.
 * A sidecar file "<own path>.cfg" may change that:
 *     [recorder]
 *     start1=<command line>     programs it runs first, one after another, each until it ends
 *     start2=...                (start1, start2 and so on, up to the first key missing)
 *     sleep=<milliseconds>      -1 sleeps for ever: a program that hangs
 *     exit=<exit code>
 */
#include "eventlog.h"

int HelperMain(const char* self)
{
    LogStarted(self);

    char config[MAX_PATH + 8];
    snprintf(config, sizeof config, "%s.cfg", self);
    for (int i = 1;; ++i) {
        char key[16];
        snprintf(key, sizeof key, "start%d", i);
        char started[1024] = "";
        if (GetPrivateProfileStringA("recorder", key, "", started, sizeof started, config) == 0) break;
        PROCESS_INFORMATION process;
        if (!StartProgram(started, &process)) {
            LogEvent("%s: could not start %s, error %lu", self, started, GetLastError());
            continue;
        }
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    // GetPrivateProfileIntA gives -1 as 0xFFFFFFFF, which is INFINITE to Sleep.
    const UINT sleepMs = GetPrivateProfileIntA("recorder", "sleep", 300, config);
    const UINT exitCode = GetPrivateProfileIntA("recorder", "exit", 0, config);

    Sleep(sleepMs);
    if (exitCode != 0) LogEvent("%s: ends with exit code %u", self, exitCode);
    else LogEvent("%s: ends", self);
    return (int)exitCode;
}
