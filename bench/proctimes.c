/* Runs a command and reports the CPU time Linux charged to every process below it, Wine's included.
 *
 *   proctimes REPORT COMMAND [ARG...]
 *
 * Wine starts each Windows program with a double fork, so its Unix process is nobody's child and
 * no rusage of it ever reaches the shell; GetProcessTimes on another process reports next to
 * nothing under Wine 8 either. This tool makes itself a child subreaper: every process started
 * below it that loses its parent (the programs, the wineserver, Wine's own services) is handed to
 * it, and it reaps each one with wait4, which gives the exact user and system time of that
 * process over its whole life. Before reaping it reads the process's name from /proc while the
 * zombie still holds it. One line per process goes to REPORT:
 *     <pid> <tab> <name> <tab> <user microseconds> <tab> <system microseconds>
 * It ends once every process below it has ended, or 60 s after COMMAND has, and exits with
 * COMMAND's exit code (125 when COMMAND could not be run).
 */
#define _GNU_SOURCE
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

enum { StragglerSeconds = 60 };

static volatile sig_atomic_t givenUp = 0;

static void GiveUp(int signal)
{
    (void)signal;
    givenUp = 1;
}

/* The name between the first '(' and the last ')' of /proc/PID/stat: the process's comm, which
 * Wine sets to the Windows program's file name. "?" when it cannot be read. */
static void ProcessName(pid_t pid, char* name, size_t size)
{
    snprintf(name, size, "?");
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE* file = fopen(path, "r");
    if (file == NULL) return;
    char line[512];
    const size_t length = fread(line, 1, sizeof line - 1, file);
    fclose(file);
    line[length] = '\0';
    const char* open = strchr(line, '(');
    const char* close = strrchr(line, ')');
    if (open == NULL || close == NULL || close <= open) return;
    size_t nameLength = (size_t)(close - open - 1);
    if (nameLength >= size) nameLength = size - 1;
    memcpy(name, open + 1, nameLength);
    name[nameLength] = '\0';
    /* Tabs would break the report's columns. */
    for (char* c = name; *c != '\0'; ++c) {
        if (*c == '\t' || *c == '\n') *c = ' ';
    }
}

static long Microseconds(struct timeval time)
{
    return (long)time.tv_sec * 1000000L + (long)time.tv_usec;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s REPORT COMMAND [ARG...]\n", argv[0]);
        return 2;
    }
    FILE* report = fopen(argv[1], "w");
    if (report == NULL) {
        perror(argv[1]);
        return 2;
    }
    if (prctl(PR_SET_CHILD_SUBREAPER, 1L, 0L, 0L, 0L) != 0) {
        perror("prctl(PR_SET_CHILD_SUBREAPER)");
        return 2;
    }
    /* No SA_RESTART: the alarm must break the wait below. */
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = GiveUp;
    sigaction(SIGALRM, &action, NULL);

    const pid_t command = fork();
    if (command < 0) {
        perror("fork");
        return 2;
    }
    if (command == 0) {
        execvp(argv[2], argv + 2);
        perror(argv[2]);
        _exit(125);
    }

    int exitCode = 125;
    while (!givenUp) {
        siginfo_t info;
        memset(&info, 0, sizeof info);
        /* WNOWAIT leaves the zombie in place, so that its name can still be read. */
        if (waitid(P_ALL, 0, &info, WEXITED | WNOWAIT) != 0) {
            if (errno == EINTR) continue;
            if (errno != ECHILD) perror("waitid");
            break;
        }
        const pid_t pid = info.si_pid;
        char name[64];
        ProcessName(pid, name, sizeof name);
        int status = 0;
        struct rusage usage;
        memset(&usage, 0, sizeof usage);
        if (wait4(pid, &status, 0, &usage) != pid) continue;
        fprintf(report, "%d\t%s\t%ld\t%ld\n", (int)pid, name, Microseconds(usage.ru_utime),
                Microseconds(usage.ru_stime));
        fflush(report);
        if (pid == command) {
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            /* What the command left running gets a while to end by itself; nothing is killed. */
            alarm(StragglerSeconds);
        }
    }
    if (givenUp) fprintf(stderr, "proctimes: processes still ran %d s after the command ended\n", StragglerSeconds);
    fclose(report);
    return exitCode;
}
