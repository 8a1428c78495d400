// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/about/legal_notice.h"

namespace portena {

namespace {

const QString LicenceTextLayout =
    QStringLiteral("ライセンスの全文は %1 に、このプログラムの著作権とライセンスの一覧は %2 にあります（%3 でも読めます）。");
// The seven placeholders are filled in VersionText's argument order. The Japanese sentences take
// %2 to %5, and the last three lines are the English form.
const QString VersionLayout = QStringLiteral(
    "portena %1\n"
    "%2\n"
    "%3\n"
    "%4\n"
    "%5\n"
    "License %6: GNU GPL version 3 or later <%7>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n");

} // namespace

QString ProgramVersion()
{
    return QStringLiteral(PORTENA_VERSION);
}

QString LicenceTextSentence()
{
    return LicenceTextLayout.arg(LicenceTextPath, CopyrightFilePath, LicenceUrl);
}

QString VersionText()
{
    // The single multi-argument arg() fills every placeholder in one pass, so a % inside a notice
    // is never read as a placeholder.
    return VersionLayout.arg(ProgramVersion(), CopyrightLine, LicenceSentence, NoWarrantySentence,
                             LicenceTextSentence(), LicenceIdentifier, LicenceUrl);
}

} // namespace portena
