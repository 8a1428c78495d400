// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

// What the main window shows: colours where a wrong one would be a visible
// fault, the seat pages covering each other in the right order, and clicks
// reaching the handlers. The window is grabbed to PNG files under
// screens/ next to the test, to be looked at.

#include "support/fake_platform.h"
#include "state/levels.h"
#include "ui/bevel.h"
#include "ui/form1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QRadioButton>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSvgRenderer>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

using namespace portena;

namespace {

const QColor LightGreen(192, 255, 192);
const QColor LightYellow(255, 255, 192);
const QColor LightCyan(192, 255, 255);
const QColor LightOrange(255, 224, 192);
const QColor Pink(255, 192, 192);
const QColor Lavender(192, 192, 255);
const QColor White(255, 255, 255);
const QColor ActiveBoxPink(255, 200, 200);
const QColor BevelDark(128, 128, 128);
const QColor BevelMidlight(223, 223, 223);
const QColor Black(0, 0, 0);

struct Fixture {
    testing::FakeClock clock;
    testing::FakeRandom random;
    testing::FailingFiles files;
    testing::FakeDialogs dialogs;
    Form1 form{Platform{clock, random, files, dialogs}};
};

using Step = std::function<void(Fixture&)>;

// A control as drawn at a device pixel ratio, as with QT_SCALE_FACTOR.
QImage RenderAt(QWidget* widget, int ratio)
{
    QImage image(widget->size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::magenta);
    widget->render(&image);
    return image;
}

QString ScreensFolder()
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screens");
    QDir().mkpath(folder);
    return folder;
}

} // namespace

Q_DECLARE_METATYPE(Step)

class tst_Render : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startScreen_data();
    void startScreen();
    void figuresStandOnTheBoard_data();
    void figuresStandOnTheBoard();
    void pagesCoverEachOther_data();
    void pagesCoverEachOther();
    void answerBoxShowsItsBackColor_data();
    void answerBoxShowsItsBackColor();
    void boardDrawingShowsInPlace_data();
    void boardDrawingShowsInPlace();
    void labelGrowsWithItsCaption();
    void clicksReachTheHandlers_data();
    void clicksReachTheHandlers();
    void problemsInAllSeats();
    void controlArraysHoldTheirElements();
    void windowShownFirstEndsTheSame();
    void windowNeverPaintedStillGetsItsControls();
    void windowIsItsOuterSizeAtTheCorner();
    void closeBoxAsksFirst_data();
    void closeBoxAsksFirst();
    void buttonsShowNoFocusFrame();
    void boldCaptionsKeepTheirWeight_data();
    void boldCaptionsKeepTheirWeight();
    void bevelsScaleWithTheLayout_data();
    void bevelsScaleWithTheLayout();
    void keypadAtHigherScaleIsThePadEnlarged_data();
    void keypadAtHigherScaleIsThePadEnlarged();

private:
    QWidget* Control(const QString& name) const;
    // The colour seen at a point of a control's client area.
    QColor SeenAt(const QString& name, const QPoint& point);
    void Click(const QString& name, const QPoint& point = {});
    QImage Grab(const QString& screen = {});

    std::unique_ptr<Fixture> f_;
    QImage grabbed_;
};

// Three pupils start, pick a level each and see their first problem.
void tst_Render::problemsInAllSeats()
{
    const QString names[] = {QStringLiteral("たろう"), QStringLiteral("はなこ"), QStringLiteral("じろう")};
    const int levels[] = {3, 6, 8};
    for (int i = 0; i < SeatCount; ++i) {
        f_->form.SetText(ControlName("Text2", i), names[i]);
        Click(ControlName("Command19", i));
        Click(ControlName(LevelOf(levels[i]).buttonName, i));
    }
    QCoreApplication::processEvents();
    Grab(QStringLiteral("form1-problems"));
    for (int i = 0; i < SeatCount; ++i) {
        const int band = 220 * i;
        QCOMPARE(SeenAt("Picture1", QPoint(740, band + 240)), White);
        QCOMPARE(SeenAt(ControlName("Text1", i), QPoint(64, 6)), ActiveBoxPink);
        QCOMPARE(SeenAt(ControlName("Text3", i), QPoint(64, 6)), White);
        // The level line is drawn in black on the white panel.
        bool ink = false;
        for (int x = 30; x < 200 && !ink; ++x)
            for (int y = band + 75; y < band + 107 && !ink; ++y)
                ink = SeenAt("Picture1", QPoint(x, y)) == QColor(Qt::black);
        QVERIFY2(ink, qPrintable(QStringLiteral("level line of seat %1").arg(i + 1)));
    }
}

