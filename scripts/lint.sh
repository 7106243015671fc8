#!/usr/bin/env bash
# The checks that need no test run: formatting of every tracked C++ file
# (.clang-format), and the naming convention (.clang-tidy: the
# readability-identifier-naming family only) over every source the build
# compiles, and the fault-finding checks (scripts/clang-tidy-faults.yaml:
# bugprone, cert, concurrency) over the library with its tools and the wx-free
# code, tests aside. Configures the given preset (default: ci) for its compile
# commands; builds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
preset=${1:-ci}
build_dir=build
[ "$preset" = default ] || build_dir="build-$preset"

echo "== formatting"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

echo "== naming"
cmake --preset "$preset" >/dev/null
# Compiler warnings are the build's business (warnings as errors there), not
# this check's.
run-clang-tidy -quiet -extra-arg=-Wno-everything -p "$build_dir" -j"$(nproc)" >"$build_dir/naming.log" 2>&1 || {
  sed 's/\x1b\[[0-9;]*m//g' "$build_dir/naming.log" | grep -E "(error|warning):" | sort -u
  echo "naming: see $build_dir/naming.log" >&2
  exit 1
}

echo "== faults"
# The library may be called from any thread, and the wx-free code runs as
# root for a user: held to more than naming. Tests, fuzzers and the dialogs
# are left out.
run-clang-tidy -quiet -extra-arg=-Wno-everything -p "$build_dir" -j"$(nproc)" \
  -config "$(cat scripts/clang-tidy-faults.yaml)" \
  -header-filter '/(orselctrl|device|single_copy|cli|settings/rules|auth/rules)/' \
  '/(orselctrl/(src|tools)|device|single_copy|cli|settings/rules|auth/rules)/[^/]+\.cpp$' >"$build_dir/faults.log" 2>&1 || {
  sed 's/\x1b\[[0-9;]*m//g' "$build_dir/faults.log" | grep -E "(error|warning):" | sort -u
  echo "faults: see $build_dir/faults.log" >&2
  exit 1
}
echo "formatting, naming and fault checks clean"
