#!/usr/bin/env bash
# plughost.exe edit on a real X server, acted on with real input as a person would.
#   screen_test.sh SCENARIO PLUGHOST_EXE WORKDIR
# Starts a private Xvfb on a display it picks free, runs the program under Wine's X11
# driver in a Wine desktop, moves the mouse and types through the X server (xdotool), at
# the places the program lists (--layout), closes the main window by its close box and
# checks what the program reports and what it saved. Stops exactly what it started: its
# Xvfb by pid, its Wine prefix's server. On failure the display's picture is kept beside
# the log in WORKDIR.
set -uo pipefail
scenario=$1
program=$2
work=$3/$scenario
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)

for tool in Xvfb xdotool import xdpyinfo; do
  if ! command -v "$tool" >/dev/null; then
    echo "screen: $tool is missing (scripts/deps.sh installs xvfb, xdotool, imagemagick, x11-utils)" >&2
    exit 1
  fi
done
rm -rf "$work"
mkdir -p "$work"
out=$work/edit.out
log=$work/edit.log

xvfb_pid=
wine_started=
cleanup() {
  if [ -n "$wine_started" ]; then
    "$(dirname "$WINE")/wineserver" -k 2>/dev/null || true
    # The copied prefix goes (it is as large as the one it came from); logs and pictures stay.
    "$(dirname "$WINE")/wineserver" -w 2>/dev/null || true
    rm -rf "$work/wineprefix"
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
}
trap cleanup EXIT

fail() {
  echo "screen: $scenario: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$work/failure.png" 2>/dev/null &&
    echo "screen: the display is in $work/failure.png" >&2
  echo "--- program's log:" >&2
  tail -20 "$log" >&2
  exit 1
}

# Xvfb picks its own free display and says which on the descriptor given.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
display=
for _ in $(seq 100); do
  read -r -t 0.1 display <&3 && break
done
exec 3<&-
[ -n "$display" ] || fail "Xvfb did not start"
export DISPLAY=:$display

# shellcheck source=../../../scripts/wine-env.sh
. "$root/scripts/wine-env.sh"
# Each scenario runs in a prefix of its own (one Wine desktop each), copied from one made
# once for all of them: making a prefix takes most of a scenario's time.
template=$3/wineprefix
drox_wine_env "$template" screen || fail "no Wine prefix"
(
  flock 9
  cp -a "$template" "$work/wineprefix"
) 9>"$template.lock" || fail "no copy of the Wine prefix"
drox_wine_env "$work/wineprefix" screen || fail "no Wine prefix"
wine_started=1

