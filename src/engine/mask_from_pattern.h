#pragma once
struct State;

// The study area becomes the cells that hold points of pattern 1:
// StudyMask := 1 where PatternGrid layer 0 is above 0, else 0.
void MaskFromPattern1(State& st);
