// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "drill/controls.h"

#include "state/seat_state.h"

namespace portena {

// A value outside the enum gives an empty array name, and so a control name such as "(0)".
const char* ArrayName(SeatControl control)
{
    switch (control) {
    case SeatControl::Text1: return "Text1";
    case SeatControl::Text2: return "Text2";
    case SeatControl::Text3: return "Text3";
    case SeatControl::Label2: return "Label2";
    case SeatControl::Label4: return "Label4";
    case SeatControl::Label5: return "Label5";
    case SeatControl::Picture5: return "Picture5";
    case SeatControl::Picture6: return "Picture6";
    case SeatControl::Picture7: return "Picture7";
    case SeatControl::Picture8: return "Picture8";
    case SeatControl::Picture9: return "Picture9";
    case SeatControl::Option1: return "Option1";
    case SeatControl::Option2: return "Option2";
    case SeatControl::Option3: return "Option3";
    case SeatControl::Command5: return "Command5";
    }
    return "";
}

QString ControlName(const char* array, int index)
{
    // The index is printed as given, with no range check.
    return QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(index);
}

QString ControlName(SeatControl control, int index)
{
    return ControlName(ArrayName(control), index);
}

// Each of the 15 arrays in AllSeatControls is tried with every index below SeatCount, building
// each name in turn; the first equal name ends the search.
bool IsSeatControlName(const QString& name)
{
    for (const SeatControl control : AllSeatControls) {
        for (int index = 0; index < SeatCount; ++index) {
            if (name == ControlName(control, index))
                return true;
        }
    }
    return false;
}

} // namespace portena
