/* A setup program that asks the window of the program that started it to show, as some setups do
 * with the windows they find (to bring a program forward, or to restore what looks minimised).
 *
 * Logs how it was started, finds the top-level window captioned "FormQuenmar" that belongs to the
 * process that started it and asks it to show every way another program can: WM_SYSCOMMAND with
 * SC_RESTORE (sent and posted), SC_MAXIMIZE and SC_MINIMIZE then SC_RESTORE, ShowWindow with
 * SW_SHOW and SW_SHOWMAXIMIZED, and SetWindowPos with SWP_SHOWWINDOW. After each it logs whether
 * the window is visible; it waits a second so that the posted request is handled while its
 * starter still waits for it, logs the visibility once more, and exits.
 */
#include "eventlog.h"

static void LogVisibility(HWND form, const char* request)
{
    LogEvent("shower: %s: IsWindowVisible %d", request, IsWindowVisible(form) ? 1 : 0);
}

static void SendCommand(HWND form, WPARAM command, const char* name)
{
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(form, WM_SYSCOMMAND, command, 0, SMTO_NORMAL, 10000, &result)) {
        LogEvent("shower: sending WM_SYSCOMMAND %s failed with error %lu", name, GetLastError());
    }
    char request[64];
    snprintf(request, sizeof request, "sent WM_SYSCOMMAND %s", name);
    LogVisibility(form, request);
}

int HelperMain(const char* self)
{
    LogStarted(self);

    HWND form = StarterForm();
    if (form == NULL) {
        LogEvent("shower: no window \"FormQuenmar\" of the process that started it");
    } else {
        LogVisibility(form, "before");
        SendCommand(form, SC_RESTORE, "SC_RESTORE");
        SendCommand(form, SC_MAXIMIZE, "SC_MAXIMIZE");
        SendCommand(form, SC_MINIMIZE, "SC_MINIMIZE");
        SendCommand(form, SC_RESTORE, "SC_RESTORE");
        /* ShowWindow and SetWindowPos on another process's window return once its thread has
           carried them out. */
        ShowWindow(form, SW_SHOW);
        LogVisibility(form, "ShowWindow SW_SHOW");
        ShowWindow(form, SW_SHOWMAXIMIZED);
        LogVisibility(form, "ShowWindow SW_SHOWMAXIMIZED");
        SetWindowPos(form, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        LogVisibility(form, "SetWindowPos SWP_SHOWWINDOW");
        if (!PostMessageA(form, WM_SYSCOMMAND, SC_RESTORE, 0)) {
            LogEvent("shower: posting WM_SYSCOMMAND SC_RESTORE failed with error %lu", GetLastError());
        }
        Sleep(1000);
        LogVisibility(form, "a second after posting WM_SYSCOMMAND SC_RESTORE");
    }
    LogEvent("%s: ends", self);
    return 0;
}
