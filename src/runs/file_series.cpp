/*
 * Analyses a run of numbered grid files one after the other. RunFileSeries refuses unusable
 * settings, opens two comma-separated tables, then loops: read a file, compute its statistics, add
 * a row to both tables, draw the map, simulate the null model if confidence limits are wanted, and
 * write the file's own result. State carries the data from step to step, so the order matters, and
 * DataFileName is set back to the current file along the way. The tables are closed before a
 * missing file stops the series as well as at the end.
 */
#include "runs/file_series.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "data/data_step.h"
#include "data/readers.h"
#include "data/temp_files.h"
#include "engine/envelopes.h"
#include "engine/monte_carlo.h"
#include "engine/random_labeling.h"
#include "engine/ring_statistics.h"
#include "platform/errors.h"
#include "platform/pascal.h"
#include "platform/safe_save.h"
#include "data/result_file.h"
#include "model/app.h"
#include "model/number_entry.h"

namespace {



// The number is written without padding: base "plot" and 7 give "plot7.dat".
std::string SeriesFile(const State& st, int number) { return st.SeriesBase + std::to_string(number) + ".dat"; }

// Line 1 of the first file: the text after its four grid numbers.
std::string FirstLineTail(const std::string& fileName) {
    TextReader in(fileName);
    for (int i = 0; i < 4; ++i) in.ReadInt("a whole number of the grid header");
    return in.ReadLine();
}

struct Landscape {
    long long type = 0;
    double fg = 0, fp = 0;
};

// The three fields after the grid header on line 1; missing ones stay 0.
Landscape ReadLandscape(const std::string& fileName) {
    std::ifstream in(fileName);
    std::string line;
    std::getline(in, line);
    // A byte order mark left in place would make the first number unreadable, and all three fields
    // would stay 0.
    DropByteOrderMark(line);
    std::istringstream s(line);
    long long skip;
    Landscape l;
    // The four grid numbers are read past. A failed read leaves the stream failed, so the fields
    // after it stay 0 too: "1 50 1 40 2 x 0.5" gives type 2, fg 0 and fp 0.
    if (s >> skip >> skip >> skip >> skip) {
        long long type;
        double fg, fp;
        if (s >> type) l.type = type;
        if (s >> fg) l.fg = fg;
        if (s >> fp) l.fp = fp;
    }
    return l;
}

// One summary table with a row per analysed file. Every field ends with a comma, the last one
// included. Row needs the same `extra` as the constructor, or its fields no longer stand under
// their headings.
class SummaryTable {
public:
    SummaryTable(const std::string& name, const std::string& dataFile, bool extra, int radMax) : w_(name, dataFile) {
        if (extra) w_.Str("landscape type,fg,fp,");
        w_.Str("nr,");
        for (int i = 0; i <= radMax; ++i) w_.Str("r").Int(i, 5).Str(",");
        w_.Ln();
    }
    void Row(bool extra, const Landscape& l, int k, const std::vector<double>& curve, int radMax) {
        if (extra)
            w_.Str("m").Int(l.type).Str(",").Real(l.fg, 4, 3).Str(",").Real(l.fp, 4, 3).Str(",");
        w_.Int(k, 3).Str(",");
        for (int r = 0; r <= radMax; ++r) w_.Real(curve[r], 7, 5).Str(",");
        w_.Ln();
    }
    void Close() { w_.Close(); }

private:
    SavedTextFile w_;
};

}  // namespace

