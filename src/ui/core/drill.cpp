/*
 * Drill is constructed from a platform, a board and the controls it changes; Form1 passes its own
 * board and itself as the controls, and calls each click handler with the index of the clicked
 * control.
 */
#include "ui/core/drill.h"

namespace portena {

Drill::Drill(Platform platform, Board& board, Controls& controls)
    : platform_(platform), board_(board), controls_(controls)
{
}

void Drill::Load() {}
void Drill::Command19_Click(int) {}
void Drill::LevelButton_Click(int, int) {}
void Drill::Command18_Click(int) {}
void Drill::Command2_Click(int) {}
void Drill::Command10_Click(int) {}
void Drill::Command20_Click() {}
void Drill::Command8_Click(int) {}
void Drill::Command5_Click(int) {}
void Drill::Command6_Click(int) {}
void Drill::Command7_Click(int) {}
void Drill::Command11_Click(int) {}
void Drill::Command15_Click(int) {}
void Drill::Text1_Click(int) {}
void Drill::Text3_Click(int) {}
void Drill::Picture8_Click(int) {}

} // namespace portena
