/*
 * Folds the correlograms of permuted cell values into the envelopes held in State, summing
 * literally only where this can change them. Add takes the permutation now in CellData and picks a
 * road: Reference and Direct compute all classes and fold at once, while Fft yields estimates with
 * error bounds and keeps the permutation. Consider tightens the limits a value must reach, and
 * Prune drops permutations that cannot reach them. Finish sums the remaining classes literally and
 * folds them. It must run after the last Add, because queued and kept permutations have not
 * reached the envelopes before that.
 */
#include "grid/permutation_correlation.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/envelopes.h"
#include "engine/worker_pool.h"
#include "model/form1.h"
#include "platform/pascal.h"
#include "state/grid_wrap.h"
#include "state/state.h"

namespace {

// The road a State's permutations take.
struct RoadChosen {
    PermutationRoad road = PermutationRoad::Auto;
};

constexpr double kNoData = -9999;

// Only grows the vector, so values beyond n survive; new elements are zero.
template <class T> void AtLeast(std::vector<T>& a, std::size_t n) {
    if (a.size() < n) a.resize(n);
}

// Indexes CellData unchecked. Add therefore sends a State whose grid is not covered to the
// Reference road before it counts cells.
long long DataCellCount(const State& st) {
    long long n = 0;
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y) n += st.CellData[0][x][y] != kNoData;
    return n;
}

// The offsets of the classes up to the grid's reach.
long long OffsetCount(const CorrelationReach& reach) {
    // An offset belongs to the class of its truncated distance: (1, 1) lies at 1.414 and falls
    // into class 1. With a reach of 1 by 1 and one class, all 9 offsets count, the centre
    // included.
    long long n = 0;
    for (int dx = -reach.dx; dx <= reach.dx; ++dx)
        for (int dy = -reach.dy; dy <= reach.dy; ++dy)
            n += Trunc(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy)) <= reach.classes;
    return n;
}

// What ComputeSpatialCorrelation sets besides the correlograms.
void SetRanges(State& st) {
    st.DataMax = 0;
    st.DataMin = 1e19;
    st.CellValueMax = 0;
    st.CellValueMin = 1e19;
    int n = 0;
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y) {
            // Layer 0 decides whether a cell has data, while layer 1 supplies the value.
            if (st.CellData[0][x][y] == kNoData) continue;
            ++n;
            const double v = st.CellData[1][x][y];
            if (v > st.DataMax) st.DataMax = v;
            if (v < st.DataMin) st.DataMin = v;
        }
    st.StudyArea = n;
}

long long BytesOf(const Grid3<double>& g) {
    long long n = 0;
    for (const auto& layer : g)
        for (const auto& column : layer) n += static_cast<long long>(column.size() * sizeof(double));
    return n;
}

// A value of the literal road (bound 0), or one whose estimate may reach past
// `hi` or `lo`: only those can set an envelope.
bool MayReach(double v, double b, double lo, double hi) {
    // Ties count as reaching. With limits -0.2 and 0.3, an estimate of 0.28 with bound 0.03 may be
    // 0.31 and stays, while 0.10 with the same bound is out. NaN needs its own test because it
    // fails every comparison and would be dropped unseen.
    return std::isnan(v) || v + b >= hi || v - b <= lo;
}

}  // namespace

void SetPermutationRoad(State& st, PermutationRoad road) { st.Kept.Of<RoadChosen>().road = road; }
PermutationRoad GetPermutationRoad(State& st) { return st.Kept.Of<RoadChosen>().road; }

PermutationCorrelator::PermutationCorrelator(int classes, long long keptBytes)
    : classes_(std::max(classes, 1)), keptLimit_(keptBytes) {}
PermutationCorrelator::~PermutationCorrelator() = default;

