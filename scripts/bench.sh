#!/usr/bin/env bash
# Measures Auth and Settings against a floor (bench/floor_dialog: one bare
# dialog on the same toolkit, built with the same flags), on this machine in
# one run under Xvfb, times the library's operations on a virtual drive, and
# times `orsel status` from start to exit on a configured virtual drive,
# against /bin/true (within twice its time), `orsel metrics` the same way
# against `orsel status` (within twice its time), the CPU `orsel watch` takes
# while nothing happens (under 0.1 % of one core), `orsel list` and
# `orsel metrics` on 500 and on 4000 drives (4000 within 10 times 500), and
# the read-only run of orselctrl-conformance on that drive beside orsel status
# (under 250 ms: quick enough for every boot of a test machine).
# Prints a results table and keeps it in build-bench/bench-results.md.
#
#   BENCH_RUNS           start-ups per program (default 11; the median counts)
#   BENCH_IDLE_SECONDS   how long each dialog sits open for the CPU figure (60)
#   BENCH_LATENCY_RUNS   calls per library operation (1000)
#   BENCH_KEY_RUNS       calls per key operation, which hash with Argon2 (10)
#   BENCH_WATCH_SECONDS  how long orsel watch is left alone (60)
#   BENCH_LIST_RUNS      orsel list and metrics runs on 500 and on 4000 drives (3)
#   BENCH_ONLY=orsel     orsel's figures alone: no dialogs, no library table
#
# A program that does not build yet is left out of the table.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench

only=${BENCH_ONLY:-}
case "$only" in
  "" | orsel) ;;
  *) echo "bench.sh: BENCH_ONLY is orsel or empty, not $only" >&2; exit 2 ;;
esac

if [ -z "${ORSEL_BENCH_UNDER_XVFB:-}" ] && [ "$only" = orsel ]; then
  bash scripts/install-deps.sh
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORSEL_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)" --target orsel orsel-vdrive orselctrl orselctrl-conformance >/dev/null
  # No dialog: no display either.
  exec env ORSEL_BENCH_UNDER_XVFB=1 bash "$0" "$@"
fi

if [ -z "${ORSEL_BENCH_UNDER_XVFB:-}" ]; then
  bash scripts/install-deps.sh
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORSEL_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)" --target floor_dialog library_latency orsel-vdrive orselctrl orselctrl-conformance >/dev/null
  cmake --build "$build" -j"$(nproc)" --target orsel >/dev/null 2>&1 || echo "orsel does not build yet: left out" >&2
  built=""
  for program in Auth Settings; do
    if cmake --build "$build" -j"$(nproc)" --target "$program" >/dev/null 2>&1; then
      built+=" $program"
    else
      echo "$program does not build yet: left out" >&2
    fi
  done
  exec env ORSEL_BENCH_UNDER_XVFB=1 ORSEL_BENCH_BUILT="$built" \
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash "$0" "$@"
fi

runs=${BENCH_RUNS:-11}
idle_seconds=${BENCH_IDLE_SECONDS:-60}
latency_runs=${BENCH_LATENCY_RUNS:-1000}
key_runs=${BENCH_KEY_RUNS:-10}
watch_seconds=${BENCH_WATCH_SECONDS:-60}
vdrive=$build/orselctrl/orsel-vdrive
load_at_start=$(cut -d' ' -f1-3 /proc/loadavg)
work=$(mktemp -d)
declare -A running  # programs started here and not yet stopped
cleanup() {
  for pid in "${!running[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# name | executable | caption of its main dialog | lock state of its drive
programs=()
[ "$only" = orsel ] || programs+=("floor|$build/bench/floor_dialog|Orsel floor|")
[[ " ${ORSEL_BENCH_BUILT:-} " == *" Auth "* ]] && programs+=("Auth|$build/auth/Auth|Orselパスワード認証|3")
[[ " ${ORSEL_BENCH_BUILT:-} " == *" Settings "* ]] && programs+=("Settings|$build/settings/Settings|Orsel設定|0")

# Each program gets a drive directory of its own, with one drive in the
# state its dialog opens on (Auth: locked; Settings: new).
prepare_drive() {
  local name=$1 lock_state=$2
  [ -n "$lock_state" ] || return 0
  mkdir -p "$work/$name"
  ORSEL_VDRIVE_DIR=$work/$name "$vdrive" create --clock-valid drive >/dev/null
  ORSEL_VDRIVE_DIR=$work/$name "$vdrive" set drive --lock-state "$lock_state"
}

# Shown: a visible window of the process carries the caption. (xdotool
# --name cannot match captions that are not Latin-1, and --sync polls only
# every half second, so the names are compared here.)
is_shown() {
  local pid=$1 caption=$2 window
  for window in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "$caption" ] && return 0
  done
  return 1
}

