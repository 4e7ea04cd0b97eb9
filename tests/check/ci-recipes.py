#!/usr/bin/env python3
"""The CI recipes of docs/ci and the pre-commit hook of the repository's root, read as their CI
systems read them (YAML with the yaml module, the MSBuild project with an XML parser) and tried:
each recipe's own command line runs with the quenmar-check under test, in a repository laid out as
the recipes expect it (the image's sysprep folder as sysprep/), and what it writes is what the next
step of the recipe takes up.

Usage: ci-recipes.py SOURCE_DIR QUENMAR_CHECK
"""
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

try:
    import yaml
except ImportError:
    sys.exit("python3-yaml is missing: run scripts/ensure-deps.sh native")

source, tool = sys.argv[1], os.path.abspath(sys.argv[2])
failures = []


def fail(what):
    failures.append(what)
    print("FAIL: " + what, file=sys.stderr)


def read(path):
    with open(os.path.join(source, path), encoding="utf-8") as file:
        return file.read()


def load_yaml(path):
    try:
        return yaml.safe_load(read(path))
    except yaml.YAMLError as error:
        fail("%s is not valid YAML: %s" % (path, error))
        return None


# A repository of recovery images as the recipes expect it: the job list in sysprep/ (the demo's,
# with its deliberate mistakes: the check exits with 1), and quenmar-check on PATH.
work = tempfile.mkdtemp(prefix="quenmar-ci-")
repository = os.path.join(work, "repository")
shutil.copytree(os.path.join(source, "demo", "sysprep"), os.path.join(repository, "sysprep"))
bin_dir = os.path.join(work, "bin")
os.mkdir(bin_dir)
os.symlink(tool, os.path.join(bin_dir, "quenmar-check"))
environment = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""))
expected_code = subprocess.run([tool, "jobs", os.path.join(repository, "sysprep")],
                               stdout=subprocess.DEVNULL).returncode
if expected_code != 1:
    fail("the demo's job list no longer gives exit code 1 (%d): the recipes are tried on a failing check" % expected_code)


def run_shell(command):
    """A recipe's shell line, run in the repository as a CI runner's bash runs it."""
    return subprocess.run(["bash", "-e", "-c", command], cwd=repository, env=environment,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, universal_newlines=True)


def tool_lines(lines):
    return [line for line in lines if isinstance(line, str) and "quenmar-check " in line]


def redirected_file(command, fmt):
    match = re.search(r"--format %s\s*>\s*(\S+)" % fmt, command)
    return match.group(1) if match else None


def try_report(recipe, command, fmt):
    """Runs the recipe's check line; returns the report file it wrote, parsed, or None."""
    target = redirected_file(command, fmt)
    if target is None:
        fail("%s: the check does not write --format %s to a file: %s" % (recipe, fmt, command))
        return None, None
    ran = run_shell(command)
    if ran.returncode != expected_code:
        fail("%s: the check line exits with %d, not %d: %s" % (recipe, ran.returncode, expected_code, ran.stderr))
    try:
        with open(os.path.join(repository, target), encoding="utf-8") as file:
            return target, json.load(file)
    except (OSError, ValueError) as error:
        fail("%s: %s is no JSON report: %s" % (recipe, target, error))
        return target, None


# Every recipe is shown in docs/checks.md as it is in its file.
checks_md = read("docs/checks.md")
for recipe in ["docs/ci/github-actions.yml", "docs/ci/gitlab-ci.yml", "docs/ci/azure-pipelines.yml",
               "docs/ci/quenmar-check.proj", ".pre-commit-hooks.yaml"]:
    if read(recipe).strip() not in checks_md:
        fail("docs/checks.md does not show %s as it is" % recipe)

