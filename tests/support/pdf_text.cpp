// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pdf_text.h"

#include <QProcess>
#include <QRegularExpression>

namespace portena::testing {

namespace {

// Thirty seconds for each poppler-utils call.
constexpr int ToolMilliseconds = 30000;

} // namespace

QString RunTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    // A timeout, a non-zero exit or a tool that cannot start all give an empty string; QProcess's
    // destructor kills a process that is still running.
    if (!process.waitForFinished(ToolMilliseconds) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

PdfFacts ReadPdf(const QString& path)
{
    PdfFacts facts;
    const QString info = RunTool(QStringLiteral("pdfinfo"), {path});
    // MultilineOption makes ^ and $ match at each line of pdfinfo's output rather than only at its
    // ends.
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption);
    static const QRegularExpression size(QStringLiteral("^Page size:\\s+(.+)$"), QRegularExpression::MultilineOption);
    // When no Pages line is found, the capture is empty and toInt gives 0.
    facts.pages = pages.match(info).captured(1).toInt();
    facts.pageSize = size.match(info).captured(1);
    const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    // pdftotext ends each page with a form feed; SkipEmptyParts drops the empty piece after the
    // last one, along with any page that has no text.
    for (QString page : text.split(QLatin1Char('\f'), Qt::SkipEmptyParts))
        facts.texts << page.replace(blanks, QStringLiteral(" "));
    return facts;
}

QList<PdfWord> PdfWords(const QString& path)
{
    const QString html = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    // One pattern matches both page starts and words, so they come in document order and each word
    // can be credited to the page most recently opened.
    static const QRegularExpression word(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PdfWord> words;
    int page = 0;
    for (const QRegularExpressionMatch& match : word.globalMatch(html)) {
        if (match.captured(0) == QStringLiteral("<page ")) {
            // The count goes up before the first page's words, so pages are numbered from 1.
            ++page;
            continue;
        }
        QString text = match.captured(5);
        // Only these two entities are turned back into characters; any other entity stays as it
        // appears in the output.
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&")).replace(QStringLiteral("&#39;"), QStringLiteral("'"));
        // The box runs from the (xMin, yMin) corner to the (xMax, yMax) corner.
        words.append({QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                             QPointF(match.captured(3).toDouble(), match.captured(4).toDouble())),
                      text, page});
    }
    return words;
}

QStringList PageTexts(const QList<PdfWord>& words)
{
    QStringList pages;
    for (const PdfWord& word : words) {
        // Empty strings pad out pages that have no words, so word.page - 1 is always a valid
        // index; pages after the last word are not added.
        while (pages.size() < word.page)
            pages << QString();
        pages[word.page - 1] += word.text;
    }
    return pages;
}

} // namespace portena::testing
