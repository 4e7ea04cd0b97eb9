// The installer watch's probe: one walk over the top-level windows.
#include "WindowProbe.h"

#include <cstring>

#include "TextBuffers.h"

namespace {

// Walks the top-level windows with a callback that shares one WindowSearch with its caller; found
// stays 0 until a window matches by both class and title.
struct WindowSearch {
    const char* className;
    const char* titleFragment;
    Win::WindowHandle found;
};

bool VisitCandidate(Win::WindowHandle window, void* context)
{
    auto& search = *static_cast<WindowSearch*>(context);
    char className[128] = {};
    Win::GetClassNameA(window, className, sizeof className);
    if (std::strcmp(className, search.className) != 0) return true;

    char title[128] = {};
    Win::GetWindowTextA(window, title, sizeof title);
    // Only the title is lowered, so a fragment with a capital A to Z never matches, while an empty
    // one matches any title.
    LowerAsciiLetters(title);
    if (std::strstr(title, search.titleFragment) == nullptr) return true;

    search.found = window;
    // False ends the enumeration, which keeps the first match.
    return false;
}

}  // namespace

Win::WindowHandle FindTopLevelWindow(const char* className, const char* titleFragment)
{
    WindowSearch search{className, titleFragment, 0};
    Win::EnumWindows(VisitCandidate, &search);
    return search.found;
}
