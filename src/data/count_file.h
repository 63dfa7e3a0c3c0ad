#pragma once
// Count files (".rep", ".rlb"): the raw ring or circle sums of every
// evaluation of a run, read whole.
//
// Line 1: rmax, the number of simulations, the counts of pattern 1 and 2, the
// study area, the method tag ("V-B" or "Ripley") and a comment after "*".
// Then per evaluation s (0 = observed data) and class r = 0..rmax one row
// "s r area count1 count2". A run that was stopped leaves fewer blocks than
// line 1 announces; a file that ends inside a block or whose rows are out of
// order is refused.
#include <cstdint>
#include <string>
#include <vector>

struct CountFileData {
    std::string name;
    int radMax = 0;
    int simulations = 0;  // as line 1 announces
    double count1 = 0, count2 = 0, area = 0;
    std::string method;  // the last word before the "*" of line 1
    struct Row {
        std::int64_t area = 0, count1 = 0, count2 = 0;
    };
    std::vector<std::vector<Row>> blocks;  // [s][r], the blocks the file holds
    int Blocks() const { return static_cast<int>(blocks.size()); }
};

// Raises FileError naming the line for a file that is not a count file.
CountFileData ReadCountFileData(const std::string& fileName);

// Line 1 of a count file as the writers write it ("labelled": the comment of
// random-labelling files).
std::string CountFileHeader(int radMax, int simulations, double count1, double count2, double area,
                            const std::string& method, bool labelled);
// One row of a count file.
std::string CountFileRow(int s, int r, std::int64_t area, std::int64_t count1, std::int64_t count2);
