// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/qt_dialogs.h"

#include "board/fonts.h"
#include "drill/controls.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace portena {

namespace {

const QString BoxTitle = QStringLiteral("ポルテナ");

// The program's Gothic face, at about the size of the window's captions
// rather than the desktop's small system font.
constexpr Face MessageFace = Face::Gothic;
constexpr int MessagePixelHeight = 24;

// How often a wait looks again, and when its box shows.
constexpr std::chrono::milliseconds WaitLook{50};
constexpr std::chrono::milliseconds WaitBoxAfter{300};

// A message box that, once sized, stands over its seat's row: centred
// across the window and, down, on the row.
class MessageBox final : public QMessageBox {
public:
    MessageBox(const QString& text, StandardButtons buttons, QWidget* parent, int seat = 0)
        : QMessageBox(NoIcon, BoxTitle, QtDialogs::BoxText(text), buttons, parent), seat_(seat)
    {
        setTextFormat(Qt::PlainText);
        setFont(MakeFont(MessageFace, MessagePixelHeight, false));
        KeepLinesWhole(parent ? parent->window() : nullptr);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        if (!event->spontaneous())
            PlaceOverSeat();
    }

private:
    // Each line of the message stays one line as far as the window (or the
    // screen) is wide: past about 500 px the box would break a Japanese
    // line at any character, "フロッピーディス" and "ク".
    void KeepLinesWhole(const QWidget* window)
    {
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (!label)
            return;
        const QFontMetrics metrics(font());
        int widest = 0;
        for (const QString& line : text().split(QLatin1Char('\n')))
            widest = qMax(widest, metrics.horizontalAdvance(line));
        const int room = window ? window->width() : screen()->availableGeometry().width();
        label->setMinimumWidth(qMin(widest, room));
    }

    void PlaceOverSeat()
    {
        QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
        if (!window || seat_ < 1)
            return;
        const QWidget* row = window->findChild<QWidget*>(ControlName(SeatControl::Picture5, seat_ - 1));
        if (!row)
            return;
        const QPoint rowCentre = row->mapTo(window, row->rect().center());
        const QPoint centre = window->mapToGlobal(QPoint(window->width() / 2, rowCentre.y()));
        // Until it is on screen the box has no frame of its own; the
        // window's frame is the best guess for it.
        QRect box = frameGeometry();
        if (box.size() == size())
            box.setSize(size() + (window->frameGeometry().size() - window->size()));
        box.moveCenter(centre);
        if (const QScreen* screen = window->screen()) {
            const QRect available = screen->availableGeometry();
            box.moveBottom(qMin(box.bottom(), available.bottom()));
            box.moveTop(qMax(box.top(), available.top()));
        }
        move(box.topLeft());
    }

    int seat_;
};

} // namespace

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
    MessageBox box(text, QMessageBox::Ok, Parent(), context.seat);
    // The pupil reads the message; the teacher can open the reason.
    if (!context.detail.isEmpty())
        box.setDetailedText(context.detail);
    box.exec();
}

bool QtDialogs::AskYesNo(const QString& text)
{
    MessageBox box(text, QMessageBox::Yes | QMessageBox::No, Parent());
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

bool QtDialogs::WaitWhile(const QString& text, std::chrono::seconds bound, const std::function<bool()>& pending)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + bound;
    const auto boxText = [&] {
        const std::chrono::duration<double> left = end - Clock::now();
        return text.arg(std::max(0, int(std::ceil(left.count()))));
    };
    MessageBox box(boxText(), QMessageBox::NoButton, Parent());
    // No OK button is added: the wait ends only on its own.
    box.setStandardButtons(QMessageBox::NoButton);
    box.setWindowModality(Qt::ApplicationModal);

    bool ended = !pending();
    QEventLoop loop;
    QTimer look;
    look.setInterval(WaitLook);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        ended = !pending();
        if (ended || Clock::now() >= end) {
            loop.quit();
            return;
        }
        const QString shown = BoxText(boxText());
        if (box.text() != shown)
            box.setText(shown);
        if (!box.isVisible() && Clock::now() - start >= WaitBoxAfter)
            box.show();
    });
    if (!ended) {
        look.start();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return ended;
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
