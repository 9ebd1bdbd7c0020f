#!/usr/bin/env bash
# The installed program, three ways:
#  1. `cmake --install` into a temporary prefix: the layout (the program folder of programs and
#     links, the data in share/vellumark, the configuration in etc/vellumark), the installed
#     programs used from a current folder elsewhere (a verse, --help and --version without a
#     display, the reader's first chapter under a virtual display), nothing written into the
#     installed folders, vellumark's manual page documenting every command, its bash completion
#     completing, and the desktop entry and AppStream metadata valid.
#  2. When cpack is present: the two .deb packages built, their contents and control fields
#     checked, and lintian -I -E --pedantic reporting nothing beyond the packages' overrides.
#  3. When run as root (CI), and neither package is installed on the machine already: both
#     packages installed with apt-get, the programs run from PATH with the configuration found
#     in /etc/vellumark (an edit there changes what both programs show), then purged, and
#     nothing of them left. A machine-wide lock keeps two such runs from overlapping; set
#     VM_INSTALL_TEST_SYSTEM=0 to leave the system alone. Otherwise this part is skipped, and
#     the test says so.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
BUILD=$(cd "$1" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/vm-install-XXXXXX")
SYSTEM_INSTALLED=""
cleanup() {
  if [ -n "$SYSTEM_INSTALLED" ]; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=600 \
      vellumark vellumark-data >/dev/null 2>&1 || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "install test: $*" >&2; exit 1; }

# The programs' own files go to this run's folders, never to the caller's.
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share"
export XDG_STATE_HOME="$WORK/home/.local/state" XDG_CACHE_HOME="$WORK/home/.cache"
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$HOME" "$WORK/runtime"
chmod 700 "$WORK/runtime"

# --- 1. A prefix install --------------------------------------------------------------------
PREFIX="$WORK/root"
cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log"
PROGRAMS="$PREFIX/libexec/vellumark"
DATA="$PREFIX/share/vellumark"
CONFIG="$PREFIX/etc/vellumark/vellumark-reader.ini"
for p in vellumark vellumark-reader; do
  [ -x "$PROGRAMS/$p" ] && [ ! -L "$PROGRAMS/$p" ] || fail "$PROGRAMS/$p is not a program"
  [ "$(readlink "$PREFIX/bin/$p")" = "../libexec/vellumark/$p" ] || fail "bin/$p is not a relative link"
  [ -e "$PREFIX/share/man/man1/$p.1.gz" ] || fail "no manual page for $p"
done
for entry in Data Help Library images; do
  [ "$(readlink "$PROGRAMS/$entry")" = "../../share/vellumark/$entry" ] ||
    fail "$entry in the program folder is not a link to share/vellumark/$entry"
done
[ "$(readlink "$PROGRAMS/vellumark-reader.ini")" = "$CONFIG" ] ||
  fail "the program folder's vellumark-reader.ini is not a link to $CONFIG"
[ -f "$CONFIG" ] && [ ! -L "$CONFIG" ] || fail "no configuration file $CONFIG"
for f in Data/welcome.html Help/index.html Library/kjv.hbp Library/kjv.dat images/vellumark-reader.svg; do
  [ -f "$DATA/$f" ] || fail "missing share/vellumark/$f"
  [ -f "$PROGRAMS/$f" ] || fail "the program folder does not reach $f"
done
for f in applications/vellumark-reader.desktop metainfo/org.vellumark.Reader.metainfo.xml \
         icons/hicolor/scalable/apps/vellumark-reader.svg icons/hicolor/48x48/apps/vellumark-reader.png \
         doc/vellumark/copyright doc/vellumark/changelog.gz \
         doc/vellumark-data/copyright doc/vellumark-data/changelog.gz; do
  [ -e "$PREFIX/share/$f" ] || fail "missing share/$f"
done
desktop-file-validate "$PREFIX/share/applications/vellumark-reader.desktop"
appstreamcli validate --no-net "$PREFIX/share/metainfo/org.vellumark.Reader.metainfo.xml" >/dev/null

# The manual page documents every command, the exit status, the environment, the files and
# examples; the completion completes commands, options and the library's book names.
check_manual() {  # check_manual FILE.gz WHERE
  zcat "$1" >"$WORK/manual.1"
  for section in '.SH "EXIT STATUS"' '.SH ENVIRONMENT' '.SH FILES' '.SH EXAMPLES' '.B NO_COLOR' \
                 '.B PAGER'; do
    grep -qF "$section" "$WORK/manual.1" || fail "$2: the manual page lacks $section"
  done
  for command in $("$BUILD/bin/vellumark" --help | sed -n 's/^  \([a-z-]*\)  .*/\1/p'); do
    grep -qF ".SS \"vellumark ${command//-/\\-} " "$WORK/manual.1" ||
      fail "$2: the manual page lacks $command"
  done
  if command -v man >/dev/null; then
    warnings=$(man --warnings -E UTF-8 -l -Tutf8 -Z "$1" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$2: the manual page warns: $warnings"
  fi
}
check_manual "$PREFIX/share/man/man1/vellumark.1.gz" installed
COMPLETION="$PREFIX/share/bash-completion/completions/vellumark"
[ -f "$COMPLETION" ] || fail "no bash completion in share/bash-completion/completions"
complete_line() {  # complete_line WORD... : the completions of the last word, one a line
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1));
           _vellumark; printf "%s\n" "${COMPREPLY[@]}"' _ "$COMPLETION" "$@"
}
complete_line "$PREFIX/bin/vellumark" re | grep -qx refs || fail "completion: no command refs"
complete_line "$PREFIX/bin/vellumark" read --co | grep -qx -- --color || fail "completion: no --color"
complete_line "$PREFIX/bin/vellumark" read --color "" | grep -qx never || fail "completion: no never"
complete_line "$PREFIX/bin/vellumark" read --book "" | grep -qx KJV ||
  fail "completion: no book KJV: $(complete_line "$PREFIX/bin/vellumark" read --book "")"

