// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What may stand where a file is to be written: links, FIFOs, sockets,
// devices, folders no one may write, disks that are full. Several need
// root; those say so by failing, and the test skips.

#include <QString>
#include <QStringList>

namespace portena::testing {

bool IsRoot();

// What is at a path, without following a link: its kind, a link's target,
// a file's mode and bytes; to tell that nothing changed there.
QString PathState(const QString& path);

// Every name in the folder, hidden ones too, sorted.
QStringList FolderNames(const QString& folder);

bool MakeFifo(const QString& path);
bool MakeSocket(const QString& path);
// A character device as /dev/null is; root only.
bool MakeNullDevice(const QString& path);

// The permission bits of a file, or of nothing (-1 as unsigned).
unsigned ModeOf(const QString& path);

// The permission bits of a file made now by a program that asks for 0666.
unsigned NewFileMode();

// A small tmpfs mounted over a folder while it lives; root only.
class TinyDisk {
public:
    enum class Mode { Writable, ReadOnly };
    TinyDisk(const QString& folder, Mode mode);
    ~TinyDisk();
    TinyDisk(const TinyDisk&) = delete;
    TinyDisk& operator=(const TinyDisk&) = delete;

    bool Mounted() const { return mounted_; }
    // Writes a file until the disk has no room left; true when it is full.
    bool Fill() const;

private:
    QString folder_;
    bool mounted_ = false;
};

} // namespace portena::testing
