#!/usr/bin/env bash
# Installs what building, running and testing Lalora needs on Debian 12. Asks
# for root (sudo) only when something is missing, so a user who is not root can
# run it once everything is there.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-webengine-dev libqt6webenginecore6-bin libgl-dev qt6-multimedia-dev
  qt6-translations-l10n
  libsqlcipher-dev sqlcipher libcurl4-openssl-dev libpugixml-dev libx11-dev
  zlib1g-dev liblzma-dev libsodium-dev libssl-dev
  libgtest-dev libgmock-dev libcpp-httplib-dev
  fonts-wqy-zenhei xvfb xauth xdotool x11-utils imagemagick trayer curl
  dbus-daemon at-spi2-core python3-pyatspi
  openbox tint2 xcompmgr weston xwayland qt6-wayland
  qt6-charts-dev libfaketime
)
missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
# Ruffle comes from the npm registry at build time; use the machine's Node.js if it has one.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi
if ((${#missing[@]} == 0)); then
  exit 0
fi

if ((EUID == 0)); then
  as_root=(env)
elif command -v sudo >/dev/null 2>&1; then
  echo "install-deps.sh: installing ${missing[*]} (sudo asks for your password)" >&2
  as_root=(sudo env)
else
  echo "install-deps.sh: please install as root: apt-get install ${missing[*]}" >&2
  exit 1
fi
"${as_root[@]}" DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