# Starts a program and waits until its dialog is shown: sets $pid and
# $startup_ms.
start_shown() {
  local name=$1 executable=$2 caption=$3 start deadline
  start=$(date +%s%N)
  deadline=$((start + 30000000000))
  ORSEL_VDRIVE_DIR=$work/$name "$executable" >/dev/null 2>&1 &
  pid=$!
  running[$pid]=1
  until is_shown "$pid" "$caption"; do
    if ! kill -0 "$pid" 2>/dev/null || [ "$(date +%s%N)" -gt "$deadline" ]; then
      echo "$name did not show \"$caption\"" >&2
      return 1
    fi
    sleep 0.005
  done
  startup_ms=$((($(date +%s%N) - start) / 1000000))
}

stop() {
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  unset "running[$1]"
}

peak_kib() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# Nanoseconds on a CPU: a tick (10 ms) is a tenth of a percent of 10 s, too
# coarse for a process that should take less; utime + stime where the
# kernel keeps no schedstat.
cpu_ns() {
  if [ -r "/proc/$1/schedstat" ]; then
    cut -d' ' -f1 "/proc/$1/schedstat"
  else
    echo $(($(cpu_ticks "$1") * 1000000000 / $(getconf CLK_TCK)))
  fi
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A startups peaks idle_cpu
for entry in "${programs[@]}"; do
  IFS='|' read -r name executable caption lock_state <<<"$entry"
  prepare_drive "$name" "$lock_state"
done

# Rounds take the programs in turn, so a change in the machine's load falls
# on all of them; the first round warms the caches (and the first client of
# a fresh Xvfb also loads Mesa) and is not counted.
for round in $(seq 0 "$runs"); do
  for entry in "${programs[@]}"; do
    IFS='|' read -r name executable caption lock_state <<<"$entry"
    start_shown "$name" "$executable" "$caption"
    sleep 1
    if [ "$round" -gt 0 ]; then
      startups[$name]+="$startup_ms "
      peaks[$name]+="$(peak_kib "$pid") "
    fi
    stop "$pid"
  done
done

# All dialogs open at once, each left alone for the same interval.
declare -A idle_pids idle_start
[ ${#programs[@]} -gt 0 ] || idle_seconds=0
for entry in "${programs[@]}"; do
  IFS='|' read -r name executable caption lock_state <<<"$entry"
  start_shown "$name" "$executable" "$caption"
  idle_pids[$name]=$pid
done
[ ${#programs[@]} -eq 0 ] || sleep 2
for name in "${!idle_pids[@]}"; do idle_start[$name]=$(cpu_ticks "${idle_pids[$name]}"); done
sleep "$idle_seconds"
ticks_per_second=$(getconf CLK_TCK)
for name in "${!idle_pids[@]}"; do
  used=$(($(cpu_ticks "${idle_pids[$name]}") - ${idle_start[$name]}))
  idle_cpu[$name]=$(awk -v t="$used" -v hz="$ticks_per_second" -v s="$idle_seconds" \
    'BEGIN { printf "%.3f", 100 * t / hz / s }')
  stop "${idle_pids[$name]}"
done

latency_table=""
if [ "$only" != orsel ]; then
  mkdir -p "$work/latency"
  ORSEL_VDRIVE_DIR=$work/latency "$vdrive" create --clock-valid drive >/dev/null
  latency_table=$(ORSEL_VDRIVE_DIR=$work/latency "$build/bench/library_latency" "$latency_runs" "$key_runs")
fi

# orsel status: the whole process, start to exit, as a script sees it; one
# warm-up run, then the median of $runs.
orsel_line=""
if [ -x "$build/cli/orsel" ]; then
  mkdir -p "$work/orsel"
  ORSEL_VDRIVE_DIR=$work/orsel "$vdrive" create --clock-valid drive >/dev/null
  printf 'bench-password\nbench-password\n' |
    ORSEL_VDRIVE_DIR=$work/orsel "$build/cli/orsel" setup --limit 5 --erase-after 30d 2>/dev/null
  # Milliseconds from start to exit of a command, median of $runs after a warm-up.
  start_to_exit_ms() {
    local times="" round start
    # bash's own clock: a `date` process on each side would be timed too.
    for round in $(seq 0 "$runs"); do
      start=${EPOCHREALTIME/./}
      "$@" >/dev/null
      [ "$round" -eq 0 ] || times+="$((${EPOCHREALTIME/./} - start)) "
    done
    echo $times | tr ' ' '\n' | median | awk '{ printf "%.1f", $1 / 1000 }'
  }
  status_ms=$(ORSEL_VDRIVE_DIR=$work/orsel start_to_exit_ms "$build/cli/orsel" status)
  # The floor: starting any process at all on this machine.
  true_ms=$(start_to_exit_ms /bin/true)
  orsel_line="orsel status on a configured virtual drive, start to exit, median of $runs: $status_ms ms"
  orsel_line+=" ($(awk -v t="$status_ms" 'BEGIN { print (t <= 20) ? "met" : "MISSED" }') under 20 ms);"
  orsel_line+=" /bin/true, measured the same way: $true_ms ms;"
  # Only remind and watch load libsystemd: a status costs little over a bare process.
  status_ratio=$(awk -v a="$status_ms" -v b="$true_ms" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }')
  orsel_line+=" ratio to /bin/true: $status_ratio ($(awk -v r="$status_ratio" 'BEGIN { print (r <= 2) ? "met" : "MISSED" }') within 2x)"
  # The conformance check's read-only run on the same drive, the same way,
  # on the library beside orsel (the one it loads).
  conformance_ms=$(ORSEL_VDRIVE_DIR=$work/orsel start_to_exit_ms "$build/orselctrl/orselctrl-conformance" \
    --library "$build/orselctrl/liborselctrl.so.1")
  conformance_ratio=$(awk -v a="$conformance_ms" -v b="$status_ms" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }')
  orsel_line+=$'\n\n'"orselctrl-conformance, read-only, on the same drive, measured the same way: $conformance_ms ms"
  orsel_line+=" ($(awk -v t="$conformance_ms" 'BEGIN { print (t < 250) ? "met" : "MISSED" }') under 250 ms);"
  orsel_line+=" ratio to orsel status: $conformance_ratio"
  # orsel metrics on the same drive, the same way: within twice orsel status.
  metrics_ms=$(ORSEL_VDRIVE_DIR=$work/orsel start_to_exit_ms "$build/cli/orsel" metrics)
  metrics_ratio=$(awk -v a="$metrics_ms" -v b="$status_ms" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }')
  orsel_line+=$'\n\n'"orsel metrics on the same drive, measured the same way: $metrics_ms ms;"
  orsel_line+=" ratio to orsel status: $metrics_ratio ($(awk -v r="$metrics_ratio" 'BEGIN { print (r <= 2) ? "met" : "MISSED" }') within 2x)"

  # orsel watch as the user unit runs it (default interval), two drives
  # attached, one locked and one unlocked, nothing happening: the CPU it
  # takes, from its first second on.
  mkdir -p "$work/watch"
  for drive in "a 3" "b 4"; do
    read -r drive_name drive_state <<<"$drive"
    ORSEL_VDRIVE_DIR=$work/watch "$vdrive" create --clock-valid "$drive_name" >/dev/null
    ORSEL_VDRIVE_DIR=$work/watch "$vdrive" set "$drive_name" --lock-state "$drive_state"
  done
  ORSEL_VDRIVE_DIR=$work/watch "$build/cli/orsel" watch </dev/null >/dev/null 2>&1 &
  watch_pid=$!
  running[$watch_pid]=1
  sleep 1
  watch_start=$(cpu_ns "$watch_pid")
  sleep "$watch_seconds"
  watch_used=$(($(cpu_ns "$watch_pid") - watch_start))
  stop "$watch_pid"
  watch_cpu=$(awk -v ns="$watch_used" -v s="$watch_seconds" 'BEGIN { printf "%.4f", 100 * ns / 1e9 / s }')
  watch_line="orsel watch idle $watch_seconds s, two drives (locked, unlocked), every 5 s: $watch_cpu % of one core"
  watch_line+=" ($(awk -v c="$watch_cpu" 'BEGIN { print (c < 0.1) ? "met" : "MISSED" }') under 0.1 %)"
  orsel_line+=$'\n\n'"$watch_line"

  # orsel list and orsel metrics on 500 and on 4000 drives: one look lists
  # the folder once and finds each handle without a scan, and each drive is
  # read once, so eight times the drives should take about eight times as
  # long (target: within 10x). Copies of one drive file.
  many_ms() {
    local count=$1 folder=$work/list-$1 i
    shift
    if [ ! -d "$folder" ]; then
      mkdir -p "$folder"
      ORSEL_VDRIVE_DIR=$folder "$vdrive" create --clock-valid d0 >/dev/null
      for ((i = 1; i < count; i++)); do cp "$folder/d0.vdrive" "$folder/d$i.vdrive"; done
    fi
    ORSEL_VDRIVE_DIR=$folder runs=$list_runs start_to_exit_ms "$build/cli/orsel" "$@"
  }
  list_runs=${BENCH_LIST_RUNS:-3}
  list_line=
  for command in list metrics; do
    at_500=$(many_ms 500 "$command")
    at_4000=$(many_ms 4000 "$command")
    ratio=$(awk -v a="$at_4000" -v b="$at_500" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }')
    [ -z "$list_line" ] || list_line+=$'\n\n'
    list_line+="orsel $command, start to exit, median of $list_runs: 500 drives $at_500 ms, 4000 drives $at_4000 ms;"
    list_line+=" ratio $ratio ($(awk -v r="$ratio" 'BEGIN { print (r <= 10) ? "met" : "MISSED" }') within 10x)"
  done
  orsel_line+=$'\n\n'"$list_line"
fi

floor_startup=$(echo ${startups[floor]:-} | tr ' ' '\n' | median)
floor_peak=$(echo ${peaks[floor]:-} | tr ' ' '\n' | median)
verdict() { awk -v r="$1" -v limit="$2" 'BEGIN { print (r <= limit) ? "met" : "MISSED" }'; }
{
  echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')," \
    "$(uname -r), $(date -u +%Y-%m-%d);$([ "$only" = orsel ] || echo ' Xvfb 1280x1024x24;')" \
    "load average at the start $load_at_start."
  echo
  if [ "$only" != orsel ]; then
    echo "| Program | Start-up to shown dialog, median of $runs (ms) | ratio to floor | Peak resident, VmHWM (MiB) | ratio to floor | CPU while open ${idle_seconds} s (% of one core) |"
    echo "|---|---:|---:|---:|---:|---:|"
    for entry in "${programs[@]}"; do
      IFS='|' read -r name executable caption lock_state <<<"$entry"
      startup=$(echo ${startups[$name]} | tr ' ' '\n' | median)
      peak=$(echo ${peaks[$name]} | tr ' ' '\n' | median)
      startup_ratio=$(awk -v a="$startup" -v b="$floor_startup" 'BEGIN { printf "%.2f", a / b }')
      peak_ratio=$(awk -v a="$peak" -v b="$floor_peak" 'BEGIN { printf "%.2f", a / b }')
      if [ "$name" = floor ]; then
        startup_ratio=1; peak_ratio=1; cpu_verdict=""
      else
        startup_ratio+=" ($(verdict "$startup_ratio" 1.2))"
        peak_ratio+=" ($(verdict "$peak_ratio" 1.2))"
        cpu_verdict=" ($(awk -v c="${idle_cpu[$name]}" 'BEGIN { print (c < 0.5) ? "met" : "MISSED" }'))"
      fi
      echo "| $name | $startup | $startup_ratio | $(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }') |" \
        "$peak_ratio | ${idle_cpu[$name]}$cpu_verdict |"
    done
    echo
    echo "Start-ups (ms): $(for e in "${programs[@]}"; do n=${e%%|*}; printf '%s: %s; ' "$n" "${startups[$n]% }"; done)"
    echo
  fi
  if [ -n "$orsel_line" ]; then
    echo "$orsel_line"
    echo
  fi
  if [ "$only" != orsel ]; then
    echo "Library operations on a virtual drive ($latency_runs calls each, key operations $key_runs):"
    echo
    echo "$latency_table"
  fi
} | tee "$build/bench-results.md"
