#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libx11-dev libfreetype-dev
  libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev libcpp-httplib-dev libboost-dev libsodium-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool
  openssl  # the https test starts a local TLS server with a certificate of its own
  libpq-dev libssl-dev postgresql postgresql-common
  sqlite3 python3  # the screenshot corpus (tools/screens) seeds stores and compares pictures
  desktop-file-utils appstream)  # the install test checks the launcher and the metadata
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
