// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/form1.h"

#include "ui/backing_store_warmup.h"
#include "ui/board_widget.h"
#include "ui/layout_builder.h"
#include "ui/layout_table.h"
#include "state/levels.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QSvgRenderer>
#include <QTimer>

// The pictures live in the widget library, a static library, whose
// resources must be registered by hand. Outside any namespace, as the macro
// needs.
static void RegisterResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace portena {

namespace {

const QString Caption = QStringLiteral("ポルテナ　 Ver1.1.1");

// No minimize or maximize box: title, system menu and close only.
constexpr Qt::WindowFlags WindowStyle = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                        Qt::MSWindowsFixedSizeDialogHint;

struct IconFile {
    const char* resource;
    int size;
};
constexpr IconFile IconFiles[] = {{":/icons/computer-16.svg", 16}, {":/icons/computer-32.svg", 32}};

struct ButtonClicks {
    const char* array;
    int count;
    void (Drill::*handler)(int);
};
constexpr ButtonClicks ButtonHandlers[] = {
    {"Command19", SeatCount, &Drill::Command19_Click},
    {"Command18", SeatCount, &Drill::Command18_Click},
    {"Command2", SeatCount, &Drill::Command2_Click},
    {"Command10", SeatCount, &Drill::Command10_Click},
    {"Command8", 1, &Drill::Command8_Click},
    {"Command5", SeatCount, &Drill::Command5_Click},
    {"Command6", DigitKeyCount, &Drill::Command6_Click},
    {"Command7", SeatCount, &Drill::Command7_Click},
    {"Command11", SeatCount, &Drill::Command11_Click},
    {"Command15", SeatCount, &Drill::Command15_Click},
};

// How long a window shown with its empty board waits for its first paint
// before it creates its controls anyway.
constexpr std::chrono::milliseconds FirstPaintWait{250};
// A seat waits for its line no longer than this after the share answered.
constexpr std::chrono::milliseconds WaitingLook{250};

constexpr const char* SeatPages[] = {"Picture5", "Picture7", "Picture8", "Picture9"};

// Drawn here at its two sizes rather than handed over as SVG files, which
// would load an icon engine plugin at start-up and send the window system
// half a dozen sizes drawn from one of the two pictures.
QIcon WindowIcon()
{
    QIcon icon;
    for (const IconFile& file : IconFiles) {
        const QString resource = QLatin1String(file.resource);
        if (!QFile::exists(resource))
            continue;
        QSvgRenderer renderer(resource);
        if (!renderer.isValid())
            continue;
        QPixmap pixmap(file.size, file.size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

Form1::Form1(Platform platform, Construction construction)
    : QWidget(nullptr, WindowStyle), drill_(platform, board_, *this)
{
    static const bool resourcesRegistered = (RegisterResources(), true);
    Q_UNUSED(resourcesRegistered);
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Caption);

    QPalette background = palette();
    background.setColor(backgroundRole(), QColor(LightGreen.r, LightGreen.g, LightGreen.b));
    setPalette(background);
    setAutoFillBackground(true);
    setFont(MakeFont(WindowFont.face, WindowFont.pixelHeight, WindowFont.bold));
    // The outer size as long as no frame is known, and for good without a
    // window manager.
    setFixedSize(OuterWidth, OuterHeight);
    boardFirst_ = construction == Construction::BoardFirst;
    if (!boardFirst_)
        CreateControls();
}

void Form1::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    // The empty board comes once the window is mapped: a child shown with
    // the window would make the first show set up accessibility before the
    // window goes to the screen.
    if (!visible || !boardFirst_ || boardWidget_ || emptyBoard_)
        return;
    backingStoreWarmUp_ = std::make_unique<BackingStoreWarmUp>(this);
    // The board's own row, built alone; it has no board to show yet.
    const std::vector<ControlRow> boardRow(MainWindowLayout().begin(), MainWindowLayout().begin() + 1);
    emptyBoard_ = BuildControls(this, boardRow).value(boardRow.front().objectName());
    // A window that is not painted soon (mapped where it cannot be seen)
    // still gets its controls.
    QTimer::singleShot(FirstPaintWait, this, &Form1::QueueControls);
}

void Form1::CreateControls()
{
    if (boardWidget_)
        return;
    backingStoreWarmUp_.reset();
    controls_ = BuildControls(this, MainWindowLayout());
    // Gone once the new board covers it.
    delete emptyBoard_;
    emptyBoard_ = nullptr;
    boardWidget_ = qobject_cast<BoardWidget*>(controls_.value(QStringLiteral("Picture1")));
    Q_ASSERT(boardWidget_);
    boardWidget_->SetBoard(&board_);
    BindControlArrays();
    ConnectHandlers();
    // After the controls: a window already on screen only changes its icon.
    const QIcon icon = WindowIcon();
    if (!icon.isNull())
        setWindowIcon(icon);
}

void Form1::BindControlArrays()
{
    for (auto [array, name] : {std::pair{&Command1, "Command1"}, {&Command2, "Command2"}, {&Command3, "Command3"},
                               {&Command4, "Command4"}, {&Command5, "Command5"}, {&Command7, "Command7"},
                               {&Command9, "Command9"}, {&Command10, "Command10"}, {&Command11, "Command11"},
                               {&Command12, "Command12"}, {&Command13, "Command13"}, {&Command14, "Command14"},
                               {&Command15, "Command15"}, {&Command16, "Command16"}, {&Command18, "Command18"},
                               {&Command19, "Command19"}})
        array->Bind(controls_, name);
    Command6.Bind(controls_, "Command6");
    Command8.Bind(controls_, "Command8");
    for (auto [array, name] : {std::pair{&Text1, "Text1"}, {&Text2, "Text2"}, {&Text3, "Text3"}})
        array->Bind(controls_, name);
    for (auto [array, name] : {std::pair{&Label2, "Label2"}, {&Label3, "Label3"}, {&Label4, "Label4"}})
        array->Bind(controls_, name);
    Label1.Bind(controls_, "Label1");
    Frame1.Bind(controls_, "Frame1");
    for (auto [array, name] : {std::pair{&Option1, "Option1"}, {&Option2, "Option2"}, {&Option3, "Option3"}})
        array->Bind(controls_, name);
    for (auto [array, name] : {std::pair{&Picture5, "Picture5"}, {&Picture6, "Picture6"}, {&Picture7, "Picture7"},
                               {&Picture8, "Picture8"}, {&Picture9, "Picture9"}})
        array->Bind(controls_, name);
    for (auto [array, name] : {std::pair{&Picture2, "Picture2"}, {&Picture3, "Picture3"}, {&Picture4, "Picture4"}})
        array->Bind(controls_, name);
    Picture1 = controls_.value(QStringLiteral("Picture1"));
    Command20 = qobject_cast<QAbstractButton*>(controls_.value(QStringLiteral("Command20")));
}

Form1::~Form1()
{
    backingStoreWarmUp_.reset();
    if (boardWidget_)
        boardWidget_->SetBoard(nullptr);
}

void Form1::Load()
{
    PlaceWindow();
    drill_.Load();
    Move(QStringLiteral("Picture1"), BoardLeft, BoardTop);
    for (int i = 0; i < SeatCount; ++i) {
        for (const char* page : SeatPages)
            Move(ControlName(page, i), PageLeft, PageTop + SeatBandHeight * i);
    }
}

void Form1::PlaceWindow()
{
    placedFrame_ = frameGeometry().size() - size();
    setFixedSize(OuterWidth - placedFrame_.width(), OuterHeight - placedFrame_.height());
    move(0, 0);
}

void Form1::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // A window manager frames the window after it is mapped and moves it
    // into the frame; only then is the frame known. The board keeps its
    // size and place; the margins of the window change.
    if (frameGeometry().size() - size() != placedFrame_)
        PlaceWindow();
}

void Form1::closeEvent(QCloseEvent* event)
{
    // The window manager's close box or close key asks first, as "終わる"
    // does; the program's own end (Quit) closes the window without asking.
    if (!event->spontaneous()) {
        QWidget::closeEvent(event);
        return;
    }
    event->ignore();
    drill_.Command8_Click(0);
}

void Form1::ShowBoardDrawing()
{
    // What a handler drew after its last Refresh shows once it returns, as
    // on a persistent picture box.
    if (boardWidget_)
        boardWidget_->update(boardWidget_->contentsRect());
}

void Form1::showEvent(QShowEvent* event)
{
    // A sharp board on a high-density screen; the drawing keeps its pixels.
    board_.SetDevicePixelRatio(devicePixelRatioF());
    QWidget::showEvent(event);
}

void Form1::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // Queued, so this paint reaches the screen before the controls are made.
    if (emptyBoard_)
        QueueControls();
}

void Form1::QueueControls()
{
    if (controlsQueued_)
        return;
    controlsQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            CreateControls();
            Load();
        },
        Qt::QueuedConnection);
}

