#!/usr/bin/env bash
# The catalogues of the "orsel" domain: the template po/orsel.pot gathered
# from the program sources, and one PO file per language.
#   po/update.sh          regenerate orsel.pot and merge it into every PO file
#   po/update.sh --check  fail when orsel.pot is stale, when a Japanese text
#                         of the programs is not marked for translation, or
#                         when a PO file is invalid, untranslated or fuzzy,
#                         or splits a figure from its unit
set -euo pipefail
cd "$(dirname "$0")/.."

# The programs' sources; tests, tools and the library's own sources show the
# user no text of the programs.
sources() {
  local dirs=()
  for dir in device auth settings ui drive_ui notifier cli; do [ -d "$dir" ] && dirs+=("$dir"); done
  find "${dirs[@]}" \( -name tests -o -name testing \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print |
    LC_ALL=C sort
}

# The markers: Tr/TrPlural/TR_NOOP/TR_PLURAL_NOOP in wx-free code (text/translation.h),
# ui::Translated and wxTRANSLATE in wx code.
keywords=(--keyword=Tr --keyword=TrPlural:1,2 --keyword=TR_NOOP --keyword=TR_PLURAL_NOOP:1,2 --keyword=Translated --keyword=wxTRANSLATE
          --keyword=_ --keyword=wxPLURAL:1,2
)

# The launchers that speak to the user themselves (gettext(1) in the domain).
shell_sources() {
  echo packaging/orsel-settings-admin.in
}

template() {
  sources | xargs xgettext --from-code=UTF-8 --language=C++ "${keywords[@]}" --add-comments=TRANSLATORS: \
    --package-name=orsel-tools --msgid-bugs-address=tools@orsel.invalid --no-location --sort-output -o "$1"
  shell_sources | xargs xgettext --from-code=UTF-8 --language=Shell --join-existing --no-location --sort-output \
    -o "$1"
}

# Every string literal of the sources that holds Japanese text.
japanese_literals() {
  sources | xargs xgettext --from-code=UTF-8 --language=C++ --extract-all --no-location --sort-output -o - 2>/dev/null |
    msggrep --msgid --extended-regexp --regexp='[ぁ-んァ-ヶ一-龯０-９（）]' - 2>/dev/null |
    msgattrib --no-wrap --no-obsolete - | grep '^msgid ' | grep -v '^msgid ""$' || true
}

msgids() {
  msgattrib --no-wrap "$1" | grep '^msgid ' | grep -v '^msgid ""$' || true
}

# Texts that are Japanese in the sources without being the program's words:
# the glyph the dialogs measure their font with.
not_for_the_user='^msgid "国"$'

if [ "${1:-}" != --check ]; then
  template po/orsel.pot
  for po in po/*.po; do
    msgmerge --quiet --update --backup=none --no-location --sort-output "$po" po/orsel.pot
  done
  exit 0
fi

status=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
template "$tmp/orsel.pot"
if ! diff -q <(grep -v '^"POT-Creation-Date:' po/orsel.pot) <(grep -v '^"POT-Creation-Date:' "$tmp/orsel.pot") >/dev/null; then
  echo "po/orsel.pot is stale: run po/update.sh" >&2
  diff <(grep -v '^"POT-Creation-Date:' po/orsel.pot) <(grep -v '^"POT-Creation-Date:' "$tmp/orsel.pot") >&2 || true
  status=1
fi
unmarked=$(comm -23 <(japanese_literals | grep -v -E "$not_for_the_user" | LC_ALL=C sort -u) \
                    <(msgids "$tmp/orsel.pot" | LC_ALL=C sort -u))
if [ -n "$unmarked" ]; then
  echo "texts not marked for translation (Tr, TrPlural, TR_NOOP, ui::Translated, wxTRANSLATE):" >&2
  echo "$unmarked" >&2
  status=1
fi
for po in po/*.po; do
  if ! statistics=$(msgfmt --check --statistics -o /dev/null "$po" 2>&1); then
    echo "$po: $statistics" >&2
    status=1
    continue
  fi
  echo "$po: $statistics"
  if [[ "$statistics" == *untranslated* || "$statistics" == *fuzzy* ]]; then
    echo "$po: every text must be translated, none fuzzy" >&2
    status=1
  fi
  # A figure and its unit stay on one line: a no-break space between them.
  split=$(awk '/^msgid/ { inStr = 0 } /^msgstr/ { inStr = 1 } inStr && /^(msgstr|")/' "$po" |
    grep -n -P '(\d|%u|%llu|%d|xxxxx|\bdd|\bhh|\bmm) (MB|min|minutes?|days?|hours?|h|d)(?![\w-])' || true)
  if [ -n "$split" ]; then
    echo "$po: a figure and its unit split by a plain space (use U+00A0):" >&2
    echo "$split" >&2
    status=1
  fi
  missing=$(comm -23 <(msgids "$tmp/orsel.pot" | LC_ALL=C sort -u) \
                     <(msgattrib --no-wrap --no-obsolete "$po" | grep '^msgid ' | LC_ALL=C sort -u))
  if [ -n "$missing" ]; then
    echo "$po lacks texts of the template: run po/update.sh and translate them" >&2
    echo "$missing" >&2
    status=1
  fi
done
exit $status
