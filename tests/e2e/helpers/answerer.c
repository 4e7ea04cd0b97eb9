/* Plays the user at the machine: reads and logs every message box that appears, answers it from a script.
 *
 *   answerer.exe <script file> <disc folder>
 * Polls the top-level windows for message boxes (class "#32770"). For each one it logs the caption,
 * the owner's caption, the message and the buttons, then takes the script's next line:
 *     OK | CANCEL [from=to ...]
 *     CANCEL-THEN-QUIT     answers Cancel and posts WM_QUIT to the box's thread right behind it,
 *                          as a setup that ends the programs left running might at that moment
 *     END-SESSION          answers nothing: ends the session (wineboot --end-session), as the
 *                          person who logs off with the prompt up does, and waits for that
 * Each from=to renames a folder below <disc folder> (a Z:\ path) before the answer is given; the
 * test mounts such folders as drives, so renaming is how a disc is taken out and another put in.
 * A box with no script line left is answered CANCEL and logged as unscripted. The answerer ends
 * once "<script file>.done" exists (the run script creates it when Quenmar.exe has ended) or after
 * three minutes, logging any script lines left unused.
 */
#include <stdlib.h>

#include "eventlog.h"

enum { MaxLines = 32, MaxSeen = 64, LineSize = 1024 };

typedef struct {
    HWND found;
    HWND seen[MaxSeen];
    int seenCount;
} BoxSearch;

static BOOL CALLBACK VisitWindow(HWND window, LPARAM context)
{
    BoxSearch* search = (BoxSearch*)context;
    char className[64] = "";
    GetClassNameA(window, className, sizeof className);
    // A box becomes visible only after its buttons and text are in place.
    if (strcmp(className, "#32770") != 0 || !IsWindowVisible(window)) return TRUE;
    for (int i = 0; i < search->seenCount; ++i) {
        if (search->seen[i] == window) return TRUE;
    }
    search->found = window;
    return FALSE;
}

