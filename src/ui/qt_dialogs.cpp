#include "ui/qt_dialogs.h"

#include <QApplication>
#include <QMessageBox>

namespace portena {

namespace {
const QString BoxTitle = QStringLiteral("ポルテナ");
}

QtDialogs::QtDialogs(std::function<void()> beep) : beep_(std::move(beep))
{
    if (!beep_)
        beep_ = [] { QApplication::beep(); };
}

QString QtDialogs::BoxText(const QString& text)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines;
}

QWidget* QtDialogs::Parent() const
{
    return parent_ ? parent_.data() : QApplication::activeWindow();
}

void QtDialogs::MessageOk(const QString& text, const MessageContext& context)
{
    Q_UNUSED(context);
    QMessageBox box(QMessageBox::NoIcon, BoxTitle, BoxText(text), QMessageBox::Ok, Parent());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtDialogs::AskYesNo(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, BoxTitle, BoxText(text), QMessageBox::Yes | QMessageBox::No, Parent());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void QtDialogs::Beep()
{
    beep_();
}

void QtDialogs::Quit()
{
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

} // namespace portena
