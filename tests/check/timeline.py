#!/usr/bin/env python3
"""The timeline of the demo's plans (--timeline), read as a browser reads it and drawn by a real
renderer: the SVG parses as XML in the SVG namespace, holds a lane per plan of the JSON report and,
for every job, a <title> whose number, command line, limit and watch are the JSON's, field by
field; for the discs a mark per step, the prompts with their text. rsvg-convert draws it to a PNG
of the SVG's size that is not blank. docs/timeline.svg, which the README shows, is the picture
the tool draws for the demo today (--update writes it).

Usage: tests/check/timeline.py SOURCE_DIR QUENMAR_CHECK [--update]"""
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zlib

SVG = "{http://www.w3.org/2000/svg}"
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, file=sys.stderr)


def demo_sysprep(source, folder):
    """The demo's sysprep folder as scripts/demo.sh checks it: its programs there, Title2 of
    [ENGPath] written "Audio" (an error, QC101)."""
    os.makedirs(os.path.join(folder, "demo"))
    for name in ("path.ini", "halvine.reg", "quenmar.reg"):
        shutil.copy(os.path.join(source, "demo", "sysprep", name), folder)
    open(os.path.join(folder, "demo", "installer.exe"), "wb").close()
    path = os.path.join(folder, "path.ini")
    with open(path, "rb") as file:
        text = file.read()
    with open(path, "wb") as file:
        file.write(text.replace(b"Title2=audio", b"Title2=Audio", 1))


def demo_discs(source, root):
    """The demo's two discs with their programs, and an image whose Quenmar.exe has no Path.ini
    beside it, so that the plan is the disc recovery mode's, with the registry scripts."""
    discs = os.path.join(root, "discs")
    shutil.copytree(os.path.join(source, "demo", "discs"), discs)
    for program in ("disc1/bin/Plinder.exe", "disc1/bin/OrvaneBrimvale/Brimvale.exe", "disc2/apps/photo suite/setup.exe"):
        open(os.path.join(discs, program), "wb").close()
    os.makedirs(os.path.join(root, "image", "sysprep"))
    os.makedirs(os.path.join(root, "image", "quenmar"))
    for name in ("halvine.reg", "quenmar.reg"):
        shutil.copy(os.path.join(source, "demo", "sysprep", name), os.path.join(root, "image", "sysprep"))
    open(os.path.join(root, "image", "quenmar", "Quenmar.exe"), "wb").close()
    return ["discs", "discs/disc1", "discs/disc2", "--image", "image", "--exe", "C:\\quenmar\\Quenmar.exe"]


def run(tool, folder, arguments, picture):
    done = subprocess.run([tool, *arguments, "--format", "json", "--timeline", picture], cwd=folder,
                          capture_output=True)
    if done.returncode == 2:
        fail(" ".join(arguments) + ": " + done.stderr.decode(errors="replace"))
        return None, None
    with open(os.path.join(folder, picture), "rb") as file:
        svg = file.read()
    return json.loads(done.stdout), svg


def titles(root):
    """Each <g> with an id: its class and the text of its own <title>."""
    found = {}
    for group in root.iter(SVG + "g"):
        title = group.find(SVG + "title")
        if group.get("id"):
            found[group.get("id")] = (group.get("class", ""), title.text if title is not None else "")
    return found


def check_jobs(what, report, root):
    lanes = [g for g in root.iter(SVG + "g") if g.get("class") == "lane"]
    plans = report["plans"]
    if len(lanes) != len(plans):
        fail(f"{what}: {len(lanes)} lanes for {len(plans)} plans")
    groups = titles(root)
    for number, plan in enumerate(plans, start=1):
        lane_title = groups.get(f"lane{number}", ("", ""))[1]
        if f"locale {plan['locale']}: the jobs of [{plan['section']}]" not in lane_title:
            fail(f"{what}: lane {number} is not labelled with locale {plan['locale']} and [{plan['section']}]: {lane_title!r}")
        for step in plan["steps"]:
            element = f"lane{number}-job{step['job']}"
            if element not in groups:
                fail(f"{what}: no element {element} for job {step['job']} of locale {plan['locale']}")
                continue
            kind, title = groups[element]
            lines = title.split("\n")
            shown = {}
            if m := re.fullmatch(r"job (\d+): (.*)", lines[0]):
                shown["job"], shown["command"] = int(m.group(1)), m.group(2)
            for line in lines[1:]:
                if m := re.match(r"limit: (?:(\d+) s|none)", line):
                    shown["limitSeconds"] = int(m.group(1)) if m.group(1) else None
                if m := re.match(r"watch: (\d+) s", line):
                    shown["watchSeconds"] = int(m.group(1))
            for field in ("job", "command", "limitSeconds", "watchSeconds"):
                if field not in shown:
                    fail(f"{what}: {element}'s title gives no {field}: {title!r}")
                elif shown[field] != step[field]:
                    fail(f"{what}: {element}'s {field} is {shown[field]!r}, the JSON's {step[field]!r}")
            wanted = "job skipped" if step["found"] is False else "job no-limit" if step["limitSeconds"] is None else "job"
            if kind != wanted:
                fail(f"{what}: {element} is drawn as {kind!r}, not {wanted!r}")
    # Every error is marked on what it is about, or listed under the lanes.
    for error in (d for d in report["diagnostics"] if d["severity"] == "error"):
        if "error " + error["code"] + ": " + error["message"] not in "\n".join(t for _, t in groups.values()):
            fail(f"{what}: the error {error['code']} at line {error['line']} is marked nowhere")


