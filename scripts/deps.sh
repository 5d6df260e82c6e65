#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, when any is missing.
set -euo pipefail
pkgs=(cmake g++ make pkg-config qt6-base-dev libgl1-mesa-dev unixodbc unixodbc-dev libsqliteodbc sqlite3 libsqlite3-dev
      odbc-postgresql postgresql libpq-dev libsodium-dev libgtest-dev xvfb xauth xdotool x11-utils
      dpkg-dev desktop-file-utils lintian # the Debian package, the check of its desktop entry and of the package
      fonts-lohit-deva) # the names of schools and places are written in Devanagari
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
