#pragma once

// The handlers change the windows only through this interface. Controls are
// found by their names, written as the control arrays name them: "Text1(0)",
// "Command6(19)", "Picture8(2)", or "Picture1" for a single control.

#include <QColor>
#include <QString>

namespace portena {

inline QString ControlName(const char* array, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(index);
}

class Controls {
public:
    virtual ~Controls() = default;
    virtual QString Text(const QString& name) const = 0;
    // For a label this is its caption; a label is sized to it.
    virtual void SetText(const QString& name, const QString& text) = 0;
    virtual void SetBackColor(const QString& name, const QColor& color) = 0;
    virtual QColor BackColor(const QString& name) const = 0;
    virtual void SetVisible(const QString& name, bool visible) = 0;
    virtual bool IsVisible(const QString& name) const = 0;
    virtual void Move(const QString& name, int left, int top) = 0;
    // Option button: true when chosen.
    virtual bool Value(const QString& name) const = 0;
    virtual void SetFocus(const QString& name) = 0;
};

} // namespace portena
