#!/usr/bin/env bash
# Completes a command's command lines as bash does and compares what is
# offered: completion_test.sh COMMAND COMPLETION_FILE CASES_FILE. The cases
# file sets `cases` (words after the command | the word being completed |
# what is offered) and may prepare what the completion reads.
set -euo pipefail
program=$1
source "$2"
function=$(complete -p "$(basename "$program")" | sed -n 's/.*-F \([^ ]*\).*/\1/p')
export ORSEL_VDRIVE_DIR
ORSEL_VDRIVE_DIR=$(mktemp -d)
trap 'rm -rf "$ORSEL_VDRIVE_DIR"' EXIT
source "$3"
failed=0
for case in "${cases[@]}"; do
  IFS='|' read -r before current expected <<<"$case"
  read -r -a words <<<"$before"
  COMP_WORDS=("$program" "${words[@]}" "$current")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  "$function"
  offered="${COMPREPLY[*]}"
  if [ "$offered" != "$expected" ]; then
    echo "$(basename "$program") $before [$current]: offered '$offered', expected '$expected'"
    failed=$((failed + 1))
  fi
done
echo "$((${#cases[@]} - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
