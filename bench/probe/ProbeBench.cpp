// Times one probe of the installer watch (FindTopLevelWindow) with 1,000 top-level windows present.
//
//   probebench.exe <result file>
// First times the probe with only the Wine session's own windows. Then starts a copy of itself
// that opens 1,000 top-level windows, since an installer's windows belong to another process and
// their class names and titles then come from the wineserver rather than from a window procedure.
// Of them, every fifth has the installer class with a title that does not match; one, "Bench
// Target Setup", is the match and is put at the bottom of the z-order, so that the probe walks
// every other window first. The probe is timed that way and with a fragment that nothing matches.
// Every call is checked for the right answer. The result file gets key=value lines (times in
// microseconds, nearest-rank median and 95th percentile).
//
//   probebench.exe --hold <ready event> <quit event>      the copy that holds the windows
#include "WindowsHeader.h"

#include "WindowProbe.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int WindowCount = 1000;
constexpr int Runs = 100;
constexpr int WarmUpRuns = 5;
constexpr char InstallerClass[] = "InstallShield_Win";
constexpr char TargetTitle[] = "Bench Target Setup";
constexpr char TargetFragment[] = "bench target";
constexpr char AbsentFragment[] = "no such setup";

// ---- The copy that holds the windows ---------------------------------------------------------

const char* const OtherClasses[] = {
    "BenchPanel",
    "BenchDialogFrame",
    "Afx:00400000:b:00010003:00000006:00000000",
    "BenchToolWindow",
};

bool RegisterBenchClass(HINSTANCE instance, const char* name)
{
    WNDCLASSA windowClass;
    std::memset(&windowClass, 0, sizeof windowClass);
    windowClass.lpfnWndProc = ::DefWindowProcA;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = name;
    return ::RegisterClassA(&windowClass) != 0;
}

// A title of the kind a desktop shows: short ones, empty ones, and now and then one longer than
// the 127 characters the probe reads.
void MakeTitle(int i, bool installer, char* title, std::size_t size)
{
    if (installer) {
        std::snprintf(title, size, "InstallShield Wizard - Component %d of %d", i, WindowCount);
    } else if (i % 11 == 0) {
        title[0] = '\0';
    } else if (i % 7 == 0) {
        std::snprintf(title, size,
                      "Report %d - a window whose title runs on well past the hundred and twenty-seven "
                      "characters that the probe reads, so that the cut is part of the walk as well",
                      i);
    } else {
        std::snprintf(title, size, "Document %d - Editor", i);
    }
}

int HoldWindows(const char* readyName, const char* quitName)
{
    const HINSTANCE instance = ::GetModuleHandleA(nullptr);
    bool registered = RegisterBenchClass(instance, InstallerClass);
    for (const char* name : OtherClasses) registered = RegisterBenchClass(instance, name) && registered;
    if (!registered) return 3;

    // The match first: each new window goes on top, and it is moved to the bottom afterwards.
    const HWND target = ::CreateWindowExA(0, InstallerClass, TargetTitle, WS_OVERLAPPEDWINDOW, 0, 0, 320, 200,
                                          nullptr, nullptr, instance, nullptr);
    if (target == nullptr) return 4;
    for (int i = 1; i < WindowCount; ++i) {
        const bool installer = i % 5 == 0;
        const char* className = installer ? InstallerClass : OtherClasses[i % 4];
        char title[256];
        MakeTitle(i, installer, title, sizeof title);
        const DWORD style = WS_OVERLAPPEDWINDOW | (i % 2 == 0 ? WS_VISIBLE : 0);
        if (::CreateWindowExA(0, className, title, style, i % 640, i % 480, 200, 100, nullptr, nullptr, instance,
                              nullptr) == nullptr) {
            return 4;
        }
    }
    ::SetWindowPos(target, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    const HANDLE ready = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, readyName);
    const HANDLE quit = ::OpenEventA(SYNCHRONIZE, FALSE, quitName);
    if (ready == nullptr || quit == nullptr) return 5;
    ::SetEvent(ready);
    // Serve the queue while the windows stand, as a live program would.
    for (;;) {
        const DWORD woke = ::MsgWaitForMultipleObjects(1, &quit, FALSE, 60000, QS_ALLINPUT);
        if (woke != WAIT_OBJECT_0 + 1) break;
        MSG message;
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
    }
    return 0;
}

// ---- The timing ------------------------------------------------------------------------------

struct Timing {
    double medianUs = 0;
    double p95Us = 0;
    int wrong = 0;
};

