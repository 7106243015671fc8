#!/usr/bin/env bash
# Writes the seed corpus of each fuzzer into fuzz/corpus/<fuzzer>/: records as
# the drive fills them, and drive files made by orsel-vdrive and the library
# of a default build (BUILD_DIR, default build/):
#   cmake --preset default && cmake --build build -j2 --target orsel-vdrive-test-build orselctrl_test_build
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
vdrive=$build/orselctrl/test-build/orsel-vdrive
library=$build/orselctrl/test-build/liborselctrl.so.1
corpus=fuzz/corpus
rm -rf "$corpus"
mkdir -p "$corpus"/{area_table_fuzzer,time_status_fuzzer,error_info_fuzzer,drive_file_fuzzer,operations_fuzzer}
mkdir -p "$corpus"/command_line_fuzzer "$corpus"/orsel_command_line_fuzzer "$corpus"/message_catalogue_fuzzer

python3 - "$corpus" <<'PY'
import struct, sys
corpus = sys.argv[1]

def write(target, name, data):
    with open(f"{corpus}/{target}/{name}", "wb") as f:
        f.write(data)

def entry(area_type, flags, start, count):
    return struct.pack(">BBHQQ", area_type, flags, 0, start, count)

def table(entries, total, data_length=None, entry_count=None):
    n = len(entries)
    head = struct.pack(">HBBQ", 10 + 20 * n if data_length is None else data_length, 0,
                       n if entry_count is None else entry_count, total)
    return (head + b"".join(entries)).ljust(512, b"\0")

unallocated = entry(0, 0, 0, 2**64 - 1)
half = 7864320 // 2
planned = [entry(0x00, 0x41, 0, half), entry(0x40, 0xC1, half, half)]
write("area_table_fuzzer", "factory", table([unallocated], 7864320))
write("area_table_fuzzer", "planned", table(planned, 7864320))
write("area_table_fuzzer", "odd_capacity_2_32", table(planned, 2**32 + 1))
write("area_table_fuzzer", "unallocated_protected", table([entry(0x40, 0, 0, 2**64 - 1)], 1000))
write("area_table_fuzzer", "length_beyond_table", table([entry(7, 0, 0, 1)] * 25, 99, data_length=0xFFFF,
                                                         entry_count=0xFF))
write("area_table_fuzzer", "length_below_header", table([], 2048, data_length=5))

# zone index, now (big-endian signed 64), then the 28-byte time status
def time_status(flags, clock, elapsed=0, period=0):
    year, month, day, hour, minute, second = clock
    record = struct.pack(">BBHBBBBB", flags, 0, year, month, day, hour, minute, second)
    record += b"\0" * 9 + struct.pack(">II", elapsed, period) + b"\0\0"
    return record

now = 1_700_000_000
for zone, name in [(0, "utc"), (1, "jst"), (2, "minus_0330"), (3, "new_york"), (4, "auckland")]:
    write("time_status_fuzzer", f"{name}_valid",
          bytes([zone]) + struct.pack(">q", now) + time_status(0, (2023, 11, 14, 22, 13, 20), 60, 3600))
write("time_status_fuzzer", "jst_year_start", bytes([1]) + struct.pack(">q", now) +
      time_status(0, (2013, 1, 1, 0, 0, 0)))
write("time_status_fuzzer", "utc_february_30", bytes([0]) + struct.pack(">q", now) +
      time_status(0, (2013, 2, 30, 12, 0, 0)))
write("time_status_fuzzer", "jst_before_1970", bytes([1]) + struct.pack(">q", now) +
      time_status(0, (1970, 1, 1, 8, 59, 59)))
write("time_status_fuzzer", "new_york_end_of_3000", bytes([3]) + struct.pack(">q", now) +
      time_status(0, (3000, 12, 31, 23, 59, 59)))
write("time_status_fuzzer", "clock_invalid_expired", bytes([0]) + struct.pack(">q", now) +
      time_status(0xC0, (0, 0, 0, 0, 0, 0), 7200, 3600))
write("time_status_fuzzer", "second_60", bytes([4]) + struct.pack(">q", now) +
      time_status(0, (2020, 6, 30, 23, 59, 60)))

write("error_info_fuzzer", "errno_5", struct.pack("<I", 5) + b"\0" * 4)
write("error_info_fuzzer", "authentication_failed", bytes([0, 0, 0, 0, 0x05, 0x74, 0x40, 0]))
write("error_info_fuzzer", "security_error", bytes([0, 0, 0, 0, 0x07, 0x74, 0x00, 0]))
write("error_info_fuzzer", "largest_errno", b"\xff" * 8)

# Byte strings of several lengths: the fuzzer reads a drive state, then calls.
import random
for seed, length in [(1, 64), (2, 256), (3, 1024), (4, 4096)]:
    write("operations_fuzzer", f"random_{length}", random.Random(seed).randbytes(length))

# First byte: 1 a test build, 0 an installed one; then the arguments, zero-separated.
for name, build, args in [
        ("create", 1, ["create", "--sectors", "4095", "--clock-valid", "d1"]),
        ("list", 0, ["list"]),
        ("show_json", 0, ["show", "d", "--json"]),
        ("set_all", 1, ["set", "d", "--lock-state=6", "--level2", "on", "--clock-invalid", "off",
                        "--elapsed", "4294967295"]),
        ("fail_after", 1, ["fail", "d", "orsel_gettimestatus", "--after", "1", "--times", "2", "--error", "5"]),
        ("fail_sense", 1, ["fail", "d", "Authenticate", "--sense=05-74-40"]),
        ("fail_installed", 0, ["fail", "d", "Logout", "--error", "5"]),
        ("bad_name", 1, ["remove", "../x"]),
        ("help", 0, ["set", "--help"])]:
    write("command_line_fuzzer", name, bytes([build]) + b"\0".join(a.encode() for a in args))

