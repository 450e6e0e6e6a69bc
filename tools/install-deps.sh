#!/usr/bin/env bash
# Installs the Debian packages one purpose needs, only those that are missing.
#
#   tools/install-deps.sh play     # build and play the game (make play, make install)
#   tools/install-deps.sh server   # ... and build the game server (make server)
#   tools/install-deps.sh bench    # ... the game, the server and Google Benchmark (make bench)
#   tools/install-deps.sh test     # everything: what `make test` builds, runs and checks
set -euo pipefail

# To build and play the game.
play=(cmake ninja-build g++ pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libx11-dev libfreetype-dev
  libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev libstb-dev
  libcairo2-dev)  # the printed puzzles (PDF)
# The game server.
server=(libboost-dev libsodium-dev libpq-dev libssl-dev
  libcpp-httplib-dev)  # the server tests and the load bench speak HTTP with it
bench=(libbenchmark-dev)
# What only the tests need.
test=(libgtest-dev libgmock-dev
  clang libclang-rt-14-dev  # the fuzzing harnesses
  xvfb xauth xdotool        # the window's own tests
  openssl                   # the https test starts a local TLS server with a certificate of its own
  postgresql postgresql-common  # the server's PostgreSQL tests start a throwaway cluster
  sqlite3 python3           # the screenshot corpus (tools/screens) seeds stores and compares pictures
  desktop-file-utils appstream  # the install test checks the launcher and the metadata
  poppler-utils)            # the printing tests read the PDF back (pdftotext, pdftoppm)

case "${1:-test}" in
  play) packages=("${play[@]}") ;;
  server) packages=("${play[@]}" "${server[@]}") ;;
  bench) packages=("${play[@]}" "${server[@]}" "${bench[@]}") ;;
  test) packages=("${play[@]}" "${server[@]}" "${bench[@]}" "${test[@]}") ;;
  *) echo "usage: $0 play|server|bench|test" >&2; exit 2 ;;
esac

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
