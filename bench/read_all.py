#!/usr/bin/env python3
"""The whole Bible as plain text: `vellumark read KJV --all` against `bible Gen1:1-Rev22:21`.

Both write to a pipe that this script drains, in alternating runs (ours, peer, ours, peer, ...)
so that a busy machine slows both alike. A run's cost is the CPU time of the process itself
(user + system, from wait4). The script prints the medians and their ratio (ours / peer; at most
1.0 is as fast or faster), after how many verses and bytes each printed.

    bench/read_all.py [--build build] [--runs 41]

The peer is `bible` of the Debian package bible-kjv (its plain mode: the verses without the
formatted mode's line filling). The script installs the package when it is missing and it can
(as root, or with sudo that needs no password); the project's own dependencies do not include it.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cli_vs_peers import ROOT, compare  # noqa: E402


def ensure_bible():
    """Whether `bible` is there, installing bible-kjv first when it is not."""
    if shutil.which("bible"):
        return True
    if os.geteuid() == 0:
        sudo = []
    elif shutil.which("sudo") and subprocess.run(["sudo", "-n", "true"],
                                                 capture_output=True).returncode == 0:
        sudo = ["sudo", "-n"]
    else:
        print("bible is not installed (package bible-kjv) and cannot be installed here")
        return False
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    print("installing bible-kjv for the comparison")
    subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", "--no-install-recommends",
                           "bible-kjv"], env=env, check=False)
    return shutil.which("bible") is not None


def verse_count(text, verse_pattern):
    """How many lines of text start a verse."""
    return len(re.findall(verse_pattern, text, re.M))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--runs", type=int, default=41)
    args = parser.parse_args()
    vm = os.path.join(args.build, "bin", "vellumark")
    kjv = os.path.join(args.build, "dist", "Library", "kjv.hbp")
    if not os.path.exists(vm) or not os.path.exists(kjv):
        sys.exit("build first: no " + vm + " or " + kjv)
    if not ensure_bible():
        sys.exit(1)
    ours = [vm, "read", kjv, "--all"]
    peer = ["bible", "Gen1:1-Rev22:21"]

    # The same work: the verses of the whole Bible (ours also counts the 17 headings of
    # numbered books, "1 Kings"; the peer wraps its lines at 80 columns).
    a = subprocess.run(ours, capture_output=True, check=True).stdout.decode()
    b = subprocess.run(peer, capture_output=True, check=True).stdout.decode()
    print(f"verse lines: vellumark {verse_count(a, r'^[0-9]+ ')}, "
          f"bible {verse_count(b, r'^ +[0-9]+ ')}; "
          f"bytes: {len(a.encode()):,} and {len(b.encode()):,}")

    compare("read --all (whole KJV) / bible Gen1:1-Rev22:21, to a pipe", ours, peer, args.runs,
            to_pipe=True)


if __name__ == "__main__":
    main()