# GitHub Actions: the check writes SARIF, and the upload step takes that file even when the check
# failed, with the permission code scanning needs.
workflow = load_yaml("docs/ci/github-actions.yml")
if workflow:
    events = workflow.get("on", workflow.get(True))  # YAML 1.1 reads a bare "on" as true
    if not events:
        fail("github-actions.yml: no events")
    for name, job in workflow.get("jobs", {}).items():
        steps = job.get("steps", [])
        checks = [step for step in steps if "quenmar-check " in step.get("run", "") and "--format sarif" in step["run"]]
        uploads = [step for step in steps if step.get("uses", "").startswith("github/codeql-action/upload-sarif@")]
        if len(checks) != 1 or len(uploads) != 1:
            fail("github-actions.yml: job %s has not one SARIF check and one upload" % name)
            continue
        if job.get("permissions", {}).get("security-events") != "write":
            fail("github-actions.yml: job %s may not write security events" % name)
        if steps.index(uploads[0]) < steps.index(checks[0]):
            fail("github-actions.yml: the upload comes before the check")
        condition = str(uploads[0].get("if", ""))
        if "always()" not in condition and "failure()" not in condition:
            fail("github-actions.yml: the upload is skipped when the check finds an error: if: %r" % condition)
        target, sarif = try_report("github-actions.yml", checks[0]["run"], "sarif")
        if uploads[0].get("with", {}).get("sarif_file") != target:
            fail("github-actions.yml: the upload takes %r, the check writes %r"
                 % (uploads[0].get("with", {}).get("sarif_file"), target))
        if sarif is not None and (sarif.get("version") != "2.1.0" or not sarif.get("runs")
                                  or not sarif["runs"][0].get("results")):
            fail("github-actions.yml: the report is no SARIF 2.1.0 run with results")

# GitLab: the check writes JSON, which the job keeps as an artifact whether it passes or not.
pipeline = load_yaml("docs/ci/gitlab-ci.yml")
if pipeline:
    jobs = {name: job for name, job in pipeline.items() if isinstance(job, dict) and "script" in job}
    if not jobs:
        fail("gitlab-ci.yml: no job")
    for name, job in jobs.items():
        checks = tool_lines(job["script"])
        if len(checks) != 1:
            fail("gitlab-ci.yml: job %s has not one check line" % name)
            continue
        target, report = try_report("gitlab-ci.yml", checks[0], "json")
        artifacts = job.get("artifacts", {})
        if target not in artifacts.get("paths", []):
            fail("gitlab-ci.yml: the artifacts %r do not keep %r" % (artifacts.get("paths"), target))
        if artifacts.get("when") != "always":
            fail("gitlab-ci.yml: the report is kept only when the check passes")
        if report is not None and not report.get("diagnostics"):
            fail("gitlab-ci.yml: the JSON report holds no diagnostics")

# Azure Pipelines: an MSBuild step that builds quenmar-check.proj, whose Exec reads the msbuild
# format. MSBuild takes a line as a diagnostic when it matches its canonical error format (the
# expression below is MSBuild's own, CanonicalError.cs), and Exec fails on an error or exit code.
azure = load_yaml("docs/ci/azure-pipelines.yml")
canonical = re.compile(
    r"^\s*(((?P<ORIGIN>(((\d+>)?[a-zA-Z]?:[^:]*)|([^:]*))):)|())(?P<SUBCATEGORY>(()|([^:]*? )))"
    r"(?P<CATEGORY>(error|warning))( \s*(?P<CODE>[^: ]*))?\s*:(?P<TEXT>.*)$", re.IGNORECASE)
if azure:
    builds = [step for step in azure.get("steps", []) if str(step.get("task", "")).startswith("MSBuild@")]
    if len(builds) != 1 or builds[0].get("inputs", {}).get("solution") != "quenmar-check.proj":
        fail("azure-pipelines.yml: no MSBuild step that builds quenmar-check.proj")
try:
    project = ElementTree.fromstring(read("docs/ci/quenmar-check.proj"))
except ElementTree.ParseError as error:
    fail("quenmar-check.proj is not valid XML: %s" % error)
    project = None
