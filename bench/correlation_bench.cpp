// The correlation analysis on a 100 x 100 grid with RadMax 50: one evaluation
// and a run of 99 permutation envelopes, the fast road (class means in memory,
// on all cores) against the literal road (the work file read again once per
// distance class). Checks that both roads give the same Stat11, Stat12 and
// envelopes bit for bit and prints the time ratio.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "../tests/correlation_oracle.h"
#include "engine/worker_pool.h"
#include "grid/correlation_envelopes.h"
#include "grid/spatial_correlation.h"
#include "model/app.h"

namespace {

// Times two ways of computing the same correlation statistics and compares their results after the
// timing. Evaluate calls one of the two functions directly on a State, while Permutations passes
// it as a hook to the envelope simulation of a headless app. Both leave their arrays in outcomes
// under the benchmark's name, and Timer puts the time under the same name in seconds. main pairs
// the "/fast" and "/literal" entries, prints the ratio and turns a difference into exit code 1.
constexpr int kN = 100, kRadMax = 50, kPermutations = 99;

// Two smooth variables with noise; a round hole without data.
void FillData(State& st) {
    // Cells run from 1 to kN in both directions; the arrays are six longer than kN, so index 0 and
    // the margin exist but get no data here.
    st.GridNX = st.GridNY = kN;
    st.RadMax = kRadMax;
    SetLength(st.CellData, 2, kN + 6, kN + 6);
    // Seeding anew on every call makes the data equal for both roads and for every pass.
    std::mt19937 rng(5);
    std::normal_distribution<double> noise(0, 0.3);
    for (int x = 1; x <= kN; ++x)
        for (int y = 1; y <= kN; ++y) {
            const double m = std::sin(x / 9.0) * std::cos(y / 13.0) + noise(rng);
            // The hole is the open disc of radius 10 around (60, 40): cell (69, 40) gives 81 < 100
            // and loses its value, cell (70, 40) gives 100 and keeps it. Only variable 0 is marked
            // with -9999; variable 1 keeps its values there.
            const bool hole = (x - 60) * (x - 60) + (y - 40) * (y - 40) < 100;
            st.CellData[0][x][y] = hole ? -9999 : 10 + 5 * m + noise(rng);
            st.CellData[1][x][y] = m;
        }
    st.CellDataObserved = st.CellData;
    st.Stat11.assign(kRadMax + 6, 0);
    st.Stat12.assign(kRadMax + 6, 0);
}

std::map<std::string, double> seconds;

struct Outcome {
    std::vector<double> stat11, stat12, e1, e2, e3, e4;
};
std::map<std::string, Outcome> outcomes;

void Evaluate(bool fast, benchmark::State& s, const std::string& name) {
    State st;
    FillData(st);
    // The data are filled once, before the loop, so the five fast passes evaluate the same State
    // again and the outcome is that of the last pass.
    for (auto _ : s) {
        if (fast)
            ComputeSpatialCorrelation(st);
        else
            oracle::SpatialCorrelation(st);
    }
    outcomes[name] = {st.Stat11, st.Stat12, {}, {}, {}, {}};
}

void Permutations(bool fast, benchmark::State& s, const std::string& name) {
    HeadlessScript script;
    App app(MakeHeadlessHooks(script));
    State& st = app.st;
    for (auto _ : s) {
        // Filling the grids again is kept out of the measured time. It is needed in each pass
        // because the simulation works on this State, and the seed is reset so that both roads
        // start from the same random state.
        s.PauseTiming();
        FillData(st);
        st.AnalysisMode = "corr";
        st.NullModel = "permutation";
        st.SimulationCount = kPermutations;
        st.Rand.seed = 0;
        s.ResumeTiming();
        CorrelationEnvelopeHooks hooks;
        // The hook is the only difference between the roads: the simulation around it is the same
        // code, and the evaluation inside it is switched by the captured flag.
        hooks.Evaluate = [fast](TForm1& form, int, int) {
            if (fast)
                ComputeSpatialCorrelation(form.st);
            else
                oracle::SpatialCorrelation(form.st);
        };
        SimulateCorrelationEnvelopes(*app.Form1, 0, 1, hooks);
    }
    outcomes[name] = {st.Stat11, st.Stat12, st.EnvelopeArray1, st.EnvelopeArray2, st.EnvelopeArray3, st.EnvelopeArray4};
}

bool Same(const std::vector<double>& a, const std::vector<double>& b, int from) {
    // Comparing bytes is stricter than ==: 0.0 and -0.0 count as different, while two NaN with the
    // same bits count as equal. Both vectors need at least kRadMax + 1 elements.
    for (int r = from; r <= kRadMax; ++r)
        if (std::memcmp(&a[r], &b[r], sizeof(double)) != 0) return false;
    return true;
}

class Timer : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Aggregate rows such as mean or median are passed over, so they cannot overwrite a
        // measured time. The benchmarks are registered in milliseconds; dividing by 1e3 stores
        // seconds.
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
    std::filesystem::current_path(dir);

    const std::string eval = "100x100_rmax50/one_evaluation", perm = "100x100_rmax50/99_permutations";
    // The lambdas hold eval and perm by reference, which works because both strings live until
    // main returns, after the runs.
    benchmark::RegisterBenchmark((eval + "/fast").c_str(), [&](benchmark::State& s) { Evaluate(true, s, eval + "/fast"); })
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
    benchmark::RegisterBenchmark((eval + "/literal").c_str(), [&](benchmark::State& s) { Evaluate(false, s, eval + "/literal"); })
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::RegisterBenchmark((perm + "/fast").c_str(), [&](benchmark::State& s) { Permutations(true, s, perm + "/fast"); })
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::RegisterBenchmark((perm + "/literal").c_str(), [&](benchmark::State& s) { Permutations(false, s, perm + "/literal"); })
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
    benchmark::Initialize(&argc, argv);
    Timer timer;
    benchmark::RunSpecifiedBenchmarks(&timer);
    benchmark::Shutdown();

    std::printf("\nliteral / fast (threads: %d)\n", HardwareThreads());
    int failures = 0;
    for (const std::string& c : {eval, perm}) {
        const auto f = outcomes.find(c + "/fast"), l = outcomes.find(c + "/literal");
        // A pair of which one half was filtered out is skipped and does not count as a failure.
        if (f == outcomes.end() || l == outcomes.end()) continue;
        const Outcome &a = f->second, &b = l->second;
        // Stat11 is compared from class 1, the other arrays from class 0. The envelopes are empty
        // after Evaluate, so they are compared only for the permutation runs.
        bool same = Same(a.stat11, b.stat11, 1) && Same(a.stat12, b.stat12, 0);
        if (!a.e1.empty()) same = same && Same(a.e1, b.e1, 0) && Same(a.e2, b.e2, 0) && Same(a.e3, b.e3, 0) && Same(a.e4, b.e4, 0);
        failures += !same;
        std::printf("  %-32s %7.1fx   %s\n", c.c_str(), seconds[c + "/literal"] / seconds[c + "/fast"],
                    same ? "bit-identical Stat11, Stat12 and envelopes" : "FAST AND LITERAL DIFFER");
    }
    // The process leaves the scratch directory before it is deleted.
    std::filesystem::current_path("/");
    std::filesystem::remove_all(dir);
    return failures == 0 ? 0 : 1;
}
