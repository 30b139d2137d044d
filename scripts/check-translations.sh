#!/usr/bin/env bash
# Fails when a text the sources pass through tr() has no entry in po/shell.pot (run
# scripts/extract-texts.sh), when a catalogue in po/LINGUAS leaves an entry untranslated or
# keeps one the template no longer has (msgmerge it), or when msgfmt --check refuses one.
#   check-translations.sh SCRATCH_FOLDER
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=${1:?a scratch folder}
mkdir -p "$scratch"
status=0
"$root/scripts/extract-texts.sh" "$scratch/sources.pot"
if ! msgcmp --use-untranslated "$root/po/shell.pot" "$scratch/sources.pot"; then
  echo "po/shell.pot lacks texts of the sources: run scripts/extract-texts.sh" >&2
  status=1
fi
while read -r language; do
  [[ -n $language ]] || continue
  po=$root/po/$language.po
  if ! msgcmp "$po" "$root/po/shell.pot"; then
    echo "$po: texts of po/shell.pot untranslated" >&2
    status=1
  fi
  # Entries the template no longer has stay in the file as obsolete (#~), which msgfmt skips.
  if ! msgcmp "$root/po/shell.pot" "$po" --use-untranslated; then
    echo "$po: texts that po/shell.pot no longer has" >&2
    status=1
  fi
  if ! msgfmt --check --output-file=/dev/null "$po"; then
    status=1
  fi
done <"$root/po/LINGUAS"
exit "$status"
