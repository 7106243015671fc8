#!/usr/bin/env python3
"""Shows that the layers hold by construction: a probe file compiled exactly
as a source of a layer is compiled (its include paths, definitions and
flags, taken from compile_commands.json) may include what that layer links
and nothing else. wx is out of reach of device/, of the texts and of the
rules libraries, the process layer reaches nothing of the tree, the
single-copy lock reaches only the library's folder rules, orsel's commands
reach only the session notifier's entry points and it nothing of theirs,
and a header is reachable only through a link edge. Each refusal must come
from the include that crosses the layer; the allowed probes show that the
same lines compile where the link exists. The layers themselves are listed
in the top CMakeLists.txt.

  check_layers.py BUILD_DIR/compile_commands.json [UNBUILT_FOLDER...]

A build without the desktop names its folders: the probes compiled as their
sources are skipped, the rest must hold all the same.
"""
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

# (name, a source of the layer, included headers, header that must be
# missing or None when the probe must compile)
CASES = [
    ("wx in device/", "device/area_table.cpp", ["device/area_table.h", "<wx/string.h>"], "wx/string.h"),
    ("wx in settings rules", "settings/rules/settings_form.cpp",
     ["settings/rules/settings_form.h", "<wx/string.h>"], "wx/string.h"),
    ("wx in the single-copy lock", "single_copy/instance_lock.cpp",
     ["single_copy/instance_lock.h", "<wx/string.h>"], "wx/string.h"),
    ("device/ from the single-copy lock", "single_copy/instance_lock.cpp", ["device/area_table.h"],
     "device/area_table.h"),
    ("the library's drives from the single-copy lock", "single_copy/instance_lock.cpp", ["drive_directory.h"],
     "drive_directory.h"),
    ("wx in auth rules", "auth/rules/remaining_time.cpp", ["auth/rules/remaining_time.h", "<wx/string.h>"],
     "wx/string.h"),
    ("ui from device/", "device/area_table.cpp", ["device/area_table.h", "ui/utf16.h"], "ui/utf16.h"),
    ("dialogs from device/", "device/area_table.cpp", ["settings/settings_dialog.h"], "settings/settings_dialog.h"),
    ("ui from settings rules", "settings/rules/settings_form.cpp", ["ui/utf16.h"], "ui/utf16.h"),
    ("dialogs from auth rules", "auth/rules/remaining_time.cpp", ["auth/auth_dialog.h"], "auth/auth_dialog.h"),
    ("wx in drive_ui rules", "drive_ui/rules/tests/headers_alone.cpp",
     ["drive_ui/rules/closing.h", "<wx/string.h>"], "wx/string.h"),
    ("ui from drive_ui rules", "drive_ui/rules/tests/headers_alone.cpp", ["ui/utf16.h"], "ui/utf16.h"),
    ("drive_ui's boxes from its rules", "drive_ui/rules/tests/headers_alone.cpp", ["drive_ui/outcome_box.h"],
     "drive_ui/outcome_box.h"),
    ("program rules from drive_ui rules", "drive_ui/rules/tests/headers_alone.cpp",
     ["settings/rules/apply_settings.h"], "settings/rules/apply_settings.h"),
    ("drive_ui rules from device/", "device/area_table.cpp", ["drive_ui/rules/closing.h"],
     "drive_ui/rules/closing.h"),
    ("drive_ui's boxes from settings rules", "settings/rules/apply_settings.cpp", ["drive_ui/outcome_box.h"],
     "drive_ui/outcome_box.h"),
    ("drive from ui/", "ui/utf16.cpp", ["ui/utf16.h", "device/area_table.h"], "device/area_table.h"),
    ("the scripted library's device records", "orselctrl/testing/fake_orselctrl.cpp",
     ["orselctrl/testing/fake_orselctrl.h", "device/error_info.h"], "device/error_info.h"),
    ("the shared vocabulary from the library's tool", "orselctrl/tools/command_line.cpp", ["base/result.h"],
     "base/result.h"),
    ("device/ from the texts", "text/translation.cpp", ["text/translation.h", "device/area_table.h"],
     "device/area_table.h"),
    ("wx in the texts", "text/message_catalogue.cpp", ["text/message_catalogue.h", "<wx/string.h>"], "wx/string.h"),
    ("ui from the texts", "text/ui_language.cpp", ["text/ui_language.h", "ui/utf16.h"], "ui/utf16.h"),
    ("the texts from the process layer", "process/no_core_files.cpp",
     ["process/no_core_files.h", "text/source_text.h"], "text/source_text.h"),
    ("device/ from the process layer", "process/whole_buffer.cpp", ["process/whole_buffer.h", "device/area_table.h"],
     "device/area_table.h"),
    ("the library from the process layer", "process/no_core_files.cpp", ["process/no_core_files.h", "orselctrl.h"],
     "orselctrl.h"),
    ("wx in the process layer", "process/no_core_files.cpp", ["process/no_core_files.h", "<wx/string.h>"],
     "wx/string.h"),
    ("the process layer from device/", "device/area_table.cpp", ["device/area_table.h", "process/no_core_files.h"],
     "process/no_core_files.h"),
    ("the notifier's rules from orsel's commands", "cli/commands.cpp", ["notifier/watch_rules.h"],
     "notifier/watch_rules.h"),
    ("the notifier's bus from orsel's commands", "cli/commands.cpp", ["notifier/desktop_notification.h"],
     "notifier/desktop_notification.h"),
    ("orsel's commands from the notifier", "notifier/remind.cpp", ["notifier/remind.h", "cli/commands.h"],
     "cli/commands.h"),
    ("orsel's texts from the notifier", "notifier/watch.cpp", ["cli/texts.h"], "cli/texts.h"),
    ("wx in the notifier", "notifier/watch.cpp", ["notifier/watch.h", "<wx/string.h>"], "wx/string.h"),
    # The same kind of lines where the link exists.
    ("the shared vocabulary in device/", "device/area_table.cpp", ["base/result.h", "device/area_table.h"], None),
    ("wx in ui/", "ui/utf16.cpp", ["ui/utf16.h", "<wx/string.h>"], None),
    ("device and ui in drive_ui/", "drive_ui/drive_clock.cpp",
     ["device/device_link.h", "ui/template_dialog.h", "drive_ui/drive_clock.h"], None),
    ("the single-copy lock in orsel", "cli/commands.cpp", ["single_copy/instance_lock.h"], None),
    ("the notifier's entry points in orsel", "cli/commands.cpp",
     ["notifier/remind.h", "notifier/watch.h", "notifier/reporter.h"], None),
    ("the notifier's own headers in the notifier", "notifier/remind.cpp",
     ["notifier/reminder.h", "notifier/watch_rules.h", "notifier/desktop_notification.h"], None),
    ("the library's folder rules in the single-copy lock", "single_copy/instance_lock.cpp",
     ["drive_folder.h", "safe_folder.h", "folder_identity.h"], None),
    ("rules in the settings dialogs", "settings/settings_dialog.cpp",
     ["settings/rules/settings_form.h", "settings/settings_dialog.h"], None),
    ("device/ in drive_ui rules", "drive_ui/rules/tests/headers_alone.cpp",
     ["device/sequence_outcome.h", "drive_ui/rules/closing.h"], None),
    ("drive_ui rules in settings rules", "settings/rules/apply_settings.cpp", ["drive_ui/rules/closing.h"], None),
    ("drive_ui rules in auth rules", "auth/rules/authentication.cpp", ["drive_ui/rules/closing.h"], None),
    ("the texts in device/", "device/area_table.cpp",
     ["device/area_table.h", "text/translation.h", "text/message_catalogue.h", "text/ui_language.h"], None),
    ("the texts in ui/", "ui/utf16.cpp", ["ui/utf16.h", "text/translation.h"], None),
    ("whole reads in the texts", "text/message_catalogue.cpp", ["text/message_catalogue.h", "process/whole_buffer.h"],
     None),
    ("the core-file hardening in orsel", "cli/main.cpp", ["process/no_core_files.h"], None),
    ("the core-file hardening in the dialogs", "auth/auth_app.cpp", ["process/no_core_files.h"], None),
]