PermutationRoad PermutationCorrelator::Choose(const State& st) {
    // The cell count is part of the key for the remembered choice, so a changed set of data cells
    // on the same grid is weighed again.
    const long long cells = DataCellCount(st);
    if (choice_.nx == st.GridNX && choice_.ny == st.GridNY && choice_.radMax == st.RadMax && choice_.cells == cells)
        return choice_.road;
    const CorrelationReach reach = CorrelationReachOf(st.GridNX, st.GridNY, std::max(st.RadMax, 0));
    // One core: about 0.45 ns per centre and offset summed literally, 3 ns
    // per centre and class for the correlations; the FFT road sums a few
    // classes literally as well.
    const double n = static_cast<double>(cells);
    // For 10000 cells, 300 offsets and 10 classes this gives 1.35 ms + 0.3 ms = 1.65 ms. The FFT
    // road is charged a twentieth of that on top of its own cost, so it wins only below 95 percent
    // of the direct time, here about 1.57 ms.
    const double direct = 0.45e-9 * n * static_cast<double>(OffsetCount(reach)) + 3e-9 * n * reach.classes;
    const double fft = FftCorrelograms::Cost(CellsOf(st)) + 0.05 * direct;
    choice_ = {st.GridNX, st.GridNY, st.RadMax, cells, fft < direct ? PermutationRoad::Fft : PermutationRoad::Direct};
    return choice_.road;
}

bool PermutationCorrelator::Add(TForm1& form) {
    return WithCorrelationProgress(form, [&](State& st, const CorrelationHeed& heed) { return Add(st, heed); });
}

void PermutationCorrelator::Finish(TForm1& form) {
    if (kept_.empty() && queue_.empty()) return;
    WithCorrelationProgress(form, [&](State& st, const CorrelationHeed& heed) {
        Finish(st, heed);
        return true;
    });
}

void PermutationCorrelator::Fold(State& st, const std::vector<double>& s11, const std::vector<double>& s12,
                                 const std::vector<bool>* only) {
    // Arrays 1 and 2 hold the lower and upper envelope of s11, arrays 3 and 4 those of s12. Each
    // fold starts from the present envelope and adds one value. With `only` given, classes still
    // holding mere estimates are skipped, so an estimate never enters an envelope.
    for (std::size_t r = 0; r < static_cast<std::size_t>(classes_); ++r) {
        if (only && !(*only)[r]) continue;
        EnvelopeFold bi(1, st.EnvelopeArray3[r], st.EnvelopeArray4[r]);
        bi.Add(s12[r]);
        st.EnvelopeArray3[r] = bi.Lower(), st.EnvelopeArray4[r] = bi.Upper();
        EnvelopeFold uni(1, st.EnvelopeArray1[r], st.EnvelopeArray2[r]);
        uni.Add(s11[r]);
        st.EnvelopeArray1[r] = uni.Lower(), st.EnvelopeArray2[r] = uni.Upper();
    }
}

// Where the envelopes are now (nothing kept).
void PermutationCorrelator::Reach(const State& st) {
    hi11_.assign(st.EnvelopeArray2.begin(), st.EnvelopeArray2.begin() + classes_);
    lo11_.assign(st.EnvelopeArray1.begin(), st.EnvelopeArray1.begin() + classes_);
    hi12_.assign(st.EnvelopeArray4.begin(), st.EnvelopeArray4.begin() + classes_);
    lo12_.assign(st.EnvelopeArray3.begin(), st.EnvelopeArray3.begin() + classes_);
}

// One of the two statistics in reach is enough, since Fold takes s11 and s12 of a class together
// and both must then be literal.
bool PermutationCorrelator::Candidate(const Kept& p, int r) const {
    const CorrelogramEstimate& e = p.est;
    return MayReach(e.s11[r], e.b11[r], lo11_[r], hi11_[r]) || MayReach(e.s12[r], e.b12[r], lo12_[r], hi12_[r]);
}

void PermutationCorrelator::Prune() {
    std::vector<Kept> keep;
    keptBytes_ = 0;
    for (Kept& p : kept_) {
        bool any = false, literal = false;
        for (int r = 0; r < classes_; ++r)
            if (Candidate(p, r)) {
                any = true;
                // A bound of 0 marks a value that is already literal. Only a candidate class with
                // a nonzero bound still needs the cell values.
                literal = literal || p.est.b11[r] != 0 || p.est.b12[r] != 0;
            }
        if (!any) continue;
        // Freeing the grid here is final but causes no loss: until Finish the limits only tighten,
        // so a class that is no candidate now cannot become one later.
        if (!literal) p.cells = Grid3<double>();
        keptBytes_ += BytesOf(p.cells);
        keep.push_back(std::move(p));
    }
    kept_ = std::move(keep);
}

