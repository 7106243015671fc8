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
run-clang-tidy -quiet -extra-arg=-fno-color-diagnostics -p "$build_dir" -j"$(nproc)" >"$build_dir/naming.log" 2>&1 || {
  grep -E "(error|warning):" "$build_dir/naming.log" | sort -u
  echo "naming: see $build_dir/naming.log" >&2
  exit 1
}
echo "formatting and naming clean"
