#!/usr/bin/env bash
# Installs the Debian packages a mode needs (only the missing ones), then configures and builds.
#   tools/setup.sh program   what the program needs to build and run; builds the program (./run)
#   tools/setup.sh all       and what the tests and benchmarks need; builds everything (./test)
# Both use one build folder configured the same way, so either after the other rebuilds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

MODE=${1:-all}

# The build, and what the program uses when it runs: the platform plugin, the SQLite and
# PostgreSQL drivers, Qt's Chinese texts, fonts with Chinese characters for screens and printing,
# and pg_dump/pg_restore/psql for a PostgreSQL shop's backups.
PROGRAM_PACKAGES=(
  cmake ninja-build g++ pkg-config lld
  qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev
  libqt6sql6-sqlite libqt6sql6-psql qt6-translations-l10n qt6-qpa-plugins
  libsodium-dev libkainjow-mustache-dev libfreexl-dev libminizip-dev libxlsxwriter-dev
  libsqlite3-dev libpq-dev
  fonts-noto-cjk fonts-arphic-uming fonts-wqy-zenhei
  postgresql-client
)
# The benchmarks' library, pdftotext for the printing tests, and the server ./test starts.
TEST_PACKAGES=(libbenchmark-dev poppler-utils postgresql)

case "$MODE" in
  program) PACKAGES=("${PROGRAM_PACKAGES[@]}") ;;
  all) PACKAGES=("${PROGRAM_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
  *) echo "usage: $0 program|all" >&2; exit 2 ;;
esac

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
if [ "$MODE" = program ]; then
  # The program, its two helpers, the files beside it, and the layer check (it only reads sources).
  cmake --build "$BUILD_DIR" -j "$(nproc)" --target kalmor kalmor-dbinit kalmor-xlsread kalmor_layers
else
  cmake --build "$BUILD_DIR" -j "$(nproc)"
fi
