#!/usr/bin/env python3
"""Figures of the duel as players meet it, over many seeded headless duels.

For each kind of player it plays N seeds (default 200) in parallel, reads each duel's trace and
prints the win rate, the duration spread, the long and the unfinished duels, and the feel of the
duel: how steadily the bottles spin, how long they lie flat, how often they sink into something,
and how many launches show on the frame of the tap.

Kinds of player:
    autoplay     the game's built-in player (--autoplay)
    taps-R       random taps, R a second on average (a Poisson process), e.g. taps-1.5
    even-P       a tap exactly every P seconds from the first one, e.g. even-0.3
    no-taps      one tap starts the duel, then nothing

The spin rate, the spin's pause after a launch and the launch force of each bottle are read from
the scene as the game loads it (its --dump of the same scene and options), so the figures follow
the scene that is played, --scene and --set included.

    bench/duel_stats.py [--bin build-release/spinduel] [--runs 200] [--jobs N]
                        [--kinds autoplay even-0.3,taps-4 ...]
                        [-- more options for the game, such as --scene FILE or --set ...]
"""

import argparse
import json
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ProcessPoolExecutor

SCREEN_W, SCREEN_H = 1080, 1920
WINDOW = 0.1  # seconds per spin window
# Lying flat: tilted more than 60 degrees off upright (either way) with the centre this low.
FLAT_HEIGHT = 0.9
ON_FLOOR_HEIGHT = 1.5  # a spin window starting this low counts as on the floor
OVERLAP = 0.1
SLOW_DUEL = 60.0
LONG_DUEL = 120.0

DEFAULT_KINDS = ["autoplay", "taps-0.75", "taps-1.5", "taps-3", "taps-4", "even-0.3", "no-taps"]


def parse_kind(kind):
    """('autoplay', None), ('taps', rate), ('even', period) or ('none', 0); ValueError if bad."""
    if kind == "autoplay":
        return "autoplay", None
    if kind == "no-taps":
        return "none", 0.0
    for prefix in ("taps", "even"):
        if kind.startswith(prefix + "-"):
            value = float(kind[len(prefix) + 1:])
            if not (value > 0 and math.isfinite(value)):
                raise ValueError(f"{kind}: the {prefix} figure must be above 0")
            return prefix, value
    raise ValueError(f"{kind}: not a kind (autoplay, taps-RATE, even-PERIOD, no-taps)")


def kind_list(text):
    kinds = [k for k in text.split(",") if k]
    for k in kinds:
        try:
            parse_kind(k)
        except ValueError as e:
            raise argparse.ArgumentTypeError(str(e))
    return kinds


def tap_script(seed, kind, until):
    """Taps anywhere on the screen: at random times (a Poisson process of `rate` per second), at
    an even period, or one tap and nothing more."""
    how, figure = parse_kind(kind)
    rng = random.Random(seed * 7919 + int((figure if how == "taps" else 0) * 100))
    t = 0.3 + rng.random() * 0.5
    start, n = t, 0
    lines = []
    while t < until:
        x, y = rng.uniform(40, SCREEN_W - 40), rng.uniform(200, SCREEN_H - 200)
        hold = 0.03 + rng.random() * 0.05
        if how == "even":
            hold = min(hold, figure / 2)  # released before the next press
        lines.append(f"{t:.3f} down {x:.0f} {y:.0f}\n{t + hold:.3f} up {x:.0f} {y:.0f}")
        if how == "none":
            break  # one tap starts the duel, then nothing
        if how == "even":
            n += 1
            t = start + n * figure  # multiplied, so the period does not drift
        else:
            t += hold + rng.expovariate(figure)
    return "\n".join(lines) + "\n"


def bottle_figures(binary, extra, work):
    """Each bottle's spin rate, spin pause and launch force, as the game loads the scene with the
    same options."""
    folder = tempfile.mkdtemp(dir=work)
    dump = os.path.join(folder, "dump.json")
    args = [binary, "--headless", "--frames", "1", "--settings",
            os.path.join(folder, "settings.json"), "--analytics",
            os.path.join(folder, "analytics.jsonl"), "--dump", dump] + extra
    done = subprocess.run(args, capture_output=True, text=True, check=False)
    if done.returncode != 0:
        sys.exit(f"duel_stats: the game would not load the scene: {done.stderr.strip()[-300:]}")
    with open(dump) as f:
        scene = json.load(f)
    figures = {}
    for o in scene["objects"]:
        for c in o["components"]:
            side = {"PlayerController": "player", "BotController": "bot"}.get(c["type"])
            if side:
                f = c["fields"]
                figures[side] = {"spin": abs(f["rotateSpeed"]), "cooldown": f["cooldownTime"],
                                 "shoot": f["shootForce"]}
    if set(figures) != {"player", "bot"}:
        sys.exit("duel_stats: the scene has no PlayerController and BotController")
    return figures


def angle_between(a, b):
    """Signed turn from 2-vector a to b about z, degrees."""
    return math.degrees(math.atan2(a[0] * b[1] - a[1] * b[0], a[0] * b[0] + a[1] * b[1]))