bool PermutationCorrelator::Add(State& st, const CorrelationHeed& heed) {
    PermutationRoad road = GetPermutationRoad(st);
    const int R = std::max(st.RadMax, 0);
    const bool covered = st.GridNX >= 1 && st.GridNY >= 1 && CoversCells(st.CellData, 2, st.GridNX, st.GridNY);
    const bool envelopes = st.EnvelopeArray1.size() >= static_cast<std::size_t>(classes_) &&
                           st.EnvelopeArray2.size() >= static_cast<std::size_t>(classes_) &&
                           st.EnvelopeArray3.size() >= static_cast<std::size_t>(classes_) &&
                           st.EnvelopeArray4.size() >= static_cast<std::size_t>(classes_);
    // The FFT road folds the classes of the start; another RadMax is summed literally.
    if (!covered || !envelopes) road = PermutationRoad::Reference;
    // Auto is resolved only after the coverage test, because Choose reads CellData by index.
    if (road == PermutationRoad::Auto) road = Choose(st);
    // The classes run from 0 to R, which makes R + 1 values: a correlator of 21 classes goes with
    // RadMax 20.
    if (road == PermutationRoad::Fft && R + 1 != classes_) road = PermutationRoad::Direct;
    const CorrelationCells cells = CellsOf(st);
    if (road == PermutationRoad::Fft) {
        if (!fft_ || !fft_->Serves(cells)) {
            // Queued permutations are estimated with the present fft_, so they must be finished
            // before it is replaced. On the first call the queue is empty.
            Finish(st, heed);
            // Progress is reported in grid columns, so done of K classes is converted: with 200
            // columns and K = 20, 5 classes are reported as 50. K is at least 1 to keep the
            // division valid, and the product is taken in 64 bits.
            const int K = std::max(CorrelationReachOf(st.GridNX, st.GridNY, R).classes, 1);
            fft_ = std::make_unique<FftCorrelograms>(cells, [&](int done) {
                return !heed || heed(static_cast<int>(static_cast<long long>(st.GridNX) * done / K));
            });
            if (fft_->Stopped()) {
                // A stopped preparation is discarded, so that the next Add builds a new one
                // instead of using a partial one.
                fft_.reset();
                return false;
            }
        }
        if (!fft_->Ready()) road = PermutationRoad::Direct;
    }
    // The direct road keeps the means of every class in memory.
    if (road == PermutationRoad::Direct &&
        DataCellCount(st) * (CorrelationReachOf(st.GridNX, st.GridNY, R).classes + 1) > kClassMeansInMemory)
        road = PermutationRoad::Reference;
    // A literal road folds at once, after what was kept.
    if (road != PermutationRoad::Fft) Finish(st, heed);

    if (road == PermutationRoad::Reference) {
        // False means the user's stop was heeded, and the permutation is neither counted nor
        // folded.
        if (!ComputeSpatialCorrelation(st, kClassMeansInMemory, heed)) return false;
        ++referenceEvaluations_;
        if (envelopes) {
            st.Stat11[0] = 1.0;
            Fold(st, st.Stat11, st.Stat12, nullptr);
        }
        return true;
    }
    // The Reference road has returned by now with its ranges set; the other two do not run
    // ComputeSpatialCorrelation and need this call.
    SetRanges(st);
    // The sums go into copies, so a stop in the middle of the direct road leaves Stat11 and Stat12
    // untouched. The size must serve both the sums, which write up to index R, and Fold, which
    // reads up to classes_ - 1.
    std::vector<double> s11 = st.Stat11, s12 = st.Stat12;
    AtLeast(s11, static_cast<std::size_t>(std::max(R + 1, classes_)));
    AtLeast(s12, static_cast<std::size_t>(std::max(R + 1, classes_)));
    s11[0] = 1.0;
    s12[0] = 1.0;
    if (road == PermutationRoad::Direct) {
        std::vector<int> all;
        for (int k = 1; k <= R; ++k) all.push_back(k);
        if (!all.empty() && !CorrelationOfClasses(cells, all, s11, s12, heed)) return false;
        ++directEvaluations_;
        Fold(st, s11, s12, nullptr);
        st.Stat11 = std::move(s11);
        st.Stat12 = std::move(s12);
        return true;
    }

    // A short estimate: several permutations at once, one on each worker.
    const int threads = HardwareThreads();
    if (threads > 1 && FftCorrelograms::Cost(cells) < kShortEstimate) {
        // CellData is copied because the next permutation replaces it. With 8 threads, seven calls
        // only queue and return, and the eighth estimates all of them; until then Stat11 and
        // Stat12 keep their earlier values.
        queue_.push_back({st.GridNX, st.GridNY, R, st.CellData, {}});
        if (static_cast<int>(queue_.size()) >= threads) EstimateQueue(st, heed);
        return true;
    }
    Kept p{st.GridNX, st.GridNY, R, {}, {}};
    const int K = std::max(CorrelationReachOf(st.GridNX, st.GridNY, R).classes, 1);
    const auto classHeed = [&](int done) {
        return !heed || heed(static_cast<int>(static_cast<long long>(st.GridNX) * done / K));
    };
    if (!fft_->Estimate(cells, p.est, classHeed)) return false;
    // The cells are copied only after the estimate has succeeded, so a stopped one costs no copy.
    p.cells = st.CellData;
    Consider(st, std::move(p), heed);
    return true;
}

