#!/usr/bin/env bash
# The checks that need no test run: formatting of every tracked C++ file
# (.clang-format), and the naming convention (.clang-tidy: the
# readability-identifier-naming family only) over every source the build
# compiles. Configures the given preset (default: ci) for its compile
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
echo "formatting and naming clean"
