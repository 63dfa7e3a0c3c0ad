/*
 * Writes ring areas and counts to text files, one block of rows per simulation, and turns them
 * back into curves and envelopes. Two files belong together: the second is made with the patterns
 * exchanged, so its first count column belongs to pattern 2. ReadCountPair loads both and
 * overwrites RadMax, SimulationCount, the pattern counts and the study area in the state, so
 * callers save what they need of these beforehand. CurvesOf then makes four curves of a block and
 * Pair picks or subtracts two of them. The same path serves sums kept in memory, which are wrapped
 * as a pair of one block.
 */
#include "engine/random_labeling.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "engine/envelopes.h"
#include "engine/exchange_patterns.h"
#include "engine/ring_statistics.h"
#include "platform/errors.h"
#include "platform/pascal.h"
#include "platform/work_file.h"
#include "model/app.h"
#include "model/form1.h"
#include "state/state.h"

namespace {

// Grows only: a longer array keeps its size, and the values already there stay.
template <class T> void AtLeast(std::vector<T>& a, std::size_t n) {
    if (a.size() < n) a.resize(n);
}

// Sums may be shorter than the class range, or empty for an absent pattern; classes past the end
// count 0.
double At(const std::vector<double>& v, int i) { return i >= 0 && i < static_cast<int>(v.size()) ? v[i] : 0.0; }

// One count file as read: the header and, per simulation block s and class r,
// the area and the two counts.
struct CountFile {
    std::string name;
    int radMax = 0, simulations = 0;
    // As the file's own header gives them: in the order-2 file count1 is the number of points of
    // pattern 2, the focal one there.
    double count1 = 0, count2 = 0, area = 0;
    std::vector<std::vector<double>> ringArea, ring0, ring1;  // [s][r]
    int Blocks() const { return static_cast<int>(ringArea.size()); }
};

// Reads the header and the blocks s = 0..min(lastBlock, header count) that the
// file holds. A file that ends inside a block, or whose rows are out of order,
// is refused; a file that ends between blocks (a stopped run) is not.
CountFile ReadCountFile(RunFiles& files, const std::string& name, int lastBlock) {
    CountFile f;
    f.name = name;
    TextReader in(files.ReadName(name));
    f.radMax = in.ReadInteger("the largest distance class");
    f.simulations = in.ReadInteger("the number of simulations");
    f.count1 = in.ReadReal("the number of points of pattern 1");
    f.count2 = in.ReadReal("the number of points of pattern 2");
    f.area = in.ReadReal("the study area");
    in.ReadLn();
    // Checked before the rows are allocated, since radMax + 1 is the length of three vectors per
    // block.
    if (f.radMax < 0 || f.radMax > 100000 || f.simulations < 0)
        throw FileError(name, 1, "is not a count file (negative or implausible sizes)");
    // The caller's limit may lie far above the header's count; the smaller one rules. Block 0 is
    // the observed data, so a header count of 99 allows 100 blocks.
    const int last = std::min(lastBlock, f.simulations);
    for (int s = 0; s <= last && !in.Eof(); ++s) {
        std::vector<double> a(f.radMax + 1), c0(f.radMax + 1), c1(f.radMax + 1);
        for (int r = 0; r <= f.radMax; ++r) {
            const long long ss = in.ReadInt("a simulation number");
            const long long rr = in.ReadInt("a distance class");
            // The vectors are indexed by r and the blocks by s, so the numbers in each row must
            // match the position at which it is read.
            if (ss != s || rr != r)
                throw FileError(name, in.Line(),
                                "expected the row of simulation " + std::to_string(s) + ", class " + std::to_string(r));
            a[r] = static_cast<double>(in.ReadInt("a ring area"));
            c0[r] = static_cast<double>(in.ReadInt("a count of pattern 1"));
            c1[r] = static_cast<double>(in.ReadInt("a count of pattern 2"));
            in.ReadLn();
        }
        f.ringArea.push_back(std::move(a));
        f.ring0.push_back(std::move(c0));
        f.ring1.push_back(std::move(c1));
    }
    // Every file returned thus has at least block 0, on which the evaluation of the observed data
    // relies.
    if (f.Blocks() == 0) throw FileError(name, in.Line(), "holds no counts of the observed data");
    return f;
}

// The two files of random labelling: order 1 (pattern-1 points as focal points)
// and order 2 (after the exchange).
struct CountPair {
    CountFile order1, order2;
    // The shorter file decides: with 100 blocks in order 1 and 60 in order 2, only s = 0..59 have
    // all four curves.
    int Blocks() const { return std::min(order1.Blocks(), order2.Blocks()); }
};

CountPair ReadCountPair(TForm1& form, int lastBlock) {
    State& st = form.st;
    std::string name1 = "RL_join_1.rlb", name2 = "RL_join_2.rlb";
    // These names must stay in step with CountFileName for kind 1 and labels "1" and "2", which
    // writes the files read here.
    if (form.app.engine.ReadMonteCarloSettings(form).combineReplicates && !st.JoinedRandomLabeling) {
        const std::string stem = (st.MethodName == "V-B" ? "VB_" : "R_") + DataFileBase(st.DataFileName);
        name1 = stem + "_1.rep";
        name2 = stem + "_2.rep";
    }
    CountPair p{ReadCountFile(st.WorkFiles, name1, lastBlock), ReadCountFile(st.WorkFiles, name2, lastBlock)};
    // CurvesOf runs over the classes of order 1 and indexes the rows of order 2 with them, so the
    // two ranges must agree.
    if (p.order2.radMax != p.order1.radMax)
        throw FileError(name2, 1, "has " + std::to_string(p.order2.radMax) + " distance classes where " + name1 +
                                      " has " + std::to_string(p.order1.radMax));
    // The order-2 header is read last and stays in force.
    st.RadMax = p.order1.radMax;
    st.SimulationCount = p.order2.simulations;
    st.CountPattern1 = p.order2.count1;
    st.CountPattern2 = p.order2.count2;
    st.StudyArea = p.order2.area;
    return p;
}

// g11, g12, g22, g21 (or the L curves) of one simulation block.
struct Curves {
    // Kept in float: the differences in Pair are taken between values already rounded to float, so
    // a wider type would change the last digits of the results.
    std::vector<float> g11, g12, g22, g21;
};

Curves CurvesOf(const CountPair& p, int s, bool circle) {
    const CountFile& o1 = p.order1;
    const CountFile& o2 = p.order2;
    const int radMax = o1.radMax;
    Curves c;
    for (auto* v : {&c.g11, &c.g12, &c.g22, &c.g21}) v->assign(radMax + 1, 0.0f);
    // n1 and n2 count patterns 1 and 2 as order 1 lists them; n2x and n1x are the same two
    // patterns from the exchanged file, where pattern 2 comes first.
    const double n1 = o1.count1, n2 = o1.count2, area1 = o1.area;
    const double n2x = o2.count1, n1x = o2.count2, area2 = o2.area;
    if (!circle) {
        for (int r = 0; r <= radMax; ++r) {
            const double a1 = o1.ringArea[s][r], a2 = o2.ringArea[s][r];
            if (a1 > 0) {
                // Density in the ring divided by the overall density of the counted pattern. With
                // area1 = 1000, n1 = 50, a count of 30 and a ring area of 600: (1000 / 50) * 30 /
                // 600 = 1, the value of a pattern without clustering. Classes with no area or no
                // points keep 0.
                if (n1 > 0) c.g11[r] = static_cast<float>((area1 / n1) * o1.ring0[s][r] / a1);
                if (n2 > 0) c.g12[r] = static_cast<float>((area1 / n2) * o1.ring1[s][r] / a1);
            }
            if (a2 > 0) {
                if (n2x > 0) c.g22[r] = static_cast<float>((area2 / n2x) * o2.ring0[s][r] / a2);
                if (n1x > 0) c.g21[r] = static_cast<float>((area2 / n1x) * o2.ring1[s][r] / a2);
            }
        }
        return c;
    }
    // One point is taken off the count, so a pattern of a single point has density 0 and the
    // curves that divide by it stay 0.
    const double lambda1 = area1 > 0 ? (n1 - 1) / area1 : 0.0;
    const double lambda2 = area2 > 0 ? (n2x - 1) / area2 : 0.0;
    const auto L = [](int r, double count, double area, double lambda) {
        // Zero when the count equals area * lambda. With r = 5, lambda = 0.05, an area of 400 and
        // a count of 80, the ratio is 80 / 20 = 4 and the result 5 * (2 - 1) = 5. A count of 0
        // gives -r.
        return static_cast<float>(r * (std::sqrt(count / (area * lambda)) - 1));
    };
    // Class 0 is left at the 0 assigned above; the factor r would make it 0 in any case.
    for (int r = 1; r <= radMax; ++r) {
        const double a1 = o1.ringArea[s][r], a2 = o2.ringArea[s][r];
        if (a1 > 0) {
            if (lambda1 > 0) c.g11[r] = L(r, o1.ring0[s][r], a1, lambda1);
            if (lambda2 > 0) c.g12[r] = L(r, o1.ring1[s][r], a1, lambda2);
        }
        if (a2 > 0) {
            if (lambda2 > 0) c.g22[r] = L(r, o2.ring0[s][r], a2, lambda2);
            if (lambda1 > 0) c.g21[r] = L(r, o2.ring1[s][r], a2, lambda1);
        }
    }
    return c;
}

// Curves A and B of class r for a pair code; an unknown code gives 0 and 0.
void Pair(const Curves& c, int code, int r, double& a, double& b) {
    const double g11 = c.g11[r], g12 = c.g12[r], g22 = c.g22[r], g21 = c.g21[r];
    // In a four-digit code b is the curve named by the last two digits minus the one named by the
    // first two: for 1112 with g11 = 1.2 and g12 = 0.9, a is 1.2 and b is -0.3. Two-digit codes
    // give both curves undiminished.
    switch (code) {
    case 12: a = g11; b = g12; break;
    case 21: a = g22; b = g21; break;
    case 1112: a = g11; b = g12 - g11; break;
    case 1121: a = g11; b = g21 - g11; break;
    case 1122: a = g11; b = g22 - g11; break;
    case 2221: a = g22; b = g21 - g22; break;
    case 2212: a = g22; b = g12 - g22; break;
    case 2211: a = g22; b = g11 - g22; break;
    // This code and 1221 compare the two cross curves with each other, so a is not the curve being
    // subtracted but g11 or g22.
    case 2112: a = g11; b = g12 - g21; break;
    case 1221: a = g22; b = g21 - g12; break;
    default: a = 0; b = 0; break;
    }
}

// Sizes the per-class arrays of the evaluation to at least RadMax + 1.
void SizeClassArrays(State& st) {
    const std::size_t n = static_cast<std::size_t>(st.RadMax) + 1;
    for (auto* v : {&st.EnvelopeArray1, &st.EnvelopeArray2, &st.EnvelopeArray3, &st.EnvelopeArray4, &st.Stat11,
                    &st.Stat12, &st.ResultArrayA, &st.ResultArrayB, &st.ResultUni, &st.ResultBi})
        AtLeast(*v, n);
}

}  // namespace

