#include "engine/monte_carlo.h"

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <set>

#include "data/readers.h"
#include "data/temp_files.h"
#include "engine/envelopes.h"
#include "engine/exchange_patterns.h"
#include "engine/null_models.h"
#include "engine/object_labelling.h"
#include "engine/occupied_cells.h"
#include "engine/ordered_pipeline.h"
#include "engine/random_labeling.h"
#include "engine/saved_realisations.h"
#include "engine/ring_statistics.h"
#include "engine/shape_null_model.h"
#include "engine/worker_pool.h"
#include "platform/errors.h"
#include "platform/pascal.h"
#include "platform/work_file.h"
#include "data/result_file.h"
#include "model/app.h"

namespace {

constexpr const char* kUniFile = "Uni_confidence.dat";
constexpr const char* kBiFile = "Bi_confidence.dat";

template <class T> void AtLeast(std::vector<T>& a, std::size_t n) {
    if (a.size() < n) a.resize(n);
}

// The evaluation reads the window's settings again, which names the file
// chosen in the list; the run keeps its own data file (a member of a file
// series names itself in its count and result files).
void Evaluate(TForm1& f) {
    State& st = f.st;
    const std::string dataFile = st.DataFileName;
    ComputeRingCircleStatistics(f, st.MethodName);
    st.DataFileName = dataFile;
}

void Turn(TForm1& f) {
    f.ProcessMessages();
}

void WriteHeader(WorkFile& w, int radMax) {
    for (int r = 0; r <= radMax; ++r) {
        std::string field = "r=" + std::to_string(r);
        if (field.size() < 10) field.append(10 - field.size(), ' ');
        w.Str(field);
    }
    w.Ln();
}

void WriteCurve(WorkFile& w, const std::vector<double>& curve, int radMax) {
    for (int r = 0; r <= radMax; ++r) w.Real(curve[r], 8, 6).Str("  ");
    w.Ln();
}

// The warning of a null model that placed too few points of one pattern.
void ShareWarning(TForm1& f, double share, int pattern) {
    for (int k = 1; k <= 9; ++k) {
        if (share < k / 10.0) {
            f.st.MessageResult = f.MessageBox("Null model could only distribute <" + std::to_string(k * 10) +
                                                  "% of all points of pattern " + std::to_string(pattern),
                                              kErrorCaption, MB_OK);
            return;
        }
    }
}

// Step b: one realisation of the null model.
void DrawRealisation(TForm1& f, const EngineHooks& hooks, int& count1, int& count2, int observed1) {
    State& st = f.st;
    if (st.ShapeMode == "1shape" || st.ShapeMode == "2shape" || st.ShapeMode == "12shape") {
        SimulateShapeNullModel(f, count1, count2, st.NullModel);
    } else if (st.NullModel == "cluster11") {
        // Double cluster process: clustered parents first, then their offspring.
        if (st.DoubleClusterStage == 5) {
            count2 = 0;
            count1 = observed1;
        }
        st.DoubleClusterStage = 1;
        hooks.Simulate(f, static_cast<int>(Trunc(st.ClusterRoh * st.StudyArea)), count2, "cluster11");
        WriteParentsFile(st);
        st.DoubleClusterStage = 5;
        st.NullModel = "cluster22";
        count2 = count1;
        const double parents = st.GridNX * st.ClusterRoh * st.GridNY;
        count1 = static_cast<int>(Trunc(parents));
        st.NumParents1 = count1;
        st.ExtraParentProb1 = parents - count1;
        hooks.SwitchToDoubleClusterOffspring(f);
        hooks.Simulate(f, count1, count2, "cluster22");
    } else {
        hooks.Simulate(f, count1, count2, st.NullModel);
    }
}

// The curves of one evaluated simulation into the envelopes and the
// confidence files.
void FoldCurves(State& st, WorkFile& uni, WorkFile& bi) {
    const int radMax = st.RadMax;
    const std::size_t classes = static_cast<std::size_t>(std::max(0, radMax + 1));
    for (auto* a : {&st.ResultArrayA, &st.ResultArrayB, &st.EnvelopeArray1, &st.EnvelopeArray2, &st.EnvelopeArray3,
                    &st.EnvelopeArray4})
        AtLeast(*a, classes);
    FoldEnvelopes(st.EnvelopeArray3, st.EnvelopeArray4, st.ResultArrayB, classes);
    FoldEnvelopes(st.EnvelopeArray1, st.EnvelopeArray2, st.ResultArrayA, classes);
    WriteCurve(uni, st.ResultArrayA, radMax);
    WriteCurve(bi, st.ResultArrayB, radMax);
}

// The map of a realisation, as the loop draws it. Between the first and the
// last simulation a map that the screen would not show (it shows a picture
// per frame interval) is not drawn, though its turn of the message loop is
// given; the next map drawn is the one of its own realisation. Returns
// whether the map was drawn.
bool DrawRealisationMap(TForm1& f, const EngineHooks& hooks, bool always) {
    State& st = f.st;
    if (!always && !hooks.MapPictureWanted(f)) {
        f.ProcessMessages();
        return false;
    }
    if (st.NullModel == "quorbel")
        hooks.DrawIndexMap(f, 5);
    else if (hooks.ReadMonteCarloSettings(f).matrixMap)
        hooks.DrawIndexMap(f, st.ColourScheme);
    else
        hooks.DrawSimulatedPatternMap(f, st.ColourScheme, st.DataFileName);
    return true;
}

// The latest realisation since its map was drawn or not.
struct LatestMap {
    bool drawn = true;
    bool exchanged = false;   // random labelling has exchanged the patterns since
    bool maskFilled = false;  // the mask of "all" has been set since
};

// What the simulations of a run share on either road.
struct SimulationRun {
    TForm1& f;
    const EngineHooks& hooks;
    int count1, count2;
    const int observed1;
    const int barCount;  // the simulations the bar of the run counts
};

// The start of every simulation, the same on both roads: the counter and the
// bar, the realisation and its map (always that of the first and the last
// simulation), the place of the map, and the message loop's turn. Stop (or
// Close) in that turn ends the run before the realisation is evaluated: then
// the mean shares are put back as they were before it and there is no place.
std::optional<MapPlace> StartSimulation(SimulationRun& run, LatestMap& latest) {
    TForm1& f = run.f;
    State& st = f.st;
    ++st.SimulationIndex;
    run.hooks.SimulationCounter(f, st.SimulationIndex);
    run.hooks.SimulationProgress(f, st.SimulationIndex, run.barCount);
    const std::array<double, 2> shareBefore{st.NullModelShare[0], st.NullModelShare[1]};
    DrawRealisation(f, run.hooks, run.count1, run.count2, run.observed1);
    latest = LatestMap{};
    latest.drawn =
        DrawRealisationMap(f, run.hooks, st.SimulationIndex == 1 || st.SimulationIndex >= st.SimulationCount);
    const MapPlace place = run.hooks.ReadMapPlace(f);
    Turn(f);
    if (st.SimulationIndex > st.SimulationCount) {
        // The mean share is over evaluated realisations.
        st.NullModelShare[0] = shareBefore[0];
        st.NullModelShare[1] = shareBefore[1];
        return std::nullopt;
    }
    return place;
}

// The counts of evaluated simulation s: its area and points.
void KeepSimulationCounts(State& st, int s) {
    for (auto* a : {&st.SimAreaCells, &st.SimPoints1, &st.SimPoints2}) AtLeast(*a, static_cast<std::size_t>(s) + 1);
    st.SimAreaCells[s] = st.StudyArea;
    st.SimPoints1[s] = st.CountPattern1;
    st.SimPoints2[s] = st.CountPattern2;
}

// The counts and intensities that go with the observed curves (result files,
// the level lines of the charts) are the observed data's, not the last
// realisation's. Random labelling and the double cluster keep the counts of
// their exchanged evaluations.
void KeepObservedCounts(State& st) {
    if (st.NullModel == "subsample" || st.NullModel == "cluster22" || st.SimPoints1.empty() ||
        st.SimPoints2.empty() || st.SimAreaCells.empty())
        return;
    st.StudyArea = st.SimAreaCells[0];
    st.CountPattern1 = st.SimPoints1[0];
    st.CountPattern2 = st.SimPoints2[0];
    st.Lambda1 = st.CountPattern1 > 1 && st.StudyArea > 0 ? (st.CountPattern1 - 1) / st.StudyArea : 0;
    st.Lambda2 = st.CountPattern2 > 0 && st.StudyArea > 0 ? st.CountPattern2 / st.StudyArea : 0;
}

// The count files of one evaluated simulation: the replicate file when
// combined, or for random labelling both orders (each in its random-labelling
// file and, combined, its replicate file). write(order, label, kind) writes
// the rows of an order; between() makes order 2 after order 1 is written.
template <class Write, class Between>
void WriteSimulationCounts(bool labelling, bool combine, Write write, Between between) {
    const int c = combine ? 1 : 0;
    if (!labelling) {
        if (c == 1) write(0, "", 1);
        return;
    }
    write(0, "1", c);
    if (c == 1) write(0, "1", 0);
    between();
    write(1, "2", c);
    if (c == 1) write(1, "2", 0);
}

// The end of every simulation: the double cluster draws its next clustered
// parents first.
void EndSimulation(TForm1& f, const EngineHooks& hooks) {
    State& st = f.st;
    if (st.DoubleClusterStage != 5) return;
    st.NullModel = "cluster11";
    hooks.SwitchToDoubleClusterParents(f);
}

// After the loop (ended by Stop): the map of the latest realisation when the
// screen was not given it, drawn as it stood then: with the patterns
// exchanged back and the mask the temporary files give, for the time of the
// drawing.
void DrawLatestRealisationMap(TForm1& f, const EngineHooks& hooks, const LatestMap& latest) {
    State& st = f.st;
    if (latest.drawn || st.CloseRequested) return;
    if (latest.exchanged) ExchangePatterns(f);
    Grid2<std::uint8_t> filled;
    if (latest.maskFilled) {
        State files;
        files.GridNX = st.GridNX;
        files.GridNY = st.GridNY;
        SetLength(files.PatternGrid, 2, st.GridNX + 1, st.GridNY + 1);
        SetLength(files.StudyMask, st.GridNX + 1, st.GridNY + 1);
        ReadPatternTempFiles(files);
        filled = st.StudyMask;
        for (int x = 0; x <= st.GridNX; ++x)
            for (int y = 0; y <= st.GridNY; ++y) st.StudyMask[x][y] = files.StudyMask[x][y];
    }
    DrawRealisationMap(f, hooks, true);
    if (latest.maskFilled) st.StudyMask = std::move(filled);
    if (latest.exchanged) ExchangePatterns(f);
}

// Null models whose realisation depends only on the generator, on the
// realisation before it and on what stays fixed during the run (not on the
// evaluation of the one before), and runs that save no realisation: their
// simulations can be evaluated in parallel.
bool CanPipeline(const State& st, const MonteCarloSettings& settings) {
    const std::string& m = st.NullModel;
    // "clusterP12" has no simulation.
    const bool doubleCluster = m == "cluster11" || m == "cluster22";
    const bool cluster = m == "cluster1" || m == "cluster2" || m == "cluster12" || m == "cluster21" || doubleCluster;
    if (!(m == "12random" || m == "2random" || m == "subsample" || m == "move" || m == "quorbel" ||
          m == "ferolt" || m == "2randomlabeling" || cluster))
        return false;
    if (st.MethodName != "V-B" && st.MethodName != "Ripley") return false;
    // Saved realisations are written when their simulation is folded; the
    // parents of the cluster models are saved with draws of the generator or
    // from the model's stage, and a name that is refused ends the run at the
    // first simulation.
    if (const auto& save = settings.savedModelsName)
        if (m == "cluster1" || doubleCluster || save->empty() || !IsPlainFileName(*save)) return false;
    // The double cluster changes its model between the two stages of a
    // simulation, which the replicate count files name.
    if (doubleCluster && settings.combineReplicates) return false;
    return st.DoubleClusterStage != 5;
}

// The copy of the patterns that an evaluation makes, cells 1..GridNX x
// 1..GridNY.
void CopyPatterns(State& st) {
    const int nx = st.GridNX, ny = st.GridNY;
    if (nx < 1 || ny < 1 || st.PatternGrid.size() < 2) return;
    SetLength(st.PatternGridCopy, 2, static_cast<std::size_t>(nx + 1), static_cast<std::size_t>(ny + 1));
    for (int layer = 0; layer < 2; ++layer)
        for (int x = 1; x <= nx && x < static_cast<int>(st.PatternGrid[layer].size()); ++x) {
            const auto& from = st.PatternGrid[layer][x];
            auto& to = st.PatternGridCopy[layer][x];
            std::copy(from.begin() + 1, from.begin() + std::min<std::size_t>(from.size(), ny + 1), to.begin() + 1);
        }
}

// The copy made again for each simulation of a run: where the cells of the
// realisation and those the copy holds are known (no handler ran since), the
// copy and the patterns can differ only at those cells, and only those are
// copied; else every cell.
void CopyPatternsOfRealisation(State& st) {
    const std::vector<OccupiedCell>* now = OccupiedCellsNow(st);
    const std::vector<std::uint64_t>* copied = now ? CopyCellsNow(st) : nullptr;
    if (copied) {
        for (const std::uint64_t k : *copied)
            st.PatternGridCopy[0][CellKeyX(k)][CellKeyY(k)] = st.PatternGridCopy[1][CellKeyX(k)][CellKeyY(k)] = 0;
        for (const OccupiedCell& c : *now) {
            st.PatternGridCopy[0][c.x][c.y] = c.count[0];
            st.PatternGridCopy[1][c.x][c.y] = c.count[1];
        }
    } else {
        CopyPatterns(st);
    }
    NoteCopyOfPatterns(st);
}

// The exchanges of random labelling of the next simulations, worked out on
// the workers while this thread goes on: each from the observed points kept
// for the run and the seed its simulation is foreseen to start from (the
// draws of a simulation are those of the one before). A simulation takes
// one only when it starts from that very seed with those very points.
class LabelsAhead {
public:
    LabelsAhead(OrderedPipeline& pipeline, State& st, int depth) : pipeline_(pipeline), st_(st), depth_(depth) {
        if (depth_ > 0)
            st_.Occupied.labelsAhead = [this](std::uint32_t seed, std::uint64_t made) { return Take(seed, made); };
    }
    ~LabelsAhead() { st_.Occupied.labelsAhead = nullptr; }
    LabelsAhead(const LabelsAhead&) = delete;
    LabelsAhead& operator=(const LabelsAhead&) = delete;

