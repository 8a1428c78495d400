#include "platform/drive_paths.h"

#include <QStandardPaths>
#include <QStringList>

namespace portena {

namespace {

constexpr qsizetype DrivePrefixLength = 2;   // "A:"
constexpr qsizetype ColonAt = 1;

bool HasDriveLetter(const QString& path)
{
    if (path.size() < DrivePrefixLength || path.at(ColonAt) != QLatin1Char(':'))
        return false;
    const char16_t letter = path.at(0).unicode();
    return (letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z');
}

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

} // namespace

QString MapDriveFolder(const QString& drivePath, const QString& drivesRoot)
{
    if (!HasDriveLetter(drivePath))
        return {};
    return drivesRoot + QLatin1Char('/') + drivePath.at(0).toUpper();
}

QString MapDrivePath(const QString& drivePath, const QString& drivesRoot)
{
    if (!HasDriveLetter(drivePath))
        return drivePath;

    // ".." stops at the drive's root, as it does on the drive itself, so no
    // folder from the configuration reaches outside the drives root.
    QStringList parts;
    QString part;
    const QString rest = drivePath.mid(DrivePrefixLength) + QLatin1Char('\\');
    for (const QChar c : rest) {
        if (!IsSeparator(c)) {
            part += c;
            continue;
        }
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (!part.isEmpty() && part != QLatin1String(".")) {
            parts << part;
        }
        part.clear();
    }

    QString mapped = MapDriveFolder(drivePath, drivesRoot);
    for (const QString& name : parts)
        mapped += QLatin1Char('/') + name;
    if (drivePath.size() > DrivePrefixLength && IsSeparator(drivePath.back()))
        mapped += QLatin1Char('/');
    return mapped;
}

QString DefaultDrivesRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/ポルテナ/drives");
}

} // namespace portena