// Runs on the sums of the observed data still in force: order 1 has to be written before the
// exchange, because ComputeExchangedStatistics puts the sums of the exchanged patterns in their
// place.
void WriteObservedCountFiles(TForm1& f) {
    State& st = f.st;
    const MonteCarloSettings settings = f.app.engine.ReadMonteCarloSettings(f);
    const int c = settings.combineReplicates ? 1 : 0;
    if (st.NullModel == "subsample") {
        WriteReplicateFile(f, 0, "1", c);
        // When replicates are combined the same sums go to both kinds of file, as ReadCountPair
        // reads one kind or the other depending on JoinedRandomLabeling.
        if (c == 1) WriteReplicateFile(f, 0, "1", 0);
        // An empty pattern cannot be labelled at random: the exchange says
        // so once, and a run with confidence limits ends.
        if (!ExchangePatterns(f)) {
            if (f.app.engine.ReadMonteCarloSettings(f).confidence) throw ActionStopped();
            return;
        }
        ComputeExchangedStatistics(f);
        WriteReplicateFile(f, 0, "2", c);
        if (c == 1) WriteReplicateFile(f, 0, "2", 0);
        // The second exchange puts the patterns back in their first order for the simulations that
        // follow.
        ExchangePatterns(f);
    } else if (c == 1) {
        WriteReplicateFile(f, 0, "", 1);
    }
}

