// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Record folders made from a seed: a class or a school at work over a year,
// each pupil's Starts in files as the drill writes them, and on request
// every kind of damage a real folder can hold.

#include <QDate>
#include <QString>
#include <QStringList>

namespace portena::testing {

struct FolderShape {
    int classes = 1;
    int pupilsPerClass = 35;
    int filesPerPupil = 200;
    int setsPerFile = 3;
    int questionsPerSet = 10;
    QDate firstDay = QDate(2005, 4, 8);
    int days = 365;           // the files of a pupil are spread over these
    // Broken lines and files, names that CP932 writes in two ways, files of
    // one pupil in the same minute, backup files, sets past midnight...
    bool damaged = false;
};

struct MadeFolder {
    bool written = false;
    qint64 files = 0;
    qint64 lines = 0;
    qint64 bytes = 0;
};

// Writes the folder (created when missing); the same shape and seed always
// give the same files.
MadeFolder WriteRecordFolder(const QString& folder, const FolderShape& shape, quint32 seed);

// The names the pupils of a damaged folder may have.
QStringList DamagedFolderNames();

} // namespace portena::testing
