// The VCL's application object and form class, on the platform's window operations.
#include "Forms.h"

#include "WinConstants.h"

TApplication* Application = nullptr;

TForm::TForm(TApplication*, const char* caption) : caption_(caption) {}

TForm::~TForm()
{
    if (handle_ != 0 && Win::IsWindow(handle_)) Win::DestroyFormWindow(handle_);
}

Win::WindowHandle TForm::Handle()
{
    if (handle_ == 0 || !Win::IsWindow(handle_)) handle_ = Win::CreateFormWindow(caption_.c_str(), SessionEnds, this);
    return handle_;
}

void TForm::SessionEnds(void* form)
{
    static_cast<TForm*>(form)->SessionEnding();
}

void TApplication::Run()
{
    Win::RunMessageLoop();
}

void TApplication::Terminate()
{
    Win::PostQuitMessage();
}

void TApplication::ShowException(const Exception& exception)
{
    AskThePerson(0, exception.Message(), "Quenmar", Win::MB_OK | Win::MB_ICONERROR);
}

int AskThePerson(Win::WindowHandle owner, const char* text, const char* caption, unsigned flags)
{
    while (Win::RemoveQuitMessage()) {
    }
    for (;;) {
        bool answered = false;
        const int answer = Win::MessageBoxA(owner, text, caption, flags, answered);
        bool quitWaits = false;
        while (Win::RemoveQuitMessage()) quitWaits = true;
        // Only a box that a quit ended comes back, and that quit is always waiting then: the box's
        // loop posted it again.
        if (answered || !quitWaits) return answer;
    }
}
