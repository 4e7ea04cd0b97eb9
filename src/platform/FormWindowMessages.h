// How the main form's hidden window answers a message: the one rule that Quenmar.exe's window
// procedure and the simulated machine's delivery of messages both call.
//
// Operating-system independent. The numbers are Windows' own, under names of their own: the Win32
// side includes <windows.h>, whose macros WM_CLOSE and the like would clash with Windows' names.
#pragma once

#include <cstdint>

namespace Win {

namespace FormMessage {
constexpr unsigned Close = 0x0010;              // WM_CLOSE
constexpr unsigned QueryEndSession = 0x0011;    // WM_QUERYENDSESSION
constexpr unsigned Quit = 0x0012;               // WM_QUIT
constexpr unsigned EndSession = 0x0016;         // WM_ENDSESSION
constexpr unsigned SettingChange = 0x001A;      // WM_SETTINGCHANGE
constexpr unsigned WindowPosChanging = 0x0046;  // WM_WINDOWPOSCHANGING
constexpr unsigned SysCommand = 0x0112;         // WM_SYSCOMMAND
// The system menu's commands, in a WM_SYSCOMMAND's wParam.
constexpr std::uintptr_t ScMove = 0xF010;      // SC_MOVE
constexpr std::uintptr_t ScMinimize = 0xF020;  // SC_MINIMIZE
constexpr std::uintptr_t ScMaximize = 0xF030;  // SC_MAXIMIZE
constexpr std::uintptr_t ScClose = 0xF060;     // SC_CLOSE
constexpr std::uintptr_t ScRestore = 0xF120;   // SC_RESTORE
// WINDOWPOS.flags: the change would show the window.
constexpr std::uint32_t SwpShowWindow = 0x0040;  // SWP_SHOWWINDOW
}  // namespace FormMessage

enum class FormReaction {
    Ignore,             // the window procedure returns 0 and nothing happens
    DefaultProcessing,  // DefWindowProc handles it
    KeepHidden,         // WM_WINDOWPOSCHANGING: the flags become KeptHidden's, then DefWindowProc
    SessionEnds,        // WM_ENDSESSION that ends the session: the form's handler runs, then 0
};

// The system menu's command in a WM_SYSCOMMAND: the low four bits of wParam are the system's own.
constexpr std::uintptr_t SystemCommand(std::uintptr_t wParam) { return wParam & 0xFFF0u; }

// The window lives as long as the form: it owns every prompt, and a prompt whose owner is gone
// cannot be shown. So the requests to close it that other programs make (WM_CLOSE, and the system
// menu's Close, which DefWindowProc would turn into WM_CLOSE) are ignored: a setup that closes
// running programs, or taskkill without /f, sends them.
//
// It is never shown either: shown, it is an empty window that the person cannot close. Another
// program may ask for that (the system menu's Restore, Maximize or Minimize, which DefWindowProc
// carries out with ShowWindow; ShowWindow or SetWindowPos with SWP_SHOWWINDOW, which all reach
// the window as WM_WINDOWPOSCHANGING), so the commands are ignored and the show flag is taken
// off every change of position. The boxes it owns are windows of their own and show as before.
//
// When the session ends (WM_ENDSESSION with wParam TRUE) the process is ended once the window
// procedure returns, wherever the program was: the form's handler does what must not be lost.
// WM_QUERYENDSESSION goes to DefWindowProc, which agrees: whoever ends the session decides.
// Every other message goes to DefWindowProc, which answers broadcasts.
constexpr FormReaction ReactToFormMessage(unsigned message, std::uintptr_t wParam)
{
    if (message == FormMessage::Close) return FormReaction::Ignore;
    if (message == FormMessage::SysCommand) {
        const std::uintptr_t command = SystemCommand(wParam);
        if (command == FormMessage::ScClose || command == FormMessage::ScRestore ||
            command == FormMessage::ScMaximize || command == FormMessage::ScMinimize) {
            return FormReaction::Ignore;
        }
    }
    if (message == FormMessage::WindowPosChanging) return FormReaction::KeepHidden;
    if (message == FormMessage::EndSession && wParam != 0) return FormReaction::SessionEnds;
    return FormReaction::DefaultProcessing;
}

// The WINDOWPOS flags of a WM_WINDOWPOSCHANGING once the form's window has answered it: the same
// change, but the window stays hidden.
constexpr std::uint32_t KeptHidden(std::uint32_t windowPosFlags)
{
    return windowPosFlags & ~FormMessage::SwpShowWindow;
}

}  // namespace Win