void Form1::ConnectHandlers()
{
    for (const ButtonClicks& clicks : ButtonHandlers) {
        for (int index = 0; index < clicks.count; ++index) {
            auto* button = qobject_cast<QAbstractButton*>(Find(ControlName(clicks.array, index)));
            const auto handler = clicks.handler;
            connect(button, &QAbstractButton::clicked, this, [this, handler, index] {
                (drill_.*handler)(index);
                ShowBoardDrawing();
            });
        }
    }
    for (int level = FirstLevel; level <= LastLevel; ++level) {
        for (int index = 0; index < SeatCount; ++index) {
            auto* button = qobject_cast<QAbstractButton*>(Find(ControlName(LevelOf(level).buttonName, index)));
            connect(button, &QAbstractButton::clicked, this,
                    [this, level, index] {
                        drill_.LevelButton_Click(level, index);
                        ShowBoardDrawing();
                    });
        }
    }
    connect(qobject_cast<QAbstractButton*>(Find(QStringLiteral("Command20"))), &QAbstractButton::clicked, this,
            [this] { drill_.Command20_Click(); });
    waitingLook_.setInterval(WaitingLook);
    connect(&waitingLook_, &QTimer::timeout, this, [this] {
        drill_.ResolveWaitingSeats();
        ShowBoardDrawing();
    });
    waitingLook_.start();

    // Text boxes and picture boxes have no clicked signal; their clicks are
    // read from the mouse events.
    for (int index = 0; index < SeatCount; ++index) {
        const std::pair<const char*, ClickTarget> targets[] = {
            {"Text1", {&Drill::Text1_Click, index, false}},
            {"Text3", {&Drill::Text3_Click, index, false}},
            {"Picture8", {&Drill::Picture8_Click, index, true}},
        };
        for (const auto& [array, target] : targets) {
            QWidget* widget = Find(ControlName(array, index));
            clickTargets_.insert(widget, target);
            widget->installEventFilter(this);
        }
    }
}