def analyse(frames, figures):
    """Feel figures of one trace, as counts (summed over runs later)."""
    c = {k: 0 for k in ("spin_ok", "spin_n", "spin_floor_ok", "spin_floor_n", "spin_air_ok",
                        "spin_air_n", "run_frames", "flat_player", "flat_bot", "overlap",
                        "launches", "launch_seen", "max_depth_milli")}
    running = [f for f in frames if f["started"] and not f["finished"]]
    c["run_frames"] = len(running)
    for f in running:
        depth = max((f[s] or {}).get("depth", 0) for s in ("player", "bot"))
        c["overlap"] += depth > OVERLAP
        c["max_depth_milli"] = max(c["max_depth_milli"], int(depth * 1000))
        for side in ("player", "bot"):
            b = f[side]
            if b and b["pos"][1] < FLAT_HEIGHT and abs(b["up"][1]) < 0.5:
                c["flat_" + side] += 1
    if len(frames) < 2:
        return c
    dt = frames[1]["time"] - frames[0]["time"]
    per_window = max(1, round(WINDOW / dt))
    for side in ("player", "bot"):
        spin_rate, cooldown, shoot_force = (figures[side][k] for k in ("spin", "cooldown", "shoot"))
        last_launch = -1e9
        launch_times = []
        for i, f in enumerate(frames):
            b = f[side]
            if not b:
                continue
            prev = frames[i - 1][side] if i else None
            if b["launches"] > (prev["launches"] if prev else 0):
                launch_times.append(f["time"])
                if prev and f["started"] and not f["finished"] and 2 <= i < len(frames) - 2:
                    # A launch shows when the drawn bottle's motion along its up axis changes, from
                    # the frame before the tap, by at least a quarter of what the launch alone
                    # gives in a frame. Measured as a change, so a bottle already moving that way
                    # shows nothing it did not do before; a quarter, because a launch that shoves
                    # the other bottle shares its momentum and moves about half as far. One that
                    # never shows (pointing into the floor or a wall) is not counted.
                    u = prev["up"]

                    def along(j):
                        p, q = frames[j - 1][side], frames[j][side]
                        if not p or not q:
                            return 0
                        return sum((q["pos"][k] - p["pos"][k]) * u[k] for k in range(2))

                    before = along(i - 1)
                    step = 0.25 * shoot_force * dt
                    moves = [along(j) - before >= step for j in (i, i + 1, i + 2)]
                    if any(moves):
                        c["launches"] += 1
                        c["launch_seen"] += moves[0]
        launches = iter(launch_times + [1e18])
        next_launch = next(launches)
        for i in range(0, len(frames) - per_window, per_window):
            a, z = frames[i], frames[i + per_window]
            while next_launch <= z["time"]:
                last_launch = next_launch
                next_launch = next(launches)
            if not (a["started"] and not z["finished"] and a[side] and z[side]):
                continue
            # The spin resumes on the first step after the cooldown: allow that step.
            if a["time"] - last_launch < cooldown + dt or z[side]["hp"] <= 0:
                continue
            # A launch inside the window pauses the spin; skip it.
            if last_launch > a["time"]:
                continue
            rate = angle_between(a[side]["up"], z[side]["up"]) / (z["time"] - a["time"])
            # The bot turns the other way from the player; the rate is what counts.
            ok = abs(abs(rate) - spin_rate) <= 0.1 * spin_rate
            where = "floor" if a[side]["pos"][1] < ON_FLOOR_HEIGHT else "air"
            c["spin_n"] += 1
            c["spin_ok"] += ok
            c[f"spin_{where}_n"] += 1
            c[f"spin_{where}_ok"] += ok
    return c


def play(job):
    binary, kind, seed, cap, work, extra, figures = job
    folder = tempfile.mkdtemp(dir=work)
    try:
        args = [binary, "--headless", "--until-finished", "--seconds", str(cap), "--seed",
                str(seed), "--screen", f"{SCREEN_W}x{SCREEN_H}", "--settings",
                os.path.join(folder, "settings.json"), "--analytics",
                os.path.join(folder, "analytics.jsonl"), "--trace",
                os.path.join(folder, "trace.jsonl")] + extra
        if kind == "autoplay":
            args.append("--autoplay")
        else:
            script = os.path.join(folder, "taps.txt")
            with open(script, "w") as out:
                out.write(tap_script(seed, kind, cap))
            args += ["--input", script]
        done = subprocess.run(args, capture_output=True, text=True, check=False)
        if done.returncode != 0:
            return kind, seed, {"error": done.stderr.strip()[-300:]}, {}
        summary = json.loads(done.stdout.strip().splitlines()[-1])
        with open(os.path.join(folder, "trace.jsonl")) as trace:
            frames = [json.loads(line) for line in trace]
        start = next((f["time"] for f in frames if f["started"]), None)
        end = next((f["time"] for f in frames if f["finished"]), None)
        summary["duel"] = (end - start) if start is not None and end is not None else None
        return kind, seed, summary, analyse(frames, figures)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def pct(n, d):
    return f"{100.0 * n / d:5.1f}%" if d else "    -"


