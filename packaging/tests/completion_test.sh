#!/usr/bin/env bash
# Completes orsel-vdrive command lines as bash does and compares what is
# offered: completion_test.sh ORSEL_VDRIVE COMPLETION_FILE
set -euo pipefail
vdrive=$1
source "$2"
export ORSEL_VDRIVE_DIR
ORSEL_VDRIVE_DIR=$(mktemp -d)
trap 'rm -rf "$ORSEL_VDRIVE_DIR"' EXIT
"$vdrive" create alpha >/dev/null
"$vdrive" create beta >/dev/null

# words after the command | the word being completed | what is offered
cases=(
  "||create list show set remove --help"
  "|s|show set"
  "show||alpha beta"
  "remove|b|beta"
  "show alpha||"
  "show alpha|--|--json"
  "create||"
  "create|--|--sectors --clock-valid"
  "create --sectors||"
  "set alpha|--l|--lock-state --level2"
  "set alpha --lock-state||0 1 2 3 4 5 6 7"
  "set alpha --level2||on off"
  "set alpha --clock-invalid|o|on off"
  "set alpha --elapsed||"
  "list||"
  "bogus||"
)
failed=0
for case in "${cases[@]}"; do
  IFS='|' read -r before current expected <<<"$case"
  read -r -a words <<<"$before"
  COMP_WORDS=("$vdrive" "${words[@]}" "$current")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _orsel_vdrive
  offered="${COMPREPLY[*]}"
  if [ "$offered" != "$expected" ]; then
    echo "orsel-vdrive $before [$current]: offered '$offered', expected '$expected'"
    failed=$((failed + 1))
  fi
done
echo "$((${#cases[@]} - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
