/* What the helper programs of the end-to-end tests and the benchmark share: their entry, how they
   start programs, and the event log they append to, one line per event. */
#pragma once

#include <windows.h>

#include <stdio.h>
#include <string.h>

/* Writes text into out (size bytes, always terminated) with line breaks and tabs spelt as \n, \r
   and \t, so that a message box text stays on one log line. */
void EscapeText(const char* text, char* out, size_t size);

/* Appends "<tick> <formatted text>\n" to the log: %E2E_LOG% (which Quenmar.exe passes on to what
   it starts), else C:\e2e\events.log. */
void LogEvent(const char* format, ...) __attribute__((format(printf, 1, 2)));

/* Starts the command line as Quenmar.exe starts its programs: CreateProcessA with no application
   name and default settings. On failure started is all zeros and GetLastError says why. */
BOOL StartProgram(char* commandLine, PROCESS_INFORMATION* started);

/* Logs "<self>: started as <command line>", the first line of every program that Quenmar.exe starts. */
void LogStarted(const char* self);

/* The identifier of the process that started this one, 0 when it cannot be told. */
DWORD StarterProcessId(void);

/* The top-level window captioned "FormQuenmar" of the process that started this one; NULL when
   it has none. */
HWND StarterForm(void);

/* The helper program's own body, which each helper defines. The one WinMain of eventlog.c calls
   it with the full path of the helper's own file; the arguments are in __argc and __argv. */
int HelperMain(const char* self);