std::string CountFileName(State& st, const std::string& label, int kind) {
    // Kind 0 uses a fixed base name, so these files are the same for all data files; kind 1 names
    // them after the data file and the method.
    std::string base = DataFileBase(kind == 0 ? std::string("join") : st.DataFileName);
    if (!label.empty()) base += "_" + label;
    if (kind == 0) return "RL_" + base + ".rlb";
    return (st.MethodName == "V-B" ? "VB_" : "R_") + base + ".rep";
}

void WriteReplicateFile(TForm1& form, int simulation, const std::string& label, int kind) {
    State& st = form.st;
    // A new file of the run; each block completes it as far as it goes.
    const std::string name = CountFileName(st, label, kind);
    WorkFile& w = st.WorkFiles.Open(name, simulation > 0);
    if (simulation == 0) {
        // ReadCountFile takes these five numbers in this order and skips the rest of the line, so
        // the method name and the remark after them may change freely but the numbers may not.
        w.Int(st.RadMax, 5).Str(" ").Int(st.SimulationCount, 5).Str(" ");
        w.Real(st.CountPattern1, 5, 0).Str(" ").Real(st.CountPattern2, 5, 0).Str(" ").Real(st.StudyArea, 5, 0);
        w.Str("  ").Str(st.MethodName);
        w.Str(label.empty() ? "   *  this is a temporary file for joining replicate plots you might delete"
                            : "   * this is a temporary file for analysing the randon labeling null model you might delete");
        w.Ln();
    }
    // Stands in for a pattern without counts, whose column then becomes 0. It is held by reference
    // and must outlive the call of CountFileRows.
    const std::vector<double> none;
    const auto& count0 = st.RingCount.size() > 0 ? st.RingCount[0] : none;
    const auto& count1 = st.RingCount.size() > 1 ? st.RingCount[1] : none;
    w.Str(CountFileRows(simulation, st.RadMax, st.RingArea, count0, count1));
    st.WorkFiles.Complete(name);
}

