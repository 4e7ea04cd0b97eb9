/* The event log that the end-to-end helper programs share: one line per event, appended. */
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
