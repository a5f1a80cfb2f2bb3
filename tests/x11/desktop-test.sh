#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop face on a real X server: Xvfb on a free display, openbox, and trayer as an
# XEmbed notification area; the program under a D-Bus session of its own (no
# StatusNotifier host there, so Qt embeds its icon in trayer). Proves that the icon
# appears; that Shift+click hides and shows the window, a left and a right click open
# the menu, Ctrl+click starts monitoring (a check reaches a local listener); that the
# close box hides the window and Exit ends the program; that a second start shows the
# hidden window; and that without a notification area the window shows at start and
# the close box minimises it, and the icon comes back when a tray host starts.
# Everything started here is ended by its process id, also on failure.
# Usage: desktop-test.sh PROGRAM
set -euo pipefail
prog=$(realpath "$1")
work=$(mktemp -d)
pids=()
progs=()  # the programs, ended first so that each session bus ends with its program
cleanup() {
  local i p
  for p in "${progs[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${progs[@]}"; do
    for i in {1..50}; do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
  done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

step() { echo "-- $*"; }
fail() {
  echo "FAILED: $*" >&2
  xwininfo -root -tree 2>/dev/null | grep -i -e kestrelon -e trayer >&2 || true
  echo "program output:" >&2
  cat "$work"/program*.log >&2 2>/dev/null || true
  exit 1
}
# wait_for SECONDS COMMAND...: polls until the command succeeds.
wait_for() {
  local end=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < end)) || return 1
    sleep 0.1
  done
}
alive() { kill -0 "$1" 2>/dev/null; }

# The X server picks a free display and writes its number to the descriptor.
exec {displayfd}>"$work/display"
Xvfb -displayfd "$displayfd" -noreset -nolisten tcp -screen 0 1280x800x24 >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec {displayfd}>&-
wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
step "X server on $DISPLAY"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for 10 xprop -root _NET_SUPPORTING_WM_CHECK || fail "openbox did not start"

tray_owner() {
  /usr/bin/python3 -c '
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XInternAtom.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XGetSelectionOwner.restype = ctypes.c_ulong
d = x.XOpenDisplay(None)
sys.exit(0 if d and x.XGetSelectionOwner(d, x.XInternAtom(d, b"_NET_SYSTEM_TRAY_S0", 0)) else 1)'
}
start_tray() {
  trayer --edge top --align right --widthtype pixel --width 120 --heighttype pixel --height 24 \
    --transparent false >"$work/trayer.log" 2>&1 &
  tray_pid=$!
  pids+=("$tray_pid")
  wait_for 10 tray_owner || fail "trayer did not take the notification area"
}

# A listener that notes every connection: the monitor's check.
/usr/bin/python3 -u -c '
import socket, sys
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(16)
print(s.getsockname()[1])
while True:
    c, _ = s.accept()
    with open(sys.argv[1], "a") as f:
        f.write("checked\n")
    c.close()' "$work/checks" >"$work/port" &
pids+=($!)
wait_for 10 test -s "$work/port" || fail "listener did not start"

export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
export QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$prog" add 127.0.0.1 --port "$(cat "$work/port")" --description "Local" >/dev/null
"$prog" connection permanent >/dev/null

