// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/platform.h"

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>

namespace portena {

// Message boxes, the beep and the end of the program through Qt. The boxes
// carry the program's name as their title, since the drill gives them none.
class QtDialogs final : public Dialogs {
public:
    // `beep` makes the short sound; without one the desktop's beep is used.
    explicit QtDialogs(std::function<void()> beep = {});

    // The window the boxes are modal to; without one, the active window.
    void SetParentWindow(QWidget* window) { parent_ = window; }

    using Dialogs::MessageOk;
    void MessageOk(const QString& text, const MessageContext& context) override;
    bool AskYesNo(const QString& text) override;
    // The box shows after a moment, so that a wait that ends at once shows
    // nothing; it has no button and cannot be closed.
    bool WaitWhile(const QString& text, std::chrono::seconds bound, const std::function<bool()>& pending) override;
    void Beep() override;
    void Quit() override;

    // A CR (alone or before LF) breaks the line.
    static QString BoxText(const QString& text);

private:
    QWidget* Parent() const;

    std::function<void()> beep_;
    QPointer<QWidget> parent_;
};

} // namespace portena
