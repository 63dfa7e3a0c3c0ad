/*
 * Pools the analyses of several plots into one statistic with envelopes. CombineReplicatePlots
 * tidies the list, has ReadListedPlots load and check the count and result files, and sums the
 * counts for each simulation and distance. PooledCurves turns those sums into curves: block 0
 * gives the observed ones, the later blocks feed the envelopes. Only after the user has agreed to
 * replace the result file are the first plot's settings restored and overlaid with the pooled
 * values in State, from which the result file and two files of simulated curves are written.
 */
#include "runs/replicates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "data/count_file.h"
#include "data/result_file_reader.h"
#include "engine/envelopes.h"
#include "platform/errors.h"
#include "platform/file_guards.h"
#include "platform/pascal.h"
#include "platform/safe_save.h"
#include "runs/restore_settings.h"
#include "runs/work_files.h"
#include "data/result_file.h"
#include "state/state.h"
#include "model/form1.h"

namespace {

constexpr int kReplicatePlaces = 24;

// Shows the text and returns false, so that a check can report and leave in one statement.
bool Refuse(TForm1& f, const std::string& text) {
    f.st.MessageResult = f.MessageBox(text, kErrorCaption, MB_OK);
    return false;
}

// One listed plot: its count file and the observed rows of its result file.
struct Plot {
    CountFileData counts;
    ResultFileSettings result;
};

// The pooled curves of one simulation: O-ring values (neighbours per ring
// cell) for the ring method, L values for the circle method.
void PooledCurves(bool ring, int radMax, const std::vector<std::int64_t>& area, const std::vector<std::int64_t>& c0,
                  const std::vector<std::int64_t>& c1, double lambda1, double lambda2, std::vector<double>& a,
                  std::vector<double>& b) {
    // Distances without any ring or circle area keep the value 0 set here, which also avoids
    // dividing by zero.
    a.assign(radMax + 3, 0.0);
    b.assign(radMax + 3, 0.0);
    if (ring) {
        for (int r = 0; r <= radMax; ++r)
            if (area[r] > 0) {
                // Neighbours per cell: 120 neighbours counted over 400 ring cells give 0.3.
                a[r] = static_cast<double>(c0[r]) / static_cast<double>(area[r]);
                b[r] = static_cast<double>(c1[r]) / static_cast<double>(area[r]);
            }
        return;
    }
    // L compares the count with the one expected at intensity lambda and is 0 where they agree.
    // With r = 10, area 1000 and lambda 0.05, 50 neighbours are expected; 72 counted give
    // sqrt(1.44) = 1.2 and L = 10 * 0.2 = 2. Distance 0 stays 0, and so does a whole curve whose
    // lambda is not positive.
    for (int r = 1; r <= radMax; ++r) {
        if (area[r] <= 0) continue;
        const double ar = static_cast<double>(area[r]);
        if (lambda1 > 0) a[r] = r * (std::sqrt(static_cast<double>(c0[r]) / (ar * lambda1)) - 1);
        if (lambda2 > 0) b[r] = r * (std::sqrt(static_cast<double>(c1[r]) / (ar * lambda2)) - 1);
    }
}

// What the listed plots hold, read and checked before anything changes.
struct ListedPlots {
    std::vector<Plot> list;
    std::string method;
    // Smallest and largest rmax and number of simulations among the plots. Pooling uses the
    // smallest; the largest serve to tell the user that the plots differ.
    int rmin = 0, rmax = 0, smin = 0, smax = 0;
    double n1 = 0, n2 = 0, areaSum = 0;
};

// Reads the count file of each listed plot and the result file beside it,
// and checks that they can be pooled (false: a message said why).
bool ReadListedPlots(TForm1& f, int plots, ListedPlots& out) {
    State& st = f.st;
    std::vector<Plot>& list = out.list;
    // All count files are loaded before they are compared. The caller guarantees at least one
    // plot, which list.back() and list[0] below rely on.
    try {
        for (int i = 0; i < plots; ++i) {
            const std::string& name = st.ReplicateFiles[i];
            if (!IsPlainFileName(name)) throw FileError(name, 0, "is not a file of the working folder");
            list.push_back({ReadCountFileData(name), {}});
        }
    } catch (const FileError& e) {
        return Refuse(f, std::string(e.what()) + "\nNothing was pooled.");
    }
    // The last listed plot sets the method that the others are compared with.
    out.method = list.back().counts.method;
    const std::string& method = out.method;
    if (method != "V-B" && method != "Ripley")
        return Refuse(f, "File \"" + list.back().counts.name +
                             "\", line 1: expected the method \"V-B\" or \"Ripley\" before the \"*\". Nothing was pooled.");
    int &rmin = out.rmin, &rmax = out.rmax, &smin = out.smin, &smax = out.smax;
    rmin = rmax = list[0].counts.radMax;
    smin = smax = list[0].counts.simulations;
    double &n1 = out.n1, &n2 = out.n2, &areaSum = out.areaSum;
    for (const Plot& p : list) {
        const CountFileData& c = p.counts;
        if (c.method != method)
            return Refuse(f, "The plots were not analysed alike: \"" + c.name + "\" holds counts of the method \"" +
                                 c.method + "\", \"" + list.back().counts.name + "\" of \"" + method +
                                 "\". Nothing was pooled.");
        // Block 0 holds the observed counts and one block follows per simulation, so 99
        // simulations need 100 blocks. The pooling loop indexes the blocks up to the smallest
        // number of simulations and relies on this check.
        if (c.Blocks() < c.simulations + 1)
            return Refuse(f, "\"" + c.name + "\" holds " + std::to_string(c.Blocks() - 1) + " of the " +
                                 std::to_string(c.simulations) +
                                 " simulations that its first line announces (a stopped run): remove it from the "
                                 "list. Nothing was pooled.");
        rmin = std::min(rmin, c.radMax), rmax = std::max(rmax, c.radMax);
        smin = std::min(smin, c.simulations), smax = std::max(smax, c.simulations);
        n1 += c.count1, n2 += c.count2, areaSum += c.area;
    }
    // The area sum is the divisor of both intensities. Written as a negation, the test also
    // catches a sum that is not a number.
    if (!(areaSum > 0))
        return Refuse(f, "The listed plots have no study area (the area in line 1 of every count file is 0). "
                         "Nothing was pooled.");
    const bool ring = method == "V-B";
    // The result rows start at distance 0 for the ring method and at 1 for the circle method, so
    // distance r is found in row r - r0.
    const int r0 = ring ? 0 : 1;
    // A second pass, because the number of rows needed depends on the smallest rmax of all plots.
    for (Plot& p : list) {
        const std::string res = ReplicateResultFileName(p.counts.name);
        try {
            p.result = ReadResultFileSettings(res);
        } catch (const FileError& e) {
            return Refuse(f, std::string(e.what()) + "\nEach count file needs the result file of its plot (\"" + res +
                                 "\"); the count files of random labelling (\"_1\", \"_2\") are joined with \"Joined "
                                 "statistic for random labeling\". Nothing was pooled.");
        }
        const ResultFileSettings& r = p.result;
        if (r.analysisMode != "pp" || r.methodName != method)
            return Refuse(f, "\"" + res + "\" is not the point-pattern result of \"" + p.counts.name +
                                 "\" (another analysis or method). Nothing was pooled.");
        // With rmin = 20 the ring method needs 21 rows and the circle method 20. Each must have at
        // least four values, since the columns 0 and 3 are read later.
        const int need = rmin - r0 + 1;
        bool short_ = r.rowCount < need;
        for (int i = 0; i < need && !short_; ++i) short_ = r.rowValues[i].size() < 4;
        if (short_)
            return Refuse(f, "\"" + res + "\" holds no observed values up to the distance " + std::to_string(rmin) +
                                 ". Nothing was pooled.");
    }
    return true;
}

}  // namespace

