#!/usr/bin/env bash
# Runs the real program in a real X window (Xvfb) and drives it with real
# pointer clicks and key presses.
set -euo pipefail
program="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
unset QT_QPA_PLATFORM
export QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" python3 "$here/e2e.py" "$program"
