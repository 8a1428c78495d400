// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A file the teacher asked for (a CSV, a PDF): written beside its target
// and put in its place whole, so the target is either the old file or the
// whole new one, never half of it, and never anything but a regular file
// of the teacher's. The records are never written this way.

#include "platform/platform.h"
#include "platform/system_calls.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace portena {

// The program's own files, which a file the teacher asks for must never
// replace, nor sit among under their names.
struct KeptFiles {
    QStringList suffixes;   // ".REC", ".dat": an existing file so named is refused anywhere, in any case
    QStringList folders;    // where no new file so named is made (the record and backup folders)
};

class TeacherFile {
public:
    // Checks the target and makes an empty working file beside it. Refused:
    // a symbolic link (never followed), a folder, a device, FIFO or socket,
    // a read-only file, and the kept files. The error's detail names the
    // path and the reason in Japanese.
    static FileResult<TeacherFile> Begin(const QString& path, const KeptFiles& kept);

    TeacherFile(TeacherFile&& other) noexcept;
    TeacherFile& operator=(TeacherFile&&) = delete;
    TeacherFile(const TeacherFile&) = delete;
    TeacherFile& operator=(const TeacherFile&) = delete;
    // The working file goes, unless committed.
    ~TeacherFile();

    const QString& Path() const { return path_; }
    // The working file, for a writer that wants a file name (a printer);
    // whatever it writes there is what Commit puts in place.
    const QString& WorkingPath() const { return workingPath_; }

    FileResult<> Write(const QByteArray& bytes);
    // For a writer that tells no failure of its own (a printer ignores a
    // full disk): the working file holds something and ends with ending.
    FileResult<> CheckEndsWith(const QByteArray& ending) const;
    // Makes the working file durable and renames it over the target,
    // keeping a replaced file's permissions. The target is checked again
    // first: what came in its place meanwhile is refused as at Begin.
    FileResult<> Commit();

private:
    // The target as Begin found it.
    struct Found {
        bool exists = false;
        quint32 mode = 0;
        quint32 owner = 0;
        quint32 group = 0;
        quint64 device = 0;
        quint64 inode = 0;
    };

    TeacherFile(QString path, UniqueFd folder, QByteArray name, Found target);
    FileError Failure(const QString& reason) const;
    FileError SystemFailure(int error) const;
    FileResult<> MakeWorkingFile();
    FileResult<> CheckTargetUnchanged() const;
    void RemoveWorkingFile();

    QString path_;
    QString workingPath_;
    UniqueFd folder_;          // the target's folder, held open
    UniqueFd file_;            // the working file
    QByteArray name_;          // the target's name within folder_
    QByteArray workingName_;
    Found target_;
    bool committed_ = false;
};

// Begin, Write and Commit at once.
FileResult<> WriteTeacherFile(const QString& path, const QByteArray& bytes, const KeptFiles& kept);

} // namespace portena
