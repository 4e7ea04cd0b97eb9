// The form window table on the real calls of the seam: a second thread plays the other program
// and makes the row's request of the form's window while the window's thread serves its queue in
// the seam's wait; then a box owned by the window must show, and is answered Cancel.
#include "WindowsHeader.h"

#include "ProbeRunners.h"

#include <string>

#include "FormWindowCases.h"
#include "Platform.h"
#include "ProbeSupport.h"

namespace Probe {

namespace {

using Conformance::FormRequest;

struct Request {
    const Conformance::FormWindowCase* row;
    HWND form;
    LRESULT answer = 0;  // what a sent request returned
};

LRESULT Send(HWND form, UINT message, WPARAM wParam)
{
    DWORD_PTR result = 0;
    if (!::SendMessageTimeoutA(form, message, wParam, 0, SMTO_NORMAL, 5000, &result)) return -1;
    return static_cast<LRESULT>(result);
}

DWORD WINAPI MakeTheRequest(void* context)
{
    Request& request = *static_cast<Request*>(context);
    const HWND form = request.form;
    const auto message = [&request, form](UINT code, WPARAM wParam) {
        if (request.row->sent) request.answer = Send(form, code, wParam);
        else ::PostMessageA(form, code, wParam, 0);
    };
    switch (request.row->request) {
    case FormRequest::ShowWindow: request.answer = ::ShowWindow(form, SW_SHOW); break;
    case FormRequest::ShowWindowMaximized: request.answer = ::ShowWindow(form, SW_SHOWMAXIMIZED); break;
    case FormRequest::ShowWindowMinimized: request.answer = ::ShowWindow(form, SW_MINIMIZE); break;
    case FormRequest::SetWindowPosShow:
        request.answer = ::SetWindowPos(form, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        break;
    case FormRequest::SystemRestore: message(WM_SYSCOMMAND, SC_RESTORE); break;
    case FormRequest::SystemMaximize: message(WM_SYSCOMMAND, SC_MAXIMIZE); break;
    case FormRequest::SystemMinimize: message(WM_SYSCOMMAND, SC_MINIMIZE); break;
    case FormRequest::QueryEndSession: message(WM_QUERYENDSESSION, 0); break;
    case FormRequest::EndSessionTrue: message(WM_ENDSESSION, TRUE); break;
    case FormRequest::EndSessionFalse: message(WM_ENDSESSION, FALSE); break;
    }
    return 0;
}

struct BoxLook {
    DWORD boxThread;
    HWND form;
    bool shownAndOwned = false;
};

BOOL CALLBACK FindVisibleBox(HWND window, LPARAM found)
{
    char className[16] = "";
    ::GetClassNameA(window, className, sizeof className);
    if (std::string(className) != "#32770" || !::IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// Waits for the box to show (3 s at most), notes whether the form's window owns it, answers Cancel.
DWORD WINAPI LookAtTheBox(void* context)
{
    BoxLook& look = *static_cast<BoxLook*>(context);
    HWND box = nullptr;
    for (int tries = 0; tries < 300 && box == nullptr; ++tries) {
        ::EnumThreadWindows(look.boxThread, FindVisibleBox, reinterpret_cast<LPARAM>(&box));
        if (box == nullptr) ::Sleep(10);
    }
    if (box == nullptr) return 0;
    look.shownAndOwned = ::GetWindow(box, GW_OWNER) == look.form;
    ::PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
    return 0;
}

// Runs the thread to its end, serving this thread's queue meanwhile as the program's waits do.
void RunServing(LPTHREAD_START_ROUTINE body, void* context)
{
    Win::ProcessHandle thread(reinterpret_cast<Win::RawHandle>(::CreateThread(nullptr, 0, body, context, 0, nullptr)));
    if (thread.Valid()) Win::WaitForSingleObject(thread, 10000);
}

void CountSessionEnds(void* calls)
{
    ++*static_cast<int*>(calls);
}

}  // namespace

void RunFormWindowTable()
{
    for (const Conformance::FormWindowCase& row : Conformance::FormWindowCases) {
        int handlerCalls = 0;
        const Win::WindowHandle form = Win::CreateFormWindow("FormQuenmar", CountSessionEnds, &handlerCalls);
        if (form == 0) {
            Report(std::string("FormWindow/") + row.name, nullptr, false, "no window", "the form window");
            continue;
        }
        const HWND window = reinterpret_cast<HWND>(form);
        Request request{&row, window};
        RunServing(MakeTheRequest, &request);
        // A posted request is served by the next wait.
        Win::Sleep(100);
        const bool visible = ::IsWindowVisible(window) != FALSE;

        BoxLook look{::GetCurrentThreadId(), window};
        const HANDLE looker = ::CreateThread(nullptr, 0, LookAtTheBox, &look, 0, nullptr);
        const int result = Win::MessageBoxA(form, "Please insert disc 2.", "Form window probe", MB_OKCANCEL | MB_ICONWARNING);
        if (looker != nullptr) {
            ::WaitForSingleObject(looker, 10000);
            ::CloseHandle(looker);
        }
        while (Win::RemoveQuitMessage()) {
        }
        Win::DestroyFormWindow(form);

        const auto outcome = [&row](bool shown, int calls, bool boxShown, int boxResult, LRESULT answer) {
            std::string text = std::string(shown ? "shown" : "hidden") + ", handler ran " + std::to_string(calls) +
                               (boxShown ? ", the box shows owned by it" : ", no box owned by it") + ", box result " +
                               std::to_string(boxResult);
            // Whoever asks whether the session may end is told yes.
            if (row.request == FormRequest::QueryEndSession) text += ", sender got " + std::to_string(answer);
            return text;
        };
        Report(std::string("FormWindow/") + row.name, row.wine,
               outcome(visible, handlerCalls, look.shownAndOwned, result, request.answer) ==
                   outcome(false, row.handlerCalls, true, IDCANCEL, TRUE),
               outcome(visible, handlerCalls, look.shownAndOwned, result, request.answer),
               outcome(false, row.handlerCalls, true, IDCANCEL, TRUE));
    }
}

}  // namespace Probe
