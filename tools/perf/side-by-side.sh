#!/usr/bin/env bash
# Measures the game side by side with two Debian Sudoku programs, sgt-solo (sgt-puzzles) and
# gnome-sudoku, under Xvfb, and prints the ratios:
#   launch -> window with content, 10 interleaved launches each (xprobe launch)
#   a still screen for 30 s: wake-ups of every thread, CPU time and preemptions
#   in play with the clock running for 30 s: the same
#   the home screen at rest for 30 s, of a returning player and over a paused game, beside
#   gnome-sudoku's paused window: the same, and the redraws
#   key -> next frame in a real window (xprobe input)
# The machine is shared and noisy, so only the ratios of one run mean much.
#
#   tools/perf/side-by-side.sh [GAME_BINARY]     (default build/sudoku; `make build` first)
# Environment: ROUNDS (launches per program, 10), IDLE_SECONDS (30), XPROBE_SRC (xprobe.c),
# KEEP (a folder to keep the raw measurements in), DISPLAY_FROM (the first X display number to
# try, 201: the low ones belong to people's own servers).
set -euo pipefail
cd "$(dirname "$0")/../.."
GAME=$(readlink -f "${1:-build/sudoku}")
ROUNDS=${ROUNDS:-10}
IDLE=${IDLE_SECONDS:-30}
XPROBE_SRC=${XPROBE_SRC:-../shared/tools/xprobe.c}
SGT=/usr/games/sgt-solo
GNOME=/usr/games/gnome-sudoku
[ -x "$GAME" ] || { echo "no game binary at $GAME (run make build)" >&2; exit 1; }
[ -f "$XPROBE_SRC" ] || { echo "xprobe.c not found at $XPROBE_SRC (set XPROBE_SRC)" >&2; exit 1; }

# The peers and what xprobe builds against.
packages=(sgt-puzzles gnome-sudoku xvfb xauth xdotool gcc libx11-dev libxdamage-dev libxtst-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

WORK=$(mktemp -d /tmp/side-by-side.XXXXXX)
KEEP=${KEEP:-}
children=()
cleanup() {
  for pid in "${children[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -n "$KEEP" ]; then mkdir -p "$KEEP" && cp -r "$WORK"/. "$KEEP"/; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
cc -O2 -o "$WORK/xprobe" "$XPROBE_SRC" -lX11 -lXdamage -lXtst

display=${DISPLAY_FROM:-201}
while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do display=$((display + 1)); done
Xvfb :$display -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
children+=($!)
export DISPLAY=:$display
for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$display ] && break; sleep 0.1; done
# No desktop session here: keep the peers away from the user's settings and saved games.
export NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory

# A program's command line with a fresh home and data folder.
command_for() {
  local who=$1 home=$2
  mkdir -p "$home/.local/share" "$home/.config"
  case $who in
    ours) echo "env HOME=$home $GAME --data-dir $home/data" ;;
    ours-play) echo "env HOME=$home $GAME --data-dir $home/data --mode easy --level 0" ;;
    ours-home) echo "env HOME=$home $GAME --data-dir $home/data" ;;
    sgt) echo "env HOME=$home $SGT" ;;
    gnome) echo "env HOME=$home $GNOME" ;;
  esac
}

# Starts a program under `xprobe launch` (in a fresh home, or the one given); waits for its first
# content; sets PID, WIN, W, H, CONTENT.
launch() {
  local who=$1 out=$2 home=${3:-}
  [ -n "$home" ] || home=$(mktemp -d "$WORK/home.XXXXXX")
  : >"$out"
  # shellcheck disable=SC2046
  "$WORK/xprobe" launch "$out.log" 15 -- $(command_for "$who" "$home") >"$out" &
  local probe=$!
  PID=""
  for _ in $(seq 300); do
    PID=$(sed -n 's/.*"ev":"spawn","pid":\([0-9]*\).*/\1/p' "$out" || true)
    grep -q '"ev":"frames"' "$out" 2>/dev/null && break
    sleep 0.05
  done
  children+=("$PID")
  WIN=$(sed -n 's/.*"ev":"map".*"win":"\([0-9a-fx]*\)".*/\1/p' "$out")
  W=$(sed -n 's/.*"ev":"map".*"w":\([0-9]*\),"h":\([0-9]*\).*/\1/p' "$out")
  H=$(sed -n 's/.*"ev":"map".*"w":\([0-9]*\),"h":\([0-9]*\).*/\2/p' "$out")
  CONTENT=$(sed -n 's/.*"ev":"frames".*"t_content":\([-0-9.]*\).*/\1/p' "$out")
  PROBE=$probe
}
finish() {
  kill "$PID" 2>/dev/null || true
  wait "$PROBE" 2>/dev/null || true
}

