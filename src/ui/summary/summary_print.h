#pragma once

// The summary on paper: the class table first, then one page per pupil
// with the pupil's levels, chart and problems.

#include "records/class_summary.h"

class QPagedPaintDevice;

namespace portena {

// False when the device cannot be painted on.
bool PrintSummary(QPagedPaintDevice& device, const ClassSummary& summary, const QString& folderLabel);

} // namespace portena
