#!/usr/bin/env python3
"""The reader's controls as a screen reader finds them: the program started on the sample
distribution on a session bus of its own, its accessibility tree read through AT-SPI, and every
control of the toolbar found by its name.

Usage: accessibility_tree.py PROGRAM. Exits 77 (skipped) only when no session bus can start."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
MARK = "VM_A11Y_ON_OWN_BUS"

if os.environ.get(MARK) != "1":
    runner = shutil.which("dbus-run-session")
    if runner is None:
        print("SKIP: dbus-run-session is not installed; the session bus cannot start")
        sys.exit(SKIP)
    env = dict(os.environ, **{MARK: "1"})
    env.pop("NO_AT_BRIDGE", None)
    probe = subprocess.run([runner, "--", "true"], env=env, capture_output=True, timeout=60)
    if probe.returncode != 0:
        print("SKIP: the session bus cannot start:", probe.stderr.decode(errors="replace"))
        sys.exit(SKIP)
    sys.exit(subprocess.run([runner, "--", sys.executable] + sys.argv, env=env).returncode)

import pyatspi  # noqa: E402  (imported on the session bus of our own)

program = sys.argv[1]
home = tempfile.mkdtemp(prefix="vm-a11y-")
env = dict(os.environ)
env.pop("NO_AT_BRIDGE", None)
env.update(HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_DATA_HOME=home + "/data",
           XDG_STATE_HOME=home + "/state", XDG_CACHE_HOME=home + "/cache",
           XDG_RUNTIME_DIR=home + "/run", GTK_A11Y="atk")
os.makedirs(home + "/run", mode=0o700)
reader = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

WANTED = {
    "Scripture reference": {"text", "entry"},
    "Choose a passage": {"push button"},
    "Search": {"text", "entry"},
    "Search range": {"combo box", "text", "entry"},
    "Home": {"push button"},
    "Back": {"push button"},
    "Forward": {"push button"},
    "Prev": {"push button"},
    "Next": {"push button"},
    "Paragraph": {"toggle button"},
    "Red words": {"toggle button"},
}


def walk(node, found, depth=0):
    if node is None or depth > 40:
        return
    try:
        role = node.getRoleName()
        name = node.name or ""
    except Exception:
        return
    found.append((role, name))
    if role == "document web" or role == "document frame":
        return  # the page's own content is not the toolbar's
    try:
        children = list(node)
    except Exception:
        return
    for child in children:
        walk(child, found, depth + 1)


failures = []
try:
    app = None
    found = []
    deadline = time.time() + 60
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for candidate in desktop:
            if candidate is not None and candidate.name in ("vellumark-reader", "Vellumark Reader"):
                app = candidate
        if app is not None:
            found = []
            walk(app, found)
            names = {name for _, name in found}
            if all(name in names for name in WANTED):
                break
        time.sleep(0.5)
    if app is None:
        failures.append("the reader never showed up on the accessibility bus")
    for name, roles in WANTED.items():
        if not any(n == name and r in roles for r, n in found):
            failures.append("no %s named %r" % ("/".join(sorted(roles)), name))
    # No box of the toolbar without a name.
    for role, name in found:
        if role in ("text", "entry", "combo box") and not name.strip():
            failures.append("a %s without a name" % role)
finally:
    reader.terminate()
    try:
        reader.wait(timeout=20)
    except subprocess.TimeoutExpired:
        reader.kill()
        reader.wait()
    shutil.rmtree(home, ignore_errors=True)

if failures:
    print("FAIL:")
    for failure in failures:
        print("  " + failure)
    print("found:", sorted(set(found)))
    sys.exit(1)
print("every control named:", ", ".join(sorted(WANTED)))
