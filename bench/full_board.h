// The board that the command and screen figures time, and the reads that
// stand beside them as their least work.
#pragma once

#include <map>
#include <string>

namespace af::bench {

// 65535 records at 65535 positions, as makeboard writes it.
inline constexpr int kFullBoardPositions = 65535;

// Writes the full board into `dir` with the generator at `makeboard`;
// aborts the run when it cannot.
void MakeFullBoard(const std::string& makeboard, const std::string& dir);

// The environment that points the program at the board in `dir`, its
// terminal of type `term`.
std::map<std::string, std::string> BoardEnvironment(const std::string& dir, const std::string& term);

// The file read whole into memory with stdio, as a program that keeps it
// does; aborts the run when it cannot, or when the file is empty.
void ReadWholeFile(const char* name);

}  // namespace af::bench
