#!/usr/bin/env bash
# Plays an installed copy of the game the way a player would: from another folder, headless to a
# result, then in a window on a virtual display of a laptop's size (its icon, its class, its
# 9:16 fit). Usage: check_installed.sh PREFIX (the folder holding bin/spinduel and share/).
# Exits 77 (skipped) for the window part when Xvfb is missing.
set -euo pipefail
prefix=$(cd "$1" && pwd)
bin="$prefix/bin/spinduel"
scratch=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "check_installed: $*" >&2
  exit 1
}

version=$("$bin" --version)
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' \
  "$prefix/share/metainfo/com.mirthwell.spinduel.metainfo.xml" | head -n 1)
[ "$version" = "spinduel $release" ] || fail "--version says '$version', the metainfo's release $release"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/spinduel.desktop"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/"*.metainfo.xml >/dev/null ||
    fail "the metainfo does not validate"
fi
grep -qx 'StartupWMClass=spinduel' "$prefix/share/applications/spinduel.desktop" ||
  fail "the launcher entry has no StartupWMClass=spinduel"
# Software centres on phones list only what says it fits a phone and takes touch.
grep -qx 'X-Purism-FormFactor=Workstation;Mobile;' "$prefix/share/applications/spinduel.desktop" ||
  fail "the launcher entry does not declare the mobile form factor"
for item in '<display_length compare="ge">' '<control>touch</control>'; do
  grep -qF "$item" "$prefix/share/metainfo/com.mirthwell.spinduel.metainfo.xml" ||
    fail "the metainfo does not declare $item"
done
ls "$prefix/share/spinduel/sounds/"*.wav >/dev/null 2>&1 || fail "no sound effects installed"
for size in 16 24 32 48 64 128 256 512; do
  [ -s "$prefix/share/icons/hicolor/${size}x${size}/apps/spinduel.png" ] || fail "no ${size}px icon"
done

# From /, with nothing of the build or the source tree in reach but what the program finds itself.
summary=$(cd / && env -u SPINDUEL_ASSETS "$bin" --headless --autoplay --until-finished \
  --settings "$scratch/settings.json" --analytics "$scratch/analytics.jsonl")
echo "$summary"
echo "$summary" | grep -Eq '"result":"(won|lost)"' || fail "the headless duel finished with no result"
grep -q "\"version\":\"$release\"" "$scratch/analytics.jsonl" || fail "reports carry no version"

if ! command -v Xvfb >/dev/null || ! command -v xprop >/dev/null; then
  echo "check_installed: no Xvfb or xprop; the window was not checked"
  exit 77
fi
# A display of its own, the size of a common laptop's, so the default window has to shrink.
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do
  [ -s "$scratch/display" ] && break
  sleep 0.1
done
[ -s "$scratch/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$scratch/display")"
# The display libraries keep allocations past exit that are not the game's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

(cd / && exec "$bin" --seconds 120 --settings "$scratch/settings.json" \
  --analytics "$scratch/analytics.jsonl") &
game=$!
icon= class=
# Looked for while the game runs (up to two minutes): on a busy machine its window can take long
# to show. Then the game is closed as a desktop closes it, which must end it cleanly.
for _ in $(seq 1200); do
  icon=$(xprop -name 'Spin Duel' _NET_WM_ICON 2>/dev/null | head -c 300 || true)
  class=$(xprop -name 'Spin Duel' WM_CLASS 2>/dev/null || true)
  case "$icon" in *"Icon ("*) break ;; esac
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
kill -TERM "$game" 2>/dev/null || true
wait "$game" || fail "the window run failed"
case "$icon" in *"Icon (128 x 128)"*) ;; *) fail "the window shows no icon: $icon" ;; esac
case "$class" in *'"spinduel"'*) ;; *) fail "the window's class is not spinduel: $class" ;; esac

(cd / && "$bin" --frames 5 --screenshot "$scratch/frame.png" --settings "$scratch/settings.json" \
  --analytics "$scratch/analytics.jsonl")
# Width and height are the PNG header's bytes 16 to 23, big-endian.
read -r w h < <(od -An -tu1 -j16 -N8 "$scratch/frame.png" |
  awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
[ "$((w * 16))" -eq "$((h * 9))" ] && [ "$h" -le 768 ] ||
  fail "the default window on a 1366x768 display is ${w}x${h}, not 9:16 within it"
echo "check_installed: window ${w}x${h} on 1366x768, icon and class set"
