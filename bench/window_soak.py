#!/usr/bin/env python3
"""Plays the window game for a long while under a virtual display with random clicks, keys and
window resizes, and prints its memory, open descriptors and threads every minute.

    bench/window_soak.py [--bin build-release/spinduel] [--minutes 30] [--seed 1]

Needs Xvfb and xdotool (scripts/install-deps). The game keeps its settings, analytics and
replays in a scratch folder that is removed at the end. Exits 1 when the game ends before the
time is up.
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

SIZES = [(540, 960), (265, 968), (200, 960), (900, 500), (720, 1280), (1080, 1920), (400, 1000),
         (333, 777), (600, 600)]
KEYS = ["space", "Return", "r"]  # Escape quits on the menus, so the soak leaves it out


def sample(pid):
    rss = 0
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                rss = int(line.split()[1])
            elif line.startswith("Threads:"):
                threads = int(line.split()[1])
    fds = len(os.listdir(f"/proc/{pid}/fd"))
    return rss, fds, threads


def xdotool(env, *args):
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, text=True).stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", default="build-release/spinduel")
    parser.add_argument("--minutes", type=float, default=30)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--display", default=":57")
    options = parser.parse_args()
    rng = random.Random(options.seed)

    scratch = tempfile.mkdtemp(prefix="spinduel-soak-")
    xvfb = subprocess.Popen(["Xvfb", options.display, "-screen", "0", "1920x2000x24",
                             "-nolisten", "tcp"], stderr=subprocess.DEVNULL)
    game = None
    try:
        time.sleep(1)
        env = dict(os.environ, DISPLAY=options.display, HOME=scratch,
                   XDG_DATA_HOME=os.path.join(scratch, "data"),
                   XDG_STATE_HOME=os.path.join(scratch, "state"), MESA_SHADER_CACHE_DISABLE="1")
        game = subprocess.Popen([options.bin, "--window", "540x960", "--seed", str(options.seed)],
                                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        window = ""
        for _ in range(100):
            window = xdotool(env, "search", "--pid", str(game.pid)).split()
            if window:
                window = window[-1]
                break
            time.sleep(0.1)
        if not window:
            print("window_soak: the game's window never showed", file=sys.stderr)
            return 1
        size = SIZES[0]
        start = time.monotonic()
        next_sample = start
        print("minute  rss_mb  fds  threads  resizes  clicks  keys")
        counts = {"resizes": 0, "clicks": 0, "keys": 0}
        while time.monotonic() - start < options.minutes * 60:
            if game.poll() is not None:
                print(f"window_soak: the game ended with status {game.returncode}",
                      file=sys.stderr)
                print(game.stderr.read().decode(errors="replace")[-2000:], file=sys.stderr)
                return 1
            now = time.monotonic()
            if now >= next_sample:
                rss, fds, threads = sample(game.pid)
                print(f"{(now - start) / 60:6.1f}  {rss / 1024:6.1f}  {fds:3d}  {threads:7d}  "
                      f"{counts['resizes']:7d}  {counts['clicks']:6d}  {counts['keys']:4d}",
                      flush=True)
                next_sample += 60
            roll = rng.random()
            if roll < 0.02:
                size = rng.choice(SIZES)
                xdotool(env, "windowsize", window, str(size[0]), str(size[1]))
                counts["resizes"] += 1
            elif roll < 0.1:
                xdotool(env, "windowfocus", window, "key", rng.choice(KEYS))
                counts["keys"] += 1
            else:
                x, y = rng.randrange(size[0]), rng.randrange(size[1])
                xdotool(env, "mousemove", "--window", window, str(x), str(y), "click", "1")
                counts["clicks"] += 1
            time.sleep(rng.uniform(0.05, 0.6))
        rss, fds, threads = sample(game.pid)
        print(f"{options.minutes:6.1f}  {rss / 1024:6.1f}  {fds:3d}  {threads:7d}  "
              f"{counts['resizes']:7d}  {counts['clicks']:6d}  {counts['keys']:4d}")
        return 0
    finally:
        if game is not None and game.poll() is None:
            game.terminate()
            game.wait(timeout=30)
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
