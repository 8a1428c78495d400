#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Portena contributors
# SPDX-License-Identifier: GPL-3.0-or-later

# Start-up of the program against a bare Qt window of the same client size,
# each on a fresh Xvfb server of its own: the time from the launch until the
# window is mapped, until it is first painted, until all its controls are
# painted, the processor time used until the first paint, and the resident
# memory three seconds after it. Prints median and range of every figure and
# the ratios.
#
#   bench/startup_vs_bare.sh [PROGRAM [RUNS]]
#
# PROGRAM defaults to build/release/src/portena, built (Release) when missing.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
program="${1:-$root/build/release/src/portena}"
runs="${2:-5}"

# The client size of the main window, and a spot inside it that is painted
# in both windows and is not black in either (the board there). The window
# shows its board first and its controls right after; they are all there
# once a spot of seat 1's name page shows its light orange.
width=1024
height=740
spot_x=500
spot_y=300
controls_spot="40 244 ffe0c0"
server_args="-screen 0 1280x1024x24 -br -nolisten tcp"

work="$(mktemp -d)"
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ ! -x "$program" ]; then
  echo "building the program (Release) into build/release" >&2
  cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DPORTENA_TESTS=OFF \
    -DPORTENA_BENCH=OFF >/dev/null
  cmake --build "$root/build/release" -j"$(nproc)" --target portena >/dev/null
fi
program="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"

mkdir -p "$work/bare"
cat >"$work/bare/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.21)
project(bare LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(bare main.cpp)
target_link_libraries(bare PRIVATE Qt6::Widgets)
EOF
cat >"$work/bare/main.cpp" <<EOF
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize($width, $height);
    window.show();
    return app.exec();
}
EOF
echo "building the bare window" >&2
cmake -S "$work/bare" -B "$work/bare/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/bare/build" -j"$(nproc)" >/dev/null
bare="$work/bare/build/bare"

# One launch on a server of its own; xvfb-run ends the server with the probe.
probe() {
  local kind="$1" binary="$2" complete="${3:-}" line data
  data="$(mktemp -d "$work/data-$kind.XXXX")"
  line="$(env -u QT_QPA_PLATFORM XDG_DATA_HOME="$data" \
    xvfb-run -a -s "$server_args" python3 "$here/startup_probe.py" run "$binary" \
    "$spot_x" "$spot_y" "$width" "$height" $complete)"
  echo "$kind $line" >>"$work/runs.txt"
  echo "  $kind: $line (map ms, paint ms, processor ms, VmRSS KiB, controls ms)" >&2
}

# Interleaved, so that a busy moment of the machine hits both alike.
for ((i = 1; i <= runs; i++)); do
  echo "run $i of $runs" >&2
  probe bare "$bare"
  probe portena "$program" "$controls_spot"
done
python3 "$here/startup_probe.py" report "$work/runs.txt"
