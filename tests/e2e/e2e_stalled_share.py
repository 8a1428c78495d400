# SPDX-FileCopyrightText: 2026 Portena contributors
# SPDX-License-Identifier: GPL-3.0-or-later

"""The real program with its record folder on a share that stops answering.

A FUSE file system (stallfs.py) holds every write while a switch file
exists. A pupil starts, begins a level and presses "ﾁｪｯｸ" while the share
hangs: the window must go on answering, so the record viewer opens within a
couple of seconds. Then the share answers again: the record file holds each
line once, and the program quits.

Needs root and /dev/fuse; where mounting is not possible it exits with 77,
which CTest counts as skipped.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import e2e
from e2e import click, digit_point, check_point, expect, find_window, read_lines, wait_for, xdotool

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))
# The check gives up on the share within its second; the viewer then opens.
VIEWER_WITHIN = 4.0


def skip(why):
    print("SKIP:", why)
    sys.exit(SKIP)


def fuse_python():
    """The system's Python, which has the distribution's fusepy, or this one."""
    for python in ("/usr/bin/python3", sys.executable):
        probe = "try:\n import fusepy\nexcept ImportError:\n import fuse"
        if os.path.exists(python) and subprocess.run([python, "-c", probe], capture_output=True).returncode == 0:
            return python
    return None


def mount_share(workdir):
    if os.geteuid() != 0:
        skip("mounting FUSE needs root")
    if not os.path.exists("/dev/fuse"):
        skip("no /dev/fuse")
    python = fuse_python()
    if python is None:
        skip("no Python with fusepy (python3-fusepy)")
    backing = os.path.join(workdir, "backing")
    share = os.path.join(workdir, "share")
    switch = os.path.join(workdir, "stall")
    os.makedirs(backing)
    os.makedirs(share)
    fs = subprocess.Popen([python, os.path.join(HERE, "stallfs.py"), backing, share, switch])
    if not wait_for(lambda: os.path.ismount(share), 10) or fs.poll() is not None:
        fs.kill()
        skip("the FUSE file system could not be mounted")
    return fs, backing, share, switch


def unmount(fs, share):
    subprocess.run(["umount", share], capture_output=True)
    if os.path.ismount(share):
        subprocess.run(["umount", "-l", share], capture_output=True)
    try:
        fs.wait(timeout=10)
    except subprocess.TimeoutExpired:
        fs.kill()


def main():
    program = os.path.abspath(sys.argv[1])
    workdir = tempfile.mkdtemp(prefix="portena-stalled-")
    fs, backing, share, switch = mount_share(workdir)
    env = dict(os.environ)
    env["XDG_DATA_HOME"] = os.path.join(workdir, "data")
    env["XDG_CONFIG_HOME"] = os.path.join(workdir, "config")
    env["QT_QPA_PLATFORM"] = "xcb"
    configuration = os.path.join(workdir, "config", "ポルテナ")
    os.makedirs(configuration)
    with open(os.path.join(configuration, "RECDRV.DAT"), "wb") as f:
        f.write((share + "/\r\n").encode("utf-8"))
    app = None
    try:
        app = subprocess.Popen([program], env=env)
        expect(wait_for(lambda: find_window("Ver1.1.1") is not None), "the main window appears")
        time.sleep(0.5)

        click(e2e.NAME_BOX(0))
        xdotool("type", "--delay", "30", "taro")
        click(e2e.OPTION_FIVE[0])
        click(e2e.START[0])
        names = lambda: [f for f in os.listdir(backing) if f.startswith("taro_")]
        expect(wait_for(lambda: len(names()) == 1), "the record file is made on the share")
        if not names():
            sys.exit("no record file; the lesson cannot go on")
        record = os.path.join(backing, names()[0])
        click(e2e.level_point(0, 3))
        expect(wait_for(lambda: len(read_lines(record)) == 2), "the level-start line is written")

        # The share stops answering; the pupil checks a (wrong) answer.
        open(switch, "w").close()
        click(digit_point(0, 0))
        click(check_point(0), pause=0)
        click(e2e.VIEWER_BUTTON, pause=0)
        began = time.time()
        opened = wait_for(lambda: find_window("^記録を見る$") is not None, VIEWER_WITHIN)
        expect(opened, "the record viewer opens while the share hangs (waited %.1f s)" % (time.time() - began))
        if opened:
            click(e2e.VIEWER_BACK, pause=0.5)

        # The share answers again: the answer line lands once.
        os.remove(switch)
        expect(wait_for(lambda: len(read_lines(record)) >= 3, 15), "the answer line lands")
        time.sleep(1.0)
        lines = read_lines(record)
        expect(len(lines) == 3, "header, level start and one answer line: %r" % lines)
        expect(len(set(lines)) == len(lines), "no line twice: %r" % lines)
        expect(lines[:1] == ["ポルテナ 'taro'"], "header line: %r" % lines[:1])
        expect(len(lines) < 3 or lines[2].startswith("'") and ",'0',×," in lines[2], "answer line: %r" % lines[2:])
        expect(open(record, "rb").read().endswith(b"\r\n"), "the file ends with a whole line")

        if not opened:
            # Let the viewer that opened late go.
            time.sleep(1.0)
            if find_window("^記録を見る$"):
                click(e2e.VIEWER_BACK, pause=0.5)
        click(e2e.QUIT_BUTTON, pause=1.0)
        box = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^ポルテナ$"],
                             capture_output=True, text=True).stdout.split()
        expect(bool(box), "the quit question is shown")
        if box:
            xdotool("windowfocus", "--sync", box[0])
            xdotool("key", "Return")
        try:
            expect(app.wait(timeout=10) == 0, "the program ends after Yes")
        except subprocess.TimeoutExpired:
            expect(False, "the program ends after Yes")
    finally:
        if os.path.exists(switch):
            os.remove(switch)
        if app is not None and app.poll() is None:
            app.kill()
            app.wait()
        unmount(fs, share)
    if e2e.failures:
        print("%d checks failed; files in %s" % (len(e2e.failures), workdir))
        sys.exit(1)
    shutil.rmtree(workdir, ignore_errors=True)
    print("stalled share passed")


if __name__ == "__main__":
    main()