void RunFileSeries(TForm1& f) {
    State& st = f.st;
    if (f.CheckBoxConfidence.Checked()) {
        f.PlotCorrelation.Hide();
        f.PlotCrossCorr.Hide();
    }
    if (st.PointsData) StopRun(f, "The file series takes grid data files only, not point lists.");
    // The step is the divisor of the file count below, so 0 has to be refused here.
    if (st.SeriesStep == 0)
        StopRun(f, "Your increment is 0, please press button Quillon and repeat input");
    // The base name becomes part of the data, table and result file names.
    if (st.SeriesBase.empty() || !IsPlainFileName(st.SeriesBase))
        StopRun(f, "The base name \"" + st.SeriesBase +
                       "\" is not a plain file name: type a name without folders or \"..\" and press ok.");

    st.DataFileName = SeriesFile(st, st.SeriesFirst);
    const bool extra = FirstLineTail(st.DataFileName).size() > 20;

    const int headerRadMax = st.RadMax;
    SummaryTable uni("uni_" + st.SeriesBase + ".res", st.DataFileName, extra, headerRadMax);
    SummaryTable bi("bi_" + st.SeriesBase + ".res", st.DataFileName, extra, headerRadMax);

    // Index of the last file, cut towards zero: first 1, last 10 and step 4 give 9 / 4 = 2.25, so
    // n = 2 and the files 1, 5 and 9. A negative step counts down in the same way.
    const long long n = Trunc(static_cast<double>(st.SeriesLast - st.SeriesFirst) / st.SeriesStep);
    for (long long k = 0; k <= n && !st.CloseRequested; ++k) {
        const long long number = st.SeriesFirst + k * st.SeriesStep;
        const std::string file = SeriesFile(st, static_cast<int>(number));
        st.DataFileName = file;
        if (!std::filesystem::exists(st.DataFileName)) {
            uni.Close();
            bi.Close();
            f.Progress.Hide();
            StopRun(f, "The data file \"" + st.DataFileName +
                           "\" of the series does not exist. The series stops; the files before it are complete.");
        }
        ReadDataFile(f, st.DataFileName, st.DataFormat);
        const Landscape land = ReadLandscape(st.DataFileName);
        if (DataStepRefused(st)) continue;

        st.SimulationIndex = 0;
        CountCellsPerRing(st);
        ComputeRingCircleStatistics(f, st.MethodName);
        st.DataFileName = file;  // the evaluation reads the window's settings again
        if (DataStepRefused(st)) continue;
        WriteGridTempFiles(st);

        // The arrays grow but never shrink here; values beyond RadMax may stem from a longer
        // earlier curve.
        SetLength(st.ResultUni, std::max<std::size_t>(st.ResultUni.size(), st.RadMax + 1));
        SetLength(st.ResultBi, std::max<std::size_t>(st.ResultBi.size(), st.RadMax + 1));
        // The observed curves are copied before the simulations below start, and the table rows
        // are taken from these copies.
        for (int r = 0; r <= st.RadMax; ++r) {
            st.ResultUni[r] = st.ResultArrayA[r];
            st.ResultBi[r] = st.ResultArrayB[r];
        }
        // The rows are added before the simulations, so stopping those does not cost the file its
        // row.
        uni.Row(extra, land, static_cast<int>(k), st.ResultUni, st.RadMax);
        bi.Row(extra, land, static_cast<int>(k), st.ResultBi, st.RadMax);
        // Each file's own count files of its observed data, and nothing of
        // an earlier run in a file analysed without confidence limits.
        if (!f.CheckBoxConfidence.Checked()) ClearSimulationResults(st);
        WriteObservedCountFiles(f);

        f.app.engine.ReadMapOptions(f);
        if (f.RadioButtonStandard.Checked()) {
            f.app.engine.DrawGridMap(f, st.ColourScheme);
            f.app.engine.DrawColourLegend(f, st.ColourScheme);
        } else {
            f.PanelMirrow.Show();
            f.app.engine.DrawPatternMap(f, st.ColourScheme, st.DataFileName);
        }

        SetLength(st.EnvelopeArray1, st.RadMax + 1);
        SetLength(st.EnvelopeArray2, st.RadMax + 1);
        SetLength(st.EnvelopeArray3, st.RadMax + 1);
        SetLength(st.EnvelopeArray4, st.RadMax + 1);
        if (f.CheckBoxConfidence.Checked()) {
            st.HomPattern1 = st.HomPattern2 = st.HomPattern12 = false;
            st.NullModelShare[0] = 0;
            st.NullModelShare[1] = 0;
            f.ButtonSaveIndex.Hide();
            f.MapIndex.Show();
            f.PanelLegendePP.Hide();
            RunNullModelSimulations(f);
            // The name is set again after the simulations, as it was after the statistics above.
            st.DataFileName = file;
            f.ButtonSaveIndex.Hide();
            f.ButtonSaveResultsPP.Show();
        }
        // Stop ends the series once this file is complete.
        const bool stopped = st.SimulationIndex > st.SimulationCount || st.StopRequested;
        f.CheckBoxMHeterogeneity.SetChecked(false);
        f.CheckBoxHHeterogeneity.SetChecked(false);
        f.CheckBoxSHeterogeneity.SetChecked(false);
        st.HeteroPoisson = false;

        // Uses the file's number, not the loop index: base "plot", first 3 and step 2 give
        // "s_plot5" for k = 1.
        st.ResultBaseName = "s_" + st.SeriesBase + std::to_string(number);
        WriteResultFile(st, ResultFileMode::ResultTable);
        if (stopped) break;
    }
    // Reached when the files are used up, on Stop and when the window is to close.
    uni.Close();
    bi.Close();
    f.app.engine.ShowResultPlots(f);
    f.ButtonSaveResultsPP.Show();  // the last file's results can be saved, as after a single run
    f.Progress.Hide();
}