void tst_Render::controlArraysHoldTheirElements()
{
    Form1& form = f_->form;
    QCOMPARE(form.Command6[19]->objectName(), QStringLiteral("Command6(19)"));
    QCOMPARE(form.Command6[29]->text(), QStringLiteral("0"));
    QCOMPARE(form.Command6[30], nullptr);
    QCOMPARE(form.Text1[2]->objectName(), QStringLiteral("Text1(2)"));
    QCOMPARE(form.Option2[1]->objectName(), QStringLiteral("Option2(1)"));
    QCOMPARE(form.Label2[0]->objectName(), QStringLiteral("Label2(0)"));
    QCOMPARE(form.Frame1[2]->objectName(), QStringLiteral("Frame1(2)"));
    QCOMPARE(form.Picture9[1]->objectName(), QStringLiteral("Picture9(1)"));
    QCOMPARE(form.Command16[2]->objectName(), QStringLiteral("Command16(2)"));
    QCOMPARE(form.Command8[0]->objectName(), QStringLiteral("Command8(0)"));
    QCOMPARE(form.Label1[0]->objectName(), QStringLiteral("Label1(0)"));
    QCOMPARE(form.Picture4[0]->objectName(), QStringLiteral("Picture4(0)"));
    QCOMPARE(form.Picture1->objectName(), QStringLiteral("Picture1"));
    QCOMPARE(form.Command20->objectName(), QStringLiteral("Command20"));
}

// The program's window shows its empty board first and creates its
// controls once that is painted; it must end up exactly as a window built
// before it is shown.
void tst_Render::windowShownFirstEndsTheSame()
{
    testing::FakeClock clock;
    testing::FakeRandom random;
    testing::FailingFiles files;
    testing::FakeDialogs dialogs;
    Form1 shownFirst(Platform{clock, random, files, dialogs}, Form1::Construction::BoardFirst);
    QVERIFY(!shownFirst.HasControls());
    shownFirst.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shownFirst));
    QTRY_VERIFY(shownFirst.HasControls());
    QCoreApplication::processEvents();

    const QList<QWidget*> controls = f_->form.findChildren<QWidget*>();
    QVERIFY(controls.size() > 100);
    for (const QWidget* control : controls) {
        if (control->objectName().isEmpty())
            continue;   // the widgets' own parts
        const QWidget* twin = shownFirst.control(control->objectName());
        QVERIFY2(twin, qPrintable(control->objectName()));
        QCOMPARE(twin->isHidden(), control->isHidden());
        QCOMPARE(twin->isVisible(), control->isVisible());
        QCOMPARE(twin->geometry(), control->geometry());
    }
    const QImage built = shownFirst.grab().toImage();
    shownFirst.hide();
    QCOMPARE(built, Grab());
}

// A window the window system does not paint, as when it is mapped where
// nobody can see it, still creates its controls and loads, a moment later.
void tst_Render::windowNeverPaintedStillGetsItsControls()
{
    testing::FakeClock clock;
    testing::FakeRandom random;
    testing::FailingFiles files;
    testing::FakeDialogs dialogs;
    Form1 unseen(Platform{clock, random, files, dialogs}, Form1::Construction::BoardFirst);
    struct NoPaint : QObject {
        bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Paint; }
    } noPaint;
    unseen.installEventFilter(&noPaint);
    unseen.show();
    QCoreApplication::processEvents();
    QVERIFY(!unseen.HasControls());
    QTRY_VERIFY_WITH_TIMEOUT(unseen.HasControls(), 900);
    QVERIFY(unseen.control(QStringLiteral("Command19(2)")));
    QVERIFY(unseen.IsVisible(QStringLiteral("Picture8(0)")));
    unseen.removeEventFilter(&noPaint);
}

