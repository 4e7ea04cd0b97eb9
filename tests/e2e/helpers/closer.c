/* A setup program that asks the window of the program that started it to close, as some setups do.
 *
 * Logs how it was started, finds the top-level window captioned "FormQuenmar" that belongs to the
 * process that started it, posts WM_CLOSE to it and sends it WM_SYSCOMMAND with SC_CLOSE (what
 * taskkill without /f and the system menu's Close do), waits a second so that the posted message
 * is handled while its starter still waits for it, logs whether the window is still there, and
 * exits.
 */
#include "eventlog.h"

int HelperMain(const char* self)
{
    LogStarted(self);

    const HWND form = StarterForm();
    if (form == NULL) {
        LogEvent("closer: no window \"FormQuenmar\" of the process that started it");
    } else {
        if (PostMessageA(form, WM_CLOSE, 0, 0)) LogEvent("closer: posted WM_CLOSE to \"FormQuenmar\"");
        else LogEvent("closer: posting WM_CLOSE failed with error %lu", GetLastError());
        DWORD_PTR result = 0;
        if (SendMessageTimeoutA(form, WM_SYSCOMMAND, SC_CLOSE, 0, SMTO_NORMAL, 10000, &result)) {
            LogEvent("closer: sent WM_SYSCOMMAND SC_CLOSE to \"FormQuenmar\"");
        } else {
            LogEvent("closer: sending WM_SYSCOMMAND SC_CLOSE failed with error %lu", GetLastError());
        }
        Sleep(1000);
        LogEvent(IsWindow(form) ? "closer: \"FormQuenmar\" is still there" : "closer: \"FormQuenmar\" is gone");
    }
    LogEvent("%s: ends", self);
    return 0;
}