# The program's controls, from its latest complete layout: "x y" of the centre of the
# control of that page and ID, and a named field (enabled, check) of it.
layout() {
  tr -d '\r' <"$out" |
    awk '/^layout /{buf=""; on=1} on{buf=buf $0 "\n"} /^ready /{last=buf; on=0} END{printf "%s", last}'
}
control_line() {
  layout | awk -v head="control \"$1\" $2 " 'index($0, head) == 1 {print; exit}'
}
centre() {
  local line
  line=$(control_line "$1" "$2")
  [ -n "$line" ] || fail "no control $2 on page $1"
  # control "PAGE" ID CLASS x y w h ...: fields counted from the end of the page name.
  echo "$line" | sed -E 's/^control "[^"]*" //' | awk '{print int($3 + $5 / 2), int($4 + $6 / 2)}'
}
field() { control_line "$1" "$2" | grep -o "$3=[0-9-]*" | cut -d= -f2; }
text_of() { control_line "$1" "$2" | sed -E 's/.* "([^"]*)"$/\1/'; }
layouts() { grep -c '^ready ' "$out" 2>/dev/null || echo 0; }
# Waits for the program to show the effect of a gesture: a layout later than the count
# given, then none for a while (the program lists one at most every 0.2 s while things
# change). A gesture that changes nothing ends the wait after a few seconds.
steps=0
settle() {
  local before=$1 now last quiet=0
  steps=$((steps + 1))
  # DROX_SCREEN_STEPS=1 keeps the display after each gesture, to see where one went.
  [ "${DROX_SCREEN_STEPS:-0}" = 1 ] && trap 'import -window root "$work/step-$steps.png"' RETURN
  for _ in $(seq 30); do
    [ "$(layouts)" -gt "$before" ] && break
    sleep 0.1
  done
  last=$(layouts)
  for _ in $(seq 100); do
    sleep 0.1
    now=$(layouts)
    if [ "$now" = "$last" ]; then
      quiet=$((quiet + 1))
      [ $quiet -ge 6 ] && return 0
    else
      quiet=0
      last=$now
    fi
  done
}
click() {
  local before xy
  before=$(layouts)
  read -r -a xy <<<"$(centre "$1" "$2")"
  xdotool mousemove "${xy[0]}" "${xy[1]}" click 1
  settle "$before"
}
# A click near the left or right end of a control (an edit box: before its first
# character, after its last), or a double-click at its centre.
click_end() {
  local before line
  before=$(layouts)
  line=$(control_line "$1" "$2")
  [ -n "$line" ] || fail "no control $2 on page $1"
  read -r -a box <<<"$(echo "$line" | sed -E 's/^control "[^"]*" //' | awk '{print $3, $4, $5, $6}')"
  local x=$((box[0] + 2)) y=$((box[1] + box[3] / 2))
  [ "$3" = right ] && x=$((box[0] + box[2] - 3))
  xdotool mousemove "$x" "$y" click 1
  settle "$before"
}
double_click() {
  local before xy
  before=$(layouts)
  read -r -a xy <<<"$(centre "$1" "$2")"
  xdotool mousemove "${xy[0]}" "${xy[1]}" click --repeat 2 --delay 60 1
  settle "$before"
}
# A page's frame "x y w h" and a named field (folded) of it; an editor column's field
# (scroll, range); a control's top edge.
page_box() { layout | awk -v head="page \"$1\" " 'index($0, head) == 1 {print}' | sed -E 's/^page "[^"]*" //'; }
page_field() { page_box "$1" | grep -o "$2=[0-9-]*" | cut -d= -f2; }
column_field() { layout | grep "^column \"$1\" " | grep -o "$2=[0-9-]*" | cut -d= -f2; }
top_of() { control_line "$1" "$2" | sed -E 's/^control "[^"]*" //' | awk '{print $4}'; }
# A click on a page's title bar.
title_click() {
  local before box
  before=$(layouts)
  read -r -a box <<<"$(page_box "$1")"
  [ -n "${box[0]:-}" ] || fail "no page $1"
  xdotool mousemove $((box[0] + box[2] / 2)) $((box[1] + 8)) click 1
  settle "$before"
}
# The display's picture so far, cut to the program's windows, as NAME.png beside the log.
snapshot() {
  local box
  read -r -a box <<<"$(layout | awk '$1 == "window" { if ($3 + $5 > r) r = $3 + $5; if ($4 + $6 > b) b = $4 + $6 }
    END { print r + 0, b + 0 }')"
  import -window root -crop "${box[0]}x${box[1]}+0+0" +repage "$work/$1.png" 2>/dev/null
}
# A click in a colour picker's field or hue bar, at x and y counted in the part's pixels.
picker_click() {
  local before part
  before=$(layouts)
  read -r -a part <<<"$(layout | awk -v head="picker \"$1\" " 'index($0, head) == 1' |
    sed -E 's/^picker "[^"]*" //' | awk -v p="$2" '{ for (i = 1; i < NF; i++) if ($i == p) print $(i + 1), $(i + 2) }')"
  [ -n "${part[0]:-}" ] || fail "no picker $1"
  xdotool mousemove $((part[0] + $3)) $((part[1] + $4)) click 1
  settle "$before"
}
# A picker's red, green and blue, as its spinners show them.
expect_rgb() {
  local got
  got="$(text_of "floater:$1" 110),$(text_of "floater:$1" 111),$(text_of "floater:$1" 112)"
  [ "$got" = "$2" ] || fail "the picker $1 shows $got, expected $2 ${3:-}"
}
# A spinner's upper or lower arrow clicked, or held down for the seconds given.
arrow() {
  local before line
  before=$(layouts)
  line=$(control_line "$1" "$2")
  [ -n "$line" ] || fail "no control $2 on page $1"
  read -r -a box <<<"$(echo "$line" | sed -E 's/^control "[^"]*" //' | awk '{print $3, $4, $5, $6}')"
  local x=$((box[0] + box[2] / 2)) y=$((box[1] + box[3] / 4))
  [ "$3" = down ] && y=$((box[1] + box[3] * 3 / 4))
  xdotool mousemove "$x" "$y" mousedown 1
  sleep "${4:-0}"
  xdotool mouseup 1
  settle "$before"
}
# Presses on a control and moves the pointer by dy pixels in steps of 20, from wherever
# the program leaves it after each (a spinner holds it in place); then the keys given
# (none: nothing) and the release.
drag_by() {
  local before xy moved=0 step
  before=$(layouts)
  read -r -a xy <<<"$(centre "$1" "$2")"
  xdotool mousemove "${xy[0]}" "${xy[1]}" mousedown 1
  step=$((${3} < 0 ? -20 : 20))
  while [ $moved -ne "$3" ]; do
    xdotool mousemove_relative -- 0 "$step"
    moved=$((moved + step))
    sleep 0.05
  done
  [ $# -gt 3 ] && xdotool key "${@:4}"
  xdotool mouseup 1
  settle "$before"
}
# A number shown by a control against a bound: at_least PAGE ID MIN.
expect_at_least() {
  local got
  got=$(text_of "$1" "$2")
  awk -v g="$got" -v m="$3" 'BEGIN { exit !(g + 0 >= m + 0) }' ||
    fail "control $2 on $1 shows $got, expected at least $3 ${4:-}"
}
# Presses on one control, moves in steps onto another (or by dx, dy) and lets go.
drag() {
  local from to before
  before=$(layouts)
  read -r -a from <<<"$(centre "$1" "$2")"
  if [ $# -eq 4 ] && [[ "$3" =~ ^-?[0-9]+$ ]]; then
    to=($((from[0] + $3)) $((from[1] + $4)))
  else
    read -r -a to <<<"$(centre "$3" "$4")"
  fi
  xdotool mousemove "${from[0]}" "${from[1]}" mousedown 1
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((from[0] + (to[0] - from[0]) * step / 8)) \
      $((from[1] + (to[1] - from[1]) * step / 8))
    sleep 0.05
  done
  xdotool mouseup 1
  settle "$before"
}
# A click of the right button on a control, then the keys given for the menu it opens.
right_click() {
  local before xy
  before=$(layouts)
  read -r -a xy <<<"$(centre "$1" "$2")"
  xdotool mousemove "${xy[0]}" "${xy[1]}" click 3
  if [ $# -gt 2 ]; then
    sleep 0.5
    xdotool key "${@:3}"
  fi
  settle "$before"
}
keys() {
  local before
  before=$(layouts)
  xdotool "$@"
  settle "$before"
}
expect_field() {
  local got
  got=$(field "$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "control $2 on $1: $3 is ${got:-nothing}, expected $4"
}
expect_text() {
  local got
  got=$(text_of "$1" "$2")
  [ "$got" = "$3" ] || fail "control $2 on $1 shows \"$got\", expected \"$3\" ${4:-}"
}
# An edit box's selection, from,to (the caret where they meet).
expect_selection() {
  local got
  got=$(control_line "$1" "$2" | grep -o 'sel=[0-9,]*' | cut -d= -f2)
  [ "$got" = "$3" ] || fail "control $2 on $1: the selection is ${got:-none}, expected $3 ${4:-}"
}
expect_saved() {
  local values v
  values=$(saved_values)
  for v in "$@"; do
    grep -qxF "value $v" <<<"$values" || fail "the saved scene holds no $v"
  done
}
expect_line() { tr -d '\r' <"$out" | grep -qxF "$1" || fail "the program did not report \"$1\""; }

# The main window's close box, right of its caption.
close_main() {
  local w
  read -r -a w <<<"$(layout | awk '$1=="window" && $2=="main" {print $3, $4, $5, $6; exit}')"
  xdotool mousemove $((w[0] + w[2] - 12)) $((w[1] + 12)) click 1
}

start() {
  drox_wine "$program" edit "$@" --layout --save "$(winepath -w "$work/saved.drs")" >"$out" 2>"$log" &
  app_pid=$!
  for _ in $(seq 600); do
    grep -q '^ready ' "$out" 2>/dev/null && return 0
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended before its windows were up"
    sleep 0.1
  done
  fail "the windows did not come up within a minute"
}

# The display as the session ends, cut to the program's windows, kept beside the log (the
# README's pictures of the edit command are these); then the main window closes.
finish() {
  local box
  read -r -a box <<<"$(layout | awk '$1 == "window" { if ($3 + $5 > r) r = $3 + $5; if ($4 + $6 > b) b = $4 + $6 }
    END { print r + 0, b + 0 }')"
  import -window root -crop "${box[0]}x${box[1]}+0+0" +repage "$work/screen.png" 2>/dev/null
  close_main
  for _ in $(seq 300); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$app_pid" 2>/dev/null && fail "the program did not end when its main window closed"
  wait "$app_pid" || fail "the program failed"
}

winepath() { drox_wine winepath "$@" 2>/dev/null | tr -d '\r'; }

# The saved scene read back, as the program lists it without a window.
saved_values() {
  drox_wine "$program" edit "$(winepath -w "$work/saved.drs")" --no-window 2>>"$log" | tr -d '\r'
}

case "$scenario" in
  grainfield)
    start Grainfield
    page="main:Noise Parameters"
    expect_field "$page" 1057 enabled 0 # Levels, for Regular noise
    click "$page" 1517                   # Fractal
    expect_field "$page" 1057 enabled 1
    click "$page" 1050 # Size
    keys key --clearmodifiers ctrl+a BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
    keys type --delay 30 "12.5"
    keys key Return
    [ "$(text_of "$page" 1050)" = "12.500" ] || fail "Size shows $(text_of "$page" 1050)"
    drag "$page" 1058 0 -30 # the Levels spinner, upwards
    [ "$(text_of "$page" 1057)" != "3.000" ] || fail "the Levels spinner did not move"
    keys key ctrl+z # the spinner drag undone
    [ "$(text_of "$page" 1057)" = "3.000" ] || fail "Ctrl+Z left Levels at $(text_of "$page" 1057)"
    finish
    for v in NoiseType=1 NoiseSize=12.5 Levels=3; do expect_line "value $v"; done
    values=$(saved_values)
    for v in NoiseType=1 NoiseSize=12.5 Levels=3; do
      grep -qxF "value $v" <<<"$values" || fail "the saved scene holds no $v"
    done
    ;;
  editing)
    start Grainfield
    page="main:Noise Parameters"
    click_end "$page" 1050 left # Size: the caret before the first character
    expect_field "$page" 1050 focus 1
    expect_selection "$page" 1050 0,0
    keys type 1
    expect_text "$page" 1050 125.000 "(typed at the caret)"
    keys key Escape
    expect_text "$page" 1050 25.000 "(Escape puts the applied value back)"
    expect_selection "$page" 1050 0,6
    click_end "$page" 1050 right
    expect_selection "$page" 1050 6,6
    keys key shift+Left shift+Left shift+Left
    expect_selection "$page" 1050 3,6
    keys key Delete
    keys type 5
    keys key Left Left Home
    keys key Return
    expect_text "$page" 1050 25.500
    click_end "$page" 1050 right
    double_click "$page" 1050
    expect_selection "$page" 1050 0,6
    keys type --delay 30 "12.5"
    keys key Return
    expect_text "$page" 1050 12.500
    xdotool key --clearmodifiers ctrl+c # the whole value, selected as it was applied
    click "$page" 1055                  # Phase: the copied value pasted over its text
    keys key --clearmodifiers ctrl+a ctrl+v Return
    expect_text "$page" 1055 12.500
    keys type nan
    keys key Return
    expect_text "$page" 1055 12.500 "(refused text gives way at once)"
    double_click "$page" 1508 # High, left for another field: applied
    keys type 0.8
    click "$page" 1506
    expect_text "$page" 1508 0.800 "(applied as the focus left)"
    double_click "$page" 1506 # Low, pending as the window closes: applied
    keys type 0.3
    finish
    expect_saved NoiseSize=12.5 Phase=12.5 HighThreshold=0.8 LowThreshold=0.3
    ;;
  tabbing)
    start Grainfield
    page="main:Noise Parameters"
    double_click "$page" 1050 # Size
    keys type 3
    keys key Tab
    expect_text "$page" 1050 3.000 "(applied by Tab)"
    expect_field "$page" 1054 focus 1 # Swap, the template's next tab stop
    keys key Tab
    expect_field "$page" 1000 focus 1
    keys key space
    expect_field "$page" 1000 check 1
    keys key Tab # on to the next rollup
    expect_field "main:Output" 2101 focus 1
    keys key Tab
    expect_field "main:Output" 2110 focus 1
    expect_selection "main:Output" 2110 0,5
    keys key shift+Tab shift+Tab
    expect_field "$page" 1000 focus 1
    keys key shift+Tab shift+Tab
    expect_field "$page" 1516 focus 1 # Regular
    keys key Right
    expect_field "$page" 1517 check 1
    expect_field "$page" 1057 enabled 1 # Levels, for Fractal noise
    finish
    expect_saved NoiseType=1 LockToWorld=1 NoiseSize=3
    ;;
  spinners)
    start Grainfield
    page="main:Noise Parameters"
    arrow "$page" 1049 up # Size's spinner: one step of 0.1 a click
    expect_text "$page" 1050 25.100
    arrow "$page" 1049 down
    arrow "$page" 1049 down
    expect_text "$page" 1050 24.900
    arrow "$page" 1049 up 1.2 # held: it repeats
    expect_at_least "$page" 1050 25.5 "(after the arrow was held)"
    keys key --clearmodifiers ctrl+z # the hold, one entry
    expect_text "$page" 1050 24.900
    keys key --clearmodifiers ctrl+z # one click, one entry
    expect_text "$page" 1050 25.000
    drag_by "$page" 1049 -100 Escape # cancelled by Escape before the release
    expect_text "$page" 1050 25.000 "(after a drag cancelled by Escape)"
    drag_by "$page" 1049 -300 # from about 70 pixels below the screen's top edge
    expect_at_least "$page" 1050 50 "(a drag three times as long as the way to the edge)"
    read -r -a xy <<<"$(centre "$page" 1056)" # the wheel, over Phase's spinner
    before=$(layouts)
    xdotool mousemove "${xy[0]}" "${xy[1]}" click 4 click 4
    settle "$before"
    expect_text "$page" 1055 0.200
    right_click "$page" 1049 # Size's spinner: its lowest value, the host's reset value kept within
    expect_text "$page" 1050 0.001
    keys key --clearmodifiers ctrl+z
    expect_at_least "$page" 1050 50 "(the reset undone)"
    finish
    expect_saved Phase=0.2
    ;;
  rollups)
    start Grainfield
    page="main:Noise Parameters"
    # A map dropped from the other editor, Swap, a Source: Ctrl+Z takes back the Source,
    # then the drop (from the button Swap moved it to), and Swap made no entry of its own.
    drag "side:Paramters" 1025 "$page" 1051
    [ "$(text_of "$page" 1051)" != None ] || fail "the drop left the first map button empty"
    click "$page" 1054 # Swap
    expect_text "$page" 1051 None "(after Swap)"
    [ "$(text_of "$page" 1052)" != None ] || fail "Swap did not move the map to the second button"
    click "main:Coordinates" 2001 # Source: the list opens
    keys key Down Return
    expect_text "main:Coordinates" 2001 "World XYZ"
    keys key --clearmodifiers ctrl+z
    expect_text "main:Coordinates" 2001 "Object XYZ" "(the Source undone)"
    [ "$(text_of "$page" 1052)" != None ] || fail "one Ctrl+Z took back more than the Source"
    keys key --clearmodifiers ctrl+z
    expect_text "$page" 1052 None "(the drop undone)"
    expect_text "$page" 1051 None "(the drop undone)"
    keys key --clearmodifiers ctrl+z # nothing left: Swap made no entry
    expect_text "$page" 1051 None "(a third Ctrl+Z)"
    expect_text "main:Coordinates" 2001 "Object XYZ" "(a third Ctrl+Z)"
    top=$(top_of "$page" 1050)
    title_click "main:Coordinates"
    [ "$(page_field "main:Coordinates" folded)" = 1 ] || fail "the Coordinates rollup did not fold"
    [ "$(top_of "$page" 1050)" -lt "$top" ] || fail "the rollups below did not move up"
    snapshot folded
    title_click "main:Coordinates"
    [ "$(page_field "main:Coordinates" folded)" = 0 ] || fail "the Coordinates rollup did not unfold"
    [ "$(top_of "$page" 1050)" = "$top" ] || fail "Size is at $(top_of "$page" 1050), not $top"
    [ "$(column_field main range)" = 0 ] || fail "the panel scrolls in a window tall enough"
    # The main window's bottom edge dragged up by 450 pixels: the panel scrolls.
    read -r -a w <<<"$(layout | awk '$1=="window" && $2=="main" {print $3, $4, $5, $6; exit}')"
    before=$(layouts)
    xdotool mousemove $((w[0] + w[2] / 2)) $((w[1] + w[3] - 2)) mousedown 1
    for step in 1 2 3 4 5 6 7 8 9; do
      xdotool mousemove $((w[0] + w[2] / 2)) $((w[1] + w[3] - 2 - 50 * step))
      sleep 0.05
    done
    xdotool mouseup 1
    settle "$before"
    [ "$(column_field main range)" -gt 0 ] || fail "the panel does not scroll in a lower window"
    read -r -a xy <<<"$(centre "$page" 1054)" # the wheel, over Swap
    before=$(layouts)
    xdotool mousemove "${xy[0]}" "${xy[1]}" click 5 click 5
    settle "$before"
    [ "$(column_field main scroll)" = 96 ] || fail "two notches scrolled $(column_field main scroll) pixels"
    [ "$(top_of "$page" 1050)" = $((top - 96)) ] || fail "Size did not move up with the panel"
    finish
    expect_saved Color1=1,1,1 Color2=0,0,0 # exchanged by Swap, which no undo took back
    tr -d '\r' <"$out" | grep -qxF 'map 1=(none)' || fail "the undone drop left a map in slot 1"
    ;;
  picker)
    start Grainfield
    page="main:Noise Parameters"
    click "$page" 1047 # Low Color's swatch
    click "$page" 1048 # High Color's
    [ "$(layout | grep -c '^window floater')" = 2 ] || fail "two swatches opened no two pickers"
    read -r -a one <<<"$(layout | awk '$1 == "window" && $2 == "floater" {print $3, $4; exit}')"
    read -r -a two <<<"$(layout | awk '$1 == "window" && $2 == "floater" {n++; if (n == 2) print $3, $4}')"
    [ "${one[*]}" != "${two[*]}" ] || fail "the second picker opened on top of the first"
    read -r -a swatch <<<"$(control_line "$page" 1047 | sed -E 's/^control "[^"]*" //' | awk '{print $3, $4, $5}')"
    read -r -a box <<<"$(layout | grep -A1000 '^window floater' | grep -m1 -B1000 'floater:Color 1' | grep '^window floater' | tail -1 | awk '{print $3, $4, $5}')"
    [ "${box[0]}" -ge $((swatch[0] + swatch[2])) ] || [ $((box[0] + box[2])) -le "${swatch[0]}" ] ||
      fail "the picker is not beside its swatch"
    click "$page" 1047 # again: the same picker, brought forward
    [ "$(layout | grep -c '^window floater')" = 2 ] || fail "a second click opened another picker"
    picker_click "Color 1" hue 8 0       # hue 0
    picker_click "Color 1" field 255 0   # full saturation and value
    expect_rgb "Color 1" 255,0,0
    picker_click "Color 1" field 0 0
    expect_rgb "Color 1" 255,255,255
    picker_click "Color 1" field 128 128
    expect_rgb "Color 1" 127,63,63
    snapshot picker
    for field in "110 255" "111 0" "112 255"; do # red, green and blue typed
      read -r id value <<<"$field"
      double_click "floater:Color 1" "$id"
      keys type "$value"
      keys key Return
    done
    expect_rgb "Color 1" 255,0,255
    click "floater:Color 1" 1 # OK
    click "$page" 1048 # High Color's picker, behind the main window since its click, forward
    picker_click "Color 2" field 255 0
    expect_rgb "Color 2" 255,0,0
    keys key Escape # the colour it opened with, and closed
    [ "$(layout | grep -c '^window floater')" = 0 ] || fail "the pickers did not close"
    # Color 1's picks are one entry; Color 2's, cancelled, left none.
    keys key --clearmodifiers ctrl+z
    click "$page" 1047
    expect_rgb "Color 1" 0,0,0 "(its picks undone together)"
    keys key Escape
    keys key --clearmodifiers ctrl+y
    click "$page" 1047
    expect_rgb "Color 1" 255,0,255 "(redone)"
    keys key Escape
    finish
    expect_saved Color1=1,0,1 Color2=1,1,1
    ;;
  maps)
    start Grainfield
    page="main:Noise Parameters"
    click "$page" 1051 # the empty first map button
    browser="floater:Map Browser"
    layout | grep -q "^control \"$browser\" " || fail "no map browser opened"
    entry=$(layout | grep "^control \"$browser\" .*\"Grainfield\"$" | sed -E 's/^control "[^"]*" //' |
      awk '{print $1; exit}')
    [ -n "$entry" ] || fail "the map browser offers no Grainfield"
    layout | grep -q "^control \"$browser\" .*\"None\"$" || fail "the map browser offers no None"
    snapshot browser
    click "$browser" "$entry"
    layout | grep -q "^control \"$browser\" " && fail "the browser stayed open after the pick"
    [ "$(text_of "$page" 1051)" != None ] || fail "the picked map is not in the slot"
    click "$page" 1051 # the filled button: the map's own panel, below the way back
    control_line "main:Parent" 1001 | grep -q "Go to Parent" || fail "no way back to the parent"
    click "main:Parent" 1001
    control_line "main:Parent" 1001 | grep -q . && fail "still below the parent"
    [ "$(text_of "$page" 1051)" != None ] || fail "back at the parent, the slot is empty"
    name=$(text_of "$page" 1051)
    right_click "$page" 1051 Down Return # Clear, the menu's one entry
    expect_text "$page" 1051 None "(after Clear)"
    keys key --clearmodifiers ctrl+z
    expect_text "$page" 1051 "$name" "(Clear undone)"
    finish
    tr -d '\r' <"$out" | grep -q '^map 0=(none)$' && fail "the saved texmap has no map in slot 0"
    ;;
  utilities)
    start "Swatch Bin"
    panel="utility:Swatch Bin"
    click "$panel" 1002 # Floater
    click "$panel" 1001 # the utility's Close
    read -r -a w <<<"$(layout | awk '$1 == "window" && $2 == "floater" {print $3, $4, $5; exit}')"
    [ -n "${w[0]:-}" ] || fail "the floater did not open"
    before=$(layouts)
    xdotool mousemove $((w[0] + w[2] - 10)) $((w[1] + 10)) click 1 # the floater's close box
    settle "$before"
    layout | grep -q '^window floater' && fail "the floater did not close"
    [ "$(text_of utilities 1000)" = "Swatch Bin" ] || fail "the utilities panel does not list the Swatch Bin"
    click utilities 1000
    control_line "$panel" 1002 | grep -q . || fail "a click in the list did not open the utility again"
    finish
    ;;
  utility)
    start "Utility Material"
    page="main:Paramters"
    layout | grep -qxF "fonts Marlett=1" || fail "no Marlett font for the caption buttons"
    # The widest values are shown whole: a click at a field's right end is after them.
    for id in 1005 1009 1007; do
      click_end "$page" $id right
      expect_selection "$page" $id 7,7 "(after 100.000)"
    done
    double_click "$page" 1012 # the first ray level
    keys type -- -900
    keys key Return
    click_end "$page" 1012 right
    expect_selection "$page" 1012 4,4 "(after -900)"
    click "$page" 1067
    expect_field "$page" 1067 check 1
    click "$page" 1067 # the third state falls back without a two-sided sub-material
    expect_field "$page" 1067 check 0
    click "$page" 1067
    expect_field "$page" 1067 check 1
    drag "side:Paramters" 1025 "$page" 1025 # a Grainfield from the other editor onto Bump
    finish
    expect_line "value TwoSided=1"
    expect_line "map 0=Map #1" # Bump
    values=$(saved_values)
    grep -qxF "value TwoSided=1" <<<"$values" || fail "the saved scene holds no TwoSided=1"
    grep -qxF "map 0=Map #1" <<<"$values" || fail "the saved scene has no map in Bump"
    ;;
  swatchbin)
    start "Swatch Bin"
    panel="utility:Swatch Bin"
    drag "main:Paramters" 1025 "$panel" 1023 # the map in Bump onto slot 3
    click "$panel" 1002                        # Floater
    layout | grep -q '^window floater' || fail "the floater did not open"
    drag "$panel" 1023 "floater:Swatch Bin" 1003 # slot 3 onto the floater's first slot
    click "$panel" 1001                           # the utility's Close
    layout | grep -q '^window floater' || fail "the floater closed with the utility"
    finish
    expect_line "slot 3: Map #1 (Grainfield)"
    expect_line "slot 10: Map #1 (Grainfield)"
    ;;
  *)
    fail "no scenario $scenario"
    ;;
esac
echo "screen: $scenario passed"
