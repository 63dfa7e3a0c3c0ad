/*
 * Defines a WriteResultFile that returns at once, leaving the state unchanged.
 */
#include "runs/result_file.h"

#include "state/state.h"

void WriteResultFile(State&, int) {}