def command_for(entries, source):
    for entry in entries:
        if entry["file"].endswith("/" + source):
            arguments = entry.get("arguments") or shlex.split(entry["command"])
            return entry["directory"], arguments, entry["file"]
    raise SystemExit(f"no compile command for {source}")


def probe_arguments(arguments, source_path, probe_path):
    result = []
    skip = False
    for argument in arguments:
        if skip:
            skip = False
            continue
        if argument == "-o":
            skip = True
            continue
        if argument == "-c":
            continue
        result.append(probe_path if argument == source_path else argument)
    return result + ["-fsyntax-only"]


def missing_header_pattern(header):
    escaped = re.escape(header)
    # GCC's and Clang's words for an include that is not found.
    return re.compile(rf"{escaped}: No such file or directory|'{escaped}' file not found")


def main():
    with open(sys.argv[1]) as file:
        entries = json.load(file)
    unbuilt = set(sys.argv[2:])
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for name, source, includes, missing in CASES:
            if os.path.dirname(source) in unbuilt:
                print(f"skip {name}: {os.path.dirname(source)}/ is not built")
                continue
            directory, arguments, source_path = command_for(entries, source)
            probe = os.path.join(work, "probe.cpp")
            with open(probe, "w") as file:
                for header in includes:
                    file.write(f"#include {header}\n" if header.startswith("<") else f'#include "{header}"\n')
            run = subprocess.run(probe_arguments(arguments, source_path, probe), cwd=directory,
                                 capture_output=True, text=True)
            output = run.stdout + run.stderr
            if missing is None:
                ok = run.returncode == 0
                verdict = "compiles" if ok else "does not compile:\n" + output
            else:
                ok = run.returncode != 0 and missing_header_pattern(missing).search(output) is not None
                verdict = (f"refused: {missing} not reachable" if ok else
                           "compiled" if run.returncode == 0 else "failed for another reason:\n" + output)
            print(f"{'ok  ' if ok else 'FAIL'} {name}: {verdict}")
            if not ok:
                failures.append(name)
    if failures:
        print(f"{len(failures)} layering check(s) failed: {', '.join(failures)}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
