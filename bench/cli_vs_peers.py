#!/usr/bin/env python3
"""The vellumark tool against the command-line Bible readers of the machine.

Each pair of commands runs in alternation (ours, peer, ours, peer, ...) so that a busy machine
slows both alike; a run's cost is its CPU time (user + system, from wait4) unless the line says
wall. The script prints the median of each side and their ratio (ours / peer; below 1.0 is
faster). A peer that is not installed, or an input that is missing, skips its line.

    bench/cli_vs_peers.py [--build build] [--runs 21] [--against OTHER_VELLUMARK]

With --against, the start-up lines also run this build's tool against another build of it (an
earlier commit's build/bin/vellumark), so that a change's cost to start-up shows as a ratio.

Peers: `bible` (Debian package bible-kjv; bench/read_all.py installs it and compares the whole
Bible as text on its own) and `diatheke` (the SWORD utilities, with a KJV
module: VM_DIATHEKE_KJV names it, else the first module whose name holds "KJV"). The reference
corpus for the refs stream is VM_REFCORPUS, else ../shared/eval/refcorpus/bench_10k.txt beside
the source tree.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def run_once(argv, stdin_path=None, to_pipe=False):
    """CPU seconds (user + system) and wall seconds of one run; output discarded."""
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    stdout = subprocess.PIPE if to_pipe else subprocess.DEVNULL
    start = time.perf_counter()
    proc = subprocess.Popen(argv, stdin=stdin, stdout=stdout, stderr=subprocess.DEVNULL)
    if to_pipe:
        while proc.stdout.read(1 << 16):
            pass
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    if stdin_path:
        stdin.close()
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError("failed: " + " ".join(argv))
    return usage.ru_utime + usage.ru_stime, wall


def compare(name, ours, peer, runs, ours_stdin=None, peer_stdin=None, to_pipe=False):
    cpu = {0: [], 1: []}
    wall = {0: [], 1: []}
    for _ in range(runs):
        for side, (argv, stdin) in enumerate(((ours, ours_stdin), (peer, peer_stdin))):
            c, w = run_once(argv, stdin, to_pipe)
            cpu[side].append(c)
            wall[side].append(w)
    a, b = statistics.median(cpu[0]), statistics.median(cpu[1])
    wa, wb = statistics.median(wall[0]), statistics.median(wall[1])
    ratio = a / b if b > 0 else float("inf")
    print(f"{name:58s} cpu {a * 1e3:9.2f} ms vs {b * 1e3:9.2f} ms  ratio {ratio:5.2f}"
          f"   (wall {wa * 1e3:.1f} vs {wb * 1e3:.1f} ms)")
    return a, b


def diatheke_kjv():
    name = os.environ.get("VM_DIATHEKE_KJV")
    if name:
        return name
    try:
        out = subprocess.run(["diatheke", "-b", "system", "-k", "modulelist"],
                             capture_output=True, text=True, timeout=60).stdout
    except (OSError, subprocess.TimeoutExpired):
        return None
    for line in out.splitlines():
        module = line.split(" : ")[0].strip()
        if " : " in line and "KJV" in module:
            return module
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("--against", help="another vellumark to compare start-up with")
    args = parser.parse_args()
    vm = os.path.join(args.build, "bin", "vellumark")
    kjv = os.path.join(args.build, "dist", "Library", "kjv.hbp")
    if not os.path.exists(vm) or not os.path.exists(kjv):
        sys.exit("build first: no " + vm + " or " + kjv)
    runs = args.runs
    have_bible = shutil.which("bible") is not None
    have_diatheke = shutil.which("diatheke") is not None

    if args.against:
        compare("process start: vellumark verses 1 / --against",
                [vm, "verses", "1"], [args.against, "verses", "1"], runs * 3)
        compare('read "John 3" / --against',
                [vm, "read", kjv, "John", "3"], [args.against, "read", kjv, "John", "3"], runs * 3)
    if have_bible:
        compare("process start: vellumark verses 1 / bible -f John3:16",
                [vm, "verses", "1"], ["bible", "-f", "John3:16"], runs * 3)
        compare('read "John 3" / bible -f John3:1-36',
                [vm, "read", kjv, "John", "3"], ["bible", "-f", "John3:1-36"], runs * 3)
        compare("read --all (whole KJV) / bible Gen1:1-Rev22:21, to a pipe",
                [vm, "read", kjv, "--all"], ["bible", "Gen1:1-Rev22:21"], runs, to_pipe=True)
    else:
        print("bible is not installed: its lines are skipped")
    module = diatheke_kjv() if have_diatheke else None
    if module:
        compare(f"read --all / diatheke -b {module} -f plain (whole Bible)",
                [vm, "read", kjv, "--all"],
                ["diatheke", "-b", module, "-f", "plain", "-k", "Gen 1:1-Rev 22:21"],
                max(3, runs // 4))
    else:
        print("diatheke with a KJV module is not installed: its line is skipped")

    corpus = os.environ.get("VM_REFCORPUS",
                            os.path.join(ROOT, "..", "shared", "eval", "refcorpus", "bench_10k.txt"))
    if os.path.exists(corpus):
        with open(corpus, "rb") as f:
            lines = f.read().count(b"\n")
        cpu, wall = [], []
        for _ in range(runs):
            c, w = run_once([vm, "refs", "-"], stdin_path=corpus)
            cpu.append(c)
            wall.append(w)
        c, w = statistics.median(cpu), statistics.median(wall)
        print(f"{'refs - over ' + os.path.basename(corpus) + f' ({lines} lines)':58s} cpu "
              f"{c * 1e3:9.2f} ms, {lines / w:,.0f} lines/s of wall time, {lines / c:,.0f} of CPU")
    else:
        print("no reference corpus (VM_REFCORPUS): the refs stream line is skipped")

    help_text = subprocess.run([vm, "search", "--help"], capture_output=True, text=True).stdout
    if "--count" in help_text:
        with tempfile.NamedTemporaryFile("wb", suffix=".txt", delete=False) as plain:
            plain.write(subprocess.run([vm, "read", kjv, "--all"], capture_output=True).stdout)
        try:
            compare("search --count love / grep -wic love (plain KJV), to a pipe",
                    [vm, "search", "--count", kjv, "love"], ["grep", "-wic", "love", plain.name],
                    runs * 3, to_pipe=True)
        finally:
            os.unlink(plain.name)
    else:
        print("vellumark search has no --count yet: the search line is skipped")

    bench = os.path.join(args.build, "bench", "bench_range_text")
    if os.path.exists(bench):
        env = dict(os.environ, VM_BUILD_DIR=args.build)
        out = subprocess.run([bench, "--benchmark_repetitions=5",
                              "--benchmark_report_aggregates_only=true",
                              "--benchmark_filter=Psalm"],
                             capture_output=True, text=True, env=env).stdout
        per_verse = {}
        for line in out.splitlines():
            if "_median" in line and "us_per_verse=" in line:
                name = line.split()[0].replace("RangeText/", "").replace("_median", "")
                value = line.split("us_per_verse=")[1].split()[0]
                scale = 1e-3 if value.endswith("ns") else 1.0
                per_verse[name] = float(value.rstrip("nsu")) * scale
        if len(per_verse) == 2:
            long_, short = per_verse.get("Psalm119_1_176"), per_verse.get("Psalm119_1_10")
            print(f"{'GetRangeText Psalm 119:1-176 / 1-10, per verse':58s} "
                  f"{long_:.2f} us vs {short:.2f} us  ratio {long_ / short:5.2f}")


if __name__ == "__main__":
    main()