bool Form1::IsClick(QWidget* target, const ClickTarget& click, QEvent* event)
{
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPoint at = mouse->position().toPoint();
    const bool onTarget = target->rect().contains(at) && !(click.backgroundOnly && target->childAt(at));
    if (event->type() == QEvent::MouseButtonPress) {
        pressed_ = onTarget ? target : nullptr;
        return false;
    }
    const bool clicked = pressed_ == target && onTarget;
    pressed_ = nullptr;
    return clicked;
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(watched, event);
    const auto found = clickTargets_.constFind(watched);
    if (found == clickTargets_.constEnd())
        return QWidget::eventFilter(watched, event);
    const ClickTarget click = found.value();
    if (IsClick(static_cast<QWidget*>(watched), click, event)) {
        (drill_.*click.handler)(click.index);
        ShowBoardDrawing();
    }
    // The widget still sees the event, so the caret goes where it was put.
    return false;
}

QWidget* Form1::Find(const QString& name) const
{
    QWidget* widget = controls_.value(name);
    // A misspelt name must not pass silently: it stops a debug build here.
    Q_ASSERT_X(widget, "Form1::Find", qPrintable(QStringLiteral("no control named %1").arg(name)));
    if (!widget)
        qWarning("Form1: no control named %s", qPrintable(name));
    return widget;
}

QString Form1::Text(const QString& name) const
{
    QWidget* widget = Find(name);
    if (auto* box = qobject_cast<QLineEdit*>(widget))
        return box->text();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* frame = qobject_cast<QGroupBox*>(widget))
        return frame->title();
    return {};
}

void Form1::SetText(const QString& name, const QString& text)
{
    QWidget* widget = Find(name);
    if (auto* box = qobject_cast<QLineEdit*>(widget)) {
        box->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(text);
        label->adjustSize();
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
    } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
        frame->setTitle(text);
    }
}

void Form1::SetBackColor(const QString& name, const QColor& color)
{
    QWidget* widget = Find(name);
    if (!widget)
        return;
    QPalette palette = widget->palette();
    palette.setColor(widget->backgroundRole(), color);
    widget->setPalette(palette);
}

QColor Form1::BackColor(const QString& name) const
{
    const QWidget* widget = Find(name);
    return widget ? widget->palette().color(widget->backgroundRole()) : QColor();
}

void Form1::SetVisible(const QString& name, bool visible)
{
    if (QWidget* widget = Find(name))
        widget->setVisible(visible);
}

bool Form1::IsVisible(const QString& name) const
{
    const QWidget* widget = Find(name);
    return widget && !widget->isHidden();
}

void Form1::Move(const QString& name, int left, int top)
{
    if (QWidget* widget = Find(name))
        PlaceInClientArea(widget, QPoint(left, top));
}

bool Form1::Value(const QString& name) const
{
    const auto* option = qobject_cast<const QRadioButton*>(Find(name));
    return option && option->isChecked();
}

void Form1::SetFocus(const QString& name)
{
    if (QWidget* widget = Find(name))
        widget->setFocus(Qt::OtherFocusReason);
}

} // namespace portena