# The reader's first page is a chapter when the configuration names no welcome page: the
# reader runs until that chapter is complete. Prints its stderr on failure.
reader_shows_a_chapter() {
  VM_STARTUP_TRACE=quit WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 NO_AT_BRIDGE=1 \
    timeout 120 xvfb-run -a "$1" 2>"$WORK/reader.err" || true
  grep -q "first chapter complete" "$WORK/reader.err" ||
    { cat "$WORK/reader.err" >&2; return 1; }
}

# The configuration is edited where it lives (etc/); after that nothing installed changes.
sed -i 's/^Intro=.*/Intro=/' "$CONFIG"
touch "$WORK/stamp"
sleep 1
mkdir "$WORK/elsewhere"
cd "$WORK/elsewhere"

verse=$("$PREFIX/bin/vellumark" show "John 3:16")
case "$verse" in *"For God so loved the world"*) ;; *) fail "vellumark show printed: $verse" ;; esac
for p in vellumark vellumark-reader; do
  env -u DISPLAY -u WAYLAND_DISPLAY "$PREFIX/bin/$p" --version | grep -q "^$p [0-9]" ||
    fail "$p --version"
  env -u DISPLAY -u WAYLAND_DISPLAY "$PREFIX/bin/$p" --help | grep -q "^usage: $p" ||
    fail "$p --help"
done
if command -v xvfb-run >/dev/null; then
  reader_shows_a_chapter "$PREFIX/bin/vellumark-reader" || fail "the installed reader showed no first chapter"
fi
changed=$(find "$PROGRAMS/" "$DATA/" "$PREFIX/etc/" -newer "$WORK/stamp")
[ -z "$changed" ] || fail "written into the installed folders: $changed"
cd "$WORK"

# --- 2. The packages --------------------------------------------------------------------------
if ! command -v cpack >/dev/null || ! command -v dpkg-shlibdeps >/dev/null; then
  echo "install test: no cpack or dpkg-shlibdeps: the packages are not built"
  echo "install test: passed"
  exit 0
fi
(cd "$BUILD" && cpack -G DEB -B "$WORK/package" >"$WORK/cpack.log") ||
  { cat "$WORK/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$WORK"/package/vellumark_*_*.deb)
data_deb=$(ls "$WORK"/package/vellumark-data_*_all.deb)
dpkg-deb -c "$deb" >"$WORK/contents.txt"
dpkg-deb -c "$data_deb" >"$WORK/data-contents.txt"
for line in './usr/bin/vellumark-reader -> ../libexec/vellumark/vellumark-reader' \
            './usr/libexec/vellumark/Library -> ../../share/vellumark/Library' \
            './usr/libexec/vellumark/vellumark-reader.ini -> /etc/vellumark/vellumark-reader.ini' \
            ' ./etc/vellumark/vellumark-reader.ini$'; do
  grep -q -- "$line" "$WORK/contents.txt" || { cat "$WORK/contents.txt" >&2; fail "vellumark lacks $line"; }
done
! grep -q '\./usr/share/vellumark/' "$WORK/contents.txt" || fail "vellumark carries the data"
grep -q ' ./usr/share/vellumark/Library/kjv.dat$' "$WORK/data-contents.txt" ||
  { cat "$WORK/data-contents.txt" >&2; fail "vellumark-data lacks the KJV"; }
! grep -q '\./usr/libexec/\|\./usr/bin/' "$WORK/data-contents.txt" || fail "vellumark-data carries programs"
[ "$(dpkg-deb -f "$data_deb" Architecture)" = all ] || fail "vellumark-data is not Architecture: all"
version=$(dpkg-deb -f "$deb" Version)
dpkg-deb -f "$deb" Depends | grep -q "vellumark-data (= $version)" ||
  fail "vellumark does not depend on vellumark-data (= $version)"
[ "$(dpkg-deb --info "$deb" conffiles)" = /etc/vellumark/vellumark-reader.ini ] ||
  fail "the configuration is not vellumark's conffile"
