# SPDX-FileCopyrightText: 2026 Portena contributors
# SPDX-License-Identifier: GPL-3.0-or-later

"""The real program under a real window manager (openbox): the window with
its frame is 1024 x 740 at the screen's corner and the board keeps its size
and place; the window manager's close key asks the quit question, No keeps
the program as it was and Yes ends it.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import e2e
from e2e import expect, find_window, screenshot, wait_for, xdotool

PROGRAM = os.path.abspath(sys.argv[1])
QUESTION = "^ポルテナ$"
VIEWER = "^記録を見る$"


def window_manager_running():
    out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout
    return "window id" in out


def close_key(window):
    xdotool("windowactivate", "--sync", window)
    xdotool("key", "alt+F4")


def check_viewer(window):
    """The record viewer, too, is 1024 x 740 with its frame at the corner."""
    client, _ = e2e.window_geometry(window)
    e2e.click((client[0] + e2e.VIEWER_BUTTON[0], client[1] + e2e.VIEWER_BUTTON[1]))
    expect(wait_for(lambda: find_window(VIEWER) is not None, 5), "the record viewer opens")
    viewer = find_window(VIEWER)
    if not viewer:
        return
    wait_for(lambda: e2e.window_geometry(viewer)[1] == e2e.OUTER, 5)
    frame = e2e.window_geometry(viewer)[1]
    expect(frame == e2e.OUTER, "viewer with its frame at %s, expected %s" % (frame, e2e.OUTER))
    close_key(viewer)
    expect(wait_for(lambda: find_window(VIEWER) is None, 5), "the close key closes the viewer")
    time.sleep(0.3)


def drive(app, workdir):
    expect(wait_for(lambda: find_window("Ver1.1.1") is not None), "the main window appears")
    window = find_window("Ver1.1.1")
    if not window:
        return
    # The frame comes after the window is mapped; the window then fits it.
    wait_for(lambda: e2e.window_geometry(window)[1] == e2e.OUTER, 5)
    time.sleep(0.5)
    shot = screenshot("framed", workdir)
    e2e.expect_window_and_board(window, shot, "under a window manager")
    check_viewer(window)

    close_key(window)
    expect(wait_for(lambda: find_window(QUESTION) is not None, 5), "the close key asks the quit question")
    box = find_window(QUESTION)
    screenshot("close-question", workdir)
    if box:
        xdotool("windowfocus", "--sync", box)
        xdotool("key", "Escape")
    expect(wait_for(lambda: find_window(QUESTION) is None, 5), "No closes the question")
    time.sleep(0.5)
    expect(app.poll() is None, "No keeps the program running")
    if app.poll() is not None:
        return
    expect(find_window("Ver1.1.1") == window, "No keeps the main window")

    close_key(window)
    expect(wait_for(lambda: find_window(QUESTION) is not None, 5), "the close key asks again")
    box = find_window(QUESTION)
    if box:
        xdotool("windowfocus", "--sync", box)
        xdotool("key", "Return")
    try:
        code = app.wait(timeout=10)
        expect(code == 0, "the program ends after Yes (exit %d)" % code)
    except subprocess.TimeoutExpired:
        expect(False, "the program ends after Yes; a second question: %s" % find_window(QUESTION))


def main():
    workdir = tempfile.mkdtemp(prefix="portena-e2e-wm-")
    env = dict(os.environ)
    env["XDG_DATA_HOME"] = os.path.join(workdir, "data")
    env["QT_QPA_PLATFORM"] = "xcb"
    wm = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    app = None
    try:
        expect(wait_for(window_manager_running), "the window manager runs")
        app = subprocess.Popen([PROGRAM], env=env)
        drive(app, workdir)
    finally:
        if app and app.poll() is None:
            app.kill()
        wm.terminate()
        wm.wait()
    if e2e.failures:
        print("%d checks failed; screenshots in %s" % (len(e2e.failures), workdir))
        sys.exit(1)
    shutil.rmtree(workdir, ignore_errors=True)
    print("end-to-end window manager checks passed")


main()
