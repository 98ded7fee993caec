#!/usr/bin/env bash
# Draws the programs' icons and Brixolt's busy animation with ImageMagick.
# The results are kept in the repository; run this only to change them.
#   res/draw_pictures.sh        (needs Debian's imagemagick)
set -euo pipefail
cd "$(dirname "$0")"
convert=/usr/bin/convert  # the real ImageMagick, not a stand-in earlier on PATH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Brixolt: a wine bottle on a wine-red tile, with an arrow to the shop.
brixolt_icon() {
  local size=$1 s
  s=$(awk "BEGIN{print $size/48}")
  "$convert" -size "${size}x${size}" xc:none \
    -fill '#7a1630' -draw "roundrectangle 0,0 $((size-1)),$((size-1)) $((size/6)),$((size/6))" \
    -fill white -draw "scale $s,$s polygon 14,42 14,22 18,16 18,6 24,6 24,16 28,22 28,42" \
    -fill '#7a1630' -draw "scale $s,$s rectangle 16,26 26,34" \
    -fill '#9fe0ff' -draw "scale $s,$s polygon 31,20 39,20 39,15 46,24 39,33 39,28 31,28" \
    "$work/brixolt-$size.png"
}

# Pavento: an arrow down into a tray on a blue tile.
pavento_icon() {
  local size=$1 s
  s=$(awk "BEGIN{print $size/48}")
  "$convert" -size "${size}x${size}" xc:none \
    -fill '#1f4e8c' -draw "roundrectangle 0,0 $((size-1)),$((size-1)) $((size/6)),$((size/6))" \
    -fill white -draw "scale $s,$s polygon 19,6 29,6 29,22 37,22 24,35 11,22 19,22" \
    -fill white -draw "scale $s,$s polygon 6,30 11,30 11,38 37,38 37,30 42,30 42,43 6,43" \
    "$work/pavento-$size.png"
}

for size in 16 32 48; do
  brixolt_icon "$size"
  pavento_icon "$size"
done
"$convert" "$work"/brixolt-{16,32,48}.png brixolt.ico
"$convert" "$work"/pavento-{16,32,48}.png pavento.ico

# The busy animation: eight dots on a ring, the bright one going round.
# Drawn on the window's face colour, so it needs no transparency.
frames=()
for frame in 0 1 2 3 4 5 6 7; do
  draw=()
  for dot in 0 1 2 3 4 5 6 7; do
    age=$(( (frame - dot + 8) % 8 ))
    shade=$(( 60 + age * 24 ))
    x=$(awk "BEGIN{printf \"%.1f\", 20 + 13*cos($dot*3.14159265/4)}")
    y=$(awk "BEGIN{printf \"%.1f\", 20 + 13*sin($dot*3.14159265/4)}")
    r=$(awk "BEGIN{printf \"%.1f\", 4.2 - $age*0.3}")
    draw+=(-fill "rgb($((shade+40>255?255:shade+40)),$shade,$shade)" -draw "circle $x,$y $(awk "BEGIN{print $x+$r}"),$y")
  done
  "$convert" -size 40x40 xc:'#f0f0f0' "${draw[@]}" "$work/anim-$frame.png"
  frames+=("$work/anim-$frame.png")
done
# Every frame whole (no layer optimisation): the program shows each frame as
# it is, without composing it onto the one before.
"$convert" -delay 10 -loop 0 -dispose None "${frames[@]}" +repage brixolt_anim.gif
echo "drawn: brixolt.ico pavento.ico brixolt_anim.gif"