namespace {

// Appends `text` right-aligned in `width`.
void AppendPadded(std::string& out, const char* text, std::size_t length, int width) {
    // Longer text is never cut: 123456 in width 5 takes six places and shifts the row. The reader
    // goes by the blanks between numbers, not by columns.
    if (static_cast<int>(length) < width) out.append(static_cast<std::size_t>(width) - length, ' ');
    out.append(text, length);
}

// Appends FormatInt(value, width).
void AppendInt(std::string& out, long long value, int width) {
    // The longest 64-bit integer has 20 characters with its sign, so to_chars cannot run out of
    // room.
    char text[24];
    const char* end = std::to_chars(text, text + sizeof text, value).ptr;
    AppendPadded(out, text, static_cast<std::size_t>(end - text), width);
}

// Appends FormatReal(value, width, 0): whole numbers (every area and count
// of the pair roads) as integers, the rest through FormatReal.
void AppendWhole(std::string& out, double value, int width) {
    // Below 9.0e15 a whole double converts to long long exactly. NaN and infinity fail the first
    // test and go to FormatReal.
    if (std::fabs(value) < 9.0e15 && value == std::trunc(value))
        AppendInt(out, static_cast<long long>(value), width);
    else
        out += FormatReal(value, width, 0);
}

}  // namespace

