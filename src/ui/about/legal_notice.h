// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The program's version and the notices its licence asks an interactive
// program to show: who holds the copyright, under which licence it is
// passed on, that there is no warranty and where the licence can be read.
// The command line and the バージョン情報 dialog tell the same.

#include <QString>

namespace portena {

inline const QString ProgramTitle = QStringLiteral("ポルテナ");
inline const QString CopyrightLine = QStringLiteral("Copyright 2026 Portena contributors");
inline const QString LicenceIdentifier = QStringLiteral("GPL-3.0-or-later");
inline const QString LicenceSentence =
    QStringLiteral("このプログラムはフリーソフトウェアで、GNU 一般公衆利用許諾書（GPL）バージョン 3 か、"
                   "それ以降のバージョンの条件のもとで、だれでもコピー、再配布、改変ができます。");
inline const QString NoWarrantySentence =
    QStringLiteral("このプログラムには、法律で認められる範囲で、いっさいの保証がありません。");
// Where Debian keeps the licence's text and the package's copyright file.
inline const QString LicenceTextPath = QStringLiteral("/usr/share/common-licenses/GPL-3");
inline const QString CopyrightFilePath = QStringLiteral("/usr/share/doc/portena/copyright");
inline const QString LicenceUrl = QStringLiteral("https://www.gnu.org/licenses/gpl-3.0.html");

// The version of the build, as project() declares it.
QString ProgramVersion();

// Where the licence's text is, in one sentence.
QString LicenceTextSentence();

// What "portena --version" prints: the version, then the notices, in
// Japanese and in the usual English form.
QString VersionText();

} // namespace portena
