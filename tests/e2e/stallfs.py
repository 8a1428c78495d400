# SPDX-FileCopyrightText: 2026 Portena contributors
# SPDX-License-Identifier: GPL-3.0-or-later

"""A tiny FUSE file system over a folder whose writes hang while a switch
file exists, as a network share that stops answering: every write and
fsync waits until the switch is gone, while listing and reading go on.

    python3 stallfs.py BACKING MOUNTPOINT SWITCH
"""

import errno
import os
import sys
import time

try:
    from fusepy import FUSE, FuseOSError, Operations   # Debian's python3-fusepy
except ImportError:
    from fuse import FUSE, FuseOSError, Operations

POLL = 0.05


class StallFS(Operations):
    def __init__(self, backing, switch):
        self.backing = backing
        self.switch = switch

    def _path(self, path):
        return os.path.join(self.backing, path.lstrip("/"))

    def _hold(self):
        while os.path.exists(self.switch):
            time.sleep(POLL)

    def access(self, path, mode):
        if not os.access(self._path(path), mode):
            raise FuseOSError(errno.EACCES)

    def getattr(self, path, fh=None):
        st = os.lstat(self._path(path))
        return {key: getattr(st, key) for key in (
            "st_atime", "st_ctime", "st_gid", "st_mode", "st_mtime", "st_nlink", "st_size", "st_uid")}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._path(path))

    def mkdir(self, path, mode):
        os.mkdir(self._path(path), mode)

    def unlink(self, path):
        os.unlink(self._path(path))

    def chmod(self, path, mode):
        os.chmod(self._path(path), mode)

    def chown(self, path, uid, gid):
        os.chown(self._path(path), uid, gid)

    def utimens(self, path, times=None):
        os.utime(self._path(path), times)

    def statfs(self, path):
        st = os.statvfs(self._path(path))
        return {key: getattr(st, key) for key in (
            "f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree", "f_files", "f_flag",
            "f_frsize", "f_namemax")}

    def open(self, path, flags):
        return os.open(self._path(path), flags & ~os.O_NOFOLLOW)

    def create(self, path, mode, fi=None):
        return os.open(self._path(path), os.O_WRONLY | os.O_CREAT | os.O_APPEND, mode)

    def read(self, path, size, offset, fh):
        return os.pread(fh, size, offset)

    def write(self, path, data, offset, fh):
        self._hold()
        return os.write(fh, data)

    def truncate(self, path, length, fh=None):
        self._hold()
        os.truncate(self._path(path), length)

    def fsync(self, path, datasync, fh):
        self._hold()
        os.fsync(fh)

    def flush(self, path, fh):
        return 0

    def release(self, path, fh):
        os.close(fh)


if __name__ == "__main__":
    backing, mountpoint, switch = sys.argv[1:4]
    FUSE(StallFS(backing, switch), mountpoint, foreground=True, nothreads=False, default_permissions=True)