# Clicks a point of our canvas (1080 x 1920, letterboxed into the window) in window WIN of W x H.
click_canvas() {
  local win=$1 w=$2 h=$3 x=$4 y=$5
  read -r px py < <(awk -v w="$w" -v h="$h" -v x="$x" -v y="$y" 'BEGIN {
    s = (w / 1080 < h / 1920) ? w / 1080 : h / 1920; ox = int((w - 1080 * s) / 2); oy = int((h - 1920 * s) / 2)
    printf "%d %d\n", ox + x * s, oy + y * s }')
  xdotool mousemove --window "$win" "$px" "$py" click 1
}
# Over IDLE seconds: "wake-ups CPU preemptions" (idle_cost) and, in REDRAWS, the window's redraws.
rest_cost() {
  local pid=$1 win=$2 out=$3
  "$WORK/xprobe" watch "$win" "$IDLE" >"$out" &
  local watcher=$!
  REST=$(idle_cost "$pid"); wait $watcher || true
  REDRAWS=$(sed -n 's/.*"damage_events":\([0-9]*\).*/\1/p' "$out")
}

# Per thread: id, voluntary and involuntary context switches, CPU nanoseconds, now.
cost_now() {
  local pid=$1
  for t in /proc/$pid/task/*; do
    awk -v tid="${t##*/}" '/^voluntary_ctxt_switches/ {v = $2} /^nonvoluntary_ctxt_switches/ {n = $2}
      END {printf "%s %d %d ", tid, v, n}' "$t/status" 2>/dev/null && awk '{print $1}' "$t/schedstat" 2>/dev/null
  done
}
# Over IDLE seconds, thread by thread (a thread that ends in between is not counted; one that
# starts counts from its start): wake-ups, CPU milliseconds and preemptions. A wake-up is a
# voluntary switch, a thread going to sleep and so being woken again; a preemption is a switch
# while it still had work, when the scheduler gave its processor to another program (on a machine
# with a display server that is mostly the server drawing what was just sent to it).
idle_cost() {
  local pid=$1
  cost_now "$pid" >"$WORK/cost-a"
  sleep "$IDLE"
  cost_now "$pid" >"$WORK/cost-b"
  awk 'NR == FNR { v[$1] = $2; n[$1] = $3; c[$1] = $4; next }
       NF == 4 { dv += $2 - v[$1]; dn += $3 - n[$1]; dc += $4 - c[$1] }
       END { printf "%d %.2f %d\n", dv, dc / 1e6, dn }' "$WORK/cost-a" "$WORK/cost-b"
}
# "W C P" as "W / C ms (P preempted)".
cost_text() { set -- $1; printf "%s / %s ms (%s preempted)" "$1" "$2" "$3"; }

median() { sort -g | awk '{v[NR] = $1} END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 == 0 || a == "nan" || b == "nan") print "n/a"; else printf "%.2f", a / b }'; }

echo "== launch -> window with content, $ROUNDS interleaved launches each (ms)"
for i in $(seq "$ROUNDS"); do
  for who in ours sgt gnome; do
    launch "$who" "$WORK/launch-$who-$i.json"
    finish
    echo "$CONTENT" >>"$WORK/launch-$who.txt"
  done
done
L_OURS=$(median <"$WORK/launch-ours.txt"); L_SGT=$(median <"$WORK/launch-sgt.txt"); L_GNOME=$(median <"$WORK/launch-gnome.txt")
printf "median  ours %s  sgt-solo %s  gnome-sudoku %s\n" "$L_OURS" "$L_SGT" "$L_GNOME"
printf "ours / sgt-solo %s   ours / gnome-sudoku %s\n" "$(ratio "$L_OURS" "$L_SGT")" "$(ratio "$L_OURS" "$L_GNOME")"
# A first picture that is blank shows as damage well before content.
blank=0
for f in "$WORK"/launch-ours-*.json; do
  d=$(sed -n 's/.*"ev":"frames".*"t_damage":\([-0-9.]*\).*"t_content":\([-0-9.]*\).*/\1 \2/p' "$f")
  awk -v d="$d" 'BEGIN { split(d, x, " "); exit !(x[2] - x[1] > 2) }' && blank=$((blank + 1))
done
echo "ours: launches whose first drawing came more than 2 ms before the first content: $blank of $ROUNDS"

echo
echo "== a still screen for $IDLE s: wake-ups / CPU ms (preemptions)"
launch ours "$WORK/still-ours.json"; sleep 2; S_OURS=$(idle_cost "$PID"); finish
launch sgt "$WORK/still-sgt.json"; sleep 2; S_SGT=$(idle_cost "$PID"); finish
launch gnome "$WORK/still-gnome.json"; sleep 2; S_GNOME=$(idle_cost "$PID"); finish
printf "ours (tutorial) %s   sgt-solo %s   gnome-sudoku (difficulty list) %s\n" "$(cost_text "$S_OURS")" "$(cost_text "$S_SGT")" "$(cost_text "$S_GNOME")"

