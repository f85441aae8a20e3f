#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need (only the missing ones),
# then configures and builds. Shared by ./run and ./test.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev
  libqt6sql6-sqlite libqt6sql6-psql qt6-translations-l10n qt6-qpa-plugins
  libsodium-dev libkainjow-mustache-dev libfreexl-dev libminizip-dev libxlsxwriter-dev
  libsqlite3-dev libpq-dev lld
  libbenchmark-dev fonts-noto-cjk fonts-arphic-uming fonts-wqy-zenhei poppler-utils
  postgresql postgresql-client libpq-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

BUILD_DIR=${KALMOR_BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${KALMOR_BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"