static int FileExists(const char* path)
{
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

static void Describe(HWND box)
{
    char caption[512] = "";
    GetWindowTextA(box, caption, sizeof caption);
    char text[2048] = "";
    HWND message = GetDlgItem(box, 0xFFFF);
    if (message != NULL) GetWindowTextA(message, text, sizeof text);
    char escaped[4096];
    EscapeText(text, escaped, sizeof escaped);

    char buttons[32] = "";
    if (GetDlgItem(box, IDOK) != NULL) strcat(buttons, "OK");
    if (GetDlgItem(box, IDCANCEL) != NULL) strcat(buttons, buttons[0] != '\0' ? " Cancel" : "Cancel");

    // The owner by its caption only: its window class is the program's own business.
    char owner[300] = "no owner";
    HWND ownerWindow = GetWindow(box, GW_OWNER);
    if (ownerWindow != NULL) {
        char ownerCaption[256] = "";
        GetWindowTextA(ownerWindow, ownerCaption, sizeof ownerCaption);
        snprintf(owner, sizeof owner, "owned by \"%s\"", ownerCaption);
    }
    LogEvent("box \"%s\" %s: %s [%s]", caption, owner, escaped, buttons);
}

/* What a script line does besides the answer's button. */
enum { JustAnswer, QuitBehindTheAnswer, EndTheSession };

/* Ends the session as logging off does: Wine's wineboot sends WM_QUERYENDSESSION and WM_ENDSESSION
   to every window and then ends the programs that own them. This program owns none. */
static void EndSession(void)
{
    char commandLine[] = "wineboot.exe --end-session";
    PROCESS_INFORMATION started;
    if (!StartProgram(commandLine, &started)) {
        LogEvent("answerer: cannot start wineboot (error %lu)", GetLastError());
        return;
    }
    WaitForSingleObject(started.hProcess, 60000);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
}

/* Carries out the renames of one script line; returns the answer's button id, and in *action
   what else the line asks for. */
static int FollowLine(char* line, const char* discFolder, int* action)
{
    char* answer = strtok(line, " \t\r\n");
    *action = JustAnswer;
    if (answer != NULL && strcmp(answer, "END-SESSION") == 0) {
        *action = EndTheSession;
        LogEvent("answer END-SESSION: wineboot --end-session");
        return 0;
    }
    if (answer != NULL && strcmp(answer, "CANCEL-THEN-QUIT") == 0) {
        *action = QuitBehindTheAnswer;
        LogEvent("answer CANCEL, WM_QUIT posted to its thread right behind it");
        return IDCANCEL;
    }
    int id = answer != NULL && strcmp(answer, "OK") == 0 ? IDOK : IDCANCEL;
    if (answer == NULL || (id == IDCANCEL && strcmp(answer, "CANCEL") != 0)) {
        LogEvent("answerer: bad script line, answering CANCEL");
        return IDCANCEL;
    }
    char done[LineSize] = "";
    for (char* rename = strtok(NULL, " \t\r\n"); rename != NULL; rename = strtok(NULL, " \t\r\n")) {
        char* to = strchr(rename, '=');
        if (to == NULL) {
            LogEvent("answerer: bad rename \"%s\"", rename);
            continue;
        }
        *to++ = '\0';
        char fromPath[MAX_PATH];
        char toPath[MAX_PATH];
        snprintf(fromPath, sizeof fromPath, "%s\\%s", discFolder, rename);
        snprintf(toPath, sizeof toPath, "%s\\%s", discFolder, to);
        if (!MoveFileA(fromPath, toPath)) {
            LogEvent("answerer: MoveFile %s to %s failed with error %lu", fromPath, toPath, GetLastError());
        }
        size_t used = strlen(done);
        snprintf(done + used, sizeof done - used, " %s=%s", rename, to);
    }
    if (done[0] != '\0') LogEvent("answer %s after renaming%s", answer, done);
    else LogEvent("answer %s", answer);
    return id;
}

int HelperMain(const char* self)
{
    (void)self;
    if (__argc != 3) {
        LogEvent("answerer: usage: answerer.exe <script file> <disc folder>");
        return 2;
    }
    const char* scriptPath = __argv[1];
    const char* discFolder = __argv[2];

    static char lines[MaxLines][LineSize];
    int lineCount = 0;
    FILE* script = fopen(scriptPath, "r");
    if (script != NULL) {
        while (lineCount < MaxLines && fgets(lines[lineCount], LineSize, script) != NULL) {
            if (strspn(lines[lineCount], " \t\r\n") != strlen(lines[lineCount])) ++lineCount;
        }
        fclose(script);
    } else {
        LogEvent("answerer: cannot read %s", scriptPath);
    }
    char donePath[MAX_PATH];
    snprintf(donePath, sizeof donePath, "%s.done", scriptPath);

    BoxSearch search = {0};
    int next = 0;
    const DWORD start = GetTickCount();
    while (!FileExists(donePath) && GetTickCount() - start < 180000) {
        search.found = NULL;
        EnumWindows(VisitWindow, (LPARAM)&search);
        HWND box = search.found;
        if (box == NULL) {
            Sleep(50);
            continue;
        }
        if (search.seenCount < MaxSeen) search.seen[search.seenCount++] = box;

        Describe(box);
        int id = IDCANCEL;
        int action = JustAnswer;
        if (next < lineCount) {
            id = FollowLine(lines[next++], discFolder, &action);
        } else {
            LogEvent("answer CANCEL (unscripted box)");
        }
        if (action == EndTheSession) {
            EndSession();
            continue;
        }
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(box, id));
        /* Posted to the box's thread after the answer, so the box's loop takes the answer first. */
        if (action == QuitBehindTheAnswer) PostThreadMessageA(GetWindowThreadProcessId(box, NULL), WM_QUIT, 0, 0);
        for (int wait = 0; wait < 100 && IsWindow(box); ++wait) Sleep(50);
    }
    for (; next < lineCount; ++next) {
        char escaped[LineSize * 2];
        EscapeText(lines[next], escaped, sizeof escaped);
        LogEvent("answerer: script line unused: %s", escaped);
    }
    return 0;
}