std::string CountFileRows(int simulation, int radMax, const std::vector<double>& area,
                          const std::vector<double>& count0, const std::vector<double>& count1) {
    std::string rows;
    // A row with every number inside its width takes 26 characters; 32 leaves room for some wider
    // ones without growing the string.
    rows.reserve(static_cast<std::size_t>(std::max(0, radMax + 1)) * 32);
    for (int r = 0; r <= radMax; ++r) {
        AppendInt(rows, simulation, 2);
        rows += ' ';
        AppendInt(rows, r, 2);
        rows += ' ';
        AppendWhole(rows, At(area, r), 5);
        rows += ' ';
        AppendWhole(rows, At(count0, r), 5);
        rows += ' ';
        AppendWhole(rows, At(count1, r), 5);
        rows += "  \n";
    }
    return rows;
}

void AppendReplicateRows(TForm1& form, const std::string& label, int kind, const std::string& rows) {
    State& st = form.st;
    const std::string name = CountFileName(st, label, kind);
    // Adds rows only, so the first line must already have been written by WriteReplicateFile for
    // simulation 0.
    st.WorkFiles.Open(name, true).Str(rows);
    // The next simulation's rows follow soon: the file stays open.
    st.WorkFiles.Complete(name, true);
}

namespace {

// Curves A and B of block s of the pair into ResultArrayA/B (s = 0 also into
// ResultUni/ResultBi).
void StoreStatisticOfBlock(State& st, const CountPair& p, int block, int s, int code) {
    // block is the position within p and s the simulation number; they differ when p holds a
    // single simulation from memory. st.RadMax must equal the pair's radMax, since it bounds the
    // loop over the curves below.
    SizeClassArrays(st);
    const Curves c = CurvesOf(p, block, st.MethodName == "Ripley");
    for (int r = 0; r <= st.RadMax; ++r) {
        double a, b;
        Pair(c, code, r, a, b);
        st.ResultArrayA[r] = a;
        st.ResultArrayB[r] = b;
        if (s == 0) {
            st.ResultUni[r] = a;
            st.ResultBi[r] = b;
        }
    }
}

}  // namespace

void RandomLabelingStatisticOfSimulation(TForm1& form, int s) {
    State& st = form.st;
    const int code = form.app.engine.ReadMonteCarloSettings(form).randomLabelingPair;
    form.app.engine.ShowRandomLabelingPairs(form);
    // Stop skipped the evaluation of s: its rows were never written, and the
    // loop goes on with the curves of the last evaluation.
    const bool stopped = st.SimulationIndex > st.SimulationCount;
    // This replaces SimulationCount by the header's value, which is why stopped is worked out
    // before it.
    const CountPair p = ReadCountPair(form, s);
    if (p.Blocks() <= s) {
        if (stopped) return;
        throw FileError(p.order1.Blocks() <= s ? p.order1.name : p.order2.name, 0,
                        "holds no counts of simulation " + std::to_string(s));
    }
    StoreStatisticOfBlock(form.st, p, s, s, code);
}

RandomLabelingHeaders ReadRandomLabelingHeaders(TForm1& form) {
    // Reads block 0 as well, so files without observed data are refused here, and it leaves the
    // state set from the order-2 header.
    const CountPair p = ReadCountPair(form, 0);
    RandomLabelingHeaders h;
    h.radMax = p.order1.radMax;
    h.simulations = p.order2.simulations;
    const CountFile* files[2] = {&p.order1, &p.order2};
    for (int o = 0; o < 2; ++o) {
        h.count1[o] = files[o]->count1;
        h.count2[o] = files[o]->count2;
        h.area[o] = files[o]->area;
    }
    return h;
}

