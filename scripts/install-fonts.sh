#!/usr/bin/env bash
# Copies the free faces that stand in for the game's own font files into a "fonts/" folder, under
# the neutral names the client looks for after the data's names. Files already in place and equal
# are left alone; a face whose package is missing is reported and skipped.
# Usage: scripts/install-fonts.sh FONTS_DIR        (exit 1 when a face was missing)
#        scripts/install-fonts.sh --game GAME_DIR  the game data's "fonts/", where the client reads
set -euo pipefail
usage="usage: install-fonts.sh FONTS_DIR | --game GAME_DIR"
dest=${1:?$usage}
if [ "$dest" = --game ]; then
  # The client reads "fonts/" from the game data ("data/", beside "piggs/"), not from the game
  # folder itself: a "fonts/" there is never looked at once "data/" exists.
  dest="${2:?$usage}/data/fonts"
fi

dejavu=/usr/share/fonts/truetype/dejavu
liberation=/usr/share/fonts/truetype/liberation2
noto=/usr/share/fonts/opentype/noto
dseg=/usr/share/fonts/truetype/dseg

# neutral name, source face, Debian package
faces="
vtr_heavy.ttf        $dejavu/DejaVuSans-Bold.ttf              fonts-dejavu-core
vtr_title.ttf        $dejavu/DejaVuSerif-Bold.ttf             fonts-dejavu-core
vtr_demi.ttf         $dejavu/DejaVuSans-Bold.ttf              fonts-dejavu-core
vtr_narrow.ttf       $dejavu/DejaVuSans.ttf                   fonts-dejavu-core
vtr_narrowbd.ttf     $dejavu/DejaVuSans-Bold.ttf              fonts-dejavu-core
vtr_sans.ttf         $dejavu/DejaVuSans.ttf                   fonts-dejavu-core
vtr_sansbd.ttf       $dejavu/DejaVuSans-Bold.ttf              fonts-dejavu-core
vtr_gothic.ttf       $dejavu/DejaVuSans.ttf                   fonts-dejavu-core
vtr_gothicbd.ttf     $dejavu/DejaVuSans-Bold.ttf              fonts-dejavu-core
vtr_pixel.ttf        $dejavu/DejaVuSansMono-Bold.ttf          fonts-dejavu-core
vtr_mono.ttf         $liberation/LiberationMono-Regular.ttf   fonts-liberation2
vtr_monobd.ttf       $liberation/LiberationMono-Bold.ttf      fonts-liberation2
vtr_monoi.ttf        $liberation/LiberationMono-Italic.ttf    fonts-liberation2
vtr_monobi.ttf       $liberation/LiberationMono-BoldItalic.ttf fonts-liberation2
vtr_digital.ttf      $dseg/DSEG7Classic-Bold.ttf              fonts-dseg
vtr_digitali.ttf     $dseg/DSEG7Classic-BoldItalic.ttf        fonts-dseg
vtr_cjkkr.ttc        $noto/NotoSansCJK-Regular.ttc            fonts-noto-cjk
vtr_cjkkralt.ttc     $noto/NotoSansCJK-Regular.ttc            fonts-noto-cjk
vtr_cjktc.ttc        $noto/NotoSansCJK-Regular.ttc            fonts-noto-cjk
vtr_cjksc.ttc        $noto/NotoSansCJK-Regular.ttc            fonts-noto-cjk
vtr_cjkjp.ttc        $noto/NotoSansCJK-Regular.ttc            fonts-noto-cjk
"

mkdir -p "$dest"
declare -A placed  # source -> the first name it was copied to: later names link to that copy
status=0
while read -r name source package; do
  [ -n "$name" ] || continue
  if [ ! -f "$source" ]; then
    echo "install-fonts: $source is missing (Debian package $package): no $name" >&2
    status=1
    continue
  fi
  target="$dest/$name"
  if [ -f "$target" ] && cmp -s "$source" "$target"; then
    placed[$source]=$target
    continue
  fi
  rm -f "$target"
  if [ -n "${placed[$source]:-}" ]; then
    ln "${placed[$source]}" "$target" 2>/dev/null || cp "$source" "$target"
  else
    cp "$source" "$target"
  fi
  placed[$source]=$target
done <<< "$faces"
exit $status
