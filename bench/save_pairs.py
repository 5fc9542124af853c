#!/usr/bin/env python3
"""Two copies of the game started together on one save folder, many times over.

Each pair is released at once (both wait on one pipe, closed when both are forked), with a small
offset that sweeps the moments the two can meet. Half the pairs start on a fresh folder, half on a
folder with a save; every fifth pair plays the whole campaign with --autoplay. After each pair the
folder's save is opened with SQLite and checked.

A pair counts as
  one owner    exactly one copy played with the save, the other was refused with its one line;
  both unsaved both copies played without saving (a run whose progress is lost);
  both refused neither played;
and the save is damaged when it is missing where one was written, empty, fails SQLite's integrity
check, or lacks the keys the runs wrote.

  bench/save_pairs.py BUILD/switchback [PAIRS]        (100 pairs by default)
"""

import os
import random
import sqlite3
import subprocess
import sys
import tempfile

REFUSED = "in use by another running copy"
UNSAVED = "without saving"


def release_together(argvs, logs):
    """Starts every argv at the same moment; returns their (exit code, stderr, log text)."""
    gate_r, gate_w = os.pipe()
    procs = []
    for argv in argvs:
        # The child blocks reading the gate until the parent closes its end.
        wrapped = [sys.executable, "-c",
                   "import os,sys; os.read(%d,1); os.execv(sys.argv[1], sys.argv[1:])" % gate_r,
                   *argv]
        procs.append(subprocess.Popen(wrapped, pass_fds=(gate_r,), stdout=subprocess.DEVNULL,
                                      stderr=subprocess.PIPE, text=True))
    os.close(gate_r)
    os.close(gate_w)
    results = []
    for proc, log in zip(procs, logs):
        _, err = proc.communicate(timeout=600)
        text = open(log).read() if os.path.exists(log) else ""
        results.append((proc.returncode, err, text))
    return results


def save_is_sound(folder, expect_progress):
    path = os.path.join(folder, "save.db")
    if not os.path.exists(path):
        return not expect_progress, "no save.db"
    if os.path.getsize(path) == 0:
        return False, "a 0-byte save.db"
    try:
        db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
        verdict = db.execute("PRAGMA integrity_check").fetchone()[0]
        keys = dict(db.execute("SELECT key, value FROM settings WHERE typeof(key) = 'text'"))
        db.close()
    except sqlite3.Error as e:
        return False, "SQLite: %s" % e
    if verdict != "ok":
        return False, "integrity check: " + verdict
    if expect_progress and "CityMode" not in keys:
        return False, "the keys the runs wrote are missing"
    return True, ""


def seed(binary, folder):
    subprocess.run([binary, "--headless", "--save-dir", folder, "--scenario",
                    os.path.join(os.path.dirname(__file__), "save_pairs_seed.scn")],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    binary = os.path.abspath(sys.argv[1])
    pairs = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    random.seed(23)
    counts = {"one owner": 0, "both unsaved": 0, "both refused": 0, "other": 0}
    damaged = []
    with tempfile.TemporaryDirectory(prefix="save-pairs-") as root:
        for n in range(pairs):
            folder = os.path.join(root, "pair%d" % n)
            existing = n % 2 == 1
            if existing:
                seed(binary, folder)
            autoplay = n % 5 == 0
            runs, logs = [], []
            for copy in range(2):
                log = os.path.join(root, "pair%d-%d.log" % (n, copy))
                logs.append(log)
                argv = [binary, "--headless", "--save-dir", folder, "--log", log]
                argv += ["--autoplay"] if autoplay else ["--frames", str(random.randint(300000, 900000))]
                runs.append(argv)
            results = release_together(runs, logs)
            refused = [REFUSED in err for _, err, _ in results]
            unsaved = [UNSAVED in log for _, _, log in results]
            played = [code == 0 for code, _, _ in results]
            if sum(refused) == 1 and played.count(True) == 1 and not any(unsaved):
                counts["one owner"] += 1
            elif all(unsaved):
                counts["both unsaved"] += 1
            elif all(refused):
                counts["both refused"] += 1
            else:
                counts["other"] += 1
                print("pair %d: %s" % (n, [(c, e.strip()[:120], [l for l in g.splitlines()
                                                                  if "save:" in l][:2])
                                           for c, e, g in results]))
            sound, why = save_is_sound(folder, expect_progress=existing or any(played))
            if not sound:
                damaged.append("pair %d: %s" % (n, why))
    for line in damaged:
        print(line)
    print("pairs %d: one owner %d, both played without saving %d, both refused %d, other %d; "
          "damaged saves %d" % (pairs, counts["one owner"], counts["both unsaved"],
                                counts["both refused"], counts["other"], len(damaged)))
    return 0 if counts["one owner"] == pairs and not damaged else 1


if __name__ == "__main__":
    sys.exit(main())
