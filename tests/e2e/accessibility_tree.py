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
import threading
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
           XDG_RUNTIME_DIR=home + "/run", GTK_A11Y="atk", VM_STARTUP_TRACE="1")
os.makedirs(home + "/run", mode=0o700)
# Started at a chapter: the reader writes a line to its standard error once the chapter has
# loaded, which tells that its window is up however slowly a loaded machine starts it.
FIRST_CHAPTER = "vellumark-reader: first chapter complete at "
reader = subprocess.Popen([program, "John 3"], env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE)
# Its standard error read as it comes: a full pipe would stop the reader.
errors = []
ready = threading.Event()


def read_errors():
    for line in iter(reader.stderr.readline, b""):
        text = line.decode(errors="replace")
        errors.append(text)
        if text.startswith(FIRST_CHAPTER):
            ready.set()


reader_output = threading.Thread(target=read_errors, daemon=True)
reader_output.start()


def wait_for(done, seconds):
    """Waits until `done()` while the reader runs; False when it ended or after `seconds`."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        if done():
            return True
        if reader.poll() is not None:
            return done()
        time.sleep(0.2)
    return False


WANTED = {
    "Scripture reference": {"text", "entry"},
    "Choose a passage": {"push button"},
    "Search": {"text", "entry"},
    "Search range": {"combo box", "text", "entry"},
    "Note": {"text", "entry"},  # the note editor's box (hidden until a note is edited)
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


def find_reader():
    try:
        for candidate in pyatspi.Registry.getDesktop(0):
            if candidate is not None and candidate.name in ("vellumark-reader",
                                                            "Vellumark Reader"):
                return candidate
    except Exception:
        pass  # an application leaving the bus while the desktop is read
    return None


failures = []
found = []
try:
    # Long limits: they are only reached when something is wrong, and a loaded machine running
    # many windows at once starts one slowly. The reader's own start is awaited first.
    if not wait_for(ready.is_set, 150):
        if reader.poll() is not None:
            failures.append("the reader ended (exit code %s) before its first chapter showed"
                            % reader.returncode)
        else:
            failures.append("the reader did not show its first chapter")
    else:
        def tree_complete():
            global found
            app = find_reader()
            if app is None:
                return False
            found = []
            walk(app, found)
            names = {name for _, name in found}
            return all(name in names for name in WANTED)

        if not wait_for(tree_complete, 60) and find_reader() is None:
            failures.append("the reader never showed up on the accessibility bus%s"
                            % ("" if reader.poll() is None else
                               " (it ended with exit code %s)" % reader.returncode))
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
    reader_output.join(timeout=5)
    shutil.rmtree(home, ignore_errors=True)

if failures:
    print("FAIL:")
    for failure in failures:
        print("  " + failure)
    print("found:", sorted(set(found)))
    print("the reader's standard error:")
    sys.stdout.write("".join(errors) or "  (nothing)\n")
    sys.exit(1)
print("every control named:", ", ".join(sorted(WANTED)))
