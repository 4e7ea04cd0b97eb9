/* The entry, the start of a program and the event log that the helper programs share. */
#include "eventlog.h"

#include <stdarg.h>

#include <tlhelp32.h>

/* The log's path: %E2E_LOG% (which Quenmar.exe passes on to what it starts), else a fixed path. */
static void EventLogPath(char* path, DWORD size)
{
    DWORD length = GetEnvironmentVariableA("E2E_LOG", path, size);
    if (length == 0 || length >= size) lstrcpynA(path, "C:\\e2e\\events.log", (int)size);
}

/* Writes text into out (size bytes, always terminated) with line breaks and tabs spelt as \n, \r
   and \t, so that a message box text stays on one log line. */
void EscapeText(const char* text, char* out, size_t size)
{
    size_t used = 0;
    for (; *text != '\0' && used + 3 < size; ++text) {
        const char* spelt = *text == '\n' ? "\\n" : *text == '\r' ? "\\r" : *text == '\t' ? "\\t" : NULL;
        if (spelt) {
            out[used++] = spelt[0];
            out[used++] = spelt[1];
        } else {
            out[used++] = *text;
        }
    }
    out[used] = '\0';
}

/* Appends "<tick> <formatted text>\n" with one write, so that lines of programs running at the
   same time never mix. The tick (GetTickCount, shared by all processes) is for people reading the
   log; the checks drop it. Opening is retried because another helper may hold the file for a
   moment. */
void LogEvent(const char* format, ...)
{
    char line[4096];
    int used = snprintf(line, sizeof line, "%010lu ", (unsigned long)GetTickCount());
    va_list args;
    va_start(args, format);
    int added = vsnprintf(line + used, sizeof line - (size_t)used - 1, format, args);
    va_end(args);
    if (added < 0) added = 0;
    used += added;
    if (used > (int)sizeof line - 2) used = (int)sizeof line - 2;
    line[used++] = '\n';
    line[used] = '\0';

    char path[MAX_PATH];
    EventLogPath(path, sizeof path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(file, line, (DWORD)used, &written, NULL);
            CloseHandle(file);
            return;
        }
        Sleep(20);
    }
}

BOOL StartProgram(char* commandLine, PROCESS_INFORMATION* started)
{
    STARTUPINFOA startup = {0};
    startup.cb = sizeof startup;
    ZeroMemory(started, sizeof *started);
    return CreateProcessA(NULL, commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, started);
}

void LogStarted(const char* self)
{
    LogEvent("%s: started as %s", self, GetCommandLineA());
}

DWORD StarterProcessId(void)
{
    const DWORD self = GetCurrentProcessId();
    DWORD parent = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (entry.th32ProcessID == self) {
            parent = entry.th32ParentProcessID;
            break;
        }
    }
    CloseHandle(snapshot);
    return parent;
}

/* The same opening for every helper: no use for WinMain's arguments (the C run-time's __argc and
   __argv are easier to read), and the program's own path, which names it in the log and finds
   the files beside it. */
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;

    char self[MAX_PATH] = "";
    GetModuleFileNameA(NULL, self, sizeof self);
    return HelperMain(self);
}

typedef struct {
    DWORD processId;
    HWND found;
} FormSearch;

static BOOL CALLBACK VisitStarterWindow(HWND window, LPARAM context)
{
    FormSearch* search = (FormSearch*)context;
    char caption[64] = "";
    GetWindowTextA(window, caption, sizeof caption);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (strcmp(caption, "FormQuenmar") != 0 || owner != search->processId) return TRUE;
    search->found = window;
    return FALSE;
}

HWND StarterForm(void)
{
    FormSearch search = {StarterProcessId(), NULL};
    EnumWindows(VisitStarterWindow, (LPARAM)&search);
    return search.found;
}
