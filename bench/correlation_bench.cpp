// The correlation analysis on a 100 x 100 grid with RadMax 50: one evaluation,
// the fast road (class means in memory, on all cores) against the literal road
// (the work file read again once per distance class); and runs of 99
// permutation envelopes on the program's road (FFT estimates, literal sums
// where an envelope may change), on the reference road (every permutation
// evaluated as the observed data) and on the literal road, on all cores and
// on one. Checks that every road gives the same envelopes bit for bit and
// prints the time ratios.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "support/threads_setting.h"
#include "../tests/correlation_oracle.h"
#include "engine/worker_pool.h"
#include "grid/correlation_envelopes.h"
#include "grid/permutation_correlation.h"
#include "grid/spatial_correlation.h"
#include "model/app.h"

namespace {

constexpr int kN = 100, kRadMax = 50, kPermutations = 99;

// Two smooth variables with noise; a round hole without data.
void FillData(State& st) {
    // Cells are numbered from 1 to kN; the arrays get kN + 6 entries per side, so index kN is
    // inside them.
    st.GridNX = st.GridNY = kN;
    st.RadMax = kRadMax;
    SetLength(st.CellData, 2, kN + 6, kN + 6);
    std::mt19937 rng(5);
    std::normal_distribution<double> noise(0, 0.3);
    for (int x = 1; x <= kN; ++x)
        for (int y = 1; y <= kN; ++y) {
            // Both variables are built on m, which is what correlates them: variable 1 is m
            // itself, variable 0 is 10 + 5 m with further noise.
            const double m = std::sin(x / 9.0) * std::cos(y / 13.0) + noise(rng);
            // The hole has radius 10 around (60, 40), border excluded: (69, 40) gives 81 and is in
            // it, (70, 40) gives 100 and is not. Only variable 0 gets -9999 there; variable 1
            // keeps its value.
            const bool hole = (x - 60) * (x - 60) + (y - 40) * (y - 40) < 100;
            st.CellData[0][x][y] = hole ? -9999 : 10 + 5 * m + noise(rng);
            st.CellData[1][x][y] = m;
        }
    st.CellDataObserved = st.CellData;
    st.Stat11.assign(kRadMax + 6, 0);
    st.Stat12.assign(kRadMax + 6, 0);
}

std::map<std::string, double> seconds;

// The four envelope vectors stay empty after a single evaluation; compare in main tells the two
// kinds of outcome apart by that.
struct Outcome {
    std::vector<double> stat11, stat12, e1, e2, e3, e4;
};
std::map<std::string, Outcome> outcomes;

// The State is filled once, outside the timing, and every iteration evaluates it again. The
// statistics of the last iteration are kept under name.
void Evaluate(bool fast, benchmark::State& s, const std::string& name) {
    State st;
    FillData(st);
    for (auto _ : s) {
        if (fast)
            ComputeSpatialCorrelation(st);
        else
            oracle::SpatialCorrelation(st);
    }
    outcomes[name] = {st.Stat11, st.Stat12, {}, {}, {}, {}};
}

// Program and Literal both run with PermutationRoad::Auto; Literal differs by the Evaluate seam,
// which puts the oracle in place of the evaluation.
enum class Road { Program, Reference, Literal };
std::map<std::string, long long> literalClasses;

// Runs the 99 permutations on one road and stores statistics, envelopes and the number of
// literally summed classes under name. The thread setting is a local object that lives until the
// function returns.
void Permutations(Road road, const char* threads, benchmark::State& s, const std::string& name) {
    HeadlessScript script;
    App app(MakeHeadlessHooks(script));
    State& st = app.st;
    ThreadsSetting use(threads);
    SetPermutationRoad(st, road == Road::Reference ? PermutationRoad::Reference : PermutationRoad::Auto);
    long long literal = 0;
    for (auto _ : s) {
        s.PauseTiming();
        // The data, the zeroed statistics and the seed are set again before each run, with the
        // clock stopped. The equal seed matters most: roads that drew different permutations could
        // not be compared bit for bit.
        FillData(st);
        st.AnalysisMode = "corr";
        st.NullModel = "permutation";
        st.SimulationCount = kPermutations;
        st.Rand.seed = 0;
        s.ResumeTiming();
        CorrelationEnvelopeSeams seams;
        // The callback writes to the local variable literal, which outlives seams. If Done is not
        // called, the stored number stays 0.
        seams.Done = [&](const PermutationCorrelator& c) { literal = c.LiteralClasses(); };
        if (road == Road::Literal) seams.Evaluate = [](TForm1& form, int, int) { oracle::SpatialCorrelation(form.st); };
        SimulateCorrelationEnvelopes(*app.Form1, 0, 1, seams);
    }
    literalClasses[name] = literal;
    outcomes[name] = {st.Stat11, st.Stat12, st.EnvelopeArray1, st.EnvelopeArray2, st.EnvelopeArray3, st.EnvelopeArray4};
}

// Compares classes from to kRadMax, both included, so both vectors need at least 51 elements.
// memcmp looks at the bits: 0.0 and -0.0 count as different, and two NaNs with equal bits as
// equal, which == would judge the other way round.
bool Same(const std::vector<double>& a, const std::vector<double>& b, int from) {
    for (int r = from; r <= kRadMax; ++r)
        if (std::memcmp(&a[r], &b[r], sizeof(double)) != 0) return false;
    return true;
}

class Timer : public benchmark::ConsoleReporter {
public:
    // Aggregates are passed over. The key is the bare registered name without suffixes for
    // iterations or real time, so compare can use the names from main. The benchmarks report
    // milliseconds, and 1e3 turns them into seconds.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration) seconds[r.run_name.function_name] = r.GetAdjustedRealTime() / 1e3;
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tessavo_corr_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Entered before any benchmark runs, so files written under relative names land in this
    // directory and go with it at the end.
    std::filesystem::current_path(dir);

