#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Portena contributors
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs the real program in a real X window (Xvfb) and drives it with real
# pointer clicks and key presses: a whole lesson without a window manager,
# then the window's frame and its close key under one (openbox).
set -euo pipefail
program="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
unset QT_QPA_PLATFORM
export QT_QPA_PLATFORM=xcb
screen="-screen 0 1280x1024x24 -nolisten tcp"
xvfb-run -a -s "$screen" python3 "$here/e2e.py" "$program"
xvfb-run -a -s "$screen" python3 "$here/e2e_window_manager.py" "$program"
