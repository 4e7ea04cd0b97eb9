#!/usr/bin/env python3
"""Checks what a Quenmar executable tells Windows about itself: the machine it is for, its
subsystem and the DLLs it imports, its manifest, its version block, and that no build time is
stamped into it.

Usage: check-pe.py [--machine x86_64|i686] [--version X.Y.Z] [--no-stamps] EXE...

--machine: a PE32+ file for x86-64 (machine 0x8664) or a PE32 file for i386 (0x14c), for the
Windows GUI subsystem, that imports only KERNEL32, USER32, ADVAPI32 and msvcrt, the DLLs every
Windows has (a stray one fails on a system that lacks it), and loads no DLL late (delay imports).
--version: the application manifest (resource 1 of type RT_MANIFEST) asks for no elevation, names
Windows 7 to 11, binds version 6 of the common controls and declares per-monitor DPI awareness;
the version block (RT_VERSION) names the product and carries X.Y.Z as FileVersion and
ProductVersion, in text and in the binary fields.
--no-stamps: the COFF header and every resource directory have the time stamp 0, there is no debug
directory (it would hold another stamp and a path), and the PE checksum is either 0 or right.

Reads the files with its own small PE reader, so that it needs nothing beyond Python.
"""
import argparse
import struct
import sys
import xml.etree.ElementTree as ET

RT_VERSION = 16
RT_MANIFEST = 24

IMAGE_DIRECTORY_ENTRY_IMPORT = 1
IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT = 13
IMAGE_SUBSYSTEM_WINDOWS_GUI = 2
# Machine field of the COFF header and magic of the optional header for each target.
MACHINES = {
    "x86_64": (0x8664, 0x20B, "PE32+"),
    "i686": (0x14C, 0x10B, "PE32"),
}
ALLOWED_DLLS = ("kernel32.dll", "user32.dll", "advapi32.dll", "msvcrt.dll")


class PeError(Exception):
    pass