// Times Runs probes for fragment after a few untimed ones; each must give expected.
Timing TimeProbe(const char* fragment, Win::WindowHandle expected)
{
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    Timing timing;
    for (int i = 0; i < WarmUpRuns; ++i) {
        if (FindTopLevelWindow(InstallerClass, fragment) != expected) ++timing.wrong;
    }
    std::vector<double> us;
    us.reserve(Runs);
    for (int i = 0; i < Runs; ++i) {
        LARGE_INTEGER start, end;
        ::QueryPerformanceCounter(&start);
        const Win::WindowHandle found = FindTopLevelWindow(InstallerClass, fragment);
        ::QueryPerformanceCounter(&end);
        if (found != expected) ++timing.wrong;
        us.push_back(static_cast<double>(end.QuadPart - start.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart));
    }
    std::sort(us.begin(), us.end());
    // Nearest rank: the smallest time that at least that share of the runs did not exceed.
    timing.medianUs = us[(Runs + 1) / 2 - 1];
    timing.p95Us = us[(Runs * 95 + 99) / 100 - 1];
    return timing;
}

struct ZOrder {
    int count = 0;
    int position = 0;  // 1-based place of the window looked for; 0: not there
    HWND wanted = nullptr;
};

BOOL CALLBACK CountWindow(HWND window, LPARAM context)
{
    auto& order = *reinterpret_cast<ZOrder*>(context);
    ++order.count;
    if (window == order.wanted) order.position = order.count;
    return TRUE;
}

ZOrder WalkZOrder(HWND wanted)
{
    ZOrder order;
    order.wanted = wanted;
    ::EnumWindows(CountWindow, reinterpret_cast<LPARAM>(&order));
    return order;
}

void Report(std::FILE* out, const char* name, const Timing& timing)
{
    std::fprintf(out, "%s_median_us=%.1f\n%s_p95_us=%.1f\n%s_wrong=%d\n", name, timing.medianUs, name, timing.p95Us,
                 name, timing.wrong);
}

int Measure(const char* resultPath)
{
    std::FILE* out = std::fopen(resultPath, "w");
    if (out == nullptr) return 2;
    std::fprintf(out, "runs=%d\n", Runs);

    std::fprintf(out, "session_windows=%d\n", WalkZOrder(nullptr).count);
    Report(out, "session_absent", TimeProbe(AbsentFragment, 0));

    char readyName[64], quitName[64];
    std::snprintf(readyName, sizeof readyName, "QuenmarProbeBenchReady%lu", ::GetCurrentProcessId());
    std::snprintf(quitName, sizeof quitName, "QuenmarProbeBenchQuit%lu", ::GetCurrentProcessId());
    const HANDLE ready = ::CreateEventA(nullptr, TRUE, FALSE, readyName);
    const HANDLE quit = ::CreateEventA(nullptr, TRUE, FALSE, quitName);
    char self[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, self, sizeof self);
    char commandLine[MAX_PATH + 160];
    std::snprintf(commandLine, sizeof commandLine, "\"%s\" --hold %s %s", self, readyName, quitName);
    STARTUPINFOA startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION holder;
    if (ready == nullptr || quit == nullptr ||
        !::CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &holder)) {
        std::fprintf(out, "error=could not start the window holder\n");
        std::fclose(out);
        return 3;
    }
    const HANDLE waits[2] = {ready, holder.hProcess};
    if (::WaitForMultipleObjects(2, waits, FALSE, 60000) != WAIT_OBJECT_0) {
        std::fprintf(out, "error=the window holder did not open its windows\n");
        std::fclose(out);
        return 3;
    }

    const HWND target = ::FindWindowA(InstallerClass, TargetTitle);
    const ZOrder order = WalkZOrder(target);
    std::fprintf(out, "windows=%d\nmatch_position=%d\n", order.count, order.position);
    Report(out, "last", TimeProbe(TargetFragment, reinterpret_cast<Win::WindowHandle>(target)));
    Report(out, "absent", TimeProbe(AbsentFragment, 0));

    ::SetEvent(quit);
    ::WaitForSingleObject(holder.hProcess, 30000);
    ::CloseHandle(holder.hThread);
    ::CloseHandle(holder.hProcess);
    ::CloseHandle(ready);
    ::CloseHandle(quit);
    std::fclose(out);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--hold") == 0) return HoldWindows(argv[2], argv[3]);
    if (argc == 2) return Measure(argv[1]);
    std::fprintf(stderr, "usage: probebench.exe <result file>\n");
    return 2;
}
