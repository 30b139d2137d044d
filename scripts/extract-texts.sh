#!/usr/bin/env bash
# Writes the template of the shell's translatable texts, every tr("…") of src/, to the given
# file (po/shell.pot when none is given). The catalogues in po/ are brought up to it with
#   msgmerge --update po/<lang>.po po/shell.pot
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/po/shell.pot}
cd "$root"
find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort |
  LC_ALL=C.UTF-8 xgettext --language=C++ --from-code=UTF-8 --keyword= --keyword=tr --keyword=translatable --add-comments=Translators: --add-location=file \
    --package-name=Quillmere \
    --sort-by-file --files-from=- --output="$out"
