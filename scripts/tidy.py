#!/usr/bin/env python3
"""Runs clang-tidy once over every source of a compile database, with the
naming checks (.clang-tidy) everywhere and the fault-finding checks
(scripts/clang-tidy-faults.yaml) on the library with its tools and the
wx-free code, tests aside: one parse per file, both check sets.

    tidy.py BUILD_DIR LOG

Prints the findings that count, one per line, and exits 1 when there is one.
"""
import concurrent.futures
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

# Where the fault checks hold: these folders' own sources, and the headers of
# them that those sources reach.
FAULT_SOURCES = re.compile(r"/(orselctrl/(src|tools|folder)|process|text|device|single_copy|notifier|cli|settings/rules|auth/rules)/[^/]+\.cpp$")
FAULT_HEADERS = re.compile(r"/(orselctrl|base|process|text|device|single_copy|notifier|cli|settings/rules|auth/rules)/")
FINDING = re.compile(r"^(?P<path>[^:\s][^:]*):\d+:\d+: (error|warning): .*\[(?P<checks>[^\]]+)\]$")
NAMING = "readability-identifier-naming"


def fault_checks(root):
    """The Checks line of the fault config, as one comma-separated list."""
    with open(os.path.join(root, "scripts", "clang-tidy-faults.yaml"), encoding="utf-8") as config:
        text = config.read()
    block = re.search(r"^Checks: >-\n((?:[ \t]+.*\n)+)", text, re.M)
    if not block:
        sys.exit("tidy.py: no Checks block in clang-tidy-faults.yaml")
    return "".join(block.group(1).split())


def in_tree(path, root):
    """The path from the checkout's root, with a leading slash, so that the
    checkout's own location never matches a folder pattern."""
    return "/" + os.path.relpath(os.path.realpath(path), root)


def counts(line, fault_file, root):
    """Whether a finding fails the check: naming anywhere, a compile error
    anywhere, a fault check only in the fault folders of a fault source."""
    match = FINDING.match(line)
    if not match:
        return False
    checks = [c for c in match.group("checks").split(",") if not c.startswith("-")]
    if any(c == NAMING or c.startswith("clang-diagnostic") for c in checks):
        return True
    return fault_file and bool(FAULT_HEADERS.search(in_tree(match.group("path"), root)))


PCH_INCLUDE = re.compile(r"-include (\S+/cmake_pch\.hxx)")


def without_gcc_pch(build, scratch):
    """The compile database with each precompiled header's list copied where
    no GCC .gch stands beside it: clang takes a .gch it finds for a
    precompiled header of its own, and fails on it."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as database:
        entries = json.load(database)

    def moved(match):
        header = match.group(1)
        folder = os.path.join(scratch, hashlib.sha256(header.encode()).hexdigest()[:16])
        copy = os.path.join(folder, "cmake_pch.hxx")
        if not os.path.exists(copy):
            os.makedirs(folder)
            shutil.copyfile(header, copy)
        return "-include " + copy

    for entry in entries:
        entry["command"] = PCH_INCLUDE.sub(moved, entry["command"])
    with open(os.path.join(scratch, "compile_commands.json"), "w", encoding="utf-8") as database:
        json.dump(entries, database)
    return entries


def main():
    build, log_path = sys.argv[1], sys.argv[2]
    root = os.path.dirname(os.path.dirname(os.path.realpath(__file__)))
    scratch = tempfile.mkdtemp(prefix="orsel-tidy-")
    try:
        return run(build, log_path, root, scratch)
    finally:
        shutil.rmtree(scratch)


def run(build, log_path, root, scratch):
    entries = without_gcc_pch(build, scratch)
    files = sorted({os.path.realpath(os.path.join(e["directory"], e["file"])) for e in entries})
    faults = fault_checks(root)

    def tidy(path):
        fault_file = bool(FAULT_SOURCES.search(in_tree(path, root)))
        command = ["clang-tidy", "-quiet", "-p", scratch, "-extra-arg=-Wno-everything", "-header-filter=.*"]
        if fault_file:
            command.append("-checks=" + faults)
        run = subprocess.run(command + [path], capture_output=True, text=True, check=False)
        output = re.sub(r"\x1b\[[0-9;]*m", "", run.stdout + run.stderr)
        counted = [l for l in output.splitlines() if counts(l, fault_file, root)]
        if run.returncode != 0 and not any(FINDING.match(l) for l in output.splitlines()):
            counted.append(f"{path}: clang-tidy failed with status {run.returncode}")
        return path, output, counted

    findings = set()
    with open(log_path, "w", encoding="utf-8") as log, \
            concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        for path, output, counted in pool.map(tidy, files):
            log.write(f"== {path}\n{output}\n")
            findings.update(counted)
    for line in sorted(findings):
        print(line)
    if findings:
        print(f"clang-tidy: see {log_path}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