    // At the start of a simulation: the exchanges of it and the next ones.
    void BeforeSimulation() {
        if (depth_ == 0) return;
        const Generator now = st_.Rand;
        if (started_) perSimulation_ = now.drawn - lastDrawn_;
        started_ = true;
        lastDrawn_ = now.drawn;
        const OccupiedCells::Labels& kept = st_.Occupied.labels;
        if (!kept.valid || perSimulation_ == 0) return;
        if (!ahead_.empty() && (ahead_.front()->seed != now.seed || ahead_.front()->made != kept.made)) ahead_.clear();
        Generator next;
        next.seed = now.seed;
        if (!ahead_.empty()) {
            next.seed = ahead_.back()->seed;
            next.Skip(perSimulation_);
        }
        while (static_cast<int>(ahead_.size()) < depth_) {
            auto job = std::make_shared<Exchange>();
            job->seed = next.seed;
            job->made = kept.made;
            Exchange* e = job.get();
            job->work = [e, p0 = kept.points[0], p1 = kept.points[1]] {
                std::vector<std::uint32_t> a = *p0, b = *p1;
                Generator g;
                g.seed = e->seed;
                ExchangeRounds(g, (static_cast<long long>(a.size()) + static_cast<long long>(b.size())) * 50, a, b);
                e->result.seedAfter = g.seed;
                e->result.points[0] = std::move(a);
                e->result.points[1] = std::move(b);
            };
            pipeline_.SubmitAside(job);
            ahead_.push_back(std::move(job));
            next.Skip(perSimulation_);
        }
    }

private:
    struct Exchange : OrderedPipeline::Job {
        std::uint32_t seed = 0;
        std::uint64_t made = 0;
        OccupiedCells::LabelExchange result;
    };
    OccupiedCells::LabelExchange* Take(std::uint32_t seed, std::uint64_t made) {
        if (ahead_.empty() || ahead_.front()->seed != seed || ahead_.front()->made != made) return nullptr;
        taken_ = std::move(ahead_.front());
        ahead_.pop_front();
        pipeline_.Wait(*taken_);
        return &taken_->result;
    }

