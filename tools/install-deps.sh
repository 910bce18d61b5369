#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Vidazuro need.
# Quick when everything is present: apt runs only when a package is missing.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache mold pkg-config git clang libfuzzer-14-dev libclang-rt-14-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev nlohmann-json3-dev
  # database server and client; galera-4 for the test that a cluster node is refused at the host's start
  mariadb-server mariadb-client libmariadb-dev galera-4
  # network, crypto, http
  libboost-dev libboost-regex-dev libicu-dev libssl-dev libcurl4-openssl-dev
  # files and formats
  libzip-dev zlib1g-dev libsqlite3-dev sqlite3 libpugixml-dev libjpeg-dev libpng-dev libtiff-dev
  libxlsxwriter-dev libfreexl-dev
  # the help converter reads the help's Access source
  mdbtools-dev
  # GUI
  qt6-base-dev libgl-dev xvfb xauth
  # Qt's own dialogs and widgets (calendar, file and print dialogs, edit menus) in Chinese
  qt6-translations-l10n
  # the real-display tests: clicks and keys sent through the XTEST extension
  libx11-dev libxtst-dev
  # a font with Chinese glyphs, and fontconfig through which Qt (also offscreen) finds it
  fonts-wqy-microhei fontconfig
  # tooling used by tests and scripts; python3-xlwt writes the .xls workbooks of the tests only,
  # pdftotext and pdfinfo read printed PDF files back
  procps iproute2 curl python3 python3-xlwt poppler-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# The server package must not start a system-wide instance during install: tests run their own.
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
  $SUDO chmod +x /usr/sbin/policy-rc.d
  trap '$SUDO rm -f /usr/sbin/policy-rc.d' EXIT
fi
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