class Pe:
    """The parts of a PE file the checks read: headers, sections, data directories, resources."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        d = self.data
        if d[:2] != b"MZ":
            raise PeError("no MZ header")
        self.pe = self.u32(0x3C)
        if d[self.pe:self.pe + 4] != b"PE\0\0":
            raise PeError("no PE signature")
        coff = self.pe + 4
        self.machine = self.u16(coff)
        self.sections_count = self.u16(coff + 2)
        self.timestamp = self.u32(coff + 4)
        optional_size = self.u16(coff + 16)
        self.optional = coff + 20
        self.magic = self.u16(self.optional)
        if self.magic == 0x10B:
            directories = self.optional + 96
        elif self.magic == 0x20B:
            directories = self.optional + 112
        else:
            raise PeError("unknown optional header magic 0x%x" % self.magic)
        self.checksum_offset = self.optional + 64
        # The same place in PE32 and PE32+: the wider ImageBase of PE32+ takes BaseOfData's room.
        self.subsystem = self.u16(self.optional + 68)
        self.checksum = self.u32(self.checksum_offset)
        count = self.u32(directories - 4)
        self.directories = [struct.unpack_from("<II", d, directories + 8 * i) for i in range(count)]
        self.sections = []
        table = self.optional + optional_size
        for i in range(self.sections_count):
            _, vsize, rva, raw_size, raw = struct.unpack_from("<8sIIII", d, table + 40 * i)
            self.sections.append((rva, max(vsize, raw_size), raw))

    def u16(self, offset):
        return struct.unpack_from("<H", self.data, offset)[0]

    def u32(self, offset):
        return struct.unpack_from("<I", self.data, offset)[0]

    def offset_of(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise PeError("address 0x%x lies in no section" % rva)

    def directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    def text_at(self, rva):
        """The NUL-terminated ANSI text at an address."""
        at = self.offset_of(rva)
        end = self.data.find(b"\0", at)
        if end < 0:
            raise PeError("text at 0x%x runs to the end of the file" % rva)
        return self.data[at:end].decode("latin-1")

    def imported_dlls(self):
        """The DLL names of the import directory, in its order: 20-byte descriptors whose fourth
        field is the name's address, up to the descriptor of zeros."""
        rva, size = self.directory(IMAGE_DIRECTORY_ENTRY_IMPORT)
        if size == 0:
            return []
        at = self.offset_of(rva)
        names = []
        while True:
            descriptor = struct.unpack_from("<IIIII", self.data, at + 20 * len(names))
            if not any(descriptor):
                return names
            names.append(self.text_at(descriptor[3]))

    def computed_checksum(self):
        """The PE checksum: 16-bit one's-complement-style sum of the file without its checksum
        field, plus the file's length."""
        d = bytearray(self.data)
        d[self.checksum_offset:self.checksum_offset + 4] = b"\0\0\0\0"
        if len(d) % 2:
            d.append(0)
        total = 0
        for (word,) in struct.iter_unpack("<H", bytes(d)):
            total += word
            total = (total & 0xFFFF) + (total >> 16)
        total = (total & 0xFFFF) + (total >> 16)
        return total + len(self.data)

    def resources(self):
        """Every resource as ((type, name, language), bytes), and the time stamps of all the
        resource directories on the way."""
        rva, size = self.directory(2)
        if size == 0:
            return [], []
        base = self.offset_of(rva)
        found, stamps = [], []

        def entry_id(name_field):
            if name_field & 0x80000000:
                at = base + (name_field & 0x7FFFFFFF)
                length = self.u16(at)
                return self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            return name_field

        def walk(offset, path):
            stamps.append(self.u32(offset + 4))
            named, numbered = struct.unpack_from("<HH", self.data, offset + 12)
            for i in range(named + numbered):
                name_field, target = struct.unpack_from("<II", self.data, offset + 16 + 8 * i)
                key = path + (entry_id(name_field),)
                if target & 0x80000000:
                    walk(base + (target & 0x7FFFFFFF), key)
                else:
                    data_rva, data_size = struct.unpack_from("<II", self.data, base + target)
                    at = self.offset_of(data_rva)
                    found.append((key, self.data[at:at + data_size]))

        walk(base, ())
        return found, stamps


