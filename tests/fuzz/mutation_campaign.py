#!/usr/bin/env python3
"""Mutation campaign: run the headless game on many mutated copies of a scene.

Each mutant is the scene file with one to three values changed (a number made huge, tiny,
negative or zero, a flag flipped, a key dropped) or the unchanged scene with a hostile
--set override. It runs for a few hundred frames with the autoplayer and random touches, and
ends in one of these:

  refused  exit 2 with one line on stderr (the loader said which field is wrong)
  ran      exit 0 and a trace without trouble
  crash    a signal, a sanitizer report, or any other exit status
  nan      a bottle's position or speed is not a number in the trace
  escape   a bottle that started inside the arena is found outside it while it is in play
  hang     more than --timeout seconds of CPU time (wall time would count a loaded machine)

A nan or escape that the unmutated scene shows too, with the same seed and touches, is counted
as baseline-nan or baseline-escape: a fault of the game as shipped, not of the mutation. An
escape from a mutant that changed the arena's own walls, floor or ceiling (or the level manager
that fits them) is arena-opened: the data no longer encloses the arena, so a bottle that leaves
it went through a gap the mutation made. An escape from a mutant that gave a bottle a collider
reaching farther from the bottle's centre than half the arena's width is bottle-oversized: such a
bottle cannot turn inside the arena, and the walls push it out. One whose bottle has a collider
that starts beyond the arena (deep in the floor or a wall, or off the walls' depth) is
bottle-misplaced: the solver pushes that part out the nearest way, which may be the far side.

Everything it writes goes under --out (a fresh temporary folder by default); the mutants that
end in crash, nan, escape or hang are kept there with their command lines.
"""

import argparse
import concurrent.futures
import copy
import json
import math
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile

HOSTILE_NUMBERS = [0, -0.0, -1, 1e-30, -1e-30, 1e30, -1e30, 3.4e38, -3.4e38, 1e6, -1e6, 1e4,
                   2147483647, -2147483648, 1e-320]
# Hostile --set overrides: (object path, Type.field, value).
SET_CASES = [
    ("Player/Bottle", "RigidBody.mass", ["0", "-1", "1e-30", "1e30"]),
    ("Player/Bottle", "PlayerController.shootForce", ["1e6", "-1e6", "3.4e38", "1e3"]),
    ("Player/Bottle", "PlayerController.rotateSpeed", ["1e30", "-1e30"]),
    ("Player/Bottle", "PlayerController.gravity", ["1e30", "-1e30"]),
    ("Bot/Bottle", "BotController.shootForce", ["1e6", "3.4e38"]),
    ("Player/Bottle", "RigidBody.velocity", ["[1e30, 0, 0]", "[0, -1e6, 0]"]),
    ("Player/Bottle", "RigidBody.drag", ["-1", "1e30"]),
]
# Objects whose data makes the arena's enclosure: a change there can open it.
ARENA_OBJECTS = ("Arena", "LevelManager")
# How far past the walls a bottle may be before it counts as out: contact slop and the
# bottle's own half size.
ARENA_MARGIN = 0.5
# The walls' half depth in the shipped scene: a bottle placed farther off the screen plane than
# this starts beside the arena, not in it.
ARENA_HALF_DEPTH = 3.0


def numeric_leaves(node, path=()):
    """Every number (and bool) in the JSON tree, as (path, value)."""
    if isinstance(node, dict):
        for k, v in node.items():
            yield from numeric_leaves(v, path + (k,))
    elif isinstance(node, list):
        for i, v in enumerate(node):
            yield from numeric_leaves(v, path + (i,))
    elif isinstance(node, (bool, int, float)):
        yield path, node


def set_at(root, path, value):
    node = root
    for k in path[:-1]:
        node = node[k]
    if value is None:
        del node[path[-1]]
    else:
        node[path[-1]] = value


def mutate_value(rng, value):
    if isinstance(value, bool):
        return not value
    choice = rng.random()
    if choice < 0.6:
        return rng.choice(HOSTILE_NUMBERS)
    if choice < 0.8:
        return value * rng.choice([10, 1000, 1e6, -1, -1000])
    return rng.uniform(-1e5, 1e5)