    OrderedPipeline& pipeline_;
    State& st_;
    int depth_;
    bool started_ = false;
    std::uint64_t lastDrawn_ = 0, perSimulation_ = 0;
    std::deque<std::shared_ptr<Exchange>> ahead_;
    std::shared_ptr<Exchange> taken_;
};

// The grids a saved realisation is written from, as the evaluation found them.
struct SavedRealisation {
    int simulationIndex = 0;
    Grid3<int> patterns;
    Grid2<std::uint8_t> mask;
    Grid2<int> marks;
};

// Puts a saved realisation's grids and index in force for the time of its
// saving, and the current ones back after it, also when the saving fails.
class RealisationInForce {
public:
    RealisationInForce(State& st, SavedRealisation& saved) : st_(st), saved_(saved) { Exchange(); }
    ~RealisationInForce() { Exchange(); }
    RealisationInForce(const RealisationInForce&) = delete;
    RealisationInForce& operator=(const RealisationInForce&) = delete;

private:
    void Exchange() {
        std::swap(st_.PatternGrid, saved_.patterns);
        std::swap(st_.StudyMask, saved_.mask);
        std::swap(st_.MarkGrid, saved_.marks);
        std::swap(st_.SimulationIndex, saved_.simulationIndex);
    }
    State& st_;
    SavedRealisation& saved_;
};

struct SimulationJob : OrderedPipeline::Job {
    int s = 0;
    MapPlace mapPlace;
    int evaluations = 1;  // random labelling: both orders
    RingEvaluation ev[2];
    std::optional<SavedRealisation> saved;
    // The count-file rows of each evaluation, made by the worker for RadMax
    // as it was at the start (empty when no count file is written).
    int rowsRadMax = -1;
    std::string rows[2];
};

// The simulations on their way at most: runs that save their realisations
// keep a copy of the grids per simulation, at most about 64 MB of them.
int PipelineDepth(const State& st, int threads, bool saving) {
    const int depth = 2 * threads + 2;
    if (!saving) return depth;
    const double bytes = (2.0 * sizeof(int) + 1.0 + sizeof(int)) * (st.GridNX + 1.0) * (st.GridNY + 1.0) + 1.0;
    return static_cast<int>(std::clamp(64e6 / bytes, 2.0, static_cast<double>(depth)));
}

// The fold of an evaluated simulation of the pipeline, in simulation order:
// the rest of its evaluation, its saved realisation, its counts, count files
// and curves, as the sequential road does them.
class PipelinedFold {
public:
    PipelinedFold(SimulationRun& run, bool labelling, bool combine, WorkFile& uni, WorkFile& bi)
        : run_(run), f_(run.f), st_(run.f.st), labelling_(labelling), combine_(combine), uni_(uni), bi_(bi) {}