def check_discs(what, report, root):
    lanes = [g for g in root.iter(SVG + "g") if g.get("class") == "lane"]
    if len(lanes) != 1:
        fail(f"{what}: {len(lanes)} lanes for the one disc plan")
    groups = titles(root)
    for number, step in enumerate(report["plans"][0]["steps"], start=1):
        kind, title = groups.get(f"step{number}", (None, ""))
        if "prompt" in step:
            if kind != "prompt" or step["prompt"]["text"] not in title:
                fail(f"{what}: step {number}, a prompt, is drawn as {kind!r} with {title!r}")
        elif "command" in step:
            wanted = "program" if step["found"] else "program skipped"
            if kind != wanted or step["command"] not in title:
                fail(f"{what}: step {number}, {step['command']}, is drawn as {kind!r} with {title!r}")
        if f"disc {step['disc']}" not in groups.get(f"disc{step['disc']}", ("", ""))[1]:
            fail(f"{what}: no band for disc {step['disc']}")
    if "answer time" not in ElementTree.tostring(root, encoding="unicode"):
        fail(f"{what}: the axis does not say that the person's answer time is not counted")


def png_pixels(data):
    """Width, height and the rows of an 8-bit RGB or RGBA PNG, unfiltered."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    if depth != 8 or colour not in (2, 6):
        raise ValueError(f"a PNG of depth {depth}, colour type {colour}")
    step = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - step] if x >= step else 0
            up = previous[x]
            corner = previous[x - step] if x >= step else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, step, rows


def check_rendering(what, svg_path, root):
    renderer = shutil.which("rsvg-convert")
    if renderer is None:
        fail("rsvg-convert not found: run scripts/ensure-deps.sh native")
        return
    png_path = svg_path[:-4] + ".png"
    done = subprocess.run([renderer, "--format", "png", "-o", png_path, svg_path], capture_output=True)
    if done.returncode != 0 or done.stderr:
        fail(f"{what}: rsvg-convert: {done.returncode} {done.stderr.decode(errors='replace')}")
        return
    with open(png_path, "rb") as file:
        width, height, step, rows = png_pixels(file.read())
    expected = (int(root.get("width")), int(root.get("height")))
    if (width, height) != expected:
        fail(f"{what}: the PNG is {width}x{height}, the SVG {expected[0]}x{expected[1]}")
    # Not blank: the white background, and ink of several colours over a good part of it.
    colours, inked = set(), 0
    for row in rows:
        for x in range(0, len(row), step):
            pixel = row[x:x + 3]
            colours.add(pixel)
            inked += pixel != b"\xff\xff\xff"
    if inked * 50 < width * height or len(colours) < 8:
        fail(f"{what}: the PNG is nearly blank: {inked} pixels of {width * height} inked, {len(colours)} colours")


def main():
    source, tool = sys.argv[1], os.path.abspath(sys.argv[2])
    update = "--update" in sys.argv[3:]
    with tempfile.TemporaryDirectory() as work:
        demo_sysprep(source, os.path.join(work, "sysprep"))
        cases = [("jobs", ["jobs", "sysprep"], check_jobs), ("discs", demo_discs(source, work), check_discs)]
        for what, arguments, check in cases:
            report, svg = run(tool, work, arguments, what + ".svg")
            if report is None:
                continue
            try:
                root = ElementTree.fromstring(svg)
            except ElementTree.ParseError as error:
                fail(f"{what}: the SVG is not XML: {error}")
                continue
            if root.tag != SVG + "svg":
                fail(f"{what}: the root is {root.tag}, not svg in the SVG namespace")
            check(what, report, root)
            check_rendering(what, os.path.join(work, what + ".svg"), root)
            if what == "jobs":
                committed = os.path.join(source, "docs", "timeline.svg")
                if update:
                    with open(committed, "wb") as file:
                        file.write(svg)
                with open(committed, "rb") as file:
                    if file.read() != svg:
                        fail("docs/timeline.svg is not the demo's timeline as the tool draws it now: "
                             "run tests/check/timeline.py . build/native/src/check/quenmar-check --update")
    if failures:
        sys.exit(1)


main()
