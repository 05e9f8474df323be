#!/usr/bin/env python3
"""The difficulty curve as the autoplayer meets it: win rate and median duel per level band.

For each level (default 1, 5, 10, 20 and 50) it plays N seeds (default 200) of the autoplayed duel
from a settings file holding that level, and prints the band the scene's LevelDifficulty gives the
level, the win rate and the duel's spread (seconds from the first tap to the finish), and the coins
a won duel banks on average.

    bench/level_stats.py [--bin build-release/spinduel] [--runs 200] [--levels 1 5 10 20 50]
                         [--jobs N] [-- more options for the game, such as --scene FILE]
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ProcessPoolExecutor

from duel_stats import pct, quantile


def band_of(scene, level):
    """The band of `level` in the scene's table, as the game picks it: none before the first
    band, the last one past its end."""
    for o in scene["objects"]:
        for c in o.get("components", []):
            if c["type"] != "LevelDifficulty":
                continue
            bands = c.get("bands", [])
            if not bands or level < bands[0]["from"]:
                return "scene"
            for i, b in enumerate(bands):
                if level <= b["to"] or i == len(bands) - 1:
                    return f"[{i}] {b['from']}-{b['to']}"
    return "scene"


def play(job):
    binary, level, seed, cap, work, extra = job
    folder = tempfile.mkdtemp(dir=work)
    try:
        settings = os.path.join(folder, "settings.json")
        with open(settings, "w") as out:
            json.dump({"level": level}, out)
        trace = os.path.join(folder, "trace.jsonl")
        args = [binary, "--headless", "--autoplay", "--until-finished", "--seconds", str(cap),
                "--seed", str(seed), "--settings", settings, "--analytics",
                os.path.join(folder, "analytics.jsonl"), "--trace", trace] + extra
        done = subprocess.run(args, capture_output=True, text=True, check=False)
        if done.returncode != 0:
            return level, seed, {"error": done.stderr.strip()[-300:]}
        summary = json.loads(done.stdout.strip().splitlines()[-1])
        start = end = None
        with open(trace) as lines:
            for line in lines:
                f = json.loads(line)
                if start is None and f["started"]:
                    start = f["time"]
                if f["finished"]:
                    end = f["time"]
                    break
        summary["duel"] = end - start if start is not None and end is not None else None
        with open(settings) as stored:
            summary["coins"] = json.load(stored).get("coins", 0)
        return level, seed, summary
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default=os.path.join(root, "build-release", "spinduel"))
    parser.add_argument("--scene", default=os.path.join(root, "assets", "scenes", "duel.json"))
    parser.add_argument("--runs", type=int, default=200)
    parser.add_argument("--first-seed", type=int, default=1)
    parser.add_argument("--levels", type=int, nargs="+", default=[1, 5, 10, 20, 50])
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--cap", type=float, default=600, help="seconds of game time per duel")
    parser.add_argument("game_args", nargs="*", help="more options for the game, after --")
    o = parser.parse_args()
    if not os.access(o.bin, os.X_OK):
        sys.exit(f"level_stats: no game program at {o.bin} (build it or pass --bin)")
    with open(o.scene) as f:
        scene = json.load(f)

    work = tempfile.mkdtemp(prefix="level-stats-")
    try:
        jobs = [(o.bin, level, s, o.cap, work, ["--scene", o.scene] + o.game_args)
                for level in o.levels for s in range(o.first_seed, o.first_seed + o.runs)]
        with ProcessPoolExecutor(max_workers=o.jobs) as pool:
            results = list(pool.map(play, jobs, chunksize=4))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    head = (f"{'level':>5} {'band':<10} {'won':>6} {'p10':>6} {'median':>6} {'p90':>6} "
            f"{'unfin':>5} {'coins/win':>9}")
    print(f"{o.runs} autoplayed seeds from {o.first_seed} per level, cap {o.cap:g} s, {o.bin}")
    print(head)
    print("-" * len(head))
    for level in o.levels:
        rows = [r for r in results if r[0] == level]
        for _, seed, summary in rows:
            if "error" in summary:
                print(f"level {level} --seed {seed}: failed: {summary['error']}", file=sys.stderr)
        rows = [r[2] for r in rows if "error" not in r[2]]
        won = [r for r in rows if r["result"] == "won"]
        times = [r["duel"] for r in rows if r["duel"] is not None]
        coins = sum(r["coins"] for r in won) / len(won) if won else 0
        print(f"{level:>5} {band_of(scene, level):<10} {pct(len(won), len(rows))} "
              f"{quantile(times, 0.1):6.1f} {quantile(times, 0.5):6.1f} "
              f"{quantile(times, 0.9):6.1f} {len(rows) - len(times):5d} {coins:9.2f}")
    print("band: the scene's level band the level plays (scene: the bottles as the scene sets them"
          " up);\nwon: the autoplayer's win rate; p10/median/p90: duel seconds from the first tap "
          "to the finish;\nunfin: duels cut off by the cap; coins/win: coins a won duel banks.")


if __name__ == "__main__":
    main()
