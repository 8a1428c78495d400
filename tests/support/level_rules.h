// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The rules of a level, checked on a problem drawn for it.

#include "problems/generation.h"
#include "state/levels.h"

#include <QString>

namespace portena::testing {

// The last value a span draws.
int Last(const Span& span);

// Why the problem breaks the level's rule, or nothing when it keeps it.
QString Breaks(const LevelRule& rule, const Problem& problem);

} // namespace portena::testing