    void operator()(SimulationJob& job) {
        FinishRingEvaluation(f_, job.ev[0]);
        // The evaluation saves its realisation when its statistics could be
        // computed: it has pattern data and, for circles, a focal point.
        const RingEvaluation& first = job.ev[0];
        if (job.saved && first.failure.empty() && !(first.circle && first.counts.evaluatedPoints == 0)) {
            const RealisationInForce inForce(st_, *job.saved);
            SaveNullModelPattern(f_, st_.SimulationIndex);
        }
        KeepSimulationCounts(st_, job.s);
        run_.hooks.PutMapAt(f_, job.mapPlace);
        // The sums of order 1 as the rows hold them.
        const std::vector<double> none;
        std::vector<double> area1, first1, second1;
        WriteSimulationCounts(
            labelling_, combine_, [&](int e, const char* label, int kind) { WriteRows(job, e, label, kind); },
            [&] {
                area1 = st_.RingArea;
                first1 = st_.RingCount.size() > 0 ? st_.RingCount[0] : none;
                second1 = st_.RingCount.size() > 1 ? st_.RingCount[1] : none;
                FinishRingEvaluation(f_, job.ev[1]);
            });
        if (labelling_) {
            // The rows just written, from memory: the files are read once.
            if (!headers_) headers_ = ReadRandomLabelingHeaders(f_);
            const std::vector<double>& first2 = st_.RingCount.size() > 0 ? st_.RingCount[0] : none;
            const std::vector<double>& second2 = st_.RingCount.size() > 1 ? st_.RingCount[1] : none;
            RandomLabelingStatisticOfSums(f_, job.s, *headers_, {&area1, &first1, &second1},
                                          {&st_.RingArea, &first2, &second2});
        }
        FoldCurves(st_, uni_, bi_);
    }

