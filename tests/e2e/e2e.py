# SPDX-FileCopyrightText: 2026 Portena contributors
# SPDX-License-Identifier: GPL-3.0-or-later

"""One lesson in the real program, in a real X window.

Two pupils work side by side in seats 1 and 2: each types a name, chooses
five questions and a level, and answers every question first wrongly and
then rightly with the on-screen keys. The teacher opens the record viewer,
picks a record file and goes back; then the program is quit. Afterwards the
record files are compared byte for byte with what was done, and screenshots
taken on the way are checked for the colours that must show.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

PROGRAM = os.path.abspath(sys.argv[1]) if __name__ == "__main__" else None

# Screen positions, from the layout: the window's client area at the screen's
# corner (no window manager runs), the board's client area at (10, 4), a
# page's client area at (20, 54 + 220 * seat index), the keypad keys' panel
# client area at (44, 206 + 220 * seat index).
BAND = 220


def page_point(index, x, y):
    return 20 + x, 54 + BAND * index + y


NAME_BOX = lambda i: page_point(i, 184 + 116, 116 + 22)
OPTION_FIVE = {0: page_point(0, 428 + 58, 76 + 40), 1: page_point(1, 432 + 58, 72 + 40)}
START = {0: page_point(0, 584 + 74, 112 + 22), 1: page_point(1, 584 + 74, 132 + 22)}
LEVEL_BUTTON = {1: (44, 8), 3: (44, 88)}
RESULT_MENU = {0: page_point(0, 572 + 62, 20 + 18), 1: page_point(1, 572 + 62, 16 + 18)}
VIEWER_BUTTON = (10 + 388 + 98, 4 + 4 + 18)
QUIT_BUTTON = (10 + 860 + 68, 4 + 4 + 18)
VIEWER_FIRST_FILE = (752 + 30, 76 + 10)
VIEWER_BACK = (752 + 122, 4 + 32)


def level_point(index, level):
    x, y = LEVEL_BUTTON[level]
    return page_point(index, x + 150, y + 18)


def digit_point(index, digit):
    return 44 + 36 * digit + 18, 206 + BAND * index + 18


def check_point(index):
    return 10 + 500 + 40, 4 + 200 + BAND * index + 19


def xdotool(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


def click(point, pause=0.15):
    xdotool("mousemove", point[0], point[1], "click", "1")
    time.sleep(pause)


def pixel(png, point):
    out = subprocess.run(["convert", png, "-crop", "1x1+%d+%d" % point, "-depth", "8", "txt:-"],
                         check=True, capture_output=True, text=True).stdout
    match = re.search(r"\((\d+),(\d+),(\d+)", out.splitlines()[-1])
    return tuple(int(v) for v in match.groups())


def screenshot(name, workdir):
    path = os.path.join(workdir, name + ".png")
    subprocess.run(["import", "-window", "root", path], check=True)
    return path


failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def expect_colour(png, point, colour, what):
    seen = pixel(png, point)
    expect(seen == colour, "%s: %s at %s, expected %s" % (what, seen, point, colour))


def wait_for(predicate, timeout=15.0):
    end = time.time() + timeout
    while time.time() < end:
        if predicate():
            return True
        time.sleep(0.05)
    return False


def window_geometry(window):
    """The window's client area and, around it, its frame: two (x, y, width,
    height) tuples on the screen. Without a window manager both are the
    same."""
    out = subprocess.run(["xwininfo", "-id", str(window)], check=True, capture_output=True, text=True).stdout
    value = lambda key: int(re.search(key + r":\s+(-?\d+)", out).group(1))
    client = (value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"))
    extents = subprocess.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"],
                             capture_output=True, text=True).stdout
    match = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", extents)
    left, right, top, bottom = map(int, match.groups()) if match else (0, 0, 0, 0)
    frame = (client[0] - left, client[1] - top, client[2] + left + right, client[3] + top + bottom)
    return client, frame


def find_window(name):
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                         capture_output=True, text=True).stdout.split()
    return ids[0] if ids else None


# The main window's size with its frame, at the screen's corner, and the
# board's place and size in it (its border included).
OUTER = (0, 0, 1024, 740)
BOARD = (8, 2, 1009, 709)
LIGHT_GREEN = (192, 255, 192)
LIGHT_YELLOW = (255, 255, 192)


def expect_window_and_board(window, shot, how):
    """The window is the outer size at the corner; the board keeps its place
    and size inside the client area, with the window's light green around."""
    client, frame = window_geometry(window)
    expect(frame == OUTER, "%s: window with its frame at %s, expected %s" % (how, frame, OUTER))
    x, y, width, height = BOARD
    cx, cy = client[0], client[1]
    middle = cy + y + height // 2
    expect_colour(shot, (cx + x - 1, middle), LIGHT_GREEN, how + ": window left of the board")
    expect_colour(shot, (cx + x + width, middle), LIGHT_GREEN, how + ": window right of the board")
    expect_colour(shot, (cx + 500, cy + y + height), LIGHT_GREEN, how + ": window below the board")
    # Inside the board's border, right of the children's picture.
    expect_colour(shot, (cx + x + width - 4, middle), LIGHT_YELLOW, how + ": board up to its right edge")


