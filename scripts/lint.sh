#!/usr/bin/env bash
# The checks that need no test run: formatting of every tracked C++ file
# (.clang-format), and the naming convention (.clang-tidy: the
# readability-identifier-naming family only) over every source the build
# compiles, and the fault-finding checks (scripts/clang-tidy-faults.yaml:
# bugprone, cert, concurrency) over the library with its tools and the wx-free
# code, tests aside (scripts/tidy.py). Configures the given preset (default:
# ci) for its compile commands, which the build then reuses; builds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
preset=${1:-ci}
build_dir=build
[ "$preset" = default ] || build_dir="build-$preset"

echo "== formatting"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

echo "== naming and faults"
cmake --preset "$preset" >/dev/null
# One clang-tidy pass: each file parsed once for both check sets. Compiler
# warnings are the build's business (warnings as errors there), not this
# check's. The library may be called from any thread, and the wx-free code
# runs as root for a user: held to more than naming; tests, fuzzers and the
# dialogs are not.
python3 scripts/tidy.py "$build_dir" "$build_dir/tidy.log"
echo "formatting, naming and fault checks clean"
