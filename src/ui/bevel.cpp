#include "ui/bevel.h"

namespace portena {

QPalette BevelPalette(const QPalette& control)
{
    QPalette bevel(control);
    bevel.setColor(QPalette::Light, QColor(255, 255, 255));
    bevel.setColor(QPalette::Midlight, QColor(223, 223, 223));
    bevel.setColor(QPalette::Dark, QColor(128, 128, 128));
    bevel.setColor(QPalette::Shadow, QColor(0, 0, 0));
    return bevel;
}

} // namespace portena
