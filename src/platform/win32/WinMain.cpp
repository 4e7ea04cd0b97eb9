// Quenmar.exe's entry point: hands over to the entry sequence at once.
//
// Win32 only. The program reads no command line and has no use for the instance handles or the
// show mode, so none of the four arguments is looked at.
#include "WindowsHeader.h"

#include "Quenmar.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return RunQuenmar();
}
