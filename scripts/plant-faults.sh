#!/usr/bin/env bash
# Plants each fault of scripts/faults/ alone into a copy of HEAD, runs the
# fast suite (every test but the system tests) and reports whether a test
# caught it. Not part of CI: each fault costs a rebuild and a test run.
#
#   scripts/plant-faults.sh [PATCH...]     (default: every scripts/faults/*.patch)
#
# A fault is one unified diff against HEAD, named <area>-<what>.patch. The
# lines before the diff describe it (git apply skips them); a line
#   Tests: REGEX
# among them limits the run to the ctest tests matching REGEX, to save time.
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
for patch in "${patches[@]}"; do
  [ -f "$patch" ] || { echo "plant-faults.sh: no such patch: $patch" >&2; exit 2; }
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

echo "== building HEAD in $build"
cmake -S "$tree" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DORSEL_BUILD_TESTS=ON >"$work/configure.log" 2>&1 || {
  echo "plant-faults.sh: HEAD does not configure, see $work/configure.log" >&2
  exit 2
}
cmake --build "$build" -j"$jobs" >"$work/build.log" 2>&1 || {
  echo "plant-faults.sh: HEAD does not build, see $work/build.log" >&2
  exit 2
}

caught=() survived=() broken=()
for patch in "${patches[@]}"; do
  name=$(basename "$patch" .patch)
  log=$work/$name.log
  regex=$(sed -n '/^diff --git /q; s/^Tests: *//p' "$patch" | head -1)
  if ! git -C "$tree" apply "$patch" 2>"$log"; then
    echo "$name: does-not-apply"
    broken+=("$name")
    continue
  fi
  if ! cmake --build "$build" -j"$jobs" >>"$log" 2>&1; then
    echo "$name: does-not-build (see $log)"
    broken+=("$name")
  elif ctest --test-dir "$build" -LE e2e ${regex:+-R "$regex"} -j"$jobs" --timeout 600 >>"$log" 2>&1; then
    echo "$name: survived"
    survived+=("$name")
  else
    echo "$name: caught by $(grep -E '^[[:space:]]*[0-9]+ - ' "$log" | sed -E 's/^[[:space:]]*[0-9]+ - ([^ ]+).*/\1/' | paste -sd' ')"
    caught+=("$name")
  fi
  git -C "$tree" apply -R "$patch" || git -C "$tree" reset --quiet --hard
done
# The tree back as HEAD built, for the next run.
cmake --build "$build" -j"$jobs" >"$work/build.log" 2>&1

echo "== ${#caught[@]} caught, ${#survived[@]} survived, ${#broken[@]} did not apply or build"
[ ${#survived[@]} -eq 0 ] && [ ${#broken[@]} -eq 0 ]
