#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with.
# A fast no-op when everything is already present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libdeflate-dev libicu-dev libpugixml-dev libinih-dev libexpat1-dev libcli11-dev
  nlohmann-json3-dev
  clang libclang-rt-14-dev
  libwxgtk-webview3.2-dev libwebkit2gtk-4.0-dev xvfb xauth
  openbox dbus-daemon  # the window tests' window manager (the close button) and dbus-run-session
  sword-text-kjv sword-text-web libsword-utils
  fonts-sil-gentiumplus  # the reading face the sample's style sheets name first
  desktop-file-utils appstream lintian help2man librsvg2-bin dpkg-dev
  poppler-utils                               # pdftotext: the text of a saved PDF
  dbus at-spi2-core python3-pyatspi           # the accessibility tree under dbus-run-session
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
