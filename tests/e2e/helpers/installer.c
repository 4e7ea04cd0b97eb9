/* A stand-in for an installer: a job whose installer window outlives the job's own process.
 *
 *   installer.exe "<window title>" <hold ms> <linger ms> [<delay ms>]
 * logs how it was started, waits <delay ms> (none unless given), starts a copy of itself that opens
 * a top-level window of the class "InstallShield_Win" with that title, waits until the window is
 * there, and exits at once. The copy keeps the window for <hold ms>, closes it, lives on for
 * <linger ms> and exits. Every step is logged, so a check can see that the next job began only
 * after the installer's process ended.
 */
#include <stdlib.h>

#include "eventlog.h"

static const char WindowClass[] = "InstallShield_Win";

/* Keeps the window's messages flowing until the time is up, as a live installer would. */
static void PumpMessagesFor(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds) return;
        MsgWaitForMultipleObjects(0, NULL, FALSE, milliseconds - elapsed, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}

static int RunInstallerWindow(const char* title, DWORD holdMs, DWORD lingerMs, const char* readyEvent)
{
    WNDCLASSA windowClass = {0};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.lpszClassName = WindowClass;
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, WindowClass, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 200,
                                  NULL, NULL, windowClass.hInstance, NULL);
    if (window == NULL) {
        LogEvent("installer \"%s\": CreateWindowEx failed with error %lu", title, GetLastError());
    } else {
        LogEvent("installer \"%s\": window opened", title);
    }

    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, readyEvent);
    if (ready != NULL) {
        SetEvent(ready);
        CloseHandle(ready);
    }

    if (window != NULL) {
        PumpMessagesFor(holdMs);
        DestroyWindow(window);
        LogEvent("installer \"%s\": window closed", title);
    }
    Sleep(lingerMs);
    LogEvent("installer \"%s\": process ends", title);
    return 0;
}

static int RunJob(const char* self, const char* title, const char* holdMs, const char* lingerMs, DWORD delayMs)
{
    Sleep(delayMs);
    char readyEvent[64];
    snprintf(readyEvent, sizeof readyEvent, "QuenmarE2EInstallerReady%lu", GetCurrentProcessId());
    HANDLE ready = CreateEventA(NULL, TRUE, FALSE, readyEvent);

    char commandLine[1024];
    snprintf(commandLine, sizeof commandLine, "\"%s\" --window \"%s\" %s %s %s", self, title, holdMs, lingerMs,
             readyEvent);
    PROCESS_INFORMATION started;
    if (StartProgram(commandLine, &started)) {
        CloseHandle(started.hThread);
        // The job ends only once its window exists, so the watch that follows cannot miss it.
        HANDLE waits[2] = {ready, started.hProcess};
        WaitForMultipleObjects(2, waits, FALSE, 10000);
        CloseHandle(started.hProcess);
    } else {
        LogEvent("%s: could not start its installer window, error %lu", self, GetLastError());
    }
    if (ready != NULL) CloseHandle(ready);
    LogEvent("%s: ends", self);
    return 0;
}

int HelperMain(const char* self)
{
    if (__argc == 6 && strcmp(__argv[1], "--window") == 0) {
        return RunInstallerWindow(__argv[2], strtoul(__argv[3], NULL, 10), strtoul(__argv[4], NULL, 10), __argv[5]);
    }
    LogStarted(self);
    if (__argc != 4 && __argc != 5) {
        LogEvent("%s: usage: installer.exe \"<window title>\" <hold ms> <linger ms> [<delay ms>]", self);
        return 2;
    }
    return RunJob(self, __argv[1], __argv[2], __argv[3], __argc == 5 ? strtoul(__argv[4], NULL, 10) : 0);
}
