#!/bin/sh
# Renders a contact sheet of every hero clip into OUTDIR (keep it out of the repository).
# Usage, from the repository root after a build: tools/anim/contact_sheets.sh OUTDIR [BUILD_DIR]
set -e
out=${1:?usage: tools/anim/contact_sheets.sh OUTDIR [BUILD_DIR]}
tool=${2:-build/release}/tools/kage_contact_sheet
mkdir -p "$out"
for clip in assets/anim/hero/*.clip.json; do
  name=$(basename "$clip" .clip.json)
  "$tool" "$clip" "$out/$name.png" --frames 8 --view both >/dev/null
done
echo "$out"
