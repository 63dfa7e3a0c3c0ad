#pragma once
struct State;

// The observed grids saved to fixed files in the working directory and read
// back whenever an action needs them after a null model overwrote them.
// A writer that fails removes every file of its set, so that no later step
// reads a stale file; the FileError then ends the action.
void WriteGridTempFiles(State& st);
void WriteCountTempFiles(State& st);
void WriteCellDataTempFiles(State& st);
void ReadPatternTempFiles(State& st);
void ReadPattern1TempFile(State& st);
void ReadCellDataTempFiles(State& st);