void RandomLabelingStatisticOfSums(TForm1& form, int s, const RandomLabelingHeaders& h, const RingSums& order1,
                                   const RingSums& order2) {
    State& st = form.st;
    const int code = form.app.engine.ReadMonteCarloSettings(form).randomLabelingPair;
    form.app.engine.ShowRandomLabelingPairs(form);
    // The state that reading the pair leaves: the order-2 first line in force.
    st.RadMax = h.radMax;
    // Index 1 is the order-2 file, as in ReadCountPair, so both roads leave the same state behind.
    st.SimulationCount = h.simulations;
    st.CountPattern1 = h.count1[1];
    st.CountPattern2 = h.count2[1];
    st.StudyArea = h.area[1];
    CountPair p;
    CountFile* files[2] = {&p.order1, &p.order2};
    const RingSums* sums[2] = {&order1, &order2};
    for (int o = 0; o < 2; ++o) {
        CountFile& f = *files[o];
        f.radMax = h.radMax;
        f.count1 = h.count1[o];
        f.count2 = h.count2[o];
        f.area = h.area[o];
        std::vector<double> a(h.radMax + 1), c0(h.radMax + 1), c1(h.radMax + 1);
        for (int r = 0; r <= h.radMax; ++r) {
            // The sums are copied through the pointers, which need to be valid only during this
            // call; a sum shorter than the class range is filled up with 0.
            a[r] = At(*sums[o]->area, r);
            c0[r] = At(*sums[o]->count1, r);
            c1[r] = At(*sums[o]->count2, r);
        }
        f.ringArea.push_back(std::move(a));
        f.ring0.push_back(std::move(c0));
        f.ring1.push_back(std::move(c1));
    }
    // The pair has one block, hence block 0 whatever the simulation; s decides only whether the
    // observed curves are stored too.
    StoreStatisticOfBlock(form.st, p, 0, s, code);
}

void EvaluateRandomLabeling(TForm1& form, int code) {
    State& st = form.st;
    const MonteCarloSettings settings = form.app.engine.ReadMonteCarloSettings(form);
    const bool fifth = settings.fifthValues;
    // A limit beyond any real count: all blocks up to the header's number are read.
    const CountPair p = ReadCountPair(form, 1 << 30);
    const int announced = st.SimulationCount;
    // A stopped run leaves fewer blocks than the header announces: the
    // evaluation ends at the last block that both files hold.
    const int last = p.Blocks() - 1;
    // At least 0, because a file without blocks was refused. With 99 announced and 60 blocks in
    // the shorter file, last is 59 and the state now says 59 simulations.
    st.SimulationCount = last;
    SizeClassArrays(st);
    ResetEnvelopes(st, static_cast<std::size_t>(std::max(0, st.RadMax + 1)));
    const int radMax = st.RadMax;
    if (fifth) {
        const int capacity = settings.thousand ? 1000 : 100;
        // Indexed [curve][class][simulation], curve 0 being A and 1 being B. The last dimension is
        // at least last + 1, so s always fits even if the files hold more blocks than the setting
        // suggests.
        st.SimulatedCurves.assign(2, Grid2<double>(radMax + 1, std::vector<double>(std::max(capacity, last + 1))));
    }
    const bool circle = st.MethodName == "Ripley";
    const std::size_t classes = static_cast<std::size_t>(std::max(0, radMax + 1));
    for (int s = 0; s <= last; ++s) {
        const Curves c = CurvesOf(p, s, circle);
        for (int r = 0; r <= radMax; ++r) {
            double a, b;
            Pair(c, code, r, a, b);
            st.ResultArrayA[r] = a;
            st.ResultArrayB[r] = b;
            if (fifth) {
                st.SimulatedCurves[0][r][s] = a;
                st.SimulatedCurves[1][r][s] = b;
            }
            if (s == 0) {
                st.ResultUni[r] = a;
                st.ResultBi[r] = b;
            }
        }
        // The observed data must not widen the envelopes they are compared with; only simulations
        // from 1 on are folded in.
        if (s == 0) continue;
        FoldEnvelopes(st.EnvelopeArray1, st.EnvelopeArray2, st.ResultArrayA, classes);
        FoldEnvelopes(st.EnvelopeArray3, st.EnvelopeArray4, st.ResultArrayB, classes);
    }
    // The 5th lowest and highest values only of a complete set of simulations.
    if (fifth && last == announced) {
        ComputeSimulationEnvelopes(form.st, "uni");
        ComputeSimulationEnvelopes(form.st, "bi");
    }
}
