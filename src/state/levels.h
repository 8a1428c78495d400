// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Every level of the drill, one row each: how its problems are drawn, the
// button that starts it and what the board tells the pupil. Levels are
// numbered from 1 in the order of the rows; every other part of the program
// reads a level's facts from here.

#include <QStringView>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <limits>

namespace portena {

// How a level draws its remainder after the quotient and the divisor.
enum class RemainderDraw {
    None,       // exact
    Mended,     // never 0, always below the divisor
    Mixed,      // a kind draw, then a remainder from 0 for five kinds of nine
};

struct Span {
    int count;   // draw(count, first) gives first .. first + count - 1
    int first;
};

inline constexpr int Unbounded = std::numeric_limits<int>::max();

// The draws of a level in their order, the dividends it keeps, and how many
// earlier quotients a new one must differ from.
struct LevelRule {
    Span quotient;
    Span divisor;
    RemainderDraw remainder = RemainderDraw::None;
    int minDividend = 0;
    int maxDividend = Unbounded;
    bool noRoundNumbers = false;   // no quotient ending in 0, no dividend a multiple of 100
    int window = 0;
};

// The size the board prints a level's instruction at; a long one is smaller.
enum class InstructionSize { Regular, Small };

struct LevelInfo {
    LevelRule rule;
    const char* buttonName;        // the control array of the level's button
    QStringView buttonCaption;     // its runs of U+0020 and U+3000 are part of it
    QStringView instruction;
    InstructionSize instructionSize = InstructionSize::Regular;
};

inline constexpr QStringView PlainInstruction = u"次の計算をしましょう。";
inline constexpr QStringView RemainderInstruction = u"わりきれない場合は、あまりを出します。";
inline constexpr QStringView MixedInstruction = u"わり切れないときは、あまりを出しましょう。";

inline constexpr auto Levels = std::to_array<LevelInfo>({
    {.rule = {.quotient = {8, 2}, .divisor = {8, 2}, .window = 5},
     .buttonName = "Command1",
     .buttonCaption = u"ﾚﾍﾞﾙ1    　　 ６３÷７",
     .instruction = PlainInstruction},
    {.rule = {.quotient = {89, 10}, .divisor = {8, 2}, .maxDividend = 99, .window = 4},
     .buttonName = "Command3",
     .buttonCaption = u"ﾚﾍﾞﾙ2 　    　３６÷３",
     .instruction = PlainInstruction},
    {.rule = {.quotient = {88, 10}, .divisor = {8, 2}, .minDividend = 100, .window = 27},
     .buttonName = "Command4",
     .buttonCaption = u"ﾚﾍﾞﾙ3  　　 ７３８÷６",
     .instruction = PlainInstruction},
    {.rule = {.quotient = {88, 11}, .divisor = {88, 12}, .maxDividend = 999, .window = 27},
     .buttonName = "Command9",
     .buttonCaption = u"ﾚﾍﾞﾙ4 　　９５２÷３６",
     .instruction = PlainInstruction},
    {.rule = {.quotient = {88, 11}, .divisor = {8, 2}, .remainder = RemainderDraw::Mended, .maxDividend = 99,
              .window = 27},
     .buttonName = "Command12",
     .buttonCaption = u"ﾚﾍﾞﾙ5  ８６÷３　ｱﾏﾘ",
     .instruction = RemainderInstruction},
    {.rule = {.quotient = {88, 11}, .divisor = {80, 11}, .remainder = RemainderDraw::Mended, .maxDividend = 999,
              .window = 27},
     .buttonName = "Command13",
     .buttonCaption = u"ﾚﾍﾞﾙ6 ４３５÷２６ ｱﾏﾘ",
     .instruction = RemainderInstruction},
    {.rule = {.quotient = {988, 11}, .divisor = {8, 2}, .noRoundNumbers = true, .window = 27},
     .buttonName = "Command14",
     .buttonCaption = u"ﾚﾍﾞﾙ7 ２１０÷６ ﾜﾘｷﾙ",
     .instruction = PlainInstruction},
    {.rule = {.quotient = {88, 11}, .divisor = {97, 2}, .remainder = RemainderDraw::Mixed, .maxDividend = 2999,
              .window = 27},
     .buttonName = "Command16",
     .buttonCaption = u"いろいろなわり算",
     .instruction = MixedInstruction,
     .instructionSize = InstructionSize::Small},
});

inline constexpr int LevelCount = int(Levels.size());
inline constexpr int FirstLevel = 1;
inline constexpr int LastLevel = FirstLevel + LevelCount - 1;

// The largest divisor that any level draws.
inline constexpr int LargestDivisor = [] {
    int largest = 0;
    for (const LevelInfo& level : Levels)
        largest = std::max(largest, level.rule.divisor.first + level.rule.divisor.count - 1);
    return largest;
}();

// Above every dividend that any level draws: a quotient times a divisor and
// a remainder below the divisor, or the level's bound where it is lower.
inline constexpr int DividendsBelow = [] {
    int below = 0;
    for (const LevelInfo& level : Levels) {
        const Span& quotient = level.rule.quotient;
        const Span& divisor = level.rule.divisor;
        const int largestDivisor = divisor.first + divisor.count - 1;
        const int drawn = (quotient.first + quotient.count) * largestDivisor;
        below = std::max(below, level.rule.maxDividend == Unbounded ? drawn : std::min(drawn, level.rule.maxDividend + 1));
    }
    return below;
}();

constexpr bool IsLevel(int level)
{
    return level >= FirstLevel && level <= LastLevel;
}

// The row of a level that the program itself chose; a level read from a
// file is checked with IsLevel first. Any other level is a fault of the
// program, not of the pupil.
inline const LevelInfo& LevelOf(int level)
{
    Q_ASSERT_X(IsLevel(level), "LevelOf", "no such level");
    return Levels.at(std::size_t(level - FirstLevel));
}

} // namespace portena
