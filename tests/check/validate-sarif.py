#!/usr/bin/env python3
"""Validates SARIF files against the SARIF 2.1.0 JSON schema (draft 4), and holds each artifact
location to what quenmar-check promises: a file URI or a relative reference with a uriBaseId that
the run's originalUriBaseIds defines. Prints every fault with its file; exit 1 on any.
Usage: validate-sarif.py SCHEMA FILE..."""
import json
import sys

try:
    import jsonschema
except ImportError:
    sys.exit("python3-jsonschema is missing: run scripts/ensure-deps.sh native")

schema_path, *files = sys.argv[1:]
with open(schema_path, encoding="utf-8") as f:
    schema = json.load(f)
validator = jsonschema.Draft4Validator(schema, format_checker=jsonschema.FormatChecker())
faults = 0
for name in files:
    with open(name, encoding="utf-8") as f:
        log = json.load(f)
    for error in validator.iter_errors(log):
        faults += 1
        print(f"{name}: {'/'.join(str(p) for p in error.absolute_path)}: {error.message}")
    for run in log.get("runs", []):
        bases = run.get("originalUriBaseIds", {})
        for base in bases.values():
            if not base.get("uri", "").startswith("file:///") or not base["uri"].endswith("/"):
                faults += 1
                print(f"{name}: originalUriBaseIds: {base.get('uri')} is no file URI of a folder")
        for rule in run["tool"]["driver"].get("rules", []):
            if "helpUri" in rule or not rule.get("help", {}).get("markdown"):
                faults += 1
                print(f"{name}: rule {rule['id']}: a helpUri, or no help")
        for result in run.get("results", []):
            for location in result.get("locations", []):
                artifact = location["physicalLocation"]["artifactLocation"]
                uri = artifact["uri"]
                if uri.startswith("file:"):
                    continue
                if ":" in uri.split("/")[0] or artifact.get("uriBaseId") not in bases:
                    faults += 1
                    print(f"{name}: {uri}: neither a file URI nor relative to a defined base")
sys.exit(1 if faults else 0)