def top_object(scene, path):
    """Name of the top-level scene object that a JSON path lies in, or None."""
    if len(path) >= 2 and path[0] == "objects":
        return scene["objects"][path[1]].get("name")
    return None


def vec(v, default):
    """A 3-vector of the scene data, or `default` where the data is not one."""
    if isinstance(v, list) and len(v) == 3 and all(isinstance(c, (int, float)) for c in v):
        return [float(c) for c in v]
    return default


def bottle_boxes(scene, name):
    """The colliders of the bottle `name`/Bottle as boxes about the bottle's centre, (centre,
    half size), as the bottle stands at the start (rotations left out: they turn a box, they do
    not move it farther off)."""
    def boxes(obj, offset, scale, own_place=False):
        pos = [0.0] * 3 if own_place else vec(obj.get("position"), [0.0] * 3)
        own = vec(obj.get("scale"), [1.0] * 3)
        at = [o + p * s for o, p, s in zip(offset, pos, scale)]
        scale = [s * c for s, c in zip(scale, own)]
        for c in obj.get("components") or []:
            if not isinstance(c, dict) or "Collider" not in str(c.get("type")):
                continue
            half = [abs(v) / 2 for v in vec(c.get("size"), [1.0] * 3)]
            r = c.get("radius")
            if isinstance(r, (int, float)):
                half = [max(h, abs(r)) for h in half]
            centre = vec(c.get("center"), [0.0] * 3)
            yield ([a + m * s for a, m, s in zip(at, centre, scale)],
                   [h * abs(s) for h, s in zip(half, scale)])
        for child in obj.get("children") or []:
            if isinstance(child, dict):
                yield from boxes(child, at, scale)
    for top in scene.get("objects") or []:
        if isinstance(top, dict) and top.get("name") == name:
            for child in top.get("children") or []:
                if isinstance(child, dict) and child.get("name") == "Bottle":
                    yield from boxes(child, [0.0] * 3, [1.0] * 3, own_place=True)


def bottle_trouble(scene, trace_path):
    """'oversized' when a bottle's colliders reach farther from its centre than half the
    arena's width, 'misplaced' when one starts beyond the arena (deep in the floor or a wall,
    or off the walls' depth), else ''."""
    try:
        with open(trace_path, encoding="utf-8", errors="replace") as f:
            first = json.loads(f.readline())
        arena = first["arena"]
        half_width = (arena[2] - arena[0]) / 2
        for who, name in (("player", "Player"), ("bot", "Bot")):
            at = first[who]["pos"]
            for centre, half in bottle_boxes(scene, name):
                reach = math.hypot(abs(centre[0]) + half[0], abs(centre[1]) + half[1])
                if reach > half_width:
                    return "oversized"
                lo = [a + c - h for a, c, h in zip(at, centre, half)]
                hi = [a + c + h for a, c, h in zip(at, centre, half)]
                if (lo[0] < arena[0] - ARENA_MARGIN or hi[0] > arena[2] + ARENA_MARGIN or
                        lo[1] < arena[1] - ARENA_MARGIN or hi[1] > arena[3] + ARENA_MARGIN or
                        lo[2] > ARENA_HALF_DEPTH or hi[2] < -ARENA_HALF_DEPTH):
                    return "misplaced"
    except (OSError, ValueError, KeyError, IndexError, TypeError):
        pass
    return ""


def make_mutant(rng, scene):
    """A mutated scene, the --set arguments, a short text saying what changed, and whether the
    change touched the arena's enclosure."""
    if rng.random() < 0.1:
        obj, field, values = rng.choice(SET_CASES)
        value = rng.choice(values)
        return scene, ["--set", f"{obj}:{field}={value}"], f"--set {obj}:{field}={value}", False
    mutant = copy.deepcopy(scene)
    leaves = list(numeric_leaves(mutant))
    said = []
    arena = False
    for _ in range(rng.randint(1, 3)):
        path, value = rng.choice(leaves)
        arena = arena or top_object(scene, path) in ARENA_OBJECTS
        if rng.random() < 0.05 and isinstance(path[-1], str) and path[-1] not in ("type",):
            set_at(mutant, path, None)
            said.append("drop " + "/".join(map(str, path)))
            leaves = list(numeric_leaves(mutant))
            continue
        new = mutate_value(rng, value)
        set_at(mutant, path, new)
        said.append("/".join(map(str, path)) + f"={new!r}")
    return mutant, [], "; ".join(said), arena


