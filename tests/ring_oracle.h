/*
 * Recomputes the ring or circle sums of a State in one pass and leaves the totals, statistics and
 * result curves in that same State. The order matters: first the mask, the copied grids and the
 * point totals, since the thinning draw and the densities divide by these totals; then the focal
 * loop, which fills RingArea and RingCount; last the curves derived from them. The arrays indexed
 * by class, apart from the local ones, must already reach radMax, because only PatternGridCopy is
 * sized here. A call also advances st.Rand, once for each pattern 1 point it visits.
 */
#pragma once
// The counting rules of the ring and circle statistics, transcribed literally:
// one loop over the focal points, one over the partner cells around each, one
// over the classes. Slow and plain on purpose: the fast engine must match it
// bit for bit. The partner window reaches RadMax + |w| + 1 cells to every
// side, wider than any partner that the distance rule admits.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/pascal.h"
#include "state/state.h"

struct OracleOptions {
    bool circle = false;       // "Ripley"
    bool alternative = false;  // alternative circle definition
    bool analyseAll = false;   // "Analyze all data in rectangle"
    // These three flags have an effect only when InhomogeneousMode is on and SimulationIndex is 0;
    // simulated patterns are counted unweighted.
    bool inhom1 = true, inhom2 = false, inhom12 = false;
};