def version_tree(blob, offset=0):
    """One node of a VS_VERSIONINFO tree: (key, value bytes, children), and where it ends. Each
    node is wLength, wValueLength, wType, a UTF-16 key, then the value and the children, each
    starting on a 4-byte boundary; wValueLength counts characters for text values."""
    length, value_length, kind = struct.unpack_from("<HHH", blob, offset)
    end = offset + length
    at = offset + 6
    key_end = at
    while blob[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = blob[at:key_end].decode("utf-16-le")
    at = (key_end + 2 + 3) & ~3
    value_bytes = value_length * 2 if kind == 1 else value_length
    value = blob[at:at + value_bytes]
    at = (at + value_bytes + 3) & ~3
    children = []
    while at < end:
        child, child_end = version_tree(blob, at)
        children.append(child)
        at = (child_end + 3) & ~3
    return (key, value, children), end


def text(value):
    return value.decode("utf-16-le").split("\0", 1)[0]


def version_numbers(version):
    """X.Y.Z as the four numbers of FILEVERSION, missing ones 0."""
    parts = version.split(".")
    if not 1 <= len(parts) <= 4 or not all(p.isdigit() and int(p) <= 0xFFFF for p in parts):
        raise ValueError("'%s' is no Windows file version (up to four numbers below 65536)" % version)
    return tuple([int(p) for p in parts] + [0] * (4 - len(parts)))


def check_version_block(blob, version, fail):
    (key, fixed, children), _ = version_tree(blob)
    if key != "VS_VERSION_INFO":
        fail("version block key '%s', expected VS_VERSION_INFO" % key)
        return
    if len(fixed) < 52 or struct.unpack_from("<I", fixed)[0] != 0xFEEF04BD:
        fail("version block has no VS_FIXEDFILEINFO")
        return
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", fixed, 8)
    want = version_numbers(version)
    for name, ms, ls in (("FILEVERSION", file_ms, file_ls), ("PRODUCTVERSION", product_ms, product_ls)):
        got = (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
        if got != want:
            fail("%s %s, expected %s" % (name, ".".join(map(str, got)), ".".join(map(str, want))))

    tables = [t for c in children if c[0] == "StringFileInfo" for t in c[2]]
    translations = [c[1] for v in children if v[0] == "VarFileInfo" for c in v[2] if c[0] == "Translation"]
    if len(tables) != 1:
        fail("%d string tables, expected 1" % len(tables))
        return
    table_key, _, entries = tables[0]
    strings = {k: text(v) for k, v, _ in entries}
    # GetFileVersionInfo callers look the strings up under the language and code page that
    # Translation names; a table under another key is never found.
    if len(translations) != 1 or len(translations[0]) < 4:
        fail("no Translation entry")
    else:
        language, codepage = struct.unpack_from("<HH", translations[0])
        if table_key.upper() != "%04X%04X" % (language, codepage):
            fail("string table %s, but Translation names %04X%04X" % (table_key, language, codepage))
    expected = {
        "ProductName": "Quenmar",
        "OriginalFilename": "Quenmar.exe",
        "FileVersion": version,
        "ProductVersion": version,
    }
    for name, value in expected.items():
        if strings.get(name) != value:
            fail("%s %r, expected %r" % (name, strings.get(name), value))
    if not strings.get("FileDescription"):
        fail("no FileDescription")


NS = {
    "v1": "urn:schemas-microsoft-com:asm.v1",
    "v3": "urn:schemas-microsoft-com:asm.v3",
    "compat": "urn:schemas-microsoft-com:compatibility.v1",
    "ws2005": "http://schemas.microsoft.com/SMI/2005/WindowsSettings",
    "ws2016": "http://schemas.microsoft.com/SMI/2016/WindowsSettings",
}
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}
COMMON_CONTROLS = {
    "type": "win32",
    "name": "Microsoft.Windows.Common-Controls",
    "version": "6.0.0.0",
    "processorArchitecture": "*",
    "publicKeyToken": "6595b64144ccf1df",
}


def check_manifest(blob, fail):
    # The loader refuses to start a program whose manifest is not well-formed XML ("side-by-side
    # configuration is incorrect"), so a parse error here is a program that never runs.
    try:
        root = ET.fromstring(blob)
    except ET.ParseError as error:
        fail("manifest is not well-formed XML: %s" % error)
        return
    if root.tag != "{%s}assembly" % NS["v1"] or root.get("manifestVersion") != "1.0":
        fail("manifest root is %s, expected asm.v1 assembly with manifestVersion 1.0" % root.tag)

    levels = root.findall("v3:trustInfo/v3:security/v3:requestedPrivileges/v3:requestedExecutionLevel", NS)
    if len(levels) != 1 or levels[0].get("level") != "asInvoker" or levels[0].get("uiAccess") != "false":
        fail("requestedExecutionLevel is not exactly one asInvoker with uiAccess false")

    ids = {e.get("Id", "").lower() for e in root.findall("compat:compatibility/compat:application/compat:supportedOS", NS)}
    for guid, system in SUPPORTED_OS.items():
        if guid not in ids:
            fail("supportedOS lacks %s %s" % (system, guid))

    controls = [
        e for e in root.findall("v1:dependency/v1:dependentAssembly/v1:assemblyIdentity", NS)
        if e.get("name") == COMMON_CONTROLS["name"]
    ]
    if len(controls) != 1:
        fail("%d dependencies on %s, expected 1" % (len(controls), COMMON_CONTROLS["name"]))
    else:
        for attribute, value in COMMON_CONTROLS.items():
            if controls[0].get(attribute) != value:
                fail("common controls %s %r, expected %r" % (attribute, controls[0].get(attribute), value))

    settings = "v3:application/v3:windowsSettings/"
    aware = root.findall(settings + "ws2005:dpiAware", NS)
    if len(aware) != 1 or (aware[0].text or "").strip().lower() != "true/pm":
        fail("dpiAware is not true/pm")
    awareness = root.findall(settings + "ws2016:dpiAwareness", NS)
    modes = [m.strip().lower() for m in (awareness[0].text or "").split(",")] if len(awareness) == 1 else []
    if modes != ["permonitorv2", "permonitor"]:
        fail("dpiAwareness is not 'PerMonitorV2, PerMonitor'")


def check_resources(pe, version, fail):
    found, _ = pe.resources()
    manifests = [(key, blob) for key, blob in found if key[0] == RT_MANIFEST]
    if len(manifests) != 1 or manifests[0][0][1] != 1:
        fail("manifests %s, expected exactly one with id 1" % [key for key, _ in manifests])
    else:
        check_manifest(manifests[0][1], fail)
    versions = [(key, blob) for key, blob in found if key[0] == RT_VERSION]
    if len(versions) != 1 or versions[0][0][1] != 1:
        fail("version blocks %s, expected exactly one with id 1" % [key for key, _ in versions])
    else:
        check_version_block(versions[0][1], version, fail)


def check_machine_and_imports(pe, machine, fail):
    want_machine, want_magic, format_name = MACHINES[machine]
    if pe.machine != want_machine:
        fail("machine 0x%x, expected 0x%x (%s)" % (pe.machine, want_machine, machine))
    if pe.magic != want_magic:
        fail("optional header magic 0x%x, expected 0x%x (%s)" % (pe.magic, want_magic, format_name))
    if pe.subsystem != IMAGE_SUBSYSTEM_WINDOWS_GUI:
        fail("subsystem %d, expected %d (Windows GUI)" % (pe.subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI))
    dlls = pe.imported_dlls()
    if not dlls:
        fail("imports no DLL at all")
    for dll in dlls:
        if dll.lower() not in ALLOWED_DLLS:
            fail("imports %s" % dll)
    if pe.directory(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT)[1] != 0:
        fail("has delay-loaded imports")
    return dlls


def check_stamps(pe, fail):
    if pe.timestamp != 0:
        fail("COFF header TimeDateStamp 0x%08x, expected 0" % pe.timestamp)
    _, stamps = pe.resources()
    if any(stamps):
        fail("resource directory time stamps %s, expected all 0" % sorted(set(stamps)))
    if pe.directory(6)[1] != 0:
        fail("has a debug directory (%d bytes)" % pe.directory(6)[1])
    if pe.checksum not in (0, pe.computed_checksum()):
        fail("PE checksum 0x%08x, the file sums to 0x%08x" % (pe.checksum, pe.computed_checksum()))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--machine", choices=sorted(MACHINES),
                        help="the target the header and the import table must be for")
    parser.add_argument("--version", help="the version the version block must carry")
    parser.add_argument("--no-stamps", action="store_true", help="check that no build time is stamped in")
    parser.add_argument("exe", nargs="+")
    args = parser.parse_args()
    if not args.machine and not args.version and not args.no_stamps:
        parser.error("nothing to check: give --machine, --version, --no-stamps or several")
    if args.version:
        try:
            version_numbers(args.version)
        except ValueError as error:
            parser.error(str(error))

    failed = False
    for path in args.exe:
        problems = []
        dlls = []
        try:
            pe = Pe(path)
            if args.machine:
                dlls = check_machine_and_imports(pe, args.machine, problems.append)
            if args.version:
                check_resources(pe, args.version, problems.append)
            if args.no_stamps:
                check_stamps(pe, problems.append)
        except (OSError, PeError, struct.error) as error:
            problems.append(str(error))
        for problem in problems:
            print("FAIL: %s: %s" % (path, problem), file=sys.stderr)
        if problems:
            failed = True
        else:
            checked = [c for c, on in (("%s, GUI, imports %s" % (args.machine, " ".join(dlls)), args.machine),
                                       ("manifest and version %s" % args.version, args.version),
                                       ("no time stamps", args.no_stamps)) if on]
            print("ok: %s: %s" % (path, ", ".join(checked)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
