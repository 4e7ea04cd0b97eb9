/* Times one run of Quenmar.exe from its start to its exit, starting it as a first-logon command would.
 *
 *   stopwatch.exe        (no arguments; it stands beside the Quenmar.exe it starts)
 * Starts "<own folder>\Quenmar.exe" with CreateProcessA, waits for it, and writes
 * "<own path>.result":
 *     wall_us=<microseconds from just before CreateProcessA to the end of the wait>
 *     exit=<Quenmar.exe's exit code>
 * It logs "stopwatch: starts Quenmar.exe" and "stopwatch: Quenmar.exe ended" to the event log of
 * the end-to-end helpers, so that the benchmark can set the helpers' events against the run.
 *
 * Around the run it hands over to the benchmark script through empty files beside itself: it
 * creates ".ready" and waits for ".go" before starting Quenmar.exe, and creates ".done" and waits
 * for ".ack" after it ended, so that the script can read the wineserver's CPU time at exactly those
 * two moments. Without an answer within 10 s it goes on alone. Before ".ready" it gives the Wine
 * session 2 s to finish starting its own services, whose work would otherwise land in the run.
 */
#include <stdio.h>

#include "eventlog.h"

static void Touch(const char* self, const char* suffix)
{
    char path[MAX_PATH + 16];
    snprintf(path, sizeof path, "%s%s", self, suffix);
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

static void AwaitFile(const char* self, const char* suffix)
{
    char path[MAX_PATH + 16];
    snprintf(path, sizeof path, "%s%s", self, suffix);
    for (int i = 0; i < 1000 && GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(10);
}

int HelperMain(const char* self)
{
    char folder[MAX_PATH] = "";
    lstrcpynA(folder, self, sizeof folder);
    char* lastBackslash = strrchr(folder, '\\');
    if (lastBackslash != NULL) lastBackslash[1] = '\0';
    char command[MAX_PATH + 32];
    snprintf(command, sizeof command, "\"%sQuenmar.exe\"", folder);

    Sleep(2000);
    Touch(self, ".ready");
    AwaitFile(self, ".go");

    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    PROCESS_INFORMATION process;
    LogEvent("stopwatch: starts Quenmar.exe");
    QueryPerformanceCounter(&start);
    DWORD exitCode = 255;
    if (StartProgram(command, &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        QueryPerformanceCounter(&end);
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        LogEvent("stopwatch: Quenmar.exe ended");
    } else {
        QueryPerformanceCounter(&end);
        LogEvent("stopwatch: could not start %s, error %lu", command, GetLastError());
    }
    const long long wallUs = (end.QuadPart - start.QuadPart) * 1000000LL / frequency.QuadPart;

    char resultPath[MAX_PATH + 16];
    snprintf(resultPath, sizeof resultPath, "%s.result", self);
    FILE* result = fopen(resultPath, "w");
    if (result != NULL) {
        fprintf(result, "wall_us=%lld\nexit=%lu\n", wallUs, (unsigned long)exitCode);
        fclose(result);
    }
    Touch(self, ".done");
    AwaitFile(self, ".ack");
    return 0;
}