// Without a window manager there is no frame: the window itself is the
// outer size, and the board keeps its own size and place.
void tst_Render::windowIsItsOuterSizeAtTheCorner()
{
    QCOMPARE(f_->form.frameGeometry(), QRect(0, 0, 1024, 740));
    QCOMPARE(Control("Picture1")->geometry(), QRect(8, 2, 1009, 709));
}

void tst_Render::closeBoxAsksFirst_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("yes ends") << true;
    QTest::newRow("no keeps everything") << false;
}

// The window manager's close box asks the question of "終わる" through the
// drill; the answer decides, and No leaves every seat as it was.
void tst_Render::closeBoxAsksFirst()
{
    QFETCH(bool, answer);
    f_->form.SetText("Text2(0)", QStringLiteral("たろう"));
    Click("Command19(0)");
    f_->dialogs.Answers = {answer};
    // As the window system delivers it: to the window, which passes it on
    // to the widget as a spontaneous close.
    QCloseEvent close;
    QCoreApplication::sendEvent(f_->form.windowHandle(), &close);
    QCOMPARE(f_->dialogs.Questions, QStringList{QuitQuestion});
    QCOMPARE(f_->dialogs.QuitCalls, answer ? 1 : 0);
    // Ending is the drill's Quit; the window itself stays until then.
    QVERIFY(f_->form.isVisible());
    QVERIFY(!f_->form.IsVisible("Picture8(0)"));
    QCOMPARE(f_->form.Text("Text2(0)"), QStringLiteral("たろう"));
    QVERIFY(f_->form.IsVisible("Picture8(1)"));

    // The program's own close, as Quit makes it, does not ask again.
    QVERIFY(f_->form.close());
    QCOMPARE(f_->dialogs.Questions.size(), 1);
}

// Start hides the button that has the focus, which passes to another
// button; none of them draws a focus frame.
void tst_Render::buttonsShowNoFocusFrame()
{
    f_->form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f_->form));
    f_->form.SetText("Text2(0)", QStringLiteral("たろう"));
    Click("Command19(0)");
    auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    QVERIFY2(focused, "the focus is on a button");
    const QImage withFocus = focused->grab().toImage();
    focused->clearFocus();
    QVERIFY(!focused->hasFocus());
    QCOMPARE(withFocus, focused->grab().toImage());
}

void tst_Render::boldCaptionsKeepTheirWeight_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("inset");   // the border left out of the caption's box
    const int bevel = 3;
    QTest::newRow("prompt, label 32 px") << "Label1(0)" << 0;
    QTest::newRow("quit, button 29 px") << "Command8(0)" << bevel;
    QTest::newRow("viewer, button 21 px") << "Command20" << bevel;
    QTest::newRow("level 3, button 29 px") << "Command4(0)" << bevel;
    QTest::newRow("check, button 24 px") << "Command5(0)" << bevel;
    QTest::newRow("menu, Gothic button 21 px") << "Command18(0)" << bevel;
    QTest::newRow("previous answer, button 16 px") << "Command15(0)" << bevel;
    QTest::newRow("erase, button 19 px") << "Command7(0)" << bevel;
    QTest::newRow("remainder, label 27 px") << "Label4(0)" << 0;
    QTest::newRow("question count, frame 24 px") << "Frame1(0)" << 0;
    QTest::newRow("five questions, option 24 px") << "Option1(0)" << 0;
    QTest::newRow("start, button 35 px") << "Command19(0)" << bevel;
    QTest::newRow("name prompt, label 35 px") << "Label3(0)" << 0;
}