// Replaces what follows the last dot: "VB_plot7.rep" gives "VB_plot7.res" and "site.1.rep" gives
// "site.1.res"; a name without a dot just gets the extension. An order marker such as "_1" stays
// in the name.
std::string ReplicateResultFileName(const std::string& countFile) {
    const std::size_t dot = countFile.rfind('.');
    return (dot == std::string::npos ? countFile : countFile.substr(0, dot)) + ".res";
}

// Closes the gaps in the list while keeping its order, and sets ReplicateCount to the names that
// remain. Names listed twice are kept twice.
void CompactReplicateList(State& st) {
    std::vector<std::string> kept;
    for (int i = 0; i < st.ReplicateCount && i < static_cast<int>(st.ReplicateFiles.size()); ++i)
        if (!st.ReplicateFiles[i].empty()) kept.push_back(st.ReplicateFiles[i]);
    st.ReplicateCount = static_cast<int>(kept.size());
    // Pads the list with empty names to the fixed number of places; a longer list is not cut.
    kept.resize(std::max<std::size_t>(kReplicatePlaces, kept.size()));
    st.ReplicateFiles = kept;
}

// Returns false after a refusal, when the user declines the replacement or when the settings
// cannot be restored. The list itself is compacted in any case.
bool CombineReplicatePlots(TForm1& f) {
    State& st = f.st;
    // Must come first: ReadListedPlots takes the first `plots` entries and expects no gaps among
    // them.
    CompactReplicateList(st);
    const int plots = st.ReplicateCount;
    if (plots == 0)
        return Refuse(f, "The list of replicate plots is empty: select the count files (*.rep) of the plots first.");
    const std::string resultBase = "out_" + f.EditFinalRep.Text();
    if (!IsPlainFileName(resultBase))
        return Refuse(f, "The name \"" + f.EditFinalRep.Text() +
                             "\" is not a plain file name: give a name without folders or \"..\".");

    // Every file is read and checked before anything changes.
    ListedPlots listed;
    if (!ReadListedPlots(f, plots, listed)) return false;
    const std::vector<Plot>& list = listed.list;
    const std::string& method = listed.method;
    const int rmin = listed.rmin, rmax = listed.rmax, smin = listed.smin, smax = listed.smax;
    const double n1 = listed.n1, n2 = listed.n2, areaSum = listed.areaSum;
    const bool ring = method == "V-B";
    const int r0 = ring ? 0 : 1;

    // The survey: the plots were meant to be analysed alike.
    if (smin != smax)
        st.MessageResult = f.MessageBox(
            "You used at the different plots different number of simulations of the null model  ", kErrorCaption, MB_OK);
    // Differing plots are reported, not refused; the run goes on after the message.
    if (rmin != rmax)
        st.MessageResult = f.MessageBox(" Tessavo will continue with the smallest value of rmax ",
                                        " You did not use always the same maximal radius rmax ", MB_OK);
    // Only what all plots share is pooled: rmax 30 and 50 give 30, and of 99 and 199 simulations
    // the first 99 are used.
    const int radMax = rmin, sims = smin;

    // Pooled sums per simulation and class, in 64 bits.
    std::vector<std::vector<std::int64_t>> area(sims + 1, std::vector<std::int64_t>(radMax + 1, 0));
    auto c0 = area, c1 = area;
    for (const Plot& p : list)
        for (int s = 0; s <= sims; ++s)
            for (int r = 0; r <= radMax; ++r) {
                // Simulation s of one plot is added to simulation s of the others, and block 0 to
                // block 0. Summing before dividing weights the plots by area: 10 neighbours on 100
                // cells and 60 on 300 give 70 / 400 = 0.175, not the mean 0.15 of the two ratios.
                const CountFileData::Row& row = p.counts.blocks[s][r];
                area[s][r] += row.area;
                c0[s][r] += row.count1;
                c1[s][r] += row.count2;
            }

    // The observed range over the plots, as pair-correlation values for the ring method.
    std::vector<float> min11(radMax + 3), max11(radMax + 3), min12(radMax + 3), max12(radMax + 3);
    // Start values that the first plot's values are meant to replace. The circle method begins at
    // distance 1, so its entry 0 keeps them.
    for (int r = 0; r <= radMax; ++r) min11[r] = min12[r] = 100000, max11[r] = max12[r] = -100000;
    for (const Plot& p : list) {
        const CountFileData& c = p.counts;
        for (int r = r0; r <= radMax; ++r) {
            const std::vector<double>& row = p.result.rowValues[r - r0];
            double u = row[0], b = row[3];
            // Each plot's O-ring value is divided by that plot's own intensity, which makes plots
            // of different density comparable. A plot without points of a pattern counts as 0
            // there.
            if (ring) {
                u = c.count1 > 0 && c.area > 0 ? u / (c.count1 / c.area) : 0.0;
                b = c.count2 > 0 && c.area > 0 ? b / (c.count2 / c.area) : 0.0;
            }
            const float uf = static_cast<float>(u), bf = static_cast<float>(b);
            max12[r] = std::max(max12[r], bf), min12[r] = std::min(min12[r], bf);
            max11[r] = std::max(max11[r], uf), min11[r] = std::min(min11[r], uf);
        }
    }

    // The statistic and its envelopes from the sums.
    const double lambda1 = (n1 - plots) / areaSum, lambda2 = n2 / areaSum;
    std::vector<double> uni, bi, a, b;
    std::vector<double> e1(radMax + 3, 0.0), e2(radMax + 3, 0.0), e3(radMax + 3, 0.0), e4(radMax + 3, 0.0);
    for (int r = 0; r <= radMax; ++r)
        e1[r] = kEnvelopeStart1, e2[r] = kEnvelopeStart2, e3[r] = kEnvelopeStart3, e4[r] = kEnvelopeStart4;
    std::string uniLines, biLines;
    for (int s = 0; s <= sims; ++s) {
        PooledCurves(ring, radMax, area[s], c0[s], c1[s], lambda1, lambda2, a, b);
        // The observed curves are set aside and take no part in the envelopes or in the lines of
        // simulated curves.
        if (s == 0) {
            uni = a, bi = b;
            continue;
        }
        FoldEnvelopes(e3, e4, b, static_cast<std::size_t>(radMax) + 1);
        FoldEnvelopes(e1, e2, a, static_cast<std::size_t>(radMax) + 1);
        // One text line per simulation, with the distances 1 to radMax; distance 0 is left out for
        // both methods.
        for (int r = 1; r <= radMax; ++r) {
            uniLines += FormatReal(a[r], 8, 6) + "  ";
            biLines += FormatReal(b[r], 8, 6) + "  ";
        }
        uniLines += "\n";
        biLines += "\n";
    }
    if (sims == 0) e1 = e2 = uni, e3 = e4 = bi;  // no simulations: no band, no marks

    // The last question to the user, asked before the settings in State are replaced.
    if (!ConfirmReplace(f, {resultBase + ".res"}, st.DataFileName, &st.MessageResult)) return false;

    // The settings of the first plot, then the pooled analysis over them.
    st.ResultsFileName = ReplicateResultFileName(list[0].counts.name);
    // Has to come before the pooled values are stored: the settings of a single plot would
    // otherwise overwrite the sums, radMax and the number of simulations.
    if (!RestoreSettings(f, list[0].result, true)) return false;
    st.CombineReplicates = true;
    st.DataFileName = list[0].counts.name;
    st.MethodName = method;
    st.RadMax = radMax;
    st.SimulationCount = sims;
    st.EnvelopeFifth = 0;
    st.CountPattern1 = n1, st.CountPattern2 = n2, st.StudyArea = areaSum;
    st.ObservedCountPattern2 = n2;
    st.Lambda1 = lambda1, st.Lambda2 = lambda2;
    st.ResultUni = uni, st.ResultBi = bi;
    // After the loop a and b hold the curves of the last simulation, or the observed ones when
    // there was none.
    st.ResultArrayA = a.empty() ? uni : a, st.ResultArrayB = b.empty() ? bi : b;
    st.Stat11 = st.ResultArrayA, st.Stat12 = st.ResultArrayB;
    st.EnvelopeArray1 = e1, st.EnvelopeArray2 = e2, st.EnvelopeArray3 = e3, st.EnvelopeArray4 = e4;
    st.Stat11Trans.assign(radMax + 3, 0.0), st.Stat12Trans.assign(radMax + 3, 0.0);
    st.ReplicateMin11 = min11, st.ReplicateMax11 = max11, st.ReplicateMin12 = min12, st.ReplicateMax12 = max12;
    st.DistToBorderCount.assign(static_cast<std::size_t>(std::max(0, st.GridNX + 4)), 0);
    // One entry per block, the observed one included, and one to spare.
    st.SimAreaCells.assign(sims + 2, 0.0), st.SimPoints1.assign(sims + 2, 0.0), st.SimPoints2.assign(sims + 2, 0.0);

    // The restore read the first plot's data file again.
    const WorkFileCheck check(f, {"Uni_conf_rep.dat", "Bi_conf_rep.dat"}, {{f.FileListBox1.FileName(), "data file"}});
    st.ResultBaseName = resultBase;
    WriteResultFile(st, ResultFileMode::ResultTable);
    // Built once from the pooled State and put at the end of both curve files, after the simulated
    // lines.
    const std::string block = ResultFileText(st, ResultFileMode::SettingsBlock);
    st.OutputBaseName = "Uni_conf_rep";
    SaveWholeFile("Uni_conf_rep.dat", uniLines + "\n\n" + block);
    st.OutputBaseName = "Bi_conf_rep";
    SaveWholeFile("Bi_conf_rep.dat", biLines + "\n\n" + block);
    return true;
}
