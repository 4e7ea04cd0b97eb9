// The program's entry sequence, shared by WinMain and the tests.
#pragma once

// Sets up the application with its main form hidden, creates TFormQuenmar (which does the whole
// job), runs the message loop and shows any platform exception that escaped. Always returns 0.
int RunQuenmar();