// Drawn at a device pixel ratio of 2 (as with QT_SCALE_FACTOR=2), a bold
// caption is as dark as at 1: the same share of its box is ink. Each pixel
// counts by how far it is from the background towards black, so that an
// anti-aliased edge counts by its coverage wherever it falls on the pixels.
void tst_Render::boldCaptionsKeepTheirWeight()
{
    QFETCH(QString, control);
    QFETCH(int, inset);
    QWidget* widget = Control(control);
    QVERIFY(widget->font().bold());
    const QRect box = widget->rect().adjusted(inset, inset, -inset, -inset);
    auto inkShare = [&](qreal ratio) {
        QImage image(widget->size() * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        widget->render(&image);
        const QRect pixels(box.topLeft() * ratio, box.size() * ratio);
        std::map<int, int> grays;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            for (int x = pixels.left(); x <= pixels.right(); ++x)
                ++grays[qGray(image.pixel(x, y))];
        const int background =
            std::max_element(grays.begin(), grays.end(), [](auto a, auto b) { return a.second < b.second; })->first;
        double ink = 0;
        for (const auto& [gray, count] : grays)
            ink += count * std::max(0.0, double(background - gray) / background);
        return ink / (qint64(pixels.width()) * pixels.height());
    };
    const double single = inkShare(1);
    const double doubled = inkShare(2);
    qInfo("%s: ink %.4f at 1x, %.4f at 2x, ratio %.3f", qPrintable(control), single, doubled, doubled / single);
    QVERIFY(single > 0);
    QVERIFY2(qAbs(doubled / single - 1) < 0.05, qPrintable(QString::number(doubled / single)));
}

void tst_Render::bevelsScaleWithTheLayout_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("ratio");
    // The two rings of the bevel from the outside in, on the top and left
    // edges and on the bottom and right edges.
    QTest::addColumn<QColor>("outerTopLeft");
    QTest::addColumn<QColor>("innerTopLeft");
    QTest::addColumn<QColor>("outerBottomRight");
    QTest::addColumn<QColor>("innerBottomRight");
    for (const int ratio : {1, 2, 3}) {
        QTest::addRow("digit key at %dx", ratio)
            << "Command6(0)" << ratio << White << LightGreen << Black << BevelDark;
        QTest::addRow("menu button at %dx", ratio)
            << "Command18(0)" << ratio << White << Lavender << Black << BevelDark;
        QTest::addRow("answer box at %dx", ratio)
            << "Text3(0)" << ratio << BevelDark << Black << White << BevelMidlight;
    }
}

// Each ring of a bevel is one pixel of the layout: at twice the scale, two
// device pixels, so the key's dark right-hand edge still shows beside the
// next key that covers its outer ring.
void tst_Render::bevelsScaleWithTheLayout()
{
    QFETCH(QString, control);
    QFETCH(int, ratio);
    QFETCH(QColor, outerTopLeft);
    QFETCH(QColor, innerTopLeft);
    QFETCH(QColor, outerBottomRight);
    QFETCH(QColor, innerBottomRight);
    QWidget* widget = Control(control);
    widget->show();
    const QImage image = RenderAt(widget, ratio);
    const int middleX = image.width() / 2;
    const int middleY = image.height() / 2;
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    for (int i = 0; i < ratio; ++i) {
        const int inner = ratio + i;
        const auto seen = [&](int x, int y) { return QColor(image.pixel(x, y)); };
        QCOMPARE(seen(i, middleY), outerTopLeft);
        QCOMPARE(seen(inner, middleY), innerTopLeft);
        QCOMPARE(seen(middleX, i), outerTopLeft);
        QCOMPARE(seen(middleX, inner), innerTopLeft);
        QCOMPARE(seen(right - i, middleY), outerBottomRight);
        QCOMPARE(seen(right - inner, middleY), innerBottomRight);
        QCOMPARE(seen(middleX, bottom - i), outerBottomRight);
        QCOMPARE(seen(middleX, bottom - inner), innerBottomRight);
    }
}

