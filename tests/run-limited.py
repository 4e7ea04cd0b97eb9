#!/usr/bin/env python3
# Runs one test's command under a time limit that ends everything the command started.
"""Runs COMMAND and ends its whole process tree when its time is up.

    run-limited.py --limit SECONDS [--idle SECONDS] [--grace SECONDS] -- COMMAND [ARG...]

--limit  ends the command after this many seconds, however busy it is.
--idle   ends it earlier when, for this many seconds, nothing it started has used any CPU time or
         waited on the disk and no new process has appeared: a hang, told apart from a slow disk
         or a busy machine, which only make the command slower.
--grace  how long the tree has after TERM (its traps stop Wine prefixes, remove folders) before
         whatever is left gets KILL (10 s).

The command may lower its limit once it knows how slow the machine is: it writes a number of
seconds, counted from its start, to the file named in its environment as RUN_LIMITED_FILE (a
value above --limit counts as --limit).

CTest before 3.27 ends a test past its TIMEOUT with KILL, and only the process it started: a
script's builds and Wine programs went on running. So CTest's limit is set above this one, and this
one ends the tree itself. The tree is every process below this one, those that left their parent
too: this process is a child subreaper, so a daemon that forks away (wineserver, a Wine program
whose parent exits) becomes its child rather than init's. TERM or INT to this process (CTest from
3.27 on, Ctrl-C) ends the tree the same way. When the command ends, whatever it left running is
named and ended as well. Exit status: the command's, or 124 when a limit ended it.
"""
import argparse
import ctypes
import os
import tempfile
import signal
import sys
import time

PR_SET_CHILD_SUBREAPER = 36


def say(text):
    print(f"run-limited: {text}", file=sys.stderr, flush=True)


def become_subreaper():
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        return libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0
    except (OSError, AttributeError):
        return False


def read_stat(pid):
    """(parent pid, state, CPU ticks of the process and its reaped children, process group), or
    None when gone."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as file:
            text = file.read().decode("latin-1")
    except OSError:
        return None
    # The command name is in parentheses and may hold blanks and parentheses itself.
    fields = text[text.rfind(")") + 2:].split()
    return int(fields[1]), fields[0], sum(int(value) for value in fields[11:15]), int(fields[2])


def tree():
    """Every process below this one: {pid: (state, CPU ticks, process group)}."""
    stats = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            stat = read_stat(int(entry))
            if stat:
                stats[int(entry)] = stat
    below, mine = {}, {os.getpid()}
    grew = True
    while grew:
        grew = False
        for pid, (parent, state, ticks, group) in stats.items():
            if parent in mine and pid not in mine:
                mine.add(pid)
                below[pid] = (state, ticks, group)
                grew = True
    return below


def command_line(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as file:
            return file.read().replace(b"\0", b" ").decode("utf-8", "replace").strip() or f"[{pid}]"
    except OSError:
        return f"[{pid}]"


def reap():
    """Collects every child that has ended; returns {pid: wait status}."""
    ended = {}
    while True:
        try:
            pid, status = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return ended
        if pid == 0:
            return ended
        ended[pid] = status


def signal_all(pids, number):
    for pid in pids:
        try:
            os.kill(pid, number)
        except ProcessLookupError:
            pass


def end_tree(group, grace):
    """TERM to the command's process group and to every process below outside it (once each: a
    second TERM would run a script's trap again), then KILL to whatever is left."""
    try:
        os.killpg(group, signal.SIGTERM)
    except ProcessLookupError:
        pass
    signal_all([pid for pid, (_, _, its_group) in tree().items() if its_group != group], signal.SIGTERM)
    until = time.monotonic() + grace
    while tree() and time.monotonic() < until:
        reap()
        time.sleep(0.1)
    left = tree()
    if left:
        say("still running after TERM and " + f"{grace:g} s, killed: " +
            "; ".join(f"{pid} {command_line(pid)}" for pid in sorted(left)))
    for _ in range(50):
        left = tree()
        if not left:
            break
        signal_all(left, signal.SIGKILL)
        reap()
        time.sleep(0.1)
    reap()


def read_limit(path, limit, stamp, most):
    """The limit the command wrote to PATH, when it wrote one since STAMP: (limit, stamp)."""
    try:
        now_stamp = os.stat(path).st_mtime_ns
        if now_stamp == stamp:
            return limit, stamp
        with open(path) as file:
            text = file.read().strip()
    except OSError:
        return limit, stamp
    try:
        return min(float(text), most), now_stamp
    except ValueError:
        # Half written: read it again next time.
        return limit, stamp


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--limit", type=float, required=True)
    parser.add_argument("--idle", type=float)
    parser.add_argument("--grace", type=float, default=10)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command given")
    if not become_subreaper():
        say("cannot become a child subreaper: programs that leave their parent are not ended")

    stop = []
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, lambda number, frame: stop.append(signal.Signals(number).name))

    # The command's own limit, if it sets one.
    handle, limit_file = tempfile.mkstemp(prefix="run-limited.")
    os.close(handle)
    os.environ["RUN_LIMITED_FILE"] = limit_file
    limit, limit_stamp = args.limit, None

    start = time.monotonic()
    pid = os.fork()
    if pid == 0:
        # Its own process group, so that TERM reaches the script and its foreground command alike.
        os.setpgid(0, 0)
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(number, signal.SIG_DFL)
        try:
            os.execvp(command[0], command)
        except OSError as error:
            print(f"run-limited: cannot run {command[0]}: {error}", file=sys.stderr, flush=True)
            os._exit(127)
    try:
        os.setpgid(pid, pid)
    except OSError:
        pass

    status = None
    why = None
    last_ticks, last_pids, active = 0, set(), start
    while status is None:
        ended = reap()
        if pid in ended:
            status = ended[pid]
            break
        now = time.monotonic()
        limit, limit_stamp = read_limit(limit_file, limit, limit_stamp, args.limit)
        if stop:
            why = f"stopped by {stop[0]}"
        elif now - start >= limit:
            why = f"still running after its limit of {limit:g} s"
        elif args.idle:
            below = tree()
            ticks = sum(ticks for _, ticks, _ in below.values()) + int(sum(os.times()[2:4]) * os.sysconf("SC_CLK_TCK"))
            if ticks > last_ticks or set(below) - last_pids or any(state == "D" for state, _, _ in below.values()):
                active = now
            last_ticks, last_pids = max(last_ticks, ticks), set(below)
            if now - active >= args.idle:
                why = f"idle for {args.idle:g} s (no CPU time, no disk wait, no new process) after {now - start:.0f} s"
        if why:
            break
        time.sleep(0.5)

    if why:
        say(f"{' '.join(command)}: {why}; ending it and everything it started")
        end_tree(pid, args.grace)
        os.unlink(limit_file)
        return 124
    os.unlink(limit_file)

    left = tree()
    if left:
        say("left running when the command ended, now ended: " +
            "; ".join(f"{pid} {command_line(pid)}" for pid in sorted(left)))
        end_tree(pid, args.grace)
    if os.WIFEXITED(status):
        return os.WEXITSTATUS(status)
    return 128 + os.WTERMSIG(status)


if __name__ == "__main__":
    sys.exit(main())