def quantile(values, q):
    if not values:
        return float("nan")
    values = sorted(values)
    k = (len(values) - 1) * q
    lo, hi = math.floor(k), math.ceil(k)
    return values[lo] + (values[hi] - values[lo]) * (k - lo)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default=os.path.join(root, "build-release", "spinduel"))
    parser.add_argument("--runs", type=int, default=200)
    parser.add_argument("--first-seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--cap", type=float, default=600, help="seconds of game time per duel")
    parser.add_argument("--kinds", nargs="+", type=kind_list, default=[DEFAULT_KINDS],
                        help="kinds of player, by spaces or commas (default: "
                        + " ".join(DEFAULT_KINDS) + ")")
    parser.add_argument("--json", help="also write every run's figures to this file")
    parser.add_argument("game_args", nargs="*", help="more options for the game, after --")
    o = parser.parse_args()
    o.kinds = list(dict.fromkeys(k for group in o.kinds for k in group))
    if not os.access(o.bin, os.X_OK):
        sys.exit(f"duel_stats: no game program at {o.bin} (build it or pass --bin)")

    work = tempfile.mkdtemp(prefix="duel-stats-")
    try:
        figures = bottle_figures(o.bin, o.game_args, work)
        jobs = [(o.bin, k, s, o.cap, work, o.game_args, figures) for k in o.kinds
                for s in range(o.first_seed, o.first_seed + o.runs)]
        with ProcessPoolExecutor(max_workers=o.jobs) as pool:
            results = list(pool.map(play, jobs, chunksize=4))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    if o.json:
        with open(o.json, "w") as out:
            for kind, seed, summary, counts in results:
                out.write(json.dumps({"kind": kind, "seed": seed, "summary": summary,
                                      "counts": counts}) + "\n")

    head = (f"{'player':<10} {'won':>6} {'p10':>6} {'median':>6} {'p90':>6} {'>60s':>5} "
            f"{'>120s':>5} {'unfin':>5} | {'spin':>6} {'floor':>6} {'air':>6} | {'flatP':>6} "
            f"{'flatB':>6} | {'ovl>.1':>6} {'deep':>5} | {'seen':>6}")
    print(f"{o.runs} seeds from {o.first_seed}, cap {o.cap:g} s, {o.bin}")
    print("; ".join(f"{side}: spin {f['spin']:g} deg/s, pause {f['cooldown']:g} s, launch "
                    f"{f['shoot']:g}" for side, f in figures.items()))
    print(head)
    print("-" * len(head))
    for kind in o.kinds:
        rows = [r for r in results if r[0] == kind]
        errors = [r for r in rows if "error" in r[2]]
        for _, seed, summary, _ in errors:
            print(f"{kind} --seed {seed}: failed: {summary['error']}", file=sys.stderr)
        rows = [r for r in rows if "error" not in r[2]]
        n = len(rows)
        won = sum(1 for r in rows if r[2]["result"] == "won")
        times = [r[2]["duel"] for r in rows if r[2]["duel"] is not None]
        unfinished = n - len(times)
        slow = sum(1 for t in times if t > SLOW_DUEL) + unfinished
        long = sum(1 for t in times if t > LONG_DUEL) + unfinished
        c = {}
        for r in rows:
            for k, v in r[3].items():
                c[k] = max(c.get(k, 0), v) if k == "max_depth_milli" else c.get(k, 0) + v
        g = c.get
        print(f"{kind:<10} {pct(won, n)} {quantile(times, 0.1):6.1f} {quantile(times, 0.5):6.1f} "
              f"{quantile(times, 0.9):6.1f} {slow:5d} {long:5d} {unfinished:5d} | "
              f"{pct(g('spin_ok', 0), g('spin_n', 0))} "
              f"{pct(g('spin_floor_ok', 0), g('spin_floor_n', 0))} "
              f"{pct(g('spin_air_ok', 0), g('spin_air_n', 0))} | "
              f"{pct(g('flat_player', 0), g('run_frames', 0))} "
              f"{pct(g('flat_bot', 0), g('run_frames', 0))} | "
              f"{pct(g('overlap', 0), g('run_frames', 0))} {g('max_depth_milli', 0) / 1000:5.2f} | "
              f"{pct(g('launch_seen', 0), g('launches', 0))}")
    print("won: the player's win rate; p10/median/p90: duel seconds from the first tap to the "
          "finish;\n>60s, >120s: duels longer than that or unfinished; unfin: cut off by the cap;\n"
          "spin: 0.1 s windows at the bottle's spin rate +-10% while the spin runs (floor: "
          "starting below 1.5,\nair: above); flatP/flatB: running time the player's/bot's bottle "
          "lies flat; ovl>.1: running\nframes where a bottle sinks more than 0.1 into anything "
          "solid, deep: the deepest; seen: launches\nwhose motion shows on the frame of the tap.")


if __name__ == "__main__":
    main()