void tst_Render::keypadAtHigherScaleIsThePadEnlarged_data()
{
    QTest::addColumn<int>("ratio");
    QTest::newRow("2x") << 2;
    QTest::newRow("3x") << 3;
}

// The keypad drawn at a higher scale is the pad at 1x enlarged, pixel for
// pixel, wherever no caption is drawn: the panel's border, the keys'
// bevels and where neighbouring keys overlap.
void tst_Render::keypadAtHigherScaleIsThePadEnlarged()
{
    QFETCH(int, ratio);
    QWidget* pad = Control("Picture6(0)");
    pad->show();
    const QImage single = RenderAt(pad, 1);
    const QImage scaled = RenderAt(pad, ratio);
    single.save(ScreensFolder() + QStringLiteral("/keypad-1x.png"));
    scaled.save(ScreensFolder() + QStringLiteral("/keypad-%1x.png").arg(ratio));
    // The captions stay clear of their keys' left and right edges by more
    // than this, and of the bevels above and below.
    constexpr int CaptionFree = 6;
    QList<QRect> captions;
    for (const QAbstractButton* key : pad->findChildren<QAbstractButton*>()) {
        if (!key->isHidden())
            captions << QRect(key->mapTo(pad, QPoint(0, 0)), key->size())
                            .adjusted(CaptionFree, BevelWidth, -CaptionFree, -BevelWidth);
    }
    QVERIFY(!captions.isEmpty());
    const auto clearOfCaptions = [&](int x, int y) {
        return std::none_of(captions.begin(), captions.end(), [&](const QRect& c) { return c.contains(x, y); });
    };
    int compared = 0;
    for (int y = 0; y < single.height(); ++y) {
        for (int x = 0; x < single.width(); ++x) {
            if (!clearOfCaptions(x, y))
                continue;
            const QRgb expected = single.pixel(x, y);
            for (int dy = 0; dy < ratio; ++dy)
                for (int dx = 0; dx < ratio; ++dx) {
                    const QRgb seen = scaled.pixel(x * ratio + dx, y * ratio + dy);
                    if (seen != expected)
                        QFAIL(qPrintable(QStringLiteral("at (%1, %2) + (%3, %4): %5, at 1x %6")
                                             .arg(x).arg(y).arg(dx).arg(dy)
                                             .arg(QColor(seen).name(), QColor(expected).name())));
                }
            ++compared;
        }
    }
    QVERIFY(compared > single.width() * CaptionFree);
}

void tst_Render::init()
{
    f_ = std::make_unique<Fixture>();
    f_->form.Load();
    f_->form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f_->form));
    grabbed_ = QImage();
}

void tst_Render::cleanup()
{
    f_.reset();
}

QWidget* tst_Render::Control(const QString& name) const
{
    if (name.isEmpty())
        return &f_->form;
    QWidget* control = f_->form.control(name);
    if (!control)
        qFatal("no control %s", qPrintable(name));
    return control;
}

QImage tst_Render::Grab(const QString& screen)
{
    grabbed_ = f_->form.grab().toImage();
    if (!screen.isEmpty())
        grabbed_.save(ScreensFolder() + QLatin1Char('/') + screen + QStringLiteral(".png"));
    return grabbed_;
}

QColor tst_Render::SeenAt(const QString& name, const QPoint& point)
{
    if (grabbed_.isNull())
        Grab();
    const QWidget* control = Control(name);
    const QPoint at = control->mapTo(&f_->form, control->contentsRect().topLeft() + point);
    return grabbed_.pixelColor(at);
}

void tst_Render::Click(const QString& name, const QPoint& point)
{
    QWidget* control = Control(name);
    QTest::mouseClick(control, Qt::LeftButton, {}, point.isNull() ? control->rect().center() : point);
    grabbed_ = QImage();
}

