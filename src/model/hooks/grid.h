#pragma once
// What the running means and the several-variables table read from the window
// (see model/hooks/grid.def).
#include <string>

// The running mean of one data file ("For one map", or one variable of
// "For special file").
struct RunningMeanSettings {
    int rmin = 0, rmax = 0;    // the radii
    bool ring = false;         // rings rather than circles: the files' tag "_R" or "_C"
    bool oneMap = true;        // "For one map": rows with commas, the joined table filled
    std::string minimumCells;  // "min. cells" as typed, read for each radius
};

// A file of several variables: its split and the table that joins the
// running means. Numbers as typed: each is read where the step needs it.
struct SeveralVariablesSettings {
    std::string variables;         // "No. of variables"
    std::string rmin, rmax;        // the radii
    bool ring = false;             // rings rather than circles
    std::string tableName;         // the joined table, without ".dat"
    bool deleteWorkFiles = false;  // "Delete temporal files"
};
