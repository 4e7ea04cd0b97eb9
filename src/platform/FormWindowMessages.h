// How the main form's hidden window answers a message: the one rule that Quenmar.exe's window
// procedure and the simulated machine's delivery of messages both call.
//
// Operating-system independent. The numbers are Windows' own, under names of their own: the Win32
// side includes <windows.h>, whose macros WM_CLOSE and the like would clash with Windows' names.
#pragma once

#include <cstdint>

namespace Win {

// The class of the main form's window, as the VCL registers it for the form TFormQuenmar.
constexpr char FormWindowClass[] = "TFormQuenmar";

namespace FormMessage {
constexpr unsigned Close = 0x0010;       // WM_CLOSE
constexpr unsigned Quit = 0x0012;        // WM_QUIT
constexpr unsigned SettingChange = 0x001A;  // WM_SETTINGCHANGE
constexpr unsigned SysCommand = 0x0112;  // WM_SYSCOMMAND
constexpr std::uintptr_t ScClose = 0xF060;  // SC_CLOSE, the system menu's Close
}  // namespace FormMessage

enum class FormReaction {
    Ignore,             // the window procedure returns 0 and nothing happens
    DefaultProcessing,  // DefWindowProc handles it
};

// The window lives as long as the form: it owns every prompt, and a prompt whose owner is gone
// cannot be shown. So the requests to close it that other programs make (WM_CLOSE, and the system
// menu's Close, which DefWindowProc would turn into WM_CLOSE) are ignored: a setup that closes
// running programs, or taskkill without /f, sends them. Every other message goes to
// DefWindowProc, which answers broadcasts.
constexpr FormReaction ReactToFormMessage(unsigned message, std::uintptr_t wParam)
{
    if (message == FormMessage::Close) return FormReaction::Ignore;
    // The low four bits of a WM_SYSCOMMAND's wParam are the system's own.
    if (message == FormMessage::SysCommand && (wParam & 0xFFF0u) == FormMessage::ScClose) return FormReaction::Ignore;
    return FormReaction::DefaultProcessing;
}

}  // namespace Win