void tst_Render::startScreen_data()
{
    QTest::addColumn<QString>("control");   // empty: the window
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("expected");

    QTest::newRow("window left of the board") << QString() << QPoint(3, 300) << LightGreen;
    QTest::newRow("window below the board") << QString() << QPoint(500, 712) << LightGreen;
    QTest::newRow("board between the top buttons") << "Picture1" << QPoint(700, 20) << LightYellow;
    QTest::newRow("board between page and girl") << "Picture1" << QPoint(790, 100) << LightYellow;
    QTest::newRow("board right of the children") << "Picture1" << QPoint(995, 600) << LightYellow;
    QTest::newRow("prompt") << "Label1(0)" << QPoint(1, 1) << LightCyan;
    QTest::newRow("viewer button") << "Command20" << QPoint(5, 5) << Pink;
    QTest::newRow("quit button") << "Command8(0)" << QPoint(5, 5) << Pink;
    for (int i = 0; i < SeatCount; ++i) {
        const QByteArray seat = QByteArray::number(i + 1);
        const int off = 220 * i;
        QTest::newRow("name page, seat " + seat) << ControlName("Picture8", i) << QPoint(20, 190) << LightOrange;
        QTest::newRow("name box, seat " + seat) << ControlName("Text2", i) << QPoint(6, 6) << White;
        QTest::newRow("start button, seat " + seat) << ControlName("Command19", i) << QPoint(5, 5) << LightGreen;
        QTest::newRow("options frame, seat " + seat) << ControlName("Frame1", i) << QPoint(130, 120) << LightOrange;
        // The problem area's menu button lies under the name page.
        QTest::newRow("menu button covered, seat " + seat) << "Picture1" << QPoint(750, 230 + off) << LightOrange;
    }
}

void tst_Render::startScreen()
{
    QFETCH(QString, control);
    QFETCH(QPoint, point);
    QFETCH(QColor, expected);
    Grab(QStringLiteral("form1-start"));
    QCOMPARE(SeenAt(control, point), expected);
}

void tst_Render::figuresStandOnTheBoard_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("picture");
    QTest::newRow("girl") << "Picture2(0)" << ":/pictures/girl.svg";
    QTest::newRow("boy") << "Picture3(0)" << ":/pictures/boy.svg";
    QTest::newRow("children") << "Picture4(0)" << ":/pictures/children.svg";
}

// Wherever the picture is transparent the board's light yellow must show,
// not a box of another colour.
void tst_Render::figuresStandOnTheBoard()
{
    QFETCH(QString, control);
    QFETCH(QString, picture);
    QWidget* box = Control(control);
    QImage alpha(box->size(), QImage::Format_ARGB32);
    alpha.fill(Qt::transparent);
    // Without the picture the whole box must show the board's colour.
    if (QFile::exists(picture)) {
        QSvgRenderer renderer(picture);
        QVERIFY(renderer.isValid());
        QPainter painter(&alpha);
        renderer.render(&painter, QRectF(alpha.rect()));
    }
    // Only the part of the box that lies on the board is seen.
    const QRect seen = QRect(QPoint(), box->size()) &
        QRect(box->mapFrom(Control("Picture1"), Control("Picture1")->contentsRect().topLeft()),
              Control("Picture1")->contentsRect().size());
    constexpr int SampleStep = 7;
    int samples = 0;
    for (int y = seen.top(); y <= seen.bottom(); y += SampleStep) {
        for (int x = seen.left(); x <= seen.right(); x += SampleStep) {
            if (qAlpha(alpha.pixel(x, y)) != 0)
                continue;
            ++samples;
            const QColor at = SeenAt(control, QPoint(x, y));
            QVERIFY2(at == LightYellow, qPrintable(QStringLiteral("(%1, %2) shows %3")
                                                       .arg(x).arg(y).arg(at.name())));
        }
    }
    QVERIFY2(samples > 0, "the figure leaves no transparent part");
}