def touch_script(rng, frames):
    seconds = frames / 60.0
    lines = []
    t = 0.0
    while True:
        t += rng.uniform(0.05, 0.8)
        if t >= seconds:
            break
        x, y = rng.uniform(0, 1080), rng.uniform(0, 1920)
        if rng.random() < 0.7:
            lines.append(f"{t:.3f} click {x:.0f} {y:.0f}")
        else:
            lines.append(f"{t:.3f} down {x:.0f} {y:.0f}")
            t += rng.uniform(0.02, 0.5)
            lines.append(f"{t:.3f} drag {rng.uniform(0, 1080):.0f} {rng.uniform(0, 1920):.0f}")
            lines.append(f"{t:.3f} up {x:.0f} {y:.0f}")
    return "\n".join(lines) + "\n"


def bad_number(v):
    return v is None or (isinstance(v, float) and not math.isfinite(v))


def judge_trace(path, fallback_arena):
    """'nan', 'escape' or '' for a clean trace."""
    inside = {}
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                rec = json.loads(line)
                arena = rec.get("arena") or fallback_arena or [0, 0, 0, 0]
                has_arena = arena[2] > arena[0] and arena[3] > arena[1]
                for who in ("player", "bot"):
                    b = rec.get(who)
                    if not b:
                        continue
                    values = list(b.get("pos") or [None]) + list(b.get("vel") or [None])
                    if any(bad_number(v) for v in values):
                        return "nan"
                    # A shattered bottle's hidden body leaves play: it touches nothing and stays where it broke.
                    if not has_arena or b.get("hp", 1) <= 0:
                        continue
                    x, y, z = b["pos"]
                    now_in = (arena[0] - ARENA_MARGIN <= x <= arena[2] + ARENA_MARGIN and
                              arena[1] - ARENA_MARGIN <= y <= arena[3] + ARENA_MARGIN)
                    if who not in inside:
                        # placed outside by the data: not a fling
                        inside[who] = now_in and abs(z) <= ARENA_HALF_DEPTH
                    elif inside[who] and not now_in:
                        return "escape"
    except (OSError, ValueError, KeyError, IndexError, TypeError):
        return "nan"  # a trace that does not parse is as bad as a NaN in it
    return ""


def run_limited(cmd, cpu_seconds, env):
    """Runs cmd niced with a limit of cpu_seconds of CPU time (SIGXCPU past it), and a wall-clock
    backstop of ten times that for a program that sleeps or blocks."""
    limit = max(1, math.ceil(cpu_seconds))
    wrapped = ["sh", "-c", f'ulimit -t {limit} && exec nice -n 19 "$@"', "sh"] + cmd
    return subprocess.run(wrapped, capture_output=True, timeout=10 * limit, env=env)


