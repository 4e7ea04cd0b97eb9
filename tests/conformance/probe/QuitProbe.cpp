// The quit table on the real calls of the seam: a message box owned by the form window, or the
// seam's Sleep, meets a WM_QUIT posted the row's way; the box's result and whether it says the
// person answered, and RemoveQuitMessage tells whether one waits afterwards. A second thread plays the other program and the person while the box shows.
#include "WindowsHeader.h"

#include "ProbeRunners.h"

#include <string>

#include "Platform.h"
#include "ProbeSupport.h"
#include "QuitCases.h"

namespace Probe {

namespace {

using Conformance::QuitFrom;
using Conformance::QuitMeets;
using Conformance::QuitWhen;

constexpr char BoxCaption[] = "Quit probe";

struct Other {
    const Conformance::QuitCase* row;
    DWORD boxThread;
    HWND form;
};

BOOL CALLBACK FindVisibleBox(HWND window, LPARAM found)
{
    char className[16] = "";
    ::GetClassNameA(window, className, sizeof className);
    if (std::string(className) != "#32770" || !::IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

void PostQuit(const Other& other)
{
    if (other.row->from == QuitFrom::Thread) ::PostThreadMessageA(other.boxThread, WM_QUIT, 0, 0);
    else if (other.row->from == QuitFrom::FormWindow) ::PostMessageA(other.form, WM_QUIT, 0, 0);
}

// Waits for the box to show (3 s at most), then acts as the row says: posts the quit, or answers
// Cancel as the person. A box that a quit should have ended unseen but shows is answered Cancel,
// so that the row fails instead of the probe hanging. Wine may show a box the moment it is made,
// before its loop looks at the queue: a box seen is given 100 ms to go before it counts as shown,
// and a box that a quit posted before it should end is given 3 s, or a busy machine would have
// the answer overtake the quit that waits (a posted message comes before a WM_QUIT).
DWORD WINAPI ActWhileTheBoxShows(void* context)
{
    const Other& other = *static_cast<const Other*>(context);
    HWND box = nullptr;
    for (int look = 0; look < 300 && box == nullptr; ++look) {
        ::EnumThreadWindows(other.boxThread, FindVisibleBox, reinterpret_cast<LPARAM>(&box));
        if (box == nullptr) ::Sleep(10);
    }
    if (box == nullptr) return 0;
    ::Sleep(100);
    if (!::IsWindow(box)) return 0;
    if (other.row->when == QuitWhen::WhileTheBoxShows && other.row->from != QuitFrom::None) {
        PostQuit(other);
        return 0;
    }
    if (other.row->when == QuitWhen::Before) {
        for (int look = 0; look < 300 && ::IsWindow(box); ++look) ::Sleep(10);
        if (!::IsWindow(box)) return 0;
    }
    ::PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
    // Behind the answer in the queue: the box takes the answer first.
    if (other.row->when == QuitWhen::AfterTheAnswer) PostQuit(other);
    return 0;
}

}  // namespace

void RunQuitTable()
{
    const Win::WindowHandle form = Win::CreateFormWindow("FormQuenmar");
    if (form == 0) {
        Report("Quit/CreateTheFormWindow", nullptr, false, "no window", "the form window to own the boxes");
        return;
    }
    for (const Conformance::QuitCase& row : Conformance::QuitCases) {
        while (Win::RemoveQuitMessage()) {
        }
        Other other{&row, ::GetCurrentThreadId(), reinterpret_cast<HWND>(form)};
        if (row.when == QuitWhen::Before) {
            if (row.from == QuitFrom::PostQuitMessage) Win::PostQuitMessage();
            else PostQuit(other);
        }
        int result = 0;
        bool answered = false;
        if (row.meets == QuitMeets::Sleep) {
            Win::Sleep(50);
        } else {
            const HANDLE actor = ::CreateThread(nullptr, 0, ActWhileTheBoxShows, &other, 0, nullptr);
            result = Win::MessageBoxA(form, "Please insert disc 2.", BoxCaption, MB_OKCANCEL | MB_ICONWARNING, answered);
            if (actor != nullptr) {
                ::WaitForSingleObject(actor, 10000);
                ::CloseHandle(actor);
            }
        }
        const bool quitWaits = Win::RemoveQuitMessage();
        const auto outcome = [](int boxResult, bool personAnswered, bool quitWaitsAfter) {
            return "result " + std::to_string(boxResult) + (personAnswered ? ", answered" : ", not answered") +
                   (quitWaitsAfter ? ", a quit waits" : ", no quit waits");
        };
        const std::string got = outcome(result, answered, quitWaits);
        const std::string expected = outcome(row.result, row.answered, row.quitWaitsAfter);
        Report(std::string("Quit/") + row.name, row.wine, got == expected, got, expected);
    }
    while (Win::RemoveQuitMessage()) {
    }
    Win::DestroyFormWindow(form);
}

}  // namespace Probe