// Evaluates st as the engine does (without window or progress bar) and
// returns, when SimulationIndex is 0, the text of "temp_indO.dat" up to its
// settings block.
inline std::string LiteralRingCircleStatistics(State& st, const OracleOptions& o) {
    const int nx = st.GridNX, ny = st.GridNY, radMax = st.RadMax, w = st.RingWidth;
    const bool observed = st.SimulationIndex == 0;
    std::string file;
    if (observed) {
        file += "x,y,";
        for (int r = 0; r <= radMax; ++r) file += std::string(o.circle ? "K11(" : "O11(") + std::to_string(r) + "),";
        file += "  NNdist11,";
        for (int r = 0; r <= radMax; ++r) file += std::string(o.circle ? "K12(" : "O12(") + std::to_string(r) + "),";
        file += "  NNdist12\n";
    }
    // One more than the grid size because cells are numbered from 1.
    SetLength(st.PatternGridCopy, 2, nx + 1, ny + 1);
    for (std::size_t k = 0; k < st.RingArea.size(); ++k) st.RingArea[k] = 0;
    for (int l = 0; l < 2; ++l)
        for (std::size_t k = 0; k < st.RingCount[l].size(); ++k) st.RingCount[l][k] = 0;
    // Bins 0 to radMax hold the nearest neighbour class, and the extra bin radMax + 1 collects
    // points with no partner in any class.
    std::vector<std::vector<int>> nnHist(2, std::vector<int>(radMax + 2, 0));
    st.CountPattern1 = st.CountPattern2 = st.StudyArea = 0;
    st.DataCellCounter = 0;
    st.DataMax = 0;
    st.DataMin = 1e19;
    // Must run before the copy loop, where analyseAll sets the mask to 1 everywhere and so
    // overrides this one.
    if (st.NullModel == "ferolt")
        for (int x = 1; x <= nx; ++x)
            for (int y = 1; y <= ny; ++y) st.StudyMask[x][y] = st.PatternGrid[0][x][y] > 0 ? 1 : 0;
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) {
            st.PatternGridCopy[0][x][y] = st.PatternGrid[0][x][y];
            st.PatternGridCopy[1][x][y] = st.PatternGrid[1][x][y];
            if (o.analyseAll) st.StudyMask[x][y] = 1;
            if (st.PatternGridCopy[0][x][y] != -1 && st.PatternGridCopy[0][x][y] < st.DataMin)
                st.DataMin = st.PatternGridCopy[0][x][y];
            if (st.PatternGridCopy[0][x][y] > st.DataMax) st.DataMax = st.PatternGridCopy[0][x][y];
        }
    // The margin confines focal and partner cells alike. With nx = 20 and a margin of 2, x runs
    // from 3 to 18.
    const int c = st.ShapeEdgeCorrection == "smaller" ? st.ObjectMargin : 0;
    const int x1 = c + 1, x2 = nx - c, y1 = c + 1, y2 = ny - c;
    for (int x = x1; x <= x2; ++x)
        for (int y = y1; y <= y2; ++y)
            if (st.StudyMask[x][y] == 1) {
                // A masked cell counts towards the area even if its pattern count is negative;
                // only the point totals leave such counts out.
                st.StudyArea += 1;
                if (st.PatternGridCopy[0][x][y] > 0) st.CountPattern1 += st.PatternGridCopy[0][x][y];
                if (st.PatternGridCopy[1][x][y] > 0) st.CountPattern2 += st.PatternGridCopy[1][x][y];
            }

    const int reach = radMax + std::abs(w) + 1;
    std::vector<double> areaP(radMax + 1);
    std::vector<std::vector<double>> countP(2, std::vector<double>(radMax + 1));
    for (int x = x1; x <= x2; ++x)
        for (int y = y1; y <= y2; ++y) {
            if (st.StudyMask[x][y] != 1) continue;
            const int n = st.PatternGridCopy[0][x][y];
            // A cell with three points is evaluated up to three times, each with its own draw and
            // its own identical output row. Counts of 0 or -1 give no pass.
            for (int point = 0; point < n; ++point) {
                // The draw is taken even when it is then overwritten, so the random sequence
                // advances by one per point whatever the pattern size. From 6000 points on the
                // threshold shrinks: 12000 points give 500, so only draws below 500 are evaluated.
                unsigned draw = st.Rand.Draw(1000);
                if (st.CountPattern1 < 6000) draw = 0;
                if (!(draw < 1000.0 * 6000 / st.CountPattern1)) continue;
                st.DataCellCounter += 1;
                std::fill(areaP.begin(), areaP.end(), 0.0);
                for (auto& v : countP) std::fill(v.begin(), v.end(), 0.0);
                // Weighted counts are floating point, so the visiting order, x outside and y
                // inside, affects the last bits of the sums.
                for (int xp = std::max(x1, x - reach); xp <= std::min(x2, x + reach); ++xp)
                    for (int yp = std::max(y1, y - reach); yp <= std::min(y2, y + reach); ++yp) {
                        if (st.StudyMask[xp][yp] != 1) continue;
                        double count1 = st.PatternGridCopy[0][xp][yp];
                        double count2 = st.PatternGridCopy[1][xp][yp];
                        double weight = 1;
                        if (st.InhomogeneousMode && st.SimulationIndex == 0) {
                            if (count1 > 0 && (o.inhom1 || o.inhom12)) {
                                // The weight is kept apart from count1 because the focal point
                                // must later be taken out at the same weight.
                                weight = 1 / st.Intensity[0][xp][yp] * (1 / st.Intensity[0][x][y]);
                                count1 = count1 * weight;
                            }
                            // The second factor is the pattern 1 intensity at the focal cell, as
                            // focal points come from pattern 1.
                            if (count2 > 0 && (o.inhom2 || o.inhom12))
                                count2 = count2 * (1 / st.Intensity[1][xp][yp] * (1 / st.Intensity[0][x][y]));
                        }
                        const double d = std::sqrt(double((x - xp) * (x - xp) + (y - yp) * (y - yp)));
                        const double dLow = d - w / 2.0;
                        // With w = 3 and a partner at offset (1, 2), d is 2.236, so kLow is 1 and
                        // kHigh is 3. For wide rings near the focal cell the difference goes
                        // negative, hence the clamp to 0.
                        long long kLow = Trunc(d - (w - 1) / 2.0);
                        if (kLow < 0) kLow = 0;
                        const long long kHigh = Trunc(d + (w - 1) / 2.0);
                        const long long kD = Trunc(d);
                        // A negative pattern 1 count removes the cell from the areas too, so it
                        // counts for neither pattern.
                        if (radMax < dLow || count1 < 0) continue;
                        // Captures by reference, so it sees count1 after the focal point is
                        // removed. The area grows even for empty cells, and a negative count2 adds
                        // nothing. There is no bounds check: callers must keep k within 0 to
                        // radMax.
                        auto count = [&](long long k) {
                            st.RingArea[k] += 1;
                            areaP[k] += 1;
                            if (count1 > 0) {
                                st.RingCount[0][k] += count1;
                                countP[0][k] += count1;
                            }
                            if (count2 > 0) {
                                st.RingCount[1][k] += count2;
                                countP[1][k] += count2;
                            }
                        };
                        if (!o.circle) {
                            // The focal cell enters class 0 alone, whatever the ring width. Its
                            // other points remain partners: three points leave two.
                            if (d == 0) {
                                count1 = count1 - weight;
                                count(0);
                            } else if (!o.alternative) {
                                for (long long k = kLow; k <= std::min<long long>(kHigh, radMax); ++k) count(k);
                            } else {
                                // Both bounds are strict. With w = 2 and d = 2 only class 2
                                // qualifies, while the standard rule above gives classes 1 and 2.
                                for (long long k = std::max<long long>(0, Trunc(dLow)); k <= radMax; ++k)
                                    if (k - w / 2.0 < d && d < k + w / 2.0) count(k);
                            }
                        } else {
                            if (d == 0) count1 = count1 - weight;
                            // Circles are cumulative, so a partner enters every class from its
                            // first one up. At d = 1.414 that is class 1, or class 2 under the
                            // alternative definition.
                            for (long long k = kD; k <= radMax; ++k)
                                if (!o.alternative || d == 0 || k >= d) count(k);
                        }
                    }
                if (observed) {
                    int nn[2];
                    for (int p = 0; p < 2; ++p) {
                        nn[p] = radMax + 1;
                        // Running downwards lets the smallest class with a partner win; radMax + 1
                        // stays if none has one.
                        for (int r = radMax; r >= 0; --r)
                            if (countP[p][r] > 0) nn[p] = r;
                        nnHist[p][nn[p]] += 1;
                    }
                    file += FormatInt(x, 10) + "," + FormatInt(y, 10) + ",";
                    for (int p = 0; p < 2; ++p) {
                        for (int r = 0; r <= radMax; ++r) {
                            double v = 0;
                            if (areaP[r] != 0) v = countP[p][r] / areaP[r];
                            if (o.circle) v = v * st.CellsPerRing[r];
                            file += FormatReal(v, 8, 6) + ",";
                        }
                        file += FormatInt(nn[p], 3);
                        if (p == 0) file += ",";
                    }
                    file += "\n";
                }
            }
        }

    if (!o.circle) {
        for (int r = 0; r <= radMax; ++r) {
            // A ratio of sums over all evaluated points, not a mean of the per-point ratios.
            st.Stat11[r] = st.RingArea[r] > 0 ? st.RingCount[0][r] / st.RingArea[r] : 0;
            st.Stat12[r] = st.RingArea[r] > 0 ? st.RingCount[1][r] / st.RingArea[r] : 0;
            st.ResultArrayA[r] = st.Stat11[r];
            st.ResultArrayB[r] = st.Stat12[r];
        }
        if (st.OnePointPerCell) st.ResultArrayA[0] += 1;
    }
    // One point is subtracted because a focal point is never its own partner. A positive total
    // implies a positive StudyArea, as both come from the same cells.
    st.Lambda1 = st.CountPattern1 > 1 ? (st.CountPattern1 - 1) / st.StudyArea : 0;
    st.Lambda2 = st.CountPattern2 > 0 ? st.CountPattern2 / st.StudyArea : 0;
    if (o.circle)
        for (int r = 1; r <= radMax; ++r) {
            // Also guards the divisions below: a non-zero area means at least one point was
            // evaluated. Class 0 is not written in circle mode.
            if (st.RingArea[r] == 0) {
                st.Stat11[r] = st.Stat12[r] = st.ResultArrayA[r] = st.ResultArrayB[r] = 0;
                continue;
            }
            st.Stat11[r] = st.Lambda1 > 0 ? (st.RingCount[0][r] / st.DataCellCounter) / st.Lambda1 : 0;
            st.Stat12[r] = st.Lambda2 > 0 ? (st.RingCount[1][r] / st.DataCellCounter) / st.Lambda2 : 0;
            const double a = st.RingArea[r] / st.DataCellCounter;
            // Zero when Stat11 equals the mean circle area a. At r = 5, a ratio of 4 gives 5 and
            // no partners give -5.
            st.ResultArrayA[r] = r * (std::sqrt(st.Stat11[r] / a) - 1);
            st.ResultArrayB[r] = r * (std::sqrt(st.Stat12[r] / a) - 1);
        }

    if (observed) {
        file += "\n\ndistance, ";
        for (int r = 0; r <= radMax + 1; ++r) file += FormatInt(r, 4) + ",";
        file += "\n";
        for (int p = 0; p < 2; ++p) {
            file += p == 0 ? " NNdist distribution 11, " : " NNdist distribution 12, ";
            for (int r = 0; r <= radMax + 1; ++r) file += FormatInt(nnHist[p][r], 4) + ",";
            file += "\n";
        }
        for (int p = 0; p < 2; ++p) {
            file += p == 0 ? " cum NNdist 11, " : " cum NNdist 12, ";
            // The last cumulative value equals the number of evaluated points, since each adds one
            // entry per pattern.
            int sum = 0;
            for (int r = 0; r <= radMax + 1; ++r) {
                sum += nnHist[p][r];
                file += FormatInt(sum, 4) + ",";
            }
            file += "\n";
        }
        file += "\n";
    }
    return file;
}