echo
echo "== in play with the clock for $IDLE s: wake-ups / CPU ms (preemptions), redraws"
launch ours-play "$WORK/play-ours.json"; sleep 2
"$WORK/xprobe" watch "$WIN" "$IDLE" >"$WORK/play-ours-watch.json" &
watcher=$!
P_OURS=$(idle_cost "$PID"); wait $watcher || true
R_OURS=$(sed -n 's/.*"damage_events":\([0-9]*\).*/\1/p' "$WORK/play-ours-watch.json")
OURS_WIN=$WIN OURS_W=$W OURS_H=$H OURS_PID=$PID OURS_PROBE=$PROBE
# The key latency in the same window, before another program's window can cover it (there is no
# window manager to keep them apart).
# Ours: Easy level 0, the free cells of the first row, in window pixels.
: >"$WORK/keys-ours.txt"
for c in 1 2 4; do
  awk -v c=$c -v w="$OURS_W" -v h="$OURS_H" 'BEGIN {
    s = (w / 1080 < h / 1920) ? w / 1080 : h / 1920; ox = int((w - 1080 * s) / 2); oy = int((h - 1920 * s) / 2)
    printf "%d %d 5 BackSpace\n", ox + (28 + 113.8 * (c + 0.5)) * s, oy + (272 + 113.8 * 0.5) * s }' >>"$WORK/keys-ours.txt"
done
for _ in 1 2 3; do cat "$WORK/keys-ours.txt"; done >"$WORK/keys-ours-all.txt"
"$WORK/xprobe" input "$OURS_WIN" "$WORK/keys-ours-all.txt" >"$WORK/input-ours.json"
kill "$OURS_PID" 2>/dev/null || true; wait "$OURS_PROBE" 2>/dev/null || true

launch gnome "$WORK/play-gnome.json"
GNOME_PID=$PID GNOME_PROBE=$PROBE GNOME_WIN=$WIN
# Start an Easy game: the first row of the difficulty list.
geo=$(xdotool getwindowgeometry --shell "$GNOME_WIN")
gx=$(echo "$geo" | sed -n 's/^X=//p'); gy=$(echo "$geo" | sed -n 's/^Y=//p')
xdotool mousemove $((gx + W / 2)) $((gy + H * 30 / 100)) click 1
sleep 2
"$WORK/xprobe" watch "$GNOME_WIN" "$IDLE" >"$WORK/play-gnome-watch.json" &
watcher=$!
P_GNOME=$(idle_cost "$GNOME_PID"); wait $watcher || true
R_GNOME=$(sed -n 's/.*"damage_events":\([0-9]*\).*/\1/p' "$WORK/play-gnome-watch.json")
printf "ours %s, %s redraws   gnome-sudoku %s, %s redraws\n" "$(cost_text "$P_OURS")" "$R_OURS" "$(cost_text "$P_GNOME")" "$R_GNOME"
read -r P_OURS_WAKE P_OURS_CPU P_OURS_PRE <<<"$P_OURS"; read -r P_GNOME_WAKE P_GNOME_CPU P_GNOME_PRE <<<"$P_GNOME"
printf "CPU ours / gnome-sudoku %s   wake-ups per clock second: ours %s, gnome-sudoku %s\n" \
  "$(ratio "$P_OURS_CPU" "$P_GNOME_CPU")" "$(ratio "$P_OURS_WAKE" "$IDLE")" "$(ratio "$P_GNOME_WAKE" "$IDLE")"
printf "all context switches per clock second: ours %s, gnome-sudoku %s\n" \
  "$(ratio "$((P_OURS_WAKE + P_OURS_PRE))" "$IDLE")" "$(ratio "$((P_GNOME_WAKE + P_GNOME_PRE))" "$IDLE")"

echo
echo "== key -> next frame in a real window (ms; a click selects a free cell, a digit goes in, BackSpace takes it out)"
# gnome-sudoku's puzzle is random: try every cell of two rows; a given cell takes no digit.
: >"$WORK/keys-gnome.txt"
for r in 0 1; do for c in 0 1 2 3 4 5 6 7 8; do
  awk -v r=$r -v c=$c -v w="$W" -v h="$H" 'BEGIN {
    printf "%d %d 5 BackSpace\n", w * (80 + 64.4 * (c + 0.5)) / 740, h * (76 + 64.4 * (r + 0.5)) / 686 }' >>"$WORK/keys-gnome.txt"
