// The VCL's application object and form class, as far as Quenmar uses them.
#pragma once

#include <memory>
#include <vector>

#include "AnsiString.h"
#include "Exception.h"
#include "Platform.h"
#include "TObject.h"

class TApplication;

// A form whose window is created, hidden, the first time its Handle is asked for.
class TForm : public TObject {
public:
    // The owner is taken as the VCL's forms take it; the application keeps its forms itself.
    TForm(TApplication* owner, const char* caption);
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;
    virtual ~TForm();

    // The form's window; created on first use with the form's caption, and made anew when the
    // one made before no longer exists, so that it never hands out a dead window. 0 when it could
    // not be created, in which case the next call tries again.
    Win::WindowHandle Handle();

protected:
    // The session ends (the form's window took WM_ENDSESSION that ends it): the process is ended
    // once this returns, wherever the program was. Nothing by default.
    virtual void SessionEnding() {}

private:
    static void SessionEnds(void* form);

    AnsiString caption_;
    Win::WindowHandle handle_ = 0;
};

class TApplication {
public:
    // The entry sets these as it would for the VCL. No form here ever shows its window, so nothing
    // reads ShowMainForm, and there is nothing to initialise.
    bool ShowMainForm = true;
    void Initialize() {}

    // Creates the form, owned by the application, and stores it in reference. The form's
    // constructor runs inside; if it raises, reference stays null and the exception goes on. The
    // form comes from the VCL's heap (TObject), which raises EOutOfMemory when it is exhausted.
    template <class TFormClass>
    void CreateForm(TFormClass*& reference)
    {
        reference = nullptr;
        std::unique_ptr<TFormClass> form(new TFormClass(this));
        reference = form.get();
        if (!mainForm_) mainForm_ = std::move(form);
        else forms_.push_back(std::move(form));
    }

    // The message loop; returns at once when Terminate was called before.
    void Run();
    // Asks the message loop to end (a posted WM_QUIT).
    void Terminate();

    // The standard error box for an exception that reached the entry.
    void ShowException(const Exception& exception);

private:
    std::unique_ptr<TForm> mainForm_;
    std::vector<std::unique_ptr<TForm>> forms_;
};

// The one application object, while the entry runs.
extern TApplication* Application;

// Shows a message box (Win::MessageBoxA) and returns the person's answer, 0 when the box could
// not be shown. Another program may post WM_QUIT to this thread or to the form window while the
// program runs: a setup that ends the programs left running does, and so does a posted
// broadcast. A box's own modal loop ends at such a quit before anyone answered and posts it
// again, so a quit waiting already is removed first, and a box that a quit ended before the
// person answered is shown again, once for each quit. A box the person answered is not: a quit
// that came after the answer is removed and the answer stands. Every box of the program goes
// through here.
int AskThePerson(Win::WindowHandle owner, const char* text, const char* caption, unsigned flags);