grep -q ' ./usr/share/bash-completion/completions/vellumark$' "$WORK/contents.txt" ||
  fail "vellumark lacks the bash completion"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/man/man1/vellumark.1.gz >"$WORK/packaged.1.gz" ||
  fail "vellumark lacks the manual page"
check_manual "$WORK/packaged.1.gz" "the package"

if command -v lintian >/dev/null; then
  lintian -I -E --pedantic --tag-display-limit 0 "$deb" "$data_deb" >"$WORK/lintian.log" 2>&1 || true
  if grep -q '^[EWIPX]:' "$WORK/lintian.log"; then
    cat "$WORK/lintian.log" >&2
    fail "lintian reports tags beyond the packages' overrides"
  fi
  echo "install test: lintian -I -E --pedantic: clean ($(lintian -I -E --pedantic --show-overrides \
    "$deb" "$data_deb" 2>/dev/null | grep -c '^O:') overridden tags)"
fi

# --- 3. A system-wide install ---------------------------------------------------------------
if [ "$(id -u)" -ne 0 ] || [ "${VM_INSTALL_TEST_SYSTEM:-1}" = 0 ] || ! command -v apt-get >/dev/null ||
   ! command -v flock >/dev/null; then
  echo "install test: not root (or VM_INSTALL_TEST_SYSTEM=0): the packages are not installed system-wide"
  echo "install test: passed"
  exit 0
fi
LOCK="${VM_INSTALL_TEST_LOCK:-/run/lock/vellumark-install-test.lock}"
exec 9>"$LOCK"
flock -w 1800 9 || fail "another install test holds $LOCK"
installed() { dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null | grep -qv '^not-installed$'; }
if installed vellumark || installed vellumark-data; then
  echo "install test: vellumark is installed on this machine already: left alone, not installed system-wide"
  echo "install test: passed"
  exit 0
fi
apt() { DEBIAN_FRONTEND=noninteractive apt-get -y -o DPkg::Lock::Timeout=600 "$@"; }
SYSTEM_INSTALLED=1
apt install "$deb" "$data_deb" >"$WORK/apt.log" 2>&1 ||
  { cat "$WORK/apt.log" >&2; fail "apt-get install of both packages failed"; }

cd "$WORK/elsewhere"
[ "$(command -v vellumark)" = /usr/bin/vellumark ] || fail "vellumark is not found on PATH"
[ "$(command -v vellumark-reader)" = /usr/bin/vellumark-reader ] || fail "vellumark-reader is not found on PATH"
[ "$(readlink -f /usr/libexec/vellumark/vellumark-reader.ini)" = /etc/vellumark/vellumark-reader.ini ] ||
  fail "the program folder's configuration is not /etc/vellumark/vellumark-reader.ini"
dpkg-query -W -f='${Conffiles}\n' vellumark | grep -q '/etc/vellumark/vellumark-reader.ini' ||
  fail "dpkg does not know the configuration as a conffile"
verse=$(vellumark show "John 3:16")
case "$verse" in *"For God so loved the world, that he gave his only begotten Son"*) ;;
  *) fail "vellumark show from PATH printed: $verse" ;; esac
vellumark-reader --version | grep -q '^vellumark-reader [0-9]' || fail "vellumark-reader --version from PATH"
# Both programs read /etc/vellumark: the other sample Bible there is the one vellumark shows,
# and without a welcome page there the reader opens on a chapter.
sed -i 's/^BookID=.*/BookID=1-2/; s/^Intro=.*/Intro=/' /etc/vellumark/vellumark-reader.ini
verse=$(vellumark show "John 3:16")
case "$verse" in *"his only born"*) ;;
  *) fail "after the edit in /etc/vellumark, vellumark show printed: $verse" ;; esac
if command -v xvfb-run >/dev/null; then
  reader_shows_a_chapter vellumark-reader || fail "the reader from PATH showed no first chapter"
fi
cd "$WORK"

# Purged, nothing of either package is left: no file they shipped, no folder of their own.
dpkg-query -L vellumark vellumark-data >"$WORK/files.txt"
apt purge vellumark vellumark-data >"$WORK/purge.log" 2>&1 ||
  { cat "$WORK/purge.log" >&2; fail "apt-get purge failed"; }
SYSTEM_INSTALLED=""
for p in vellumark vellumark-data; do
  ! installed "$p" || fail "$p is still known to dpkg after purge"
done
left=""
while read -r f; do
  case "$f" in */vellumark* | /etc/vellumark*) [ -e "$f" ] || [ -L "$f" ] && left="$left $f" ;; esac
done <"$WORK/files.txt"
for f in /etc/vellumark /usr/libexec/vellumark /usr/share/vellumark /usr/share/doc/vellumark \
         /usr/share/doc/vellumark-data /usr/bin/vellumark /usr/bin/vellumark-reader; do
  { [ -e "$f" ] || [ -L "$f" ]; } && left="$left $f"
done
[ -z "$left" ] || fail "left after purge:$left"
echo "install test: installed both packages with apt-get, ran them from PATH, purged: nothing left"
echo "install test: passed"