    // The count files whose rows were appended, complete.
    void CompleteRowFiles() {
        for (const std::string& name : rowFiles_) st_.WorkFiles.Complete(name);
    }

private:
    // The rows of an evaluation just finished: as the worker made them when
    // they are those of the sums now in force.
    void WriteRows(SimulationJob& job, int e, const char* label, int kind) {
        if (job.rowsRadMax == st_.RadMax && job.ev[e].failure.empty()) {
            AppendReplicateRows(f_, label, kind, job.rows[e]);
            rowFiles_.insert(CountFileName(st_, label, kind));
        } else {
            WriteReplicateFile(f_, job.s, label, kind);
        }
    }

    SimulationRun& run_;
    TForm1& f_;
    State& st_;
    const bool labelling_, combine_;
    WorkFile& uni_;
    WorkFile& bi_;
    std::optional<RandomLabelingHeaders> headers_;
    std::set<std::string> rowFiles_;  // count files whose descriptors are kept
};

// Step 4 with the simulations counted in parallel. The producer (this
// thread) draws realisation k in the generator's order, the map, gives the
// message loop its turn, and takes the draws of k's evaluation (the
// subsample) before it draws k + 1; workers count; the results are folded
// and written in simulation order, exactly as one after another. The
// settings are those in force when the run started.
void RunPipelinedSimulations(SimulationRun& run, const MonteCarloSettings& window, WorkFile& uni, WorkFile& bi,
                             int& evaluated) {
    TForm1& f = run.f;
    State& st = f.st;
    const RingRunSettings settings = RingSettingsNow(f, st.MethodName);
    const bool labelling = st.NullModel == "subsample";
    const bool combine = window.combineReplicates;
    const int threads = HardwareThreads();
    const int workers = threads - 1;  // and this thread
    const bool saving = window.savedModelsName.has_value();
    const int depth = PipelineDepth(st, threads, saving);
    // The realisations keep the cells they set (not objects of real shape,
    // which are placed cell by cell elsewhere); the evaluations and the map
    // read those cells and what the mask gives once.
    const bool shape = st.ShapeMode == "1shape" || st.ShapeMode == "2shape" || st.ShapeMode == "12shape";
    std::optional<OccupiedCellsRun> keepCells;
    if (!shape) keepCells.emplace(st);
    RingMaskCells maskCells;
    std::shared_ptr<const RingMaskCells> maskShare;  // read by the workers
    // The snapshot on a worker where the cells of the realisation hold, else here.
    auto prepare = [&](RingEvaluation& ev) {
        if (workers == 0 || !PrepareRingEvaluationForWorker(f, settings, ev, maskShare))
            PrepareRingEvaluation(f, settings, ev, &maskCells);
    };

    // The study mask of "all" as every evaluation sets it: once, or before
    // each evaluation where the realisation reads the mask back from the
    // temporary files or builds it anew.
    const bool all = window.wholeRectangle;
    const std::string& model = st.NullModel;
    const bool maskReread = labelling || model == "move" || model == "ferolt" || model == "2randomlabeling";
    auto setAllMask = [&] {
        for (int x = 1; x <= st.GridNX && x < static_cast<int>(st.StudyMask.size()); ++x)
            for (int y = 1; y <= st.GridNY && y < static_cast<int>(st.StudyMask[x].size()); ++y)
                st.StudyMask[x][y] = 1;
    };
    if (all) setAllMask();

    // The cell map draws the copy of the patterns that each evaluation makes;
    // the point map draws the patterns themselves.
    const bool cellMap = st.NullModel == "quorbel" || window.matrixMap;

    // The sums of all points of random labelling, counted once per run.
    const std::shared_ptr<LabellingSums> labellingSums = labelling ? MakeLabellingSums() : nullptr;
    PipelinedFold fold(run, labelling, combine, uni, bi);

    OrderedPipeline pipeline(workers);
    auto foldReady = [&](bool wait) {
        while (auto job = pipeline.TakeOldest(wait)) {
            auto* simulation = dynamic_cast<SimulationJob*>(job.get());
            if (simulation) fold(*simulation);
            if (wait) break;
        }
    };
    // Eight exchanges ahead: one started late on a busy machine is still done
    // by the time its simulation takes it.
    LabelsAhead labelsAhead(pipeline, st, labelling && workers > 0 ? std::min(8, workers) : 0);
    int submitted = 0;
    LatestMap latest;
    while (st.SimulationIndex < st.SimulationCount && !st.CloseRequested) {
        const int s = submitted + 1;
        labelsAhead.BeforeSimulation();
        const std::optional<MapPlace> place = StartSimulation(run, latest);
        if (!place) break;
        auto job = std::make_shared<SimulationJob>();
        job->s = s;
        job->mapPlace = *place;
        submitted = s;

        // Random labelling from its kept points restored the mask only where
        // it is not 1.
        if (all && maskReread && !(labelling && FillStudyMaskOfKeptLabels(st))) setAllMask();
        latest.maskFilled = all && maskReread;
        // The cell map of the next simulation shows the copy of this one.
        if (cellMap) CopyPatternsOfRealisation(st);
        // The bivariate double cluster is evaluated with the patterns exchanged.
        const bool exchange =
            st.NullModel == "cluster22" && run.hooks.ReadMonteCarloSettings(f).bivariateDoubleCluster;
        if (exchange) ExchangePatterns(f);
        prepare(job->ev[0]);
        if (exchange) ExchangePatterns(f);
        if (saving) job->saved = SavedRealisation{st.SimulationIndex, st.PatternGrid, st.StudyMask, st.MarkGrid};
        if (labelling) {
            job->evaluations = 2;
            ExchangePatterns(f);
            latest.exchanged = true;
            Turn(f);
            prepare(job->ev[1]);
        }
        SimulationJob* evaluate = job.get();
        if (labelling || combine) job->rowsRadMax = st.RadMax;
        job->work = [evaluate, sums = labellingSums] {
            for (int e = 0; e < evaluate->evaluations; ++e) {
                RingEvaluation& ev = evaluate->ev[e];
                if (e == 1)
                    CountExchangedRingEvaluation(evaluate->ev[0], ev, RingCoreOptions{false, 1}, sums.get());
                else if (sums)
                    CountLabelledRingEvaluation(ev, RingCoreOptions{false, 1}, sums.get());
                else
                    CountRingEvaluation(ev, RingCoreOptions{false, 1});
                if (evaluate->rowsRadMax >= 0)
                    evaluate->rows[e] =
                        CountFileRows(evaluate->s, evaluate->rowsRadMax, ev.counts.area, ev.counts.count1, ev.counts.count2);
            }
        };
        pipeline.Submit(job);
        if (labelling && st.DataMode == "standard") {
            ExchangePatterns(f);
            latest.exchanged = false;
            Turn(f);
        }
        EndSimulation(f, run.hooks);
        foldReady(false);
        while (pipeline.Pending() >= depth) foldReady(true);
    }
    DrawLatestRealisationMap(f, run.hooks, latest);
    while (pipeline.Pending() > 0) foldReady(true);
    fold.CompleteRowFiles();
    evaluated = submitted;
    // The copy of the patterns as the last evaluation leaves it. (After Stop
    // the point map's run keeps the copy it had: the last evaluated
    // realisation was drawn over.)
    if (!cellMap && st.SimulationIndex <= st.SimulationCount) CopyPatterns(st);
}

// Step 4 one simulation after another, each evaluated as the window stands
// after its realisation (the evaluation reads the window's settings again).
void RunSequentialSimulations(SimulationRun& run, WorkFile& uni, WorkFile& bi, int& evaluated) {
    TForm1& f = run.f;
    State& st = f.st;
    const EngineHooks& hooks = run.hooks;
    LatestMap latest;
    while (st.SimulationIndex < st.SimulationCount && !st.CloseRequested) {
        const int s = evaluated + 1;
        const std::optional<MapPlace> place = StartSimulation(run, latest);
        if (!place) break;
        evaluated = s;

        const bool exchange = st.NullModel == "cluster22" && hooks.ReadMonteCarloSettings(f).bivariateDoubleCluster;
        if (exchange) ExchangePatterns(f);
        latest.maskFilled = hooks.ReadMonteCarloSettings(f).wholeRectangle;
        Evaluate(f);
        KeepSimulationCounts(st, s);
        if (exchange) ExchangePatterns(f);
        hooks.PutMapAt(f, *place);

        WriteSimulationCounts(
            st.NullModel == "subsample", hooks.ReadMonteCarloSettings(f).combineReplicates,
            [&](int, const char* label, int kind) { WriteReplicateFile(f, s, label, kind); },
            [&] {
                if (!ExchangePatterns(f)) throw ActionStopped();
                latest.exchanged = true;
                Turn(f);
                ComputeExchangedStatistics(f);
            });
        if (st.NullModel == "subsample") RandomLabelingStatisticOfSimulation(f, s);

        FoldCurves(st, uni, bi);

        if (st.DataMode == "standard" && st.NullModel == "subsample") {
            ExchangePatterns(f);
            latest.exchanged = false;
            Turn(f);
        }
        EndSimulation(f, hooks);
    }
    DrawLatestRealisationMap(f, hooks, latest);
}

// The road a State's runs take.
struct RoadChosen {
    MonteCarloRoad road = MonteCarloRoad::Pipeline;
};

}  // namespace

