# SPDX-FileCopyrightText: 2026 Portena contributors
# SPDX-License-Identifier: GPL-3.0-or-later

"""The program as the Debian package lays it out, in a real X window: it
finds its summary module in the library folder beside its own, so that
"まとめ" of the record viewer opens the summary window.

    e2e_installed.py PROGRAM [FOLDER FOR SCREENSHOTS]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import e2e
from e2e import expect, find_window, screenshot, wait_for

PROGRAM = os.path.abspath(sys.argv[1])
MAIN = "^ポルテナ.*Ver"
VIEWER = "^記録を見る$"
SUMMARY = "^記録のまとめ$"
UNAVAILABLE = "^ポルテナ$"
# The viewer's "まとめ", its client area at the screen's corner (no window
# manager runs).
SUMMARY_BUTTON = (752 + 122, 460 + 32)


def main():
    kept = sys.argv[2] if len(sys.argv) > 2 else None
    workdir = kept or tempfile.mkdtemp(prefix="portena-installed-")
    os.makedirs(workdir, exist_ok=True)
    env = dict(os.environ)
    env["QT_QPA_PLATFORM"] = "xcb"
    # No RECDRV.DAT of this computer's users or of the system: A:\ in a
    # fresh data folder, which the viewer lists.
    env["XDG_DATA_HOME"] = os.path.join(workdir, "data")
    env["XDG_CONFIG_HOME"] = os.path.join(workdir, "config")
    env["XDG_CONFIG_DIRS"] = os.path.join(workdir, "system-config")
    os.makedirs(os.path.join(env["XDG_DATA_HOME"], "ポルテナ", "drives", "A"), exist_ok=True)
    app = subprocess.Popen([PROGRAM], env=env)
    try:
        expect(wait_for(lambda: find_window(MAIN) is not None), "the main window appears")
        time.sleep(0.5)
        e2e.click(e2e.VIEWER_BUTTON, pause=1.0)
        expect(wait_for(lambda: find_window(VIEWER) is not None, 5), "the record viewer opens")
        e2e.click(SUMMARY_BUTTON)
        expect(wait_for(lambda: find_window(SUMMARY) is not None, 10),
               "the summary window opens from the installed module")
        expect(find_window(UNAVAILABLE) is None, "no message that the summary cannot be opened")
        time.sleep(0.5)
        screenshot("installed-summary", workdir)
    finally:
        if app.poll() is None:
            app.kill()
            app.wait()
    if e2e.failures:
        print("%d checks failed; screenshots in %s" % (len(e2e.failures), workdir))
        sys.exit(1)
    if not kept:
        shutil.rmtree(workdir, ignore_errors=True)
    print("the installed program opens its summary window")


main()