# orsel: the arguments, zero-separated.
for name, args in [
        ("status_json", ["status", "--json"]),
        ("unlock_fd", ["--password-fd=3", "unlock"]),
        ("setup", ["setup", "--limit", "3", "--erase-after", "9999d", "--password-fd", "0"]),
        ("change", ["change-password", "--limit=99"]),
        ("period", ["set-erase-period", "--", "off"]),
        ("reset_yes", ["reset", "--yes"]),
        ("metrics_output", ["metrics", "--output=/var/lib/prometheus/node-exporter/orsel.prom"]),
        ("check_thresholds", ["--drive", "1", "check", "--warning", "7d", "--critical=90m"]),
        ("check_short", ["check", "-w", "50%", "-c12h", "-t", "5"]),
        ("help", ["--help", "set-clock", "--frob"])]:
    write("orsel_command_line_fuzzer", name, b"\0".join(a.encode() for a in args))
PY

drives=$(mktemp -d)
trap 'rm -rf "$drives"' EXIT
export ORSEL_VDRIVE_DIR=$drives/dir ORSEL_VDRIVE_NOW=1700000000
seed() { install -m 644 "$ORSEL_VDRIVE_DIR/$1.vdrive" "$corpus/drive_file_fuzzer/$2"; }

"$vdrive" create factory >/dev/null
seed factory factory
"$vdrive" create --clock-valid --sectors 4095 odd >/dev/null
"$vdrive" set odd --lock-state 6 --level2 on --elapsed 100
"$vdrive" fail odd Authenticate --times 2 --sense 05-74-40
"$vdrive" fail odd GetDeviceStatus --error 5
seed odd locked_with_scripted_failures
# The same drive as version 1 wrote it: no calls to let through, 12 bytes a failure.
python3 - "$corpus/drive_file_fuzzer" <<'PY'
import hashlib, struct, sys
folder = sys.argv[1]
data = open(f"{folder}/locked_with_scripted_failures", "rb").read()
body = bytearray(data[:-32])
at = 16 + 8
at += 1 + 20 * body[at]
at += 3 + 4 * 3 + 8 * 2
at += 1 + body[at]
count = body[at]
failures = body[at + 1:]
body[at + 1:] = b"".join(failures[i * 16:i * 16 + 12] for i in range(count))
body[8:10] = struct.pack(">H", 1)
body[12:16] = struct.pack(">I", len(body) - 16)
open(f"{folder}/version_1_locked_with_scripted_failures", "wb").write(
    bytes(body) + hashlib.blake2b(bytes(body), digest_size=32).digest())
PY
"$vdrive" remove factory
"$vdrive" remove odd

# Configured through the library itself, so the file holds a key hash.
"$vdrive" create --clock-valid configured >/dev/null
python3 - "$library" <<'PY'
import ctypes, struct, sys
lib = ctypes.CDLL(sys.argv[1])
assert lib.ORSEL_SearchDevices() == 1
h = lib.ORSEL_GetDeviceHandle(0)
half = 7864320 // 2
entries = struct.pack(">BBHQQBBHQQ", 0, 0x41, 0, 0, half, 0x40, 0xC1, 0, half, half)
key = bytes((ord(c) for c in "correct horse")).ljust(32, b"\0")
assert lib.ORSEL_SetAreaInfos(h, entries, len(entries), 0)
assert lib.ORSEL_SetEncryptionInfo(h, 0, 1, 0)
assert lib.ORSEL_SetAuthInfo_L1(h, key, 1, 0, 3, 0, 0, 0)
assert lib.ORSEL_SetErasePeriod(h, 86400)
assert lib.ORSEL_SetIdleLockPeriod(h, 0)
lib.ORSEL_ReconnectDevice(h)
PY
seed configured configured_locked
"$vdrive" remove configured

"$vdrive" create many_areas >/dev/null
python3 - "$library" <<'PY'
import ctypes, struct, sys
lib = ctypes.CDLL(sys.argv[1])
assert lib.ORSEL_SearchDevices() == 1
h = lib.ORSEL_GetDeviceHandle(0)
entries = b"".join(struct.pack(">BBHQQ", 0x40 if i % 2 else 0, 0, 0, i * 1000, 1000) for i in range(25))
assert lib.ORSEL_SetAreaInfos(h, entries, len(entries), 0)
PY
seed many_areas twenty_five_areas
"$vdrive" remove many_areas

# Catalogues: the one this build compiles, and headers and language variables
# (LANGUAGE, LC_ALL, LC_MESSAGES and LANG, one a line) on their own.
cmake --build "$build" --target orsel_catalogues >/dev/null
cp "$build/share/locale/en/LC_MESSAGES/orsel.mo" "$corpus/message_catalogue_fuzzer/english"
printf 'Plural-Forms: nplurals=3; plural=(n%%10==1 && n%%100!=11 ? 0 : n%%10>=2 && n%%10<=4 && (n%%100<10 || n%%100>=20) ? 1 : 2);\n' \
  >"$corpus/message_catalogue_fuzzer/three_forms"
printf 'de:ja:en\n\nen_GB.UTF-8@euro\nC.UTF-8' >"$corpus/message_catalogue_fuzzer/variables"

ls -l "$corpus"/*
