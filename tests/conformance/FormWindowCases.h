// What another program's requests do to the form's hidden window (the shows, the system menu's
// commands, the session's messages), and that a box owned by the window still shows afterwards:
// one table, run on the simulated machine by the unit tests and on the real calls of the Win32
// side by the probe.
//
// Where the facts come from:
// - Microsoft's documentation of WM_WINDOWPOSCHANGING: a window can prevent a change by setting
//   or clearing bits of WINDOWPOS.flags; ShowWindow and SetWindowPos with SWP_SHOWWINDOW reach a
//   window through it, on the window's own thread when another thread calls them.
// - Of WM_SYSCOMMAND: DefWindowProc carries out SC_RESTORE, SC_MAXIMIZE and SC_MINIMIZE, which
//   show a hidden window (as Quenmar.exe's form window was seen to under Wine).
// - Of WM_QUERYENDSESSION and WM_ENDSESSION: DefWindowProc answers TRUE; WM_ENDSESSION's wParam
//   says whether the session really ends, and the process may be ended any time after the window
//   returns from it.
#pragma once

#include "TableRow.h"

namespace Conformance {

enum class FormRequest {
    ShowWindow,           // ShowWindow(SW_SHOW)
    ShowWindowMaximized,  // ShowWindow(SW_SHOWMAXIMIZED)
    ShowWindowMinimized,  // ShowWindow(SW_MINIMIZE)
    SetWindowPosShow,     // SetWindowPos with SWP_SHOWWINDOW
    SystemRestore,        // WM_SYSCOMMAND SC_RESTORE
    SystemMaximize,       // WM_SYSCOMMAND SC_MAXIMIZE
    SystemMinimize,       // WM_SYSCOMMAND SC_MINIMIZE
    QueryEndSession,      // WM_QUERYENDSESSION, sent: the sender gets TRUE
    EndSessionTrue,       // WM_ENDSESSION with TRUE
    EndSessionFalse,      // WM_ENDSESSION with FALSE
};

struct FormWindowCase : TableRow {
    FormRequest request;
    bool sent;         // SendMessage, or the call itself for ShowWindow and SetWindowPos; else posted
    int handlerCalls;  // how often the window's session-end handler ran
    const char* wine;
};

// After every row the window is hidden, and a box owned by it shows and is answered.
constexpr FormWindowCase FormWindowCases[] = {
    {"ShowWindowLeavesItHidden", FormRequest::ShowWindow, true, 0, nullptr},
    {"ShowWindowMaximizedLeavesItHidden", FormRequest::ShowWindowMaximized, true, 0, nullptr},
    {"ShowWindowMinimizedLeavesItHidden", FormRequest::ShowWindowMinimized, true, 0, nullptr},
    {"SetWindowPosWithShowWindowLeavesItHidden", FormRequest::SetWindowPosShow, true, 0, nullptr},
    {"SystemMenuRestoreSentLeavesItHidden", FormRequest::SystemRestore, true, 0, nullptr},
    // 5
    {"SystemMenuRestorePostedLeavesItHidden", FormRequest::SystemRestore, false, 0, nullptr},
    {"SystemMenuMaximizeLeavesItHidden", FormRequest::SystemMaximize, true, 0, nullptr},
    {"SystemMenuMinimizeLeavesItHidden", FormRequest::SystemMinimize, true, 0, nullptr},
    {"QueryEndSessionIsAgreedToAndEndsNothing", FormRequest::QueryEndSession, true, 0, nullptr},
    {"EndSessionTrueRunsTheHandler", FormRequest::EndSessionTrue, true, 1, nullptr},
    // 10
    {"EndSessionFalseRunsNothing", FormRequest::EndSessionFalse, true, 0, nullptr},
};

}  // namespace Conformance