    const std::string eval = "100x100_rmax50/one_evaluation", perm = "100x100_rmax50/99_permutations";
    benchmark::RegisterBenchmark((eval + "/fast").c_str(), [&](benchmark::State& s) { Evaluate(true, s, eval + "/fast"); })
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
    benchmark::RegisterBenchmark((eval + "/literal").c_str(), [&](benchmark::State& s) { Evaluate(false, s, eval + "/literal"); })
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    struct PermutationCase {
        const char* name;
        Road road;
        const char* threads;
    };
    const PermutationCase cases[] = {
        {"program_all_cores", Road::Program, nullptr},     {"program_one_core", Road::Program, "1"},
        {"reference_all_cores", Road::Reference, nullptr}, {"reference_one_core", Road::Reference, "1"},
        {"literal", Road::Literal, nullptr},
    };
    for (const PermutationCase& c : cases) {
        const std::string name = perm + "/" + c.name;
        // c and name are captured by value because the benchmark runs later, when the loop
        // variables are gone. The two lambdas above may refer to eval, which lives as long as
        // main.
        benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) { Permutations(c.road, c.threads, s, name); })
            ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    Timer timer;
    benchmark::RunSpecifiedBenchmarks(&timer);
    benchmark::Shutdown();

    std::printf("\n(threads: %d)\n", HardwareThreads());
    int failures = 0;
    // Compares two stored outcomes and prints slow time over fast time. A pair of which one side
    // was filtered out is passed over and does not count as a failure.
    auto compare = [&](const std::string& slow, const std::string& fast, const char* what) {
        const auto f = outcomes.find(fast), l = outcomes.find(slow);
        if (f == outcomes.end() || l == outcomes.end()) return;
        const Outcome &a = f->second, &b = l->second;
        bool same = true;
        // Single evaluations are compared by their statistics, with class 0 of Stat11 left out;
        // permutation runs by their four envelopes from class 0 on.
        if (a.e1.empty())
            same = Same(a.stat11, b.stat11, 1) && Same(a.stat12, b.stat12, 0);
        else
            same = Same(a.e1, b.e1, 0) && Same(a.e2, b.e2, 0) && Same(a.e3, b.e3, 0) && Same(a.e4, b.e4, 0);
        failures += !same;
        // The text after the last slash is the label: "100x100_rmax50/one_evaluation/literal"
        // prints as "literal".
        std::printf("  %-58s %7.1fx   %s\n", (slow.substr(slow.rfind('/') + 1) + " / " + fast.substr(fast.rfind('/') + 1)).c_str(),
                    seconds[slow] / seconds[fast], same ? what : "THE ROADS DIFFER");
    };
    compare(eval + "/literal", eval + "/fast", "bit-identical Stat11 and Stat12");
    const std::string p = perm + "/";
    compare(p + "reference_one_core", p + "program_one_core", "bit-identical envelopes");
    compare(p + "reference_all_cores", p + "program_all_cores", "bit-identical envelopes");
    // The same road on both sides, so this ratio and the next one show the gain from more threads,
    // not from a better method.
    compare(p + "program_one_core", p + "program_all_cores", "bit-identical envelopes");
    compare(p + "reference_one_core", p + "reference_all_cores", "bit-identical envelopes");
    compare(p + "literal", p + "program_all_cores", "bit-identical envelopes");
    // The total is 99 permutations times 50 classes, 4950. The other roads also have entries in
    // the map, which the name test leaves out.
    for (const auto& [name, n] : literalClasses)
        if (name.find("program") != std::string::npos)
            std::printf("  %-58s %lld of %d classes summed literally\n", name.substr(name.rfind('/') + 1).c_str(), n,
                        kPermutations * kRadMax);
    // The process leaves the directory before deleting it.
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    return failures == 0 ? 0 : 1;
}
