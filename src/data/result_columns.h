#pragma once
// The columns of the table of a result file (".res"), written and read by
// one table. After the distance and its two marks a row holds, column by
// column, a value in `width` characters with `decimals` decimals and `gap`
// after it; the column-header line, " Scale r r" and the columns' texts of
// the method, names them. The header and the rows choose their columns each
// by a condition of their own: the header of a bivariate double-cluster run
// names the univariate triple of pattern 2 alone, the ring method's header
// names the g columns also when the rows have none, and the files keep that.
// The null model "subsample" has a header line of its own per pair.
#include <span>
#include <string>

struct State;

// What decides the columns.
struct ResultLayout {
    bool ripley = false, ring = false;    // the method "Ripley" (circle) or "V-B" (ring)
    bool correlation = false;             // analysis mode "corr"
    bool subsample = false;               // null model "subsample"
    bool doubleCluster = false;           // null model "cluster22"
    bool bivariateDoubleCluster = false;  // "cluster22" in its bivariate stage
    bool joinedPlots = false;             // replicates combined: their minima and maxima
    bool transformed = false;             // BiasScale > 0: the transformed L curves
    bool pattern1 = false, pattern2 = false;  // patterns with points
};
ResultLayout ResultLayoutOf(const State& st);

// The value of a column at a distance r: the observed curves, their
// envelopes (E1, E2 of the first, E3, E4 of the second), the transformed
// curves, the replicates' minima and maxima, and the ring method's g curves
// (the first triple times StudyArea / CountPattern1, the second times
// StudyArea / CountPattern2).
enum class ResultValue {
    None,  // a header text without a column in the rows
    Uni, E1, E2, Bi, E3, E4,
    Trans11, Trans12,
    Min11, Max11, Min12, Max12,
    G11, GE1, GE2, G12, GE3, GE4,
};

struct ResultColumn {
    const char* ripleyHeader;  // the text on the header line of the circle method
    const char* ringHeader;    // and of the ring method
    int width, decimals;
    const char* gap;           // written after the value
    ResultValue value;
    bool (*inHeader)(const ResultLayout&);
    bool (*inRows)(const ResultLayout&);
};

// The columns in the order of the file.
std::span<const ResultColumn> ResultColumns();

// The start of every column-header line.
inline constexpr const char* kColumnHeaderStart = " Scale r r";

// The column-header line of the table with its line end ("" without a method).
std::string ResultHeaderLine(const ResultLayout& layout);
// The value of `column` at distance r; without evaluated simulations
// (`tested` false) the envelopes are 0.
double ResultValueAt(const State& st, ResultValue value, int r, bool tested);
// True for the header line of a bivariate double-cluster run.
bool IsBivariateDoubleClusterHeader(const std::string& line);

// The header line of the null model "subsample" for each pair of curves
// (the circle method's names; the ring method writes g for L), and the pair's
// button, found by the reader from the fourth label at column 48.
struct PairColumns {
    const char* pair;
    const char* line;
    const char* button;
};
std::span<const PairColumns> PairLines();
// The fourth label of a pair line, at column 48 (seven characters, blanks trimmed).
std::string PairLabel(const std::string& line);
