# SPDX-FileCopyrightText: 2026 Portena contributors
# SPDX-License-Identifier: GPL-3.0-or-later

"""Start-up probe for startup_vs_bare.sh, talking to the X server through
libX11 with ctypes, so it needs nothing beyond the library itself.

  startup_probe.py run PROGRAM X Y WIDTH HEIGHT [CX CY RRGGBB]
      Launches PROGRAM on $DISPLAY and prints one line
      "map paint cpu rss complete": milliseconds from the launch until a
      top-level window of WIDTH x HEIGHT is mapped, milliseconds until the
      pixel (X, Y) of that window is no longer black (the root of a server
      started with -br), the processor milliseconds the program had used by
      then (all its threads; steadier than the wall times on a busy
      machine), VmRSS in KiB three seconds after that paint, and the
      milliseconds until the pixel (CX, CY) shows the colour RRGGBB, a sign
      that the window's controls are painted (-1 when not asked for). The
      program is ended afterwards.

  startup_probe.py report FILE
      FILE holds lines "kind map paint cpu rss complete"; prints median and
      range of each figure per kind, side by side, and the ratios of
      portena to bare.
"""

import ctypes
import ctypes.util
import os
import select
import signal
import statistics
import subprocess
import sys
import time

MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF
BLACK = 0
RSS_DELAY_S = 3.0
POLL_S = 0.001
WINDOW_LIMIT_S = 60.0
PAINT_LIMIT_S = 60.0
END_LIMIT_S = 5.0


class XMapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xmap", XMapEvent), ("pad", ctypes.c_long * 24)]


def load_x11():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
    x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
    x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)] + \
        [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
    x11.XGetImage.restype = ctypes.c_void_p
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XGetPixel.restype = ctypes.c_ulong
    x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    x11.XDestroyImage.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


# A window that goes away between the map and a look at it must not end the
# probe, as Xlib's default error handler would.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, error: 0)


def window_size(x11, display, window):
    root = ctypes.c_ulong()
    x, y = ctypes.c_int(), ctypes.c_int()
    width, height, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
    if not x11.XGetGeometry(display, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                            ctypes.byref(width), ctypes.byref(height), ctypes.byref(border), ctypes.byref(depth)):
        return None
    return width.value, height.value


def pixel(x11, display, window, x, y):
    image = x11.XGetImage(display, window, x, y, 1, 1, ALL_PLANES, Z_PIXMAP)
    if not image:
        return None
    value = x11.XGetPixel(image, 0, 0)
    x11.XDestroyImage(image)
    return value


def resident_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS for %d" % pid)


def processor_ms(pid):
    total_ns = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as schedstat:
                total_ns += int(schedstat.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass   # a thread that has just ended
    return total_ns / 1e6


def end(child):
    if child.poll() is None:
        child.send_signal(signal.SIGTERM)
        try:
            child.wait(END_LIMIT_S)
        except subprocess.TimeoutExpired:
            child.kill()
            child.wait()


def run(program, x, y, width, height, complete_spot=None):
    x11 = load_x11()
    x11.XSetErrorHandler(ERROR_HANDLER)
    display = x11.XOpenDisplay(None)
    if not display:
        raise RuntimeError("cannot open the display")
    root = x11.XDefaultRootWindow(display)
    x11.XSelectInput(display, root, SUBSTRUCTURE_NOTIFY_MASK)
    x11.XSync(display, 0)
    connection = x11.XConnectionNumber(display)

    launched = time.perf_counter()
    child = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = None
        event = XEvent()
        while window is None:
            if time.perf_counter() - launched > WINDOW_LIMIT_S or child.poll() is not None:
                raise RuntimeError("no window of %dx%d from %s" % (width, height, program))
            if not x11.XPending(display):
                select.select([connection], [], [], POLL_S)
                continue
            x11.XNextEvent(display, ctypes.byref(event))
            if event.type == MAP_NOTIFY:
                mapped = time.perf_counter()
                candidate = event.xmap.window
                if window_size(x11, display, candidate) == (width, height):
                    window = candidate

        while True:
            value = pixel(x11, display, window, x, y)
            if value is not None and value != BLACK:
                painted = time.perf_counter()
                processor = processor_ms(child.pid)
                break
            if time.perf_counter() - launched > PAINT_LIMIT_S or child.poll() is not None:
                raise RuntimeError("window of %s never painted" % program)
            time.sleep(POLL_S)

        completed = None
        if complete_spot:
            cx, cy, colour = complete_spot
            while pixel(x11, display, window, cx, cy) != colour:
                if time.perf_counter() - launched > PAINT_LIMIT_S or child.poll() is not None:
                    raise RuntimeError("window of %s never showed its controls" % program)
                time.sleep(POLL_S)
            completed = time.perf_counter()

        time.sleep(max(0.0, painted + RSS_DELAY_S - time.perf_counter()))
        rss = resident_kib(child.pid)
        print("%.1f %.1f %.1f %d %.1f" % ((mapped - launched) * 1000, (painted - launched) * 1000, processor, rss,
                                          (completed - launched) * 1000 if completed else -1), flush=True)
    finally:
        end(child)
        x11.XCloseDisplay(display)


def describe(values, unit, digits):
    return "%*.*f %s (%.*f .. %.*f)" % (7, digits, statistics.median(values), unit, digits, min(values), digits,
                                         max(values))


def report(path):
    runs = {}
    with open(path) as lines:
        for line in lines:
            kind, mapped, painted, processor, rss, completed = line.split()
            completed = float(completed) if float(completed) >= 0 else float(painted)
            runs.setdefault(kind, []).append((float(mapped), float(painted), float(processor), int(rss) / 1024.0,
                                              completed))
    kinds = ["bare", "portena"]
    # For the bare window, its first paint is all there is to show.
    figures = [("launch to map", 0, "ms", 1), ("launch to first paint", 1, "ms", 1),
               ("launch to all controls", 4, "ms", 1), ("processor until paint", 2, "ms", 1),
               ("VmRSS 3 s after paint", 3, "MiB", 1)]
    count = min(len(runs.get(kind, [])) for kind in kinds)
    print("median (range) over %d fresh Xvfb servers per program; the machine is shared, so expect noise" % count)
    print("%-24s %-30s %-30s %s" % ("", "bare Qt window", "portena", "portena / bare"))
    for name, field, unit, digits in figures:
        columns = [[run[field] for run in runs[kind]] for kind in kinds]
        ratio = statistics.median(columns[1]) / statistics.median(columns[0])
        print("%-24s %-30s %-30s %.2f" % (name, describe(columns[0], unit, digits), describe(columns[1], unit, digits),
                                          ratio))


def main(argv):
    if len(argv) in (7, 10) and argv[1] == "run":
        spot = (int(argv[7]), int(argv[8]), int(argv[9], 16)) if len(argv) == 10 else None
        run(argv[2], *map(int, argv[3:7]), complete_spot=spot)
    elif len(argv) == 3 and argv[1] == "report":
        report(argv[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
