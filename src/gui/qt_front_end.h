#pragma once
// Starts the program with its Qt window; returns the exit code.
int RunTessavo(int argc, char** argv);
