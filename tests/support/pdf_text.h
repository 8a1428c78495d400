// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The PDFs the program writes, read back with poppler-utils: what a
// teacher's PDF viewer would show, and where.

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace portena::testing {

// A tool's standard output; empty when it failed or took too long.
QString RunTool(const QString& tool, const QStringList& arguments);

struct PdfFacts {
    int pages = 0;
    QString pageSize;    // as pdfinfo says it
    QStringList texts;   // per page, laid out, every run of blanks one blank
};
PdfFacts ReadPdf(const QString& path);

struct PdfWord {
    QRectF box;
    QString text;
    int page = 0;   // from 1
};
// Every word with its box, in the order of the pages.
QList<PdfWord> PdfWords(const QString& path);

// pdftotext breaks Japanese text into words of one script: each page's
// words run together, without blanks.
QStringList PageTexts(const QList<PdfWord>& words);

} // namespace portena::testing
