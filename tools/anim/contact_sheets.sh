#!/bin/sh
# Renders a contact sheet of every clip of one character into OUTDIR (keep it out of the repository).
# Usage, from the repository root after a build:
#   tools/anim/contact_sheets.sh OUTDIR [BUILD_DIR] [CHARACTER]    # CHARACTER: hero (default), guard or civilian
set -e
out=${1:?usage: tools/anim/contact_sheets.sh OUTDIR [BUILD_DIR] [hero|guard|civilian]}
tool=${2:-build/release}/tools/kage_contact_sheet
who=${3:-hero}
mkdir -p "$out"
for clip in assets/anim/"$who"/*.clip.json; do
  name=$(basename "$clip" .clip.json)
  prop=""
  # The armed guard parries with his sword; the tool finds the other sword clips by name.
  [ "$who" = guard ] && [ "$name" = defend ] && prop="--prop sword"
  # shellcheck disable=SC2086
  "$tool" "$clip" "$out/$name.png" --frames 8 --view both $prop >/dev/null
done
echo "$out"