void PermutationCorrelator::EstimateQueue(State& st, const CorrelationHeed& heed) {
    if (queue_.empty()) return;
    const int n = std::min(HardwareThreads(), static_cast<int>(queue_.size()));
    while (static_cast<int>(workspaces_.size()) < n) workspaces_.push_back(fft_->NewWorkspace(1));
    // Turns on the calling thread, but no Stop: these permutations were drawn and count.
    const std::function<bool(int)> turns = [&](int) {
        if (heed) heed(st.GridNX);
        return true;
    };
    // The shared counter gives each permutation to one worker, which writes only that entry's est
    // and uses its own workspace, so no lock is needed.
    std::atomic<std::size_t> next{0};
    RunInParallel(n, [&](int worker) {
        for (std::size_t i = next++; i < queue_.size(); i = next++) {
            const Kept& p = queue_[i];
            fft_->Estimate(CorrelationCells{p.nx, p.ny, p.radMax, p.cells}, queue_[i].est,
                           worker == 0 ? turns : std::function<bool(int)>(), workspaces_[worker].get());
        }
    });
    // The queue is emptied before Consider runs, because Consider may call Finish, which calls
    // EstimateQueue again; that inner call must find nothing to do.
    std::vector<Kept> queue = std::move(queue_);
    queue_.clear();
    // Taken in the order of the Add calls, whichever worker was done first, so Stat11 and Stat12
    // end with the newest permutation.
    for (Kept& p : queue) Consider(st, std::move(p), heed);
}

// The estimates of a permutation: the last ones in Stat11 and Stat12, kept
// while they may set an envelope.
void PermutationCorrelator::Consider(State& st, Kept p, const CorrelationHeed& heed) {
    ++fftEvaluations_;
    AtLeast(st.Stat11, static_cast<std::size_t>(classes_));
    AtLeast(st.Stat12, static_cast<std::size_t>(classes_));
    for (int r = 0; r < classes_; ++r) {
        st.Stat11[r] = p.est.s11[r];
        st.Stat12[r] = p.est.s12[r];
    }
    // The limits start from the envelopes at the first permutation after a Finish and are then
    // tightened by each estimate.
    if (!reached_) {
        Reach(st);
        reached_ = true;
    }
    for (int r = 0; r < classes_; ++r) {
        const CorrelogramEstimate& e = p.est;
        // The literal value lies within the bound of the estimate, so an estimate of 0.40 with
        // bound 0.02 guarantees at least 0.38 and raises an upper limit of 0.30 to 0.38. A
        // permutation reaching at most 0.37 is then out. The one that set the limit passes its own
        // test, since 0.42 >= 0.38, so Prune cannot lose it.
        if (e.s11[r] - e.b11[r] > hi11_[r]) hi11_[r] = e.s11[r] - e.b11[r];
        if (e.s11[r] + e.b11[r] < lo11_[r]) lo11_[r] = e.s11[r] + e.b11[r];
        if (e.s12[r] - e.b12[r] > hi12_[r]) hi12_[r] = e.s12[r] - e.b12[r];
        if (e.s12[r] + e.b12[r] < lo12_[r]) lo12_[r] = e.s12[r] + e.b12[r];
    }
    kept_.push_back(std::move(p));
    Prune();
    // Past the memory limit everything kept is folded now, which releases the grids; the next
    // round starts from the new envelopes.
    if (keptBytes_ > keptLimit_) Finish(st, heed);
}

