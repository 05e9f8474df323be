#!/usr/bin/env bash
# Figures of the autoplayed duel over seeds 1..N (default 100): every run must end in a result;
# median and longest duel in game time; the autoplayer's win rate against a player who taps at
# random times (the same seeds, a random tap script each).
#   bench/duel_stats.sh [path/to/spinduel] [N]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/spinduel}
runs=${2:-100}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Taps in the middle of the screen, each held for a frame or two, 0.1 to 1.5 s apart.
random_taps() {
  awk -v seed="$1" 'BEGIN {
    srand(seed); t = rand() * 1.5
    while (t < 600) {
      printf "%.3f down 540 960\n%.3f up 540 960\n", t, t + 0.02 + rand() * 0.03
      t += 0.1 + rand() * 1.4
    }
  }'
}

run() {  # seed, extra options...
  local seed=$1
  shift
  rm -f "$work/settings.json"
  "$bin" --headless --until-finished --seed "$seed" --settings "$work/settings.json" \
    --analytics "$work/analytics.jsonl" "$@" | tail -n 1
}

: >"$work/auto.jsonl"
: >"$work/taps.jsonl"
for seed in $(seq 1 "$runs"); do
  run "$seed" --autoplay >>"$work/auto.jsonl"
  random_taps "$seed" >"$work/taps.txt"
  run "$seed" --input "$work/taps.txt" >>"$work/taps.jsonl"
done

summary() {  # label, file
  jq -s -r --arg name "$1" '
    (map(.time) | sort) as $t
    | (length) as $n
    | (($t[(($n - 1) / 2 | floor)] + $t[($n / 2 | floor)]) / 2) as $median
    | "\($name): \($n) duels, \(map(select(.result == "won")) | length) won, " +
      "\(map(select(.result == "lost")) | length) lost, " +
      "\(map(select(.result != "won" and .result != "lost")) | length) without a result; " +
      "median \($median | . * 100 | round / 100) s, longest \($t[-1] | . * 100 | round / 100) s"
  ' "$2"
}
summary "autoplay" "$work/auto.jsonl"
summary "random taps" "$work/taps.jsonl"
for kind in auto taps; do
  jq -s -r --arg kind "$kind" 'to_entries
    | map(select(.value.result != "won" and .value.result != "lost"))
    | .[] | "no result: \($kind) --seed \(.key + 1)"' "$work/$kind.jsonl"
done