def read_lines(path):
    if not os.path.exists(path):
        return []
    data = open(path, "rb").read()
    return data.decode("cp932").split("\r\n")[:-1] if data.endswith(b"\r\n") else data.decode("cp932").split("\r\n")


def main():
    workdir = tempfile.mkdtemp(prefix="portena-e2e-")
    env = dict(os.environ)
    env["XDG_DATA_HOME"] = os.path.join(workdir, "data")
    env["QT_QPA_PLATFORM"] = "xcb"
    drive = os.path.join(workdir, "data", "ポルテナ", "drives", "A")
    app = subprocess.Popen([PROGRAM], env=env)
    try:
        ok = wait_for(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "Ver1.1.1"],
                                             capture_output=True).returncode == 0)
        expect(ok, "the main window appears")
        time.sleep(0.5)

        shot = screenshot("start", workdir)
        expect_window_and_board(find_window("Ver1.1.1"), shot, "without a window manager")
        expect_colour(shot, (5, 300), (192, 255, 192), "window background light green")
        expect_colour(shot, (782, 300), (255, 255, 192), "board light yellow beside the pages")
        for i in range(3):
            expect_colour(shot, page_point(i, 30, 200), (255, 224, 192), "name page %d light orange" % (i + 1))

        pupils = {0: ("taro", 3), 1: ("hana", 1)}
        for index, (name, _) in pupils.items():
            click(NAME_BOX(index))
            xdotool("type", "--delay", "30", name)
            click(OPTION_FIVE[index])
            click(START[index])
        expected = {index: ["ポルテナ '%s'" % name] for index, (name, _) in pupils.items()}
        record = {}
        for index, (name, level) in pupils.items():
            wait_for(lambda: any(f.startswith(name + "_") for f in os.listdir(drive)) if os.path.isdir(drive) else False)
            files = sorted(f for f in os.listdir(drive) if f.startswith(name + "_"))
            expect(len(files) == 1 and re.fullmatch(name + r"_\d{4}_\d{4}\.REC", files[0]), "record file of " + name)
            record[index] = os.path.join(drive, files[0])
            click(level_point(index, level))

        time.sleep(0.3)
        shot = screenshot("problems", workdir)
        for index in pupils:
            expect_colour(shot, (10 + 400, 4 + 60 + BAND * index + 100), (255, 255, 255), "panel of seat %d white" % (index + 1))
        expect_colour(shot, page_point(2, 30, 200), (255, 224, 192), "seat 3 still on its name page")

        for index, (name, level) in pupils.items():
            expected[index].append(None)   # the level-start line, checked by pattern

        for question in range(5):
            for index in pupils:
                before = len(read_lines(record[index]))
                click(digit_point(index, 0))
                click(check_point(index))
                expect(wait_for(lambda: len(read_lines(record[index])) > before), "wrong answer recorded")
                line = read_lines(record[index])[-1]
                match = re.fullmatch(r"'(\d+) ÷ (\d+) = ','0',×,(\d+),(\d+)'", line)
                expect(match is not None, "wrong-answer line: " + line)
                if not match:
                    sys.exit("the lesson cannot go on; screenshots in %s" % workdir)
                dividend, divisor = int(match.group(1)), int(match.group(2))
                quotient = dividend // divisor
                expect(dividend % divisor == 0, "an exact problem at this level: " + line)
                expected[index].append(("'%d ÷ %d = ','0',×," % (dividend, divisor)))
                for digit in str(quotient):
                    click(digit_point(index, int(digit)), pause=0.05)
                click(check_point(index))
                expected[index].append(("'%d ÷ %d = ','%d',○," % (dividend, divisor, quotient)))
        for index in pupils:
            expected[index].append("レベル01,'メニューへもどる','")
            expect(wait_for(lambda: len(read_lines(record[index])) == len(expected[index]), 30),
                   "seat %d finished its set" % (index + 1))
        time.sleep(0.5)
        shot = screenshot("results", workdir)
        for index in pupils:
            expect_colour(shot, page_point(index, 120, 150), (255, 255, 255), "おわり letters white on seat %d" % (index + 1))
        for index in pupils:
            click(RESULT_MENU[index])
        time.sleep(0.3)
        shot = screenshot("menus", workdir)
        expect_colour(shot, page_point(0, 30, 200), (255, 255, 255), "seat 1 level menu white")

        click(VIEWER_BUTTON, pause=1.0)
        shot = screenshot("viewer", workdir)
        click(VIEWER_FIRST_FILE, pause=0.5)
        shot = screenshot("viewer-file", workdir)
        expect_colour(shot, (600, 600), (255, 255, 255), "viewer text box white")
        click(VIEWER_BACK, pause=0.5)

        click(QUIT_BUTTON, pause=1.0)
        box = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^ポルテナ$"],
                             capture_output=True, text=True).stdout.split()
        expect(bool(box), "the quit question is shown")
        if box:
            xdotool("windowfocus", "--sync", box[0])
            xdotool("key", "Return")
        try:
            code = app.wait(timeout=10)
            expect(code == 0, "the program ends after Yes (exit %d)" % code)
        except subprocess.TimeoutExpired:
            expect(False, "the program ends after Yes")

        for index, (name, level) in pupils.items():
            data = open(record[index], "rb").read()
            lines = data.decode("cp932").split("\r\n")
            expect(lines[-1] == "", "every line ends in CR LF")
            lines = lines[:-1]
            expect(len(lines) == len(expected[index]), "%s: %d lines, expected %d" % (name, len(lines), len(expected[index])))
            rebuilt = []
            for want, got in zip(expected[index], lines):
                if want is None:
                    match = re.fullmatch(r"レベル0%d,'スタート','\d\d:\d\d:\d\d'" % level, got)
                    expect(match is not None, "level-start line: " + got)
                    rebuilt.append(got)
                elif want.startswith("レベル01"):
                    expect(re.fullmatch(re.escape(want) + r"\d\d:\d\d:\d\d'", got) is not None, "menu line: " + got)
                    rebuilt.append(got)
                elif want.startswith("'"):
                    tail = got[len(want):]
                    expect(got.startswith(want) and re.fullmatch(r"\d+,\d+'", tail) is not None, "answer line: " + got)
                    rebuilt.append(want + tail)
                else:
                    rebuilt.append(want)
            expect(("\r\n".join(rebuilt) + "\r\n").encode("cp932") == data, "%s: record file byte for byte" % name)
    finally:
        if app.poll() is None:
            app.kill()
    if failures:
        print("%d checks failed; screenshots in %s" % (len(failures), workdir))
        sys.exit(1)
    shutil.rmtree(workdir, ignore_errors=True)
    print("end-to-end lesson passed")


if __name__ == "__main__":
    main()