void SetMonteCarloRoad(State& st, MonteCarloRoad road) { st.Kept.Of<RoadChosen>().road = road; }
MonteCarloRoad GetMonteCarloRoad(State& st) { return st.Kept.Of<RoadChosen>().road; }

void RunNullModelSimulations(TForm1& f) {
    EngineHooks hooks = f.app.engine;
    if (!hooks.Simulate) hooks.Simulate = SimulateNullModel;
    State& st = f.st;
    const int radMax = st.RadMax;
    const std::size_t classes = static_cast<std::size_t>(std::max(0, radMax + 1));

    // 1. Preparation.
    RefuseUnsupportedShapeRun(f);
    st.DistToBorderCount.assign(static_cast<std::size_t>(std::max(0, st.GridNX + 4)), 0);
    for (auto* a : {&st.EnvelopeArray1, &st.EnvelopeArray2, &st.EnvelopeArray3, &st.EnvelopeArray4,
                    &st.ResultArrayA, &st.ResultArrayB})
        AtLeast(*a, classes);
    ResetEnvelopes(st, classes);
    const long long total1 = PatternPointTotal(st, 0), total2 = PatternPointTotal(st, 1);
    if (total1 > kMaxPatternPoints || total2 > kMaxPatternPoints)
        throw TessavoError("The pattern holds more than " + std::to_string(kMaxPatternPoints) +
                           " points, the most a simulation places.");
    SimulationRun sims{f, hooks, static_cast<int>(total1), static_cast<int>(total2), static_cast<int>(total1),
                       st.SimulationCount};
    hooks.ShowSimulationCounter(f);
    // The bar of the progress panel follows the simulations.
    hooks.SimulationProgress(f, 0, sims.barCount);
    st.SimulationIndex = 0;
    // Stop pressed while the run started (reading, the observed statistic,
    // its files) ends it before the first simulation.
    if (st.StopRequested) st.SimulationIndex = st.SimulationCount + 1;
    st.StopRequested = false;  // from here on the index tells (also after the loop)
    int run = 0;

    // 2. Objects of the observed data. Objects the run reduced to their centre
    // cells are not labelled again: centres in one cell or in touching cells
    // would merge into one object.
    if (st.ShapeFile1.empty() && st.ShapeFile2.empty() && !st.ObjectsLabelledAtCentres) LabelShapeModeObjects(st);
    st.ObjectsLabelledAtCentres = false;

    // 3. The confidence files: new files, in place of the earlier ones once
    // they are complete and the run has ended (also after Stop and Close).
    RunFilesScope files(st.WorkFiles);
    WorkFile& uni = st.WorkFiles.Open(kUniFile);
    WorkFile& bi = st.WorkFiles.Open(kBiFile);
    WriteHeader(uni, radMax);
    WriteHeader(bi, radMax);

    // 4. The simulations. Stop (or Close) during the turn after the drawing
    // ends the loop before the realisation in progress is evaluated: only
    // evaluated simulations are written, folded and counted.
    // Simulations whose realisations do not depend on the evaluations before
    // them are counted in parallel; the others one after another.
    const MonteCarloSettings window = hooks.ReadMonteCarloSettings(f);
    const bool pipelined = GetMonteCarloRoad(st) == MonteCarloRoad::Pipeline && CanPipeline(st, window);
    // The loop turns after each realisation, at the same points on every road.
    const WorkTurnsPaused ownTurns;
    // From here on the pattern grids may hold a realisation.
    if (st.SimulationCount > 0) st.SimulationInGrids = true;
    if (pipelined)
        RunPipelinedSimulations(sims, window, uni, bi, run);
    else
        RunSequentialSimulations(sims, uni, bi, run);
    st.StopRequested = false;

    // 5. The map legend as before.
    hooks.HideParentsLegend(f);
    if (st.DoubleClusterStage == 5) {
        st.NullModel = "cluster22";
        hooks.SwitchToBivariateDoubleCluster(f);
    }

    // 6. Null models that could not place every point; without a simulation
    // there is nothing to warn about.
    if ((st.NullModel == "12random" || st.NullModel == "2random") && run > 0) {
        for (int p = 0; p < 2; ++p) {
            st.NullModelShare[p] /= run;
            ShareWarning(f, st.NullModelShare[p], p + 1);
        }
    }

    // 7. The counter and the count give the simulations used.
    const bool stopped = st.SimulationIndex > st.SimulationCount || st.CloseRequested;
    // The field keeps the number the user asked for, for the next run.
    hooks.SimulationCounter(f, run);
    hooks.HideSimulationCounter(f);
    st.SimulationCount = run;
    KeepObservedCounts(st);

    // 8. The replicate's result file.
    if (hooks.ReadMonteCarloSettings(f).combineReplicates) {
        const std::string base = DataFileBase(st.DataFileName);
        st.ResultBaseName = (st.MethodName == "V-B" ? "VB_" : "R_") + base;
        if (st.NullModel == "subsample") EvaluateRandomLabeling(f, 12);
        WriteResultFile(st, ResultFileMode::ResultTable);
    }

    // 9.
    hooks.ShowPatternLegendCaptions(f);

    // 10.
    uni.Ln().Ln();
    bi.Ln().Ln();

    // 11. 5th lowest and highest values of 99 or 999 simulations.
    st.EnvelopeFifth = 0;
    if (hooks.ReadMonteCarloSettings(f).fifthValues) {
        if (!stopped) {
            ComputeSimulationEnvelopes(st, "uni");
            ComputeSimulationEnvelopes(st, "bi");
        } else {
            hooks.DropFifthValues(f);
        }
    }

    // 12. The settings block completes each file.
    st.OutputBaseName = "Uni_confidence";
    uni.Str(ResultFileText(st, ResultFileMode::SettingsBlock));
    st.WorkFiles.Complete(kUniFile);
    st.OutputBaseName = "Bi_confidence";
    bi.Str(ResultFileText(st, ResultFileMode::SettingsBlock));
    st.WorkFiles.Complete(kBiFile);
    files.Finish();
}


void WriteParentsFile(State& st) {
    TextWriter w("parpar.dat");
    for (int i = 0; i <= st.NumParents; ++i) {
        const auto at = [&](int layer) {
            return layer < static_cast<int>(st.Parents.size()) && i < static_cast<int>(st.Parents[layer].size())
                       ? st.Parents[layer][i]
                       : 0;
        };
        w.Int(at(0), 6).Str(" ").Int(at(1), 6).Ln();
    }
    w.Close();
}
