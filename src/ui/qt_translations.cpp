// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace portena {

namespace {
// The catalogue of Qt's base modules covers Widgets, Gui and Print Support;
// Qt's umbrella catalogue would load QML's and Multimedia's besides, which
// the program never shows.
const QString QtCatalogue = QStringLiteral("qtbase");
const QString CatalogueSeparator = QStringLiteral("_");
} // namespace

bool LoadQtJapanese()
{
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    auto* translator = new QTranslator(QCoreApplication::instance());
    const bool loaded = translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QtCatalogue, CatalogueSeparator,
                                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(translator);
    if (!loaded)
        delete translator;
    return loaded;
}

} // namespace portena
