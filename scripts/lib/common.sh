# SPDX-FileCopyrightText: 2026 Portena contributors
# SPDX-License-Identifier: GPL-3.0-or-later

# Shared by scripts/run and scripts/test: the Debian packages the program,
# its tests and its benchmarks need, installed when missing.

PORTENA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

PORTENA_BUILD_PACKAGES=(
  g++ cmake make pkgconf
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins libgl-dev
  qt6-charts-dev libqt6opengl6-dev
  libpulse-dev
  fonts-ipafont-gothic fonts-ipafont-mincho qt6-translations-l10n
)
PORTENA_TEST_PACKAGES=(
  xvfb xauth xdotool x11-utils imagemagick procps python3 openbox poppler-utils
  python3-fusepy reuse git
)
# The fuzz targets (scripts/fuzz): libFuzzer and the sanitizers' runtime
# come with clang. Clang 16 is the first of Debian 12's to compile the
# program: std::expected needs conditionally trivial special members.
PORTENA_FUZZ_PACKAGES=(
  clang-16 libclang-rt-16-dev
)
PORTENA_FUZZ_CC=clang-16
PORTENA_FUZZ_CXX=clang++-16
# Building the Debian package and checking it; what the build itself needs
# is read from debian/control.
PORTENA_PACKAGE_PACKAGES=(
  dpkg-dev lintian appstream
)

portena_missing_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  echo "${missing[@]}"
}

portena_install() {
  local missing
  missing="$(portena_missing_packages "$@")"
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: $missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $missing
  else
    echo "Some Debian packages are missing. Please run:"
    echo "  sudo apt-get install -y --no-install-recommends $missing"
    exit 1
  fi
}

# portena_install_build_depends DIR: the Build-Depends of DIR/debian/control.
portena_install_build_depends() {
  local dir="$1"
  (cd "$dir" && dpkg-checkbuilddeps 2>/dev/null) && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing the build dependencies of the Debian package"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get build-dep -y -qq --no-install-recommends "$dir"
  else
    echo "Some Debian packages are missing. Please run:"
    echo "  sudo apt-get build-dep -y --no-install-recommends $dir"
    exit 1
  fi
}

# The version declared by the project() of the top CMakeLists.txt.
portena_version() {
  sed -n 's/^project(portena VERSION \([^ )]*\).*/\1/p' "$PORTENA_ROOT/CMakeLists.txt"
}

# portena_build DIR [cmake options...]
portena_build() {
  local dir="$1"; shift
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$PORTENA_ROOT" -B "$dir" "$@" >/dev/null
  fi
  cmake --build "$dir" -j"$(nproc)"
}
