// What a WM_QUIT does to a message box's modal loop and to the program's waits, and what
// RemoveQuitMessage finds afterwards: one table, run on the simulated machine by the unit tests
// and on the real calls of the Win32 side by the probe.
//
// Where the facts come from:
// - Microsoft, Raymond Chen, "Modality, part 3: The WM_QUIT message" (The Old New Thing,
//   2005-02-22): a WM_QUIT always breaks a modal loop, and the loop posts it again
//   (PostQuitMessage) for the loop outside it; "Modality, part 7: A timed MessageBox, the cheap
//   version" (2005-03-01) ends a MessageBox that way and finds the quit waiting when it returns.
// - Wine's user32 tests, which run on Windows: msg.c, test_quit_message (PostQuitMessage's quit
//   comes after the posted messages; one posted with PostThreadMessage keeps its place).
// - Wine's and ReactOS's dialog loop (DIALOG_DoDialogBox) take what waits before they first show
//   the box, so a quit waiting already ends it unseen.
// What MessageBoxA returns when a quit ended it is not documented; Wine returns IDOK, the
// dialog's initial result, and the simulated machine does the same. So the seam tells whether the
// person answered: the box took the button's command. A quit posted after that command finds the
// loop ended (it looks for no message once the box is done) and waits when the box returns.
#pragma once

#include "TableRow.h"

namespace Conformance {

// The loop that meets the quit: a message box owned by the form window, or the seam's Sleep.
enum class QuitMeets { MessageBox, Sleep };
// Who asks to quit: the thread itself (PostQuitMessage), another program with PostThreadMessage,
// or one with PostMessage to the form window; None: nobody, and the person answers Cancel.
enum class QuitFrom { None, PostQuitMessage, Thread, FormWindow };
// When: before the box comes up (or the Sleep begins), while the box shows, or right after the
// person answered Cancel (posted behind the answer's WM_COMMAND).
enum class QuitWhen { Before, WhileTheBoxShows, AfterTheAnswer };

struct QuitCase : TableRow {
    QuitMeets meets;
    QuitFrom from;
    QuitWhen when;
    int result;           // what MessageBoxA returns (1 IDOK, 2 IDCANCEL); 0 for the Sleep rows
    bool quitWaitsAfter;  // RemoveQuitMessage takes one afterwards
    bool answered;        // MessageBoxA says the person answered; false for the Sleep rows
    const char* wine;
};

constexpr QuitCase QuitCases[] = {
    {"BoxAnsweredWithoutAQuit", QuitMeets::MessageBox, QuitFrom::None, QuitWhen::WhileTheBoxShows, 2, false, true,
     nullptr},
    {"PostQuitMessageBeforeTheBoxEndsIt", QuitMeets::MessageBox, QuitFrom::PostQuitMessage, QuitWhen::Before, 1, true,
     false, nullptr},
    {"ThreadQuitBeforeTheBoxEndsIt", QuitMeets::MessageBox, QuitFrom::Thread, QuitWhen::Before, 1, true, false,
     nullptr},
    {"WindowQuitBeforeTheBoxEndsIt", QuitMeets::MessageBox, QuitFrom::FormWindow, QuitWhen::Before, 1, true, false,
     nullptr},
    {"ThreadQuitWhileTheBoxShowsEndsIt", QuitMeets::MessageBox, QuitFrom::Thread, QuitWhen::WhileTheBoxShows, 1, true,
     false, nullptr},
    // 5
    {"WindowQuitWhileTheBoxShowsEndsIt", QuitMeets::MessageBox, QuitFrom::FormWindow, QuitWhen::WhileTheBoxShows, 1,
     true, false, nullptr},
    // A quit behind the answer leaves the answer, and waits.
    {"ThreadQuitAfterTheCancelLeavesTheAnswer", QuitMeets::MessageBox, QuitFrom::Thread, QuitWhen::AfterTheAnswer, 2,
     true, true, nullptr},
    {"WindowQuitAfterTheCancelLeavesTheAnswer", QuitMeets::MessageBox, QuitFrom::FormWindow, QuitWhen::AfterTheAnswer,
     2, true, true, nullptr},
    // The waits of the seam are the program's own: they drop a quit.
    {"SleepDropsAThreadQuit", QuitMeets::Sleep, QuitFrom::Thread, QuitWhen::Before, 0, false, false, nullptr},
    {"SleepDropsAWindowQuit", QuitMeets::Sleep, QuitFrom::FormWindow, QuitWhen::Before, 0, false, false, nullptr},
    // 10
    {"SleepDropsPostQuitMessagesQuit", QuitMeets::Sleep, QuitFrom::PostQuitMessage, QuitWhen::Before, 0, false, false,
     nullptr},
};

}  // namespace Conformance
