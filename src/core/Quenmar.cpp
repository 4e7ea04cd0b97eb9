// The program's entry sequence: the body of WinMain.
#include "Quenmar.h"

#include "Forms.h"
#include "Main.h"

// Does the form's whole job inside CreateForm, so Run begins with the end request already made;
// both globals are cleared before the local application is destroyed.
int RunQuenmar()
{
    TApplication application;
    Application = &application;
    try {
        Application->ShowMainForm = false;
        Application->Initialize();
        Application->CreateForm(FormQuenmar);
        Application->Run();
    } catch (const Exception& exception) {
        Application->ShowException(exception);
    }
    FormQuenmar = nullptr;
    Application = nullptr;
    return 0;
}