void PermutationCorrelator::Finish(State& st, const CorrelationHeed& heed) {
    EstimateQueue(st, heed);
    // Only the flag is reset. The limits themselves are still read by Candidate below.
    reached_ = false;
    if (kept_.empty()) return;
    // The classes each kept permutation sums literally.
    struct Work {
        // Points into kept_, which must neither grow nor be cleared while the work list is in use.
        Kept* p;
        std::vector<int> classes;
        std::vector<bool> literal;  // per class: the value to fold is literal
        std::vector<double> s11, s12;
    };
    std::vector<Work> work;
    for (Kept& p : kept_) {
        Work w{&p, {}, std::vector<bool>(static_cast<std::size_t>(classes_), false), p.est.s11, p.est.s12};
        for (int r = 0; r < classes_; ++r) {
            if (!Candidate(p, r)) continue;
            // The class will be folded in any case, but it is summed only if its bound is not 0;
            // class 0 is never summed. These are the candidates that the last Prune saw, so every
            // permutation with classes to sum still has its cells.
            w.literal[r] = true;
            if (r > 0 && (p.est.b11[r] != 0 || p.est.b12[r] != 0)) w.classes.push_back(r);
        }
        literalClasses_ += static_cast<long long>(w.classes.size());
        work.push_back(std::move(w));
    }
    // Turns, but no Stop: these permutations count.
    const CorrelationHeed turns = [&](int done) {
        if (heed) heed(done);
        return true;
    };
    auto sum = [&](Work& w, const CorrelationHeed& h) {
        if (w.classes.empty()) return;
        const CorrelationCells cells{w.p->nx, w.p->ny, w.p->radMax, w.p->cells};
        CorrelationOfClasses(cells, w.classes, w.s11, w.s12, h);
    };
    std::vector<Work*> busy;
    for (Work& w : work)
        if (!w.classes.empty()) busy.push_back(&w);
    // Short sums: a permutation per worker, the calling thread taking the
    // turns; long ones one after another, each on all cores.
    double longest = 0;
    // Class k covers the offsets from distance k to below k + 1, about 6.2832 * (k + 0.5) of them:
    // 66 for k = 10. On a grid of 200 x 200 that class takes about 1.2 ms. The longest single
    // permutation decides, not the total.
    for (const Work* w : busy) {
        double offsets = 0;
        for (int k : w->classes) offsets += 6.2832 * (k + 0.5);
        longest = std::max(longest, 0.45e-9 * static_cast<double>(w->p->nx) * w->p->ny * offsets);
    }
    const int threads = HardwareThreads();
    if (busy.size() >= 2 && threads > 1 && longest < kShortEstimate) {
        std::atomic<std::size_t> next{0};
        RunInParallel(threads, [&](int worker) {
            for (std::size_t i = next++; i < busy.size(); i = next++) sum(*busy[i], worker == 0 ? turns : CorrelationHeed());
        });
    } else {
        for (Work* w : busy) sum(*w, turns);
    }
    // Folding waits until all sums are done and runs on the calling thread, so the workers never
    // touch the envelopes.
    for (Work& w : work) Fold(st, w.s11, w.s12, &w.literal);
    kept_.clear();
    keptBytes_ = 0;
    reached_ = false;
}