void tst_Render::pagesCoverEachOther_data()
{
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("expected");

    const QStringList problemControls{"Picture6(1)", "Text1(1)", "Text3(1)", "Command5(1)"};
    QTest::newRow("name page hidden: level menu seen")
        << QStringList{"Picture8(1)"} << QStringList() << "Picture5(1)" << QPoint(20, 190) << White;
    QTest::newRow("name page hidden: level button face")
        << QStringList{"Picture8(1)"} << QStringList() << "Command1(1)" << QPoint(5, 5) << LightCyan;
    QTest::newRow("level menu hidden: menu button seen")
        << QStringList{"Picture8(1)", "Picture5(1)"} << QStringList() << "Command18(1)" << QPoint(5, 5)
        << Lavender;
    QTest::newRow("level menu hidden: check button seen")
        << QStringList{"Picture8(1)", "Picture5(1)"} << problemControls << "Command5(1)" << QPoint(5, 5)
        << LightGreen;
    QTest::newRow("level menu back: check button covered")
        << QStringList{"Picture8(1)"} << problemControls << "Picture1" << QPoint(505, 425) << White;
    QTest::newRow("level menu back: keypad covered")
        << QStringList{"Picture8(1)"} << problemControls << "Picture1" << QPoint(40, 425) << White;
    QTest::newRow("level menu back: quotient box covered")
        << QStringList{"Picture8(1)"} << problemControls << "Picture5(1)" << QPoint(700, 190) << White;
}

void tst_Render::pagesCoverEachOther()
{
    QFETCH(QStringList, hidden);
    QFETCH(QStringList, shown);
    QFETCH(QString, control);
    QFETCH(QPoint, point);
    QFETCH(QColor, expected);
    for (const QString& name : hidden)
        f_->form.SetVisible(name, false);
    for (const QString& name : shown)
        f_->form.SetVisible(name, true);
    Grab(QStringLiteral("form1-") + QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("\\W+"), "-"));
    QCOMPARE(SeenAt(control, point), expected);
    // The seats above and below keep their name pages.
    QCOMPARE(SeenAt("Picture8(0)", QPoint(20, 190)), LightOrange);
    QCOMPARE(SeenAt("Picture8(2)", QPoint(20, 190)), LightOrange);
}

void tst_Render::answerBoxShowsItsBackColor_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QColor>("color");
    QTest::newRow("quotient box active") << "Text1(0)" << ActiveBoxPink;
    QTest::newRow("remainder box active") << "Text3(2)" << ActiveBoxPink;
    QTest::newRow("quotient box back to white") << "Text1(1)" << White;
}

void tst_Render::answerBoxShowsItsBackColor()
{
    QFETCH(QString, box);
    QFETCH(QColor, color);
    const int index = box.section(QLatin1Char('('), 1).chopped(1).toInt();
    f_->form.SetVisible(ControlName("Picture8", index), false);
    f_->form.SetVisible(ControlName("Picture5", index), false);
    f_->form.SetVisible(box, true);
    f_->form.SetBackColor(box, ActiveBoxPink);
    f_->form.SetBackColor(box, color);
    QCOMPARE(f_->form.BackColor(box), color);
    QCOMPARE(SeenAt(box, QPoint(64, 6)), color);
}

void tst_Render::boardDrawingShowsInPlace_data()
{
    QTest::addColumn<QPoint>("point");   // in board pixels
    QTest::addColumn<QColor>("expected");
    QTest::newRow("left of the panel") << QPoint(19, 150) << LightYellow;
    QTest::newRow("panel's left edge") << QPoint(20, 150) << White;
    QTest::newRow("panel's right edge") << QPoint(769, 150) << White;
    QTest::newRow("right of the panel") << QPoint(770, 150) << LightYellow;
    QTest::newRow("above the panel") << QPoint(100, 59) << LightYellow;
    QTest::newRow("panel's top edge") << QPoint(100, 60) << White;
}