if project is not None:
    namespace = "{http://schemas.microsoft.com/developer/msbuild/2003}"
    execs = project.findall("./%sTarget/%sExec" % (namespace, namespace))
    if project.get("DefaultTargets") != "QuenmarCheck" or len(execs) != 1:
        fail("quenmar-check.proj: its default target has not one Exec")
    else:
        command = execs[0].get("Command")
        if "--format msbuild" not in command:
            fail("quenmar-check.proj: the Exec does not ask for the msbuild format")
        if execs[0].get("IgnoreExitCode", "false").lower() == "true" or \
                execs[0].get("IgnoreStandardErrorWarningFormat", "false").lower() == "true":
            fail("quenmar-check.proj: the Exec ignores the findings")
        # The properties as MSBuild fills them in, with the tool under test for QuenmarCheck.exe.
        properties = {"QuenmarCheck": tool, "MSBuildProjectDirectory": repository}
        for group in project.findall("%sPropertyGroup" % namespace):
            for prop in group:
                name = prop.tag[len(namespace):]
                properties.setdefault(name, prop.text)
        expanded = re.sub(r"\$\((\w+)\)", lambda m: properties.get(m.group(1), ""), command)
        ran = run_shell(expanded)
        lines = [line for line in ran.stdout.splitlines() if line.strip()]
        if ran.returncode != expected_code or not lines:
            fail("quenmar-check.proj: the Exec's command exits with %d and writes %d lines"
                 % (ran.returncode, len(lines)))
        for line in lines:
            ours = re.match(r"^(.*?): (error|warning|info) (QC\d{3}): ", line)
            match = canonical.match(line)
            if not ours:
                fail("quenmar-check.proj: a line that is no finding: " + line)
            elif ours.group(2) == "info":
                if match:
                    fail("quenmar-check.proj: MSBuild reads a note as an error or warning: " + line)
            elif not match or match.group("CODE") != ours.group(3) or match.group("ORIGIN") != ours.group(1) or \
                    match.group("CATEGORY") != ours.group(2):
                fail("quenmar-check.proj: MSBuild does not read this line as the finding it is: " + line)

# pre-commit: a hook that runs `quenmar-check jobs` on the path.ini files a commit changes, as
# pre-commit runs it: the entry split as a shell splits it, the file names after it.
hooks = load_yaml(".pre-commit-hooks.yaml")
if hooks:
    if not isinstance(hooks, list) or not hooks:
        fail(".pre-commit-hooks.yaml: not a list of hooks")
        hooks = []
    for hook in hooks:
        missing = [key for key in ("id", "name", "entry", "language") if key not in hook]
        if missing:
            fail(".pre-commit-hooks.yaml: hook without %s" % ", ".join(missing))
            continue
        if "quenmar-check jobs" not in hook["entry"] or hook["language"] != "system":
            fail(".pre-commit-hooks.yaml: %s does not run the installed quenmar-check jobs" % hook["id"])
        files = re.compile(hook.get("files", ""))
        for name, wanted in [("sysprep/path.ini", True), ("path.ini", True), ("images/A/SysPrep/Path.INI", True),
                             ("sysprep/path.ini.bak", False), ("sysprep/mypath.ini", False),
                             ("sysprep/halvine.reg", False)]:
            if bool(files.search(name)) != wanted:
                fail(".pre-commit-hooks.yaml: files %s %s" % ("misses" if wanted else "takes", name))
        entry = shlex.split(hook["entry"])
        for names, code in [(["sysprep/path.ini"], expected_code), ([], 0)]:
            ran = subprocess.run(entry + names, cwd=repository, env=environment,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, universal_newlines=True)
            if (ran.returncode != 0) != (code != 0):
                fail(".pre-commit-hooks.yaml: the hook on %s exits with %d" % (names, ran.returncode))
            if names and "QC" not in ran.stdout:
                fail(".pre-commit-hooks.yaml: the hook shows no finding of the job list")

shutil.rmtree(work)
sys.exit(1 if failures else 0)
