#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Portena contributors
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs the real program in a real X window (Xvfb) with its record folder on
# a FUSE file system whose writes hang. Needs root and /dev/fuse; exits with
# 77 (skipped) where they are missing.
set -euo pipefail
program="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [ "$(id -u)" != 0 ] || [ ! -e /dev/fuse ]; then
  echo "SKIP: mounting a FUSE file system needs root and /dev/fuse"
  exit 77
fi
unset QT_QPA_PLATFORM
export QT_QPA_PLATFORM=xcb
screen="-screen 0 1280x1024x24 -nolisten tcp"
exec xvfb-run -a -s "$screen" python3 "$here/e2e_stalled_share.py" "$program"
