#!/usr/bin/env bash
# A desktop to look at the program on, as a user has one: a virtual X server
# with a window manager (openbox), a taskbar with its notification area
# (tint2) and a compositor (xcompmgr), started and stopped together.
#
#   desktop.sh start :N [WIDTHxHEIGHT]   start it on display :N (default 1280x1024)
#   desktop.sh shot :N FILE.png          the whole screen into FILE.png
#   desktop.sh stop :N                   stop everything start started
#
# Then run anything on it with DISPLAY=:N, for example
#   DISPLAY=:N build/program/lalora &
# The processes' ids are kept in $XDG_RUNTIME_DIR (or /tmp) under
# lalora-desktop-N.pids; their output goes to lalora-desktop-N.log beside it.
set -euo pipefail

usage() {
  sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

(($# >= 2)) || usage
command="$1"
display="$2"
[[ "$display" =~ ^:[0-9]+$ ]] || usage
number="${display#:}"
state="${XDG_RUNTIME_DIR:-/tmp}/lalora-desktop-$number"

# Waits (up to ten seconds) until `check` succeeds.
wait_for() {
  local tries=100
  until "$@" >/dev/null 2>&1; do
    ((--tries > 0)) || return 1
    sleep 0.1
  done
}

stop_all() {
  [[ -f "$state.pids" ]] || return 0
  # The reverse order of starting: the X server goes last.
  tac "$state.pids" | while read -r pid; do
    kill "$pid" 2>/dev/null || true
  done
  rm -f "$state.pids"
}

start() {
  local size="${1:-1280x1024}"
  for tool in Xvfb openbox tint2 xcompmgr xdpyinfo; do
    command -v "$tool" >/dev/null || {
      echo "desktop.sh: $tool is missing; run tools/dev/install-deps.sh" >&2
      exit 1
    }
  done
  if [[ -f "$state.pids" ]]; then
    echo "desktop.sh: $display is running already (desktop.sh stop $display)" >&2
    exit 1
  fi
  : >"$state.log"
  # A depth of 24 bits: the compositor needs the visuals it brings.
  Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp -noreset >>"$state.log" 2>&1 &
  echo $! >>"$state.pids"
  if ! wait_for xdpyinfo -display "$display"; then
    echo "desktop.sh: Xvfb did not start on $display (see $state.log)" >&2
    stop_all
    exit 1
  fi
  export DISPLAY="$display"
  openbox --sm-disable >>"$state.log" 2>&1 &
  echo $! >>"$state.pids"
  # Started after the window manager, so that it manages the panel too.
  wait_for sh -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" || true
  xcompmgr >>"$state.log" 2>&1 &
  echo $! >>"$state.pids"
  tint2 -c /etc/xdg/tint2/tint2rc >>"$state.log" 2>&1 &
  echo $! >>"$state.pids"
  if ! wait_for sh -c "xwininfo -root -tree | grep -q tint2"; then
    echo "desktop.sh: the panel did not come up (see $state.log)" >&2
  fi
  echo "desktop.sh: desktop on $display (openbox, tint2, xcompmgr); stop it with" \
    "desktop.sh stop $display"
}

case "$command" in
start) start "${3:-}" ;;
stop) stop_all ;;
shot)
  (($# == 3)) || usage
  import -display "$display" -window root "$3"
  ;;
*) usage ;;
esac
