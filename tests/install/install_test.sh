#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and uses the installed programs from a current
# folder elsewhere: the command-line companion prints a verse, the reader opens its first chapter
# under a virtual display, both answer --help and --version without a display, nothing is
# written into the installed folder, and the desktop entry and AppStream metadata validate. When
# cpack is present the .deb is built, checked with lintian (no error) and offered to
# `apt-get install --simulate`, which changes nothing.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
BUILD=$(cd "$1" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/vm-install-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

DEST="$WORK/root"
DESTDIR="$DEST" cmake --install "$BUILD" --prefix /usr >"$WORK/install.log"
PROGRAMS="$DEST/usr/lib/vellumark"
for f in vellumark vellumark-reader vellumark-reader.ini Data/welcome.html Help/index.html \
         Library/kjv.hbp Library/kjv.dat images/vellumark-reader.svg; do
  [ -e "$PROGRAMS/$f" ] || fail "missing $PROGRAMS/$f"
done
for p in vellumark vellumark-reader; do
  [ "$(readlink "$DEST/usr/bin/$p")" = "../lib/vellumark/$p" ] || fail "bin/$p is not a relative link"
  [ -e "$DEST/usr/share/man/man1/$p.1.gz" ] || fail "no manual page for $p"
done
for f in applications/vellumark-reader.desktop metainfo/org.vellumark.Reader.metainfo.xml \
         icons/hicolor/scalable/apps/vellumark-reader.svg icons/hicolor/48x48/apps/vellumark-reader.png \
         doc/vellumark/copyright doc/vellumark/changelog.gz; do
  [ -e "$DEST/usr/share/$f" ] || fail "missing /usr/share/$f"
done
desktop-file-validate "$DEST/usr/share/applications/vellumark-reader.desktop"
appstreamcli validate --no-net "$DEST/usr/share/metainfo/org.vellumark.Reader.metainfo.xml" >/dev/null

# The reader starts on its start location instead of the welcome page, so that its first page
# is a chapter; after that, the installed folder must not change.
sed -i 's/^Intro=.*/Intro=/' "$PROGRAMS/vellumark-reader.ini"
touch "$WORK/stamp"
sleep 1
mkdir "$WORK/elsewhere"
cd "$WORK/elsewhere"

verse=$("$DEST/usr/bin/vellumark" show "John 3:16")
case "$verse" in *"For God so loved the world"*) ;; *) fail "vellumark show printed: $verse" ;; esac

for p in vellumark vellumark-reader; do
  env -u DISPLAY -u WAYLAND_DISPLAY "$DEST/usr/bin/$p" --version | grep -q "^$p [0-9]" ||
    fail "$p --version"
  env -u DISPLAY -u WAYLAND_DISPLAY "$DEST/usr/bin/$p" --help | grep -q "^usage: $p" ||
    fail "$p --help"
done

if command -v xvfb-run >/dev/null; then
  # A home of its own: the reader keeps its place in the user's XDG folders.
  mkdir -p "$WORK/home"
  HOME="$WORK/home" XDG_STATE_HOME= XDG_DATA_HOME= XDG_CONFIG_HOME= \
    VM_STARTUP_TRACE=quit WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 NO_AT_BRIDGE=1 \
    timeout 120 xvfb-run -a "$DEST/usr/bin/vellumark-reader" 2>"$WORK/reader.err" || true
  grep -q "first chapter complete" "$WORK/reader.err" ||
    { cat "$WORK/reader.err" >&2; fail "the installed reader showed no first chapter"; }
fi
changed=$(find "$PROGRAMS" -newer "$WORK/stamp")
[ -z "$changed" ] || fail "written into the installed folder: $changed"

if command -v cpack >/dev/null && command -v dpkg-shlibdeps >/dev/null; then
  (cd "$BUILD" && cpack -G DEB -B "$WORK/package" >"$WORK/cpack.log") ||
    { cat "$WORK/cpack.log" >&2; fail "cpack failed"; }
  deb=$(ls "$WORK"/package/vellumark_*.deb)
  dpkg-deb -c "$deb" >"$WORK/contents.txt"
  grep -q './usr/bin/vellumark-reader -> ../lib/vellumark/vellumark-reader' "$WORK/contents.txt" ||
    { cat "$WORK/contents.txt" >&2; fail "the package lacks the reader's link"; }
  if command -v lintian >/dev/null; then
    lintian --tag-display-limit 0 "$deb" >"$WORK/lintian.log" 2>&1 || true
    if grep -q '^E:' "$WORK/lintian.log"; then cat "$WORK/lintian.log" >&2; fail "lintian errors"; fi
    cat "$WORK/lintian.log"
  fi
  apt-get install --simulate "$deb" >"$WORK/apt.log" 2>&1 ||
    { cat "$WORK/apt.log" >&2; fail "apt-get install --simulate failed"; }
  grep -q '^Inst vellumark ' "$WORK/apt.log" || { cat "$WORK/apt.log" >&2; fail "apt would not install it"; }
fi
echo "install test: passed"