def run_one(args, scene, index):
    rng = random.Random(args.seed * 1_000_003 + index)
    work = os.path.join(args.out, f"m{index:06d}")
    os.makedirs(work)
    mutant, extra, said, arena_changed = make_mutant(rng, scene)
    scene_path = os.path.join(work, "scene.json")
    with open(scene_path, "w") as f:
        json.dump(mutant, f)
    input_path = os.path.join(work, "touches.txt")
    with open(input_path, "w") as f:
        f.write(touch_script(rng, args.frames))
    trace_path = os.path.join(work, "trace.jsonl")
    cmd = [args.binary, "--headless", "--scene", scene_path, "--frames", str(args.frames),
           "--seed", str(rng.randrange(1 << 32)), "--autoplay", "--input", input_path,
           "--trace", trace_path, "--settings", os.path.join(work, "settings.json"),
           "--analytics", os.path.join(work, "analytics.jsonl")] + extra
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0:abort_on_error=1",
               UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1")
    try:
        proc = run_limited(cmd, args.timeout, env)
        err = proc.stderr.decode("utf-8", "replace")
        if proc.returncode == -signal.SIGXCPU:
            outcome = "hang"
        elif "runtime error" in err or "Sanitizer" in err or proc.returncode not in (0, 1, 2):
            outcome = "crash"
        elif proc.returncode == 2:
            outcome = "refused" if err.count("\n") == 1 else "crash"
        else:
            outcome = judge_trace(trace_path, args.arena) or "ran"
    except subprocess.TimeoutExpired:
        outcome, err = "hang", ""
    if outcome in ("nan", "escape"):
        # The same seed and touches on the scene as shipped: a finding there is the game's own,
        # not the mutation's.
        base = [a if a != scene_path else args.scene for a in cmd if a not in extra]
        base[base.index("--trace") + 1] = trace_path + ".base"
        try:
            run_limited(base, args.timeout, env)
        except subprocess.TimeoutExpired:
            pass  # no base trace: the finding stays the mutation's
        if (os.path.exists(trace_path + ".base") and
                judge_trace(trace_path + ".base", args.arena) == outcome):
            outcome = "baseline-" + outcome
        elif outcome == "escape" and arena_changed:
            outcome = "arena-opened"
        elif outcome == "escape" and bottle_trouble(mutant, trace_path):
            outcome = "bottle-" + bottle_trouble(mutant, trace_path)
    if outcome in ("refused", "ran") and not args.keep_all:
        shutil.rmtree(work, ignore_errors=True)
    else:
        with open(os.path.join(work, "what.txt"), "w") as f:
            f.write(f"{outcome}\n{said}\n{' '.join(cmd)}\n{err[-4000:]}\n")
    return index, outcome, said


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--binary", required=True, help="the spinduel program to run")
    p.add_argument("--scene", default=os.path.join(os.path.dirname(__file__),
                                                   "../../assets/scenes/duel.json"))
    p.add_argument("--mutants", type=int, default=1000)
    p.add_argument("--frames", type=int, default=300)
    p.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 2) // 2))
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--first", type=int, default=0, help="index of the first mutant")
    p.add_argument("--timeout", type=float, default=60, help="CPU seconds a mutant may take")
    p.add_argument("--out", help="scratch folder (default: a new temporary one)")
    p.add_argument("--arena", type=lambda t: [float(v) for v in t.split(",")],
                   help="MINX,MINY,MAXX,MAXY for a program whose trace does not carry the arena")
    p.add_argument("--recheck", metavar="OUT",
                   help="run again only the findings kept in OUT by an earlier run")
    p.add_argument("--keep-all", action="store_true", help="keep every mutant, not only findings")
    args = p.parse_args()
    args.out = args.out or tempfile.mkdtemp(prefix="spinduel-mutants-")
    os.makedirs(args.out, exist_ok=True)
    with open(args.scene) as f:
        scene = json.load(f)

    if args.recheck:
        # The findings of an earlier run (same --seed and --frames): each mutant is made again
        # from its index, so a fix can be checked against exactly what failed.
        indices = sorted(int(d[1:]) for d in os.listdir(args.recheck)
                         if d.startswith("m") and d[1:].isdigit())
    else:
        indices = range(args.first, args.first + args.mutants)
    counts = {k: 0 for k in ("refused", "ran", "crash", "nan", "escape", "hang", "baseline-nan",
                             "baseline-escape", "arena-opened", "bottle-oversized", "bottle-misplaced")}
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = [pool.submit(run_one, args, scene, i) for i in indices]
        for done, future in enumerate(concurrent.futures.as_completed(futures), 1):
            index, outcome, said = future.result()
            counts[outcome] += 1
            if outcome not in ("refused", "ran"):
                print(f"m{index:06d} {outcome}: {said}", flush=True)
            if done % 500 == 0:
                print(f"{done} mutants: {json.dumps(counts)}", file=sys.stderr, flush=True)
    print(json.dumps({"mutants": len(indices), **counts, "out": args.out}))
    return 0 if counts["crash"] + counts["nan"] + counts["escape"] + counts["hang"] == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
