#!/usr/bin/env bash
# Plants each fault of scripts/faults/ alone into a copy of HEAD, runs the
# tests the fault names (else the fast suite: every test but the system
# tests) and reports whether a test caught it. Not part of CI: each fault costs a rebuild and a test run.
#
#   scripts/plant-faults.sh [PATCH...]     (default: every scripts/faults/*.patch)
#
# A fault is one unified diff against HEAD, named <area>-<what>.patch. The
# lines before the diff describe it (git apply skips them); lines
#   Tests: REGEX
#   Targets: TARGET...
#   Configure: CMAKE_OPTION...
# among them limit the run to the ctest tests matching REGEX (system tests
# included: some promises are only seen through a real terminal or window)
# and the build to the targets they need. When every fault run names its
# targets, only those are built at all. A fault that is only seen in another
# configuration (-DORSEL_DESKTOP=OFF) names its options and runs in a build
# folder of its own for them, configured with the fault in place.
# The copy is a detached git worktree in $ORSEL_FAULTS_DIR (default
# build-faults/ here), kept between runs so that only what a fault touches is
# rebuilt; `git worktree remove build-faults/tree` drops it.
#
# Each fault ends as one of: caught (a test failed), survived (all passed),
# does-not-apply (the code moved on: update the patch), does-not-build.
# Exit status 1 when a fault survived or did not apply or build.
set -uo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"
work=${ORSEL_FAULTS_DIR:-$repo/build-faults}
tree=$work/tree
build=$work/build
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
jobs=${ORSEL_FAULTS_JOBS:-$(nproc)}

if [ $# -gt 0 ]; then
  patches=("$@")
else
  patches=("$repo"/scripts/faults/*.patch)
fi
for i in "${!patches[@]}"; do
  [ -f "${patches[$i]}" ] || { echo "plant-faults.sh: no such patch: ${patches[$i]}" >&2; exit 2; }
  # git -C would read a relative path in the copy, where HEAD's version of the patch stands.
  patches[$i]=$(realpath "${patches[$i]}")
done

mkdir -p "$work"
if [ ! -e "$tree/.git" ]; then
  git worktree add --detach "$tree" HEAD >/dev/null || exit 2
fi
git -C "$tree" checkout --quiet --detach "$(git rev-parse HEAD)" && git -C "$tree" reset --quiet --hard || exit 2
git -C "$tree" clean -qfdx

# The GUI tests need a display; one for the whole run, never reset.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "${patches[@]}"
fi

header() { sed -n "/^diff --git /q; s/^$2: *//p" "$1" | head -1; }
all_targets=()
for patch in "${patches[@]}"; do
  named=$(header "$patch" Targets)
  if [ -z "$named" ]; then
    all_targets=()
    break
  fi
  read -ra list <<<"$named"
  all_targets+=("${list[@]}")
done

echo "== building HEAD in $build"
cmake -S "$tree" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DORSEL_BUILD_TESTS=ON >"$work/configure.log" 2>&1 || {
  echo "plant-faults.sh: HEAD does not configure, see $work/configure.log" >&2
  exit 2
}
build_args=()
for target in $(printf '%s\n' "${all_targets[@]}" | sort -u); do build_args+=(--target "$target"); done
cmake --build "$build" -j"$jobs" "${build_args[@]}" >"$work/build.log" 2>&1 || {
  echo "plant-faults.sh: HEAD does not build, see $work/build.log" >&2
  exit 2
}

caught=() survived=() broken=()
for patch in "${patches[@]}"; do
  name=$(basename "$patch" .patch)
  log=$work/$name.log
  regex=$(header "$patch" Tests)
  targets=$(header "$patch" Targets)
  options=$(header "$patch" Configure)
  if [ -n "$regex" ]; then selection=(-R "$regex"); else selection=(-LE e2e); fi
  if ! git -C "$tree" apply "$patch" 2>"$log"; then
    echo "$name: does-not-apply"
    broken+=("$name")
    continue
  fi
  fault_build=$build configured=0
  if [ -n "$options" ]; then
    fault_build=$work/build-$(printf '%s' "$options" | md5sum | cut -c1-8)
    read -ra option_list <<<"$options"
    cmake -S "$tree" -B "$fault_build" -DCMAKE_BUILD_TYPE=Debug -DORSEL_BUILD_TESTS=ON "${option_list[@]}" \
      >>"$log" 2>&1 || configured=1
  fi
  build_args=()
  for target in $targets; do build_args+=(--target "$target"); done
  if [ "$configured" -ne 0 ] || ! cmake --build "$fault_build" -j"$jobs" "${build_args[@]}" >>"$log" 2>&1; then
    echo "$name: does-not-build (see $log)"
    broken+=("$name")
  elif ctest --test-dir "$fault_build" "${selection[@]}" --no-tests=error -j"$jobs" --timeout 600 >>"$log" 2>&1; then
    echo "$name: survived"
    survived+=("$name")
  elif grep -q '(Not Run)' "$log"; then
    echo "$name: does-not-build (a test it names was not built; see $log)"
    broken+=("$name")
  else
    echo "$name: caught by $(grep -E '^[[:space:]]*[0-9]+ - ' "$log" | sed -E 's/^[[:space:]]*[0-9]+ - ([^ ]+).*/\1/' | paste -sd' ')"
    caught+=("$name")
  fi
  git -C "$tree" apply -R "$patch" || git -C "$tree" reset --quiet --hard
done

echo "== ${#caught[@]} caught, ${#survived[@]} survived, ${#broken[@]} did not apply or build"
[ ${#survived[@]} -eq 0 ] && [ ${#broken[@]} -eq 0 ]