// Board pixel (x, y) is seen at (x, y) of the board's client area, inside
// its border.
void tst_Render::boardDrawingShowsInPlace()
{
    QFETCH(QPoint, point);
    QFETCH(QColor, expected);
    f_->form.SetVisible("Picture8(0)", false);
    f_->form.SetVisible("Picture5(0)", false);
    Board& board = f_->form.board();
    board.ForeColor = White;
    board.FillColor = White;
    board.FillStyle = Board::Solid;
    board.RoundRect(20, 60, 770, 260, 30, 30);
    board.Refresh();
    QCOMPARE(SeenAt("Picture1", point), expected);
}

void tst_Render::labelGrowsWithItsCaption()
{
    const QString result = QStringLiteral("出題数(10) ○○○○○△△×××");
    f_->form.SetText("Label2(1)", result);
    auto* label = qobject_cast<QLabel*>(Control("Label2(1)"));
    QVERIFY(label);
    QCOMPARE(f_->form.Text("Label2(1)"), result);
    QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(result));
    QVERIFY(label->height() >= label->fontMetrics().height());
}

void tst_Render::clicksReachTheHandlers_data()
{
    QTest::addColumn<Step>("setup");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QPoint>("point");   // null: the centre
    QTest::addColumn<Step>("check");

    const Step none = [](Fixture&) {};
    QTest::newRow("start of seat 2")
        << Step([](Fixture& f) { f.form.SetText("Text2(1)", QStringLiteral("はなこ")); }) << "Command19(1)"
        << QPoint() << Step([](Fixture& f) {
               QVERIFY(!f.form.IsVisible("Picture8(1)"));
               QVERIFY(f.form.IsVisible("Picture8(0)"));
           });
    QTest::newRow("quit asks first") << none << "Command8(0)" << QPoint() << Step([](Fixture& f) {
        QCOMPARE(f.dialogs.Questions, QStringList{QuitQuestion});
        QCOMPARE(f.dialogs.QuitCalls, 0);
    });
    QTest::newRow("name page background focuses the name box")
        << none << "Picture8(2)" << QPoint(20, 190)
        << Step([](Fixture& f) { QVERIFY(f.form.control("Text2(2)")->hasFocus()); });
    QTest::newRow("prompt on the name page is not its background")
        << none << "Label3(2)" << QPoint(5, 5)
        << Step([](Fixture& f) { QVERIFY(!f.form.control("Text2(2)")->hasFocus()); });
    QTest::newRow("remainder box click makes it active")
        << Step([](Fixture& f) {
               for (const char* name : {"Picture8(0)", "Picture5(0)"})
                   f.form.SetVisible(name, false);
               for (const char* name : {"Text1(0)", "Text3(0)"})
                   f.form.SetVisible(name, true);
           })
        << "Text3(0)" << QPoint() << Step([](Fixture& f) {
               QCOMPARE(f.form.drill().State().seat(1).ActiveBox, 1);
               QCOMPARE(f.form.BackColor("Text3(0)"), ActiveBoxPink);
               QCOMPARE(f.form.BackColor("Text1(0)"), White);
           });
    QTest::newRow("level 5 of seat 3")
        << Step([](Fixture& f) {
               f.form.SetText("Text2(2)", QStringLiteral("けんた"));
               f.form.drill().Command19_Click(2);
           })
        << "Command12(2)" << QPoint() << Step([](Fixture& f) {
               QCOMPARE(f.form.drill().State().CurrentSeat, 3);
               QCOMPARE(f.form.drill().State().seat(3).SeatLevel, 5);
               QVERIFY(!f.form.IsVisible("Picture5(2)"));
           });
}

void tst_Render::clicksReachTheHandlers()
{
    QFETCH(Step, setup);
    QFETCH(QString, control);
    QFETCH(QPoint, point);
    QFETCH(Step, check);

    setup(*f_);
    f_->form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f_->form));
    Click(control, point);
    check(*f_);
}

QTEST_MAIN(tst_Render)
#include "tst_render.moc"
