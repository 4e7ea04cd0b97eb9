#!/usr/bin/env python3
"""Shows that check-pe.py fails on executables with one fault each: copies of a good executable,
each changed in one field, must be refused with a message that names the fault, and the unchanged
copy must pass.

Usage: check-pe-catches.py CHECK_PE x86_64|i686 VERSION EXE
"""
import importlib.util
import os
import struct
import subprocess
import sys
import tempfile


def load_checker(path):
    spec = importlib.util.spec_from_file_location("check_pe", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def patched(data, offset, fmt, value):
    copy = bytearray(data)
    struct.pack_into(fmt, copy, offset, value)
    return bytes(copy)


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    check_pe, machine, version, exe = sys.argv[1:]
    checker = load_checker(check_pe)
    pe = checker.Pe(exe)
    data = pe.data
    other = "i686" if machine == "x86_64" else "x86_64"
    coff = pe.pe + 4

    # The second imported DLL's name, its first letters changed: the name of a DLL no Windows has.
    rva, _ = pe.directory(checker.IMAGE_DIRECTORY_ENTRY_IMPORT)
    second = pe.offset_of(rva) + 20
    name_at = pe.offset_of(struct.unpack_from("<I", data, second + 12)[0])
    stray = bytearray(data)
    stray[name_at:name_at + 3] = b"QZX"
    delay_entry = pe.optional + (96 if pe.magic == 0x10B else 112) + 8 * checker.IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT

    # (what is changed, the options to check with, a text the failure must hold)
    cases = [
        ("machine of the other target", ["--machine", machine],
         patched(data, coff, "<H", checker.MACHINES[other][0]), "machine 0x"),
        ("optional header of the other target", ["--machine", machine],
         patched(data, pe.optional, "<H", checker.MACHINES[other][1]), None),
        ("console subsystem", ["--machine", machine], patched(data, pe.optional + 68, "<H", 3), "subsystem 3"),
        ("a DLL beyond the four", ["--machine", machine], bytes(stray), "imports QZX"),
        ("an empty import table", ["--machine", machine],
         patched(data, pe.optional + (96 if pe.magic == 0x10B else 112) + 8 + 4, "<I", 0), "imports no DLL"),
        ("delay-loaded imports", ["--machine", machine], patched(data, delay_entry + 4, "<I", 64),
         "delay-loaded"),
        ("a build time in the COFF header", ["--no-stamps"], patched(data, coff + 4, "<I", 0x5F000000),
         "TimeDateStamp"),
        ("another version", ["--version", version + ".7"], data, "FILEVERSION"),
    ]

    failed = False
    with tempfile.TemporaryDirectory() as work:
        def run(options, content):
            path = os.path.join(work, "Quenmar.exe")
            with open(path, "wb") as f:
                f.write(content)
            return subprocess.run([sys.executable, check_pe] + options + [path], capture_output=True, text=True)

        good = run(["--machine", machine, "--version", version, "--no-stamps"], data)
        if good.returncode != 0:
            print("FAIL: the unchanged executable is refused:\n%s" % good.stderr, file=sys.stderr)
            failed = True
        for what, options, content, message in cases:
            result = run(options, content)
            if result.returncode != 1 or (message is not None and message not in result.stderr):
                print("FAIL: %s: exit %d, wanted 1 with '%s':\n%s" % (what, result.returncode, message, result.stderr),
                      file=sys.stderr)
                failed = True
            else:
                print("ok: refused %s: %s" % (what, result.stderr.strip().splitlines()[0]))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
