/*
 * Holds the program's help texts in a fixed table and hands one out by its page number. A caller
 * passes a number from 1 to 27 to HelpPageText, which checks it, turns it into a table index and
 * returns a pointer to the text. The table is constant and private to this source, so the function
 * is the only way to it: there is no state to set up, no order of calls to keep and no memory to
 * free. The texts explain to the user the data forms, the methods with their settings, and the
 * null models.
 */
#include "model/help_window.h"

namespace {

// The place of an entry is its page number less one; the numbers in the comments are for readers
// alone. Inserting or removing an entry in the middle renumbers the pages after it, and callers
// would then show the wrong text, so a new page belongs at the end. The commas matter as much,
// because adjacent string literals join. Without the comma after page 4, pages 4 and 5 would
// become one text, page 6 would answer to number 5, and the last slot would silently hold a null
// pointer.
const char* const kPages[27] = {
    // 1
    "Data given as list in grid\n"
    "\n"
    "Each line of the data file names one cell of the grid and the number of "
    "points of pattern 1 and pattern 2 in it. Cells that are not listed hold "
    "no points. Use this form when several plants can share one cell, for "
    "example counts of seedlings per square metre.",
    // 2
    "Data given as matrix map\n"
    "\n"
    "The data file is a map of the study plot: one row of the file per row of "
    "cells, one code number per cell. The code numbers tell which cells hold a "
    "point of pattern 1, which a point of pattern 2, and which lie outside the "
    "study area. A cell holds at most one point.",
    // 3
    "Study area\n"
    "\n"
    "Choose \"Analyze all data in rectangle\" when the whole rectangle of the "
    "map was surveyed. Choose \"Irregularly shaped study region\" when parts "
    "of it were not: those cells are left out of the analysis and the null "
    "models place points only inside the study region. With cell permutation "
    "the contents of the cells are shuffled within the region.",
    // 4
    "Rings for the running mean\n"
    "\n"
    "The running mean of a cell is the mean of the variable over the cells of "
    "a ring around it. The ring starts at the smallest and ends at the "
    "largest radius you give. A ring shows how a value changes at a given "
    "distance from each cell.",
    // 5
    "Circles for the running mean\n"
    "\n"
    "The running mean of a cell is the mean of the variable over all cells "
    "within a circle around it. Large circles smooth the map more than small "
    "ones; the map then shows broad trends instead of local detail.",
    // 6
    "Saving a map in ArcView ASCII form\n"
    "\n"
    "The map is written as an ArcView ASCII grid (*.asc): a short header with "
    "the number of columns and rows, the position of the lower left corner, "
    "the cell size and the value that marks cells without data, followed by "
    "one line of values per row of cells. A GIS program can read the file "
    "directly and lay the map over other layers of your site.",
    // 7
    "Spatial autocorrelation\n"
    "\n"
    "Measures how similar the values of a variable are in cells at a given "
    "distance from each other. Positive values mean that nearby cells tend to "
    "have similar values, negative values that they tend to differ. With two "
    "variables the cross-correlation is computed as well.",
    // 8
    "Ring method (O-ring statistic)\n"
    "\n"
    "Counts the points of a pattern in rings of the given width around each "
    "point. The O-ring statistic O(r) is the mean density of points at "
    "distance r from a typical point; the pair-correlation function g(r) is "
    "the same value divided by the overall density. Rings show at which "
    "distances points attract or avoid each other.",
    // 9
    "Circle method (Ripley's K)\n"
    "\n"
    "Counts the points of a pattern within circles of radius r around each "
    "point. Ripley's K(r) and its transformation L(r) add up everything "
    "closer than r, so they carry the effects of small distances on to large "
    "ones. Use them to ask whether points are clustered or regular up to a "
    "given distance.",
    // 10
    "Point-pattern analysis with rings\n"
    "\n"
    "Analyses one pattern alone or two patterns against each other with the "
    "O-ring statistic and the pair-correlation function. Tick \"Calculate "
    "confidence limits\" to compare the observed curve with simulations of a "
    "null model; where the curve leaves the envelope, the data differ from "
    "the null model at that distance.",
    // 11
    "Point-pattern analysis with circles\n"
    "\n"
    "Analyses one pattern alone or two patterns against each other with "
    "Ripley's K-function and the L-function. Tick \"Calculate confidence "
    "limits\" to compare the observed curve with simulations of a null model; "
    "where the curve leaves the envelope, the data differ from the null "
    "model.",
    // 12
    "Radius of the homogeneity test\n"
    "\n"
    "The test moves a circle of radius R over the map and counts the points "
    "inside it. Choose R large enough to hold several points on average, and "
    "small compared with the size of the plot. The same radius is used to "
    "estimate the intensity for a heterogeneous Poisson null model.",
    // 13
    "Homogeneity test\n"
    "\n"
    "Tests whether the points are spread with the same intensity over the "
    "whole study area. The counts of points in a moving circle are compared "
    "with what a homogeneous Poisson process would give. Areas with too many "
    "or too few points show where the intensity changes.",
    // 14
    "Settings of the homogeneity test\n"
    "\n"
    "Choose the pattern to test (pattern 1, pattern 2 or both together), the "
    "radius of the moving circle and the confidence level. \"Show "
    "distribution\" opens a chart of the observed counts against the "
    "Poisson distribution. Press \"Calculate Index\" to run the test again "
    "with new settings.",
    // 15
    "Coordinates without grid\n"
    "\n"
    "The data file gives the x and y coordinates of every point. The first "
    "line holds the edges of the study region (xmin, xmax, ymin, ymax) and "
    "the number of lines that follow; each further line holds x, y and the "
    "number of points of pattern 1 and pattern 2 at that place. The program "
    "lays a grid over the points; you choose its cell size.",
    // 16
    "Confidence level of the homogeneity test\n"
    "\n"
    "Counts that a homogeneous Poisson process would give with a probability "
    "below this level are marked as improbable. A level of 0.025 on each side "
    "gives a two-sided test at 5 percent. Smaller levels mark only the most "
    "extreme parts of the map.",
    // 17
    "List or matrix data\n"
    "\n"
    "A list holds one line per cell with its counts of points. A matrix holds "
    "the whole map, one row of cells per line, either as a coded map (*.dat) "
    "or as an ArcView ASCII grid (*.asc). Choose the form of your data file, "
    "then pick the file in the list below.",
    // 18
    "Code numbers of the patterns\n"
    "\n"
    "In a coded matrix map each cell holds a code number. Enter up to four "
    "codes that mark a point of pattern 1 and up to four for pattern 2. Codes "
    "in the mask fields mark cells outside the study area. A code field left "
    "at 0 takes the last other code of its pattern.",
    // 19
    "Pattern 1 and 2 random\n"
    "\n"
    "Both patterns are placed at random in the study area, as complete "
    "spatial randomness. Use this null model for one pattern alone, or to "
    "ask whether two patterns together are clustered or regular.",
    // 20
    "Pattern 1 fixed, pattern 2 random\n"
    "\n"
    "Pattern 1 stays where it was observed and only pattern 2 is placed at "
    "random. Use this null model to ask whether the points of pattern 2 are "
    "attracted to or repelled by those of pattern 1, for example seedlings "
    "around adult trees.",
    // 21
    "Random labelling\n"
    "\n"
    "All points keep their places, but the labels pattern 1 and pattern 2 are "
    "shuffled among them. Use it to ask whether a mark, such as dead or "
    "alive, is assigned at random among fixed positions.",
    // 22
    "Toroidal shift\n"
    "\n"
    "Pattern 2 is shifted as a whole by a random vector, wrapping around the "
    "edges of the plot, while pattern 1 stays fixed. The structure of each "
    "pattern is kept; only their relation to each other is broken.",
    // 23
    "One point per cell or per pattern\n"
    "\n"
    "With one point per cell, the null model never places a point in a cell "
    "that is already taken; use it when a cell can hold only one plant. With "
    "one point per pattern, only points of the same pattern exclude each "
    "other.",
    // 24
    "Heterogeneous Poisson\n"
    "\n"
    "Points are placed at random, but with an intensity that changes over "
    "the plot. The intensity is estimated from the data with a moving circle "
    "or a kernel, or read from a file. Use it to separate small-scale "
    "interactions from large-scale habitat effects.",
    // 25
    "Saving maps\n"
    "\n"
    "Writes the map shown as a list (*.dat), a matrix map (*.dat) or an "
    "ArcView grid (*.asc) under the name you give. Choose real or integer "
    "values, and whether empty cells are written too.",
    // 26
    "Cell size\n"
    "\n"
    "The points are counted in square cells of this side length, in the units "
    "of your coordinates. The proposed size gives 100 cells along the longer "
    "side of the study region. Smaller cells keep more detail but make the "
    "analysis slower.",
    // 27
    "Combining replicates\n"
    "\n"
    "Several plots of the same community can be pooled into one statistic. "
    "Analyse each plot with \"Combine replicates\" ticked, which saves its "
    "counts, then select the saved files in the replicates panel and press "
    "\"Calculate joined statistic\". At most 99 simulations are allowed per "
    "plot.",
};

}  // namespace

// The result points to a string literal, so it stays valid for the whole run and the caller must
// neither free nor change it. Each page is a title, an empty line and one paragraph without line
// breaks of its own; wrapping that paragraph is left to whatever displays it. Button captions and
// limits quoted in the texts, such as "Calculate Index" or the 99 simulations of page 27, are
// plain prose. Nothing ties them to the controls or checks they describe, so both places have to
// be edited together.
const char* HelpPageText(int page) {
    // Page numbers outside the table give an empty string, not a null pointer, so a caller can use
    // the result as text without a test of its own. Numbers 0 and 28 both end here, as does a
    // negative one. The check must come before the subtraction below: page 0 would otherwise read
    // the element before the table. The 27 repeats the size of the table and has to grow with it.
    // If only the table grew, page 28 would exist but come back empty; if only this limit grew,
    // page 28 would read past the end.
    if (page < 1 || page > 27) return "";
    // Pages count from 1 and the array from 0, so page 1 reads kPages[0] and page 27 reads
    // kPages[26], the last element. After the check above, the index lies between 0 and 26. What
    // is returned is the stored pointer, not a copy, so asking twice for the same page gives the
    // same address.
    return kPages[page - 1];
}