# start_program N: the program under its own session bus; its own pid in $prog_pid.
start_program() {
  dbus-run-session -- sh -c 'echo $$ >"$1"; exec "$2"' sh "$work/pid$1" "$prog" >"$work/program$1.log" 2>&1 &
  pids+=($!)
  wait_for 10 test -s "$work/pid$1" || fail "the program did not start"
  prog_pid=$(cat "$work/pid$1")
  progs+=("$prog_pid")
}
main_window() { xdotool search --onlyvisible --name '^Kestrelon$' | head -n1; }
main_window_shown() { [[ -n "$(main_window)" ]]; }
main_window_hidden() { [[ -z "$(main_window)" ]]; }
# The icon: a window of the program's class inside trayer's panel; prints its centre.
icon_centre() {
  xwininfo -root -tree | awk '/"panel": \("panel" "trayer"\)/ { p = 1 } p && /\("kestrelon" "Kestrelon"\)/ {
    split($0, f, / +/); for (i in f) if (f[i] ~ /^[0-9]+x[0-9]+\+/) { split(f[i], g, /[x+]/); w = g[1]; h = g[2] }
    if (match($0, /\+[0-9]+\+[0-9]+$/)) { split(substr($0, RSTART + 1), a, "+"); print a[1] + int(w / 2), a[2] + int(h / 2); exit }
  }' | grep .
}
# Keys go to the focused window, as a user's do.
key_to_window() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
  sleep 0.2
  xdotool key "$2"
}
visible_windows() { xdotool search --onlyvisible --classname kestrelon 2>/dev/null | wc -l; }
click_icon() {  # click_icon BUTTON [MODIFIER]
  local x y
  read -r x y < <(icon_centre)
  xdotool mousemove "$x" "$y"
  sleep 0.6  # apart from the last click, so it is no double click
  if [[ -n "${2:-}" ]]; then xdotool keydown "$2" click "$1" keyup "$2"; else xdotool click "$1"; fi
}

step "with a notification area"
start_tray
start_program 1
wait_for 15 main_window_shown || fail "the main window did not show"
# The tray docks the icon when it gets to it: about a second, longer on a busy machine.
wait_for 30 icon_centre || fail "the icon did not appear in the notification area"

step "Shift+click hides and shows the window"
click_icon 1 shift
wait_for 5 main_window_hidden || fail "Shift+click did not hide the window"
click_icon 1 shift
wait_for 5 main_window_shown || fail "Shift+click did not show the window"

step "the close box hides the window; a second start shows it"
key_to_window "$(main_window)" alt+F4
wait_for 5 main_window_hidden || fail "the close box did not hide the window"
alive "$prog_pid" || fail "the program ended at the close box"
timeout 10 "$prog" >"$work/second.log" 2>&1 || fail "the second start did not end by itself"
wait_for 5 main_window_shown || fail "a second start did not show the hidden window"
alive "$prog_pid" || fail "the first program ended"

step "left and right clicks open the menu"
key_to_window "$(main_window)" F3
wait_for 5 main_window_hidden || fail "F3 did not hide the window"
before=$(visible_windows)
for button in 1 3; do
  click_icon "$button"
  wait_for 5 test "$(visible_windows)" -gt "$before" || fail "click $button did not open the menu"
  xdotool key Escape
  wait_for 5 test "$(visible_windows)" -eq "$before" || fail "Esc did not close the menu"
done
main_window_hidden || fail "a click showed the window"

step "Ctrl+click starts monitoring"
[[ ! -s "$work/checks" ]] || fail "a check before monitoring started"
click_icon 1 ctrl
wait_for 10 test -s "$work/checks" || fail "Ctrl+click did not start monitoring"
main_window_hidden || fail "Ctrl+click showed the window"

step "Exit from the menu ends the program"
click_icon 3
wait_for 5 test "$(visible_windows)" -gt "$before" || fail "the menu did not open"
xdotool key x
wait_for 10 bash -c "! kill -0 $prog_pid" || fail "Exit did not end the program"

step "without a notification area"
kill "$tray_pid"
wait_for 10 bash -c "! kill -0 $tray_pid" || fail "trayer did not end"
wait_for 5 bash -c '! '"$(declare -f tray_owner)"'; tray_owner' || true
start_program 2
wait_for 15 main_window_shown || fail "the window stored hidden did not show without a notification area"
window=$(main_window)
key_to_window "$window" alt+F4
wait_for 5 bash -c "xprop -id $window WM_STATE | grep -q Iconic" || fail "the close box did not minimise the window"
alive "$prog_pid" || fail "the program ended at the close box"

step "a notification area that starts later gets the icon"
start_tray
wait_for 30 icon_centre || fail "the icon did not come to the new notification area"

kill "$prog_pid"
wait_for 10 bash -c "! kill -0 $prog_pid" || fail "the program did not end on SIGTERM"
step "all passed"