done; done
"$WORK/xprobe" input "$GNOME_WIN" "$WORK/keys-gnome.txt" >"$WORK/input-gnome.json"
kill "$GNOME_PID" 2>/dev/null || true; wait "$GNOME_PROBE" 2>/dev/null || true
keys() { sed -n 's/.*"key_to_damage_ms":\([-0-9.]*\).*/\1/p' "$1" | awk '$1 >= 0'; }
K_OURS=$(keys "$WORK/input-ours.json" | median); K_GNOME=$(keys "$WORK/input-gnome.json" | median)
printf "median  ours %s (%d rounds)  gnome-sudoku %s (%d rounds)\n" "$K_OURS" "$(keys "$WORK/input-ours.json" | wc -l)" \
  "$K_GNOME" "$(keys "$WORK/input-gnome.json" | wc -l)"
printf "ours / gnome-sudoku %s\n" "$(ratio "$K_OURS" "$K_GNOME")"

echo
echo "== the home screen at rest for $IDLE s: wake-ups / CPU ms (preemptions), redraws"
# A returning player: a run that played a few seconds of Easy level 0 and was closed; the next
# run opens on the home screen over that board, its clock above 0, the daily countdown showing.
returning=$(mktemp -d "$WORK/home.XXXXXX")
launch ours-play "$WORK/returning-prep.json" "$returning"; sleep 3; finish
launch ours-home "$WORK/home-ours.json" "$returning"; sleep 2
rest_cost "$PID" "$WIN" "$WORK/home-ours-watch.json"; H_OURS=$REST H_OURS_R=$REDRAWS; finish
# Over a game paused in this run: its pause button, at the top right of the play screen.
launch ours-play "$WORK/paused-ours.json"; sleep 2
click_canvas "$WIN" "$W" "$H" 996 80; sleep 2
rest_cost "$PID" "$WIN" "$WORK/paused-ours-watch.json"; PH_OURS=$REST PH_OURS_R=$REDRAWS; finish
# gnome-sudoku: an Easy game, paused with the pause button of its header bar (left of the menu
# button, 191 pixels in from the window's right edge).
launch gnome "$WORK/paused-gnome.json"
geo=$(xdotool getwindowgeometry --shell "$WIN")
gx=$(echo "$geo" | sed -n 's/^X=//p'); gy=$(echo "$geo" | sed -n 's/^Y=//p')
xdotool mousemove $((gx + W / 2)) $((gy + H * 30 / 100)) click 1
sleep 2
xdotool mousemove $((gx + W - 191)) $((gy + 27)) click 1; sleep 2
rest_cost "$PID" "$WIN" "$WORK/paused-gnome-watch.json"; PG=$REST PG_R=$REDRAWS; finish
printf "ours, returning player's home %s, %s redraws\n" "$(cost_text "$H_OURS")" "$H_OURS_R"
printf "ours, home over a paused game %s, %s redraws\n" "$(cost_text "$PH_OURS")" "$PH_OURS_R"
printf "gnome-sudoku, paused game     %s, %s redraws\n" "$(cost_text "$PG")" "$PG_R"
printf "wake-ups per second: returning home %s, paused home %s, gnome-sudoku paused %s\n" \
  "$(ratio "${H_OURS%% *}" "$IDLE")" "$(ratio "${PH_OURS%% *}" "$IDLE")" "$(ratio "${PG%% *}" "$IDLE")"
# The home shows one changing thing, the daily countdown: one wake-up per redraw at most.
printf "wake-ups per redraw: returning home %s, paused home %s\n" \
  "$(ratio "${H_OURS%% *}" "$H_OURS_R")" "$(ratio "${PH_OURS%% *}" "$PH_OURS_R")"

echo
echo "== summary (targets: launch <= 0.8x sgt-solo, aimed 0.5x; still <= 2 wake-ups; play <= 1 wake-up a second and CPU <= 0.5x gnome-sudoku; home at rest <= 1 wake-up a second; key <= 0.7x gnome-sudoku)"
printf "launch/sgt-solo %s | still wake-ups %s | play wake-ups/s %s, CPU/gnome-sudoku %s | home wake-ups/s %s, paused home %s (gnome-sudoku paused %s) | key/gnome-sudoku %s\n" \
  "$(ratio "$L_OURS" "$L_SGT")" "${S_OURS%% *}" "$(ratio "${P_OURS%% *}" "$IDLE")" "$(ratio "$P_OURS_CPU" "$P_GNOME_CPU")" \
  "$(ratio "${H_OURS%% *}" "$IDLE")" "$(ratio "${PH_OURS%% *}" "$IDLE")" "$(ratio "${PG%% *}" "$IDLE")" "$(ratio "$K_OURS" "$K_GNOME")"
