/* A setup program that announces a changed environment, as many installers do, and waits for every window.
 *
 * Logs how it was started, sends WM_SETTINGCHANGE with "Environment" to HWND_BROADCAST with plain
 * SendMessageA, which returns only once every top-level window has handled it, hidden windows of
 * other programs included, and only then logs "ends" and exits. A program that starts it and
 * blocks on it without serving its own window's messages never sees it end.
 */
#include "eventlog.h"

int HelperMain(const char* self)
{
    LogStarted(self);
    SendMessageA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, (LPARAM) "Environment");
    LogEvent("%s: ends", self);
    return 0;
}
