// "Calculate Index": one press is one run of the analysis mode in force.
#include "runs/run_driver.h"

#include <string>

#include "data/border_polygon.h"
#include "data/data_step.h"
#include "engine/object_labelling.h"
#include "engine/shape_null_model.h"
#include "data/readers.h"
#include "data/temp_files.h"
#include "engine/exchange_patterns.h"
#include "engine/envelopes.h"
#include "engine/monte_carlo.h"
#include "engine/random_labeling.h"
#include "engine/ring_statistics.h"
#include "grid/correlation_envelopes.h"
#include "grid/distance_analysis.h"
#include "grid/homogeneity.h"
#include "grid/intensity_file.h"
#include "grid/running_mean.h"
#include "grid/spatial_correlation.h"
#include "platform/errors.h"
#include "platform/hooks.h"
#include "platform/pascal.h"
#include "platform/work_turns.h"
#include "runs/file_series.h"
#include "runs/grid_export.h"
#include "grid/several_variables.h"
#include "data/result_file.h"
#include "engine/saved_realisations.h"
#include "platform/file_guards.h"
#include "runs/work_files.h"
#include "model/app.h"
#include "model/number_entry.h"

namespace {

// Keeps a second press of the button from starting a run inside a run.
struct RunGuard {
    // The flag is raised for the lifetime of the object. The destructor lowers it on return and
    // also when an exception leaves CalculateIndex, so the button cannot stay blocked.
    explicit RunGuard(State& s) : st(s) { st.RunInProgress = true; }
    ~RunGuard() { st.RunInProgress = false; }
    State& st;
};

// The map set: options, data map, index map, legend.
void DrawMapSet(TForm1& f) {
    // The options are read before the three drawing calls, so that these work with the present
    // choices in the window.
    f.app.engine.ReadMapOptions(f);
    f.app.engine.DrawGridMap(f, f.st.ColourScheme);
    f.app.engine.DrawIndexMap(f, f.st.ColourScheme);
    f.app.engine.DrawColourLegend(f, f.st.ColourScheme);
}

// One place for each distance from 0 to RadMax, hence the + 1: a RadMax of 50 needs 51 places.
void SizeEnvelopes(State& st) {
    SetLength(st.EnvelopeArray1, st.RadMax + 1);
    SetLength(st.EnvelopeArray2, st.RadMax + 1);
    SetLength(st.EnvelopeArray3, st.RadMax + 1);
    SetLength(st.EnvelopeArray4, st.RadMax + 1);
}

void EvaluateObserved(TForm1& f) {
    State& st = f.st;
    ComputeRingCircleStatistics(f, st.MethodName);
}

// A run that needs the intensity of an ".int" file when none is loaded for
// this grid (none read, or the last one refused).
[[noreturn]] void StopWithoutIntensity(TForm1& f) {
    StopRun(f, "No intensity is loaded for this grid: choose the intensity file (*.int) and press \"ok\" first.");
}

// Prepares Intensity for a heterogeneous null model. With the file box ticked the loaded values
// are used as they are; otherwise the density is estimated from the data, shown, offered for
// saving and scaled to its maximum.
void IntensityStep(TForm1& f) {
    State& st = f.st;
    st.HeteroPoisson = true;
    st.IntensityFromFile = true;
    if (f.CheckBoxIntFile.Checked() && !IntensityFileLoaded(st)) StopWithoutIntensity(f);
    if (!f.CheckBoxIntFile.Checked()) {
        st.IntensityFileNX = st.IntensityFileNY = 0;  // the estimate takes the place of a file's values
        f.CheckBoxKernel.Show();
        f.CheckBoxIntFile.Show();
        st.IntensityFromFile = false;
        f.EditHomConf.Hide();
        f.Label45.Hide();
        st.HomRadius = TextToInt(f.EditHomRadius.Text());
        HomogeneityTest(f, st.HomRadius, 0.0);
        WriteGridTempFiles(st);
        f.app.engine.DrawColourLegend(f, st.ColourScheme);
        // The index map is drawn in the mode of the homogeneity test, whose values it shows, and
        // the mode returns to "pp" before anything else depends on it.
        st.AnalysisMode = "hom";
        f.app.engine.DrawIndexMap(f, st.ColourScheme);
        st.AnalysisMode = "pp";
        st.MessageResult = f.MessageBox(
            " This is the first-order density that will be used in your null model. Save intensity?", "    ",
            MB_OKCANCEL);
        // Cancel skips the saving and nothing else; the run goes on with the same intensity.
        if (st.MessageResult == IDOK) {
            st.GridSaveFormat = 1;
            st.MapKind = "inhom";
            st.OutputBaseName = (f.CheckBoxKernel.Checked() ? "int_E_" : "int_") + DataFileBase(st.DataFileName);
            SaveGridFile(f, st.GridSaveFormat, st.OutputBaseName, st.MapKind);
        }
        f.PanelHom.Hide();
        f.PanelColor.Hide();
        f.app.FormDensityDistribution->Hide();
        f.PanelPoisson.Hide();
        f.PanelMethod.Show();
        st.HomPattern1 = f.RadioButtonHom1.Checked();
        st.HomPattern2 = f.RadioButtonHom2.Checked();
        st.HomPattern12 = f.RadioButtonHom12.Checked();
        const double top = st.CellValueMax;
        // Values become shares of the maximum: 2 with a maximum of 8 gives 0.25. A maximum of 0
        // gives 1 and avoids the division, and a pattern that was not chosen keeps 1 in every
        // cell.
        for (int x = 1; x <= st.GridNX; ++x)
            for (int y = 1; y <= st.GridNY; ++y) {
                st.Intensity[0][x][y] = 1.0;
                st.Intensity[1][x][y] = 1.0;
                const double q = top > 0 ? st.CellValue[x][y] / top : 1.0;
                if (st.HomPattern1 || st.HomPattern12) st.Intensity[0][x][y] = q;
                if (st.HomPattern2 || st.HomPattern12) st.Intensity[1][x][y] = q;
            }
    }
    f.PanelHom.Hide();
    f.PanelMethod.Show();
}

// The maps, curves and their buttons and legends of the data read before.
void HideResultsOfEarlierData(TForm1& f) {
    for (Control* c : std::initializer_list<Control*>{
             &f.OriginalMap, &f.MapIndex, &f.PlotCorrelation, &f.PlotCrossCorr, &f.ButtonSaveMap, &f.ButtonSaveIndex,
             &f.ButtonChangeGrid, &f.ButtonSaveResultsPP, &f.PanelZoom, &f.PanelLegendePP, &f.PanelColor,
             &f.PanelMirrow, &f.Progress})
        c->Hide();
}

void RunPointPatternBlock(TForm1& f) {
    State& st = f.st;
    if (f.CheckBoxConfidence.Checked()) {
        f.PlotCorrelation.Hide();
        f.PlotCrossCorr.Hide();
    }
    if (f.CheckBoxConfidence.Checked()) RefuseUnsupportedShapeRun(f);
    st.OutputBiasData = f.CheckBoxEdgeCorr.Checked() ? 1 : 0;
    if (!st.PointsData) {
        if (st.RegridRequested) {
            ReadScaledDataFile(f, st.DataFileName, st.DataFormat);
            f.EditRadmax.SetText(std::to_string(st.RadMax));
        } else {
            ReadDataFile(f, st.DataFileName, st.DataFormat);
        }
    } else {
        ReadPointListFile(f, st.DataFileName, true, true);
        if (!DataStepRefused(st) && f.RadioButtonhab.Checked()) {
            WriteCountTempFiles(st);
            BuildMaskFromPolygon(f, st.ShapeFileName, st.DataFileName);
            ReadShapeTempFile(f.st);
        }
    }
    if (!DataStepRefused(st) && st.ShapeApproximation == 2 && st.ShapeFile1.empty() && st.ShapeFile2.empty()) {
        LabelShapeModeObjects(st);
        st.ObjectsLabelledAtCentres = true;
    }
    if (!DataStepRefused(st) && f.CheckBoxExchangePattern.Checked()) {
        ReadPatternTempFiles(st);
        st.ObjectsLabelledAtCentres = false;  // other patterns, to be labelled by the simulations
    }
    if (DataStepRefused(st)) {
        HideResultsOfEarlierData(f);  // they are not the data of the file chosen
        return;
    }

    if (st.NullModel == "cluster22") {
        SetLength(st.PatternGridCopy, 2, st.GridNX + 1, st.GridNY + 1);
        if (f.RadioButtonBiDoubleCluster.Checked()) ExchangePatterns(f);
    }
    if (st.InhomogeneousMode && !IntensityFileLoaded(st)) StopWithoutIntensity(f);
    st.SimulationIndex = 0;
    CountCellsPerRing(st);
    // Only a refusal of the evaluation stops here, not an answer to a message
    // of the exchange above.
    const int answer = st.MessageResult;
    st.MessageResult = 0;
    EvaluateObserved(f);
    if (DataStepRefused(st)) return;
    st.MessageResult = answer;
    st.SimAreaCells[0] = st.StudyArea;
    st.SimPoints1[0] = st.CountPattern1;
    st.SimPoints2[0] = st.CountPattern2;
    st.LastDataFileName = st.DataFileName;
    WriteGridTempFiles(st);

    if (!f.CheckBoxConfidence.Checked()) ClearSimulationResults(st);
    WriteObservedCountFiles(f);

    SetLength(st.ResultUni, std::max<std::size_t>(st.ResultUni.size(), st.RadMax + 1));
    SetLength(st.ResultBi, std::max<std::size_t>(st.ResultBi.size(), st.RadMax + 1));
    for (int r = 0; r <= st.RadMax; ++r) {
        st.ResultUni[r] = st.ResultArrayA[r];
        st.ResultBi[r] = st.ResultArrayB[r];
    }
    if (st.NullModel == "cluster22" && f.RadioButtonBiDoubleCluster.Checked()) {
        ExchangePatterns(f);
        WriteGridTempFiles(st);
    }

    if (st.NullModel == "quorbel") {
        f.app.engine.DrawGridMap(f, 5);
    } else if (!st.PointsData && f.RadioButtonStandard.Checked()) {
        f.app.engine.ReadMapOptions(f);
        f.app.engine.DrawGridMap(f, st.ColourScheme);
        f.app.engine.DrawColourLegend(f, st.ColourScheme);
    } else if (!st.PointsData) {
        const bool regrid = st.RegridRequested;
        st.RegridRequested = true;
        f.app.engine.DrawPatternMap(f, st.ColourScheme, st.DataFileName);
        st.RegridRequested = regrid;
    } else {
        f.PanelMirrow.Hide();
        f.app.engine.DrawPatternMap(f, st.ColourScheme, st.DataFileName);
    }

    if (f.CheckBoxConfidence.Checked()) {
        st.NullModelShare[0] = 0;
        st.NullModelShare[1] = 0;
        st.HeteroPoisson = false;
        if (f.CheckBoxHHeterogeneity.Checked() || f.CheckBoxMHeterogeneity.Checked() ||
            f.CheckBoxSHeterogeneity.Checked()) {
            IntensityStep(f);
        } else {
            st.HomPattern1 = st.HomPattern2 = st.HomPattern12 = false;
        }
        SizeEnvelopes(st);
        f.ButtonSaveIndex.Hide();
        f.MapIndex.Show();
        RunNullModelSimulations(f);
        f.ButtonSaveIndex.Hide();
        f.ButtonSaveResultsPP.Show();
        f.CheckBoxMSaveNullModel.SetChecked(false);
        f.CheckBoxHSaveNullModel.SetChecked(false);
        f.CheckBoxSSaveNullModel.SetChecked(false);
    }
    f.app.engine.ShowResultPlots(f);
    // The results of every run can be saved, with or without envelopes.
    f.ButtonSaveResultsPP.Show();
    if (st.DoubleClusterStage == 5) {
        st.NullModel = "cluster11";
        f.RadioButtonBiDoubleCluster.SetChecked(false);
        f.RadioButtonUniDoubleCluster.SetChecked(true);
    }
    if (st.HeteroPoisson) {
        f.EditHomConf.Show();
        f.Label45.Show();
    }
}

void RunHomogeneityBlock(TForm1& f) {
    State& st = f.st;
    st.SimulationIndex = 0;  // Stop ends the test as it ends a Monte-Carlo run
    f.EditHomConf.Show();
    f.Label45.Show();
    f.CheckBoxConfidence.SetChecked(false);
    f.PlotCorrelation.Hide();
    f.PlotCrossCorr.Hide();
    if (!st.PointsData) {
        if (!st.RegridRequested || st.DataFileName != st.LastDataFileName) ReadDataFile(f, st.DataFileName, st.DataFormat);
        if (st.RegridRequested && !DataStepRefused(st)) {
            ReadScaledDataFile(f, st.DataFileName, st.DataFormat);
            f.EditRadmax.SetText(std::to_string(st.RadMax));
        }
    } else {
        ReadPointListFile(f, st.DataFileName, false, true);
        // The irregular study area chosen from a border file, as a point-pattern run takes it.
        if (!DataStepRefused(st) && f.RadioButtonhab.Checked()) {
            WriteCountTempFiles(st);
            BuildMaskFromPolygon(f, st.ShapeFileName, st.DataFileName);
            ReadShapeTempFile(f.st);
        }
    }
    if (DataStepRefused(st)) {
        HideResultsOfEarlierData(f);
        return;
    }
    HomogeneityTest(f, st.HomRadius, st.HomConf);
    if (f.RadiuButtonGap.Checked()) {
        WriteGridTempFiles(st);
        if (f.RadioButtonStandard.Checked() && !st.PointsData)
            f.app.engine.DrawGridMap(f, st.ColourScheme);
        else
            f.app.engine.DrawPatternMap(f, st.ColourScheme, st.DataFileName);
        f.app.engine.DrawColourLegend(f, st.ColourScheme);
        f.app.engine.DrawIndexMap(f, st.ColourScheme);
        BuildCountHistogram(f.st);
        f.app.FormDensityDistribution->Show();
        f.app.engine.ShowDistribution(*f.app.FormDensityDistribution, st.CountHistogram, st.PoissonMean);
    }
}

void RunCorrelationBlock(TForm1& f) {
    State& st = f.st;
    f.PlotCrossCorr.Hide();
    // Only a list file has the header "xmin xmax ymin ymax n".
    if (st.DataFormat == "list") ReadListFileHeader(f, st.DataFileName);
    if (!DataStepRefused(st)) ReadDataFile(f, st.DataFileName, st.DataFormat);
    SizeEnvelopes(st);
    f.ButtonSaveIndex.Hide();
    if (DataStepRefused(st)) {
        HideResultsOfEarlierData(f);
        f.app.engine.ReadFormSettings(f);
        return;
    }
    // The envelopes of this mode always permute the cell values, whatever
    // null-model button is ticked (the handlers that the data step fired
    // have read the buttons again).
    st.NullModel = "permutation";
    f.ButtonSaveResultsPP.Show();
    st.SimulationIndex = 0;  // Stop ends the analysis as it ends a Monte-Carlo run
    if (!ComputeSpatialCorrelation(f)) {
        if (!st.CloseRequested)
            StopRun(f, "Stopped: the spatial correlation is not complete; no correlogram and no result file were "
                       "written.");
        throw ActionStopped();
    }
    f.app.engine.ReadMapOptions(f);
    f.app.engine.DrawGridMap(f, st.ColourScheme);
    f.app.engine.DrawColourLegend(f, st.ColourScheme);
    SetLength(st.ResultUni, std::max<std::size_t>(st.ResultUni.size(), st.RadMax + 1));
    SetLength(st.ResultBi, std::max<std::size_t>(st.ResultBi.size(), st.RadMax + 1));
    for (int r = 0; r <= st.RadMax; ++r) {
        st.ResultUni[r] = st.Stat11[r];
        st.ResultBi[r] = st.Stat12[r];
    }
    st.ResultUni[0] = 1.0;
    WriteCellDataTempFiles(st);
    // The permutations start from the observed values at full precision.
    st.CellDataObserved = st.CellData;
    ResetCorrelationEnvelopes(st);
    // Without confidence limits no permutation is evaluated: the result file
    // says 0 replicates and has no envelopes.
    const bool envelopes = f.CheckBoxConfidence.Checked();
    if (envelopes) {
        SimulateCorrelationEnvelopes(f, st.Scale, st.RingWidth);
        // The maps and exports after the run show the data, not the last permutation.
        st.CellData = st.CellDataObserved;
        f.ButtonSaveIndex.Hide();
        f.ButtonSaveResultsPP.Show();
    }
    f.app.engine.ShowCorrelationPlots(f);
    // A name of its own, so that no point-pattern or replicate result is
    // overwritten; the file states the permutations actually evaluated.
    std::string base = "corr_";
    base += DataFileBase(st.DataFileName);
    st.ResultBaseName = base;
    st.NullModel = "permutation";
    WriteResultFile(st, ResultFileMode::ResultTable);
    f.FileListBoxExample.Refresh();
}

// The running means of the data file in force with the window's settings
// of this moment; a refused data file reads the settings again instead.
void RunningMeansOfDataFile(TForm1& f) {
    ReadDataFile(f, f.st.DataFileName, f.st.DataFormat);
    if (DataStepRefused(f.st))
        f.app.engine.ReadFormSettings(f);
    else
        WriteRunningMeanMaps(f, f.app.engine.ReadRunningMeanSettings(f));
}

void RunMapBlock(TForm1& f) {
    State& st = f.st;
    f.PlotCorrelation.Hide();
    f.PlotCrossCorr.Hide();
    f.PanelNullModel.Hide();
    st.SimulationIndex = 0;  // Stop ends the running means as it ends a Monte-Carlo run
    if (f.RadioButtonNormal.Checked()) {
        RunningMeansOfDataFile(f);
        if (!DataStepRefused(st)) DrawMapSet(f);
        return;
    }
    f.RadioButtonList.SetChecked(true);
    f.RadioButtonhab.SetChecked(true);
    f.RadioButtonMultiple.SetChecked(true);
    SplitVariablesFile(f, f.app.engine.ReadSeveralVariablesSettings(f));
    const std::string dataFile = st.DataFileName;
    std::string rmin = f.EditRmin.Text(), rmax = f.EditRmax.Text();
    // Without a smoothed variable the loop ends at i = 1, and a variable may
    // stop the block: the radii come back all the same, and the next run
    // splits the same file again.
    auto restore = [&] {
        f.EditRmin.SetText(rmin);
        f.EditRmax.SetText(rmax);
        st.DataFileName = dataFile;
    };
    try {
        for (int i = 1; i <= st.MapFileCount; ++i) {
            st.DataFileName = "V" + std::to_string(i) + ".dat";
            if (i == 1) {
                f.EditRmin.SetText("0");
                f.EditRmax.SetText("0");
            } else if (i == 2) {
                f.EditRmin.SetText(rmin);
                f.EditRmax.SetText(rmax);
            }
            // Stop names the user's data and column, not the work files.
            auto stopped = [&] {
                if (st.CloseRequested) throw ActionStopped();
                StopRun(f, "Stopped at the column \"" + st.VariableNames[i + 2] + "\" (" + std::to_string(i) + " of " +
                               std::to_string(st.MapFileCount) + ") of \"" + dataFile + "\": the table \"" +
                               f.EditNameRM.Text() + ".dat\" is not written.");
            };
            try {
                RunningMeansOfDataFile(f);
            } catch (const RunningMeanStopped&) {
                stopped();
            }
            // The first refusal ends the block: its message has been shown.
            if (DataStepRefused(st)) throw ActionStopped();
            DrawMapSet(f);
            f.ProcessMessages();
            if (RunStopped(st) && i < st.MapFileCount) stopped();
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    CombineVariableResults(f, f.app.engine.ReadSeveralVariablesSettings(f));
}

// The names typed for files of this run (saved null models, the table of
// several variables) are asked about before they replace existing files; No
// ends the run before it writes anything.
void ConfirmTypedNames(TForm1& f) {
    State& st = f.st;
    std::vector<std::string> files;
    if (st.AnalysisMode == "pp")
        files = SavedRealisationFiles(f, f.CheckBoxConfidence.Checked() ? st.SimulationCount : 0);
    else if (st.AnalysisMode == "map" && !f.RadioButtonNormal.Checked())
        files.push_back(f.EditNameRM.Text() + ".dat");
    if (!files.empty() && !ConfirmReplace(f, files, st.DataFileName, &st.MessageResult)) throw ActionStopped();
}

void RunDistanceBlock(TForm1& f) {
    f.PlotCorrelation.Hide();
    f.PlotCrossCorr.Hide();
    RunDistanceAnalysis(f);
    if (!DataStepRefused(f.st)) DrawMapSet(f);
}

}  // namespace

void CalculateIndex(TForm1& f) {
    if (f.st.RunInProgress) return;  // the button does nothing while a run goes on
    RunGuard guard(f.st);
    // The readers, writers and drawers of the run give the window its turns.
    const WorkTurns turns([&f] { f.ProcessMessages(); });
    f.st.StopRequested = false;
    // The work files of the run replace the earlier ones when it ends, also
    // after Stop and Close; a run that fails leaves them whole.
    RunFilesScope workFiles(f.st.WorkFiles);

    f.TrackBarZoom.SetPosition(0);
    f.TrackBarPosx.SetPosition(0);
    f.TrackBarPosy.SetPosition(0);
    f.st.SimulatedMapShown = false;
    f.st.SimulationInGrids = false;
    f.st.ObjectsLabelledAtCentres = false;
    f.st.JoinedStatisticMode = false;
    f.st.DoubleClusterStage = 0;
    f.Panel6.Hide();
    f.MapIndex.SetHint("");
    f.MapIndex.SetShowHint(false);
    f.PanelMemory.Hide();
    f.Memo3.Show();
    f.OriginalMap.Show();
    f.PanelRandomLabeling.Hide();
    f.PanelMethodHomTest.Hide();
    f.PanelClusterSize.Hide();
    f.st.CombineReplicates = false;
    f.ButtonExample.Hide();
    // The examples are offered again when the run ends, however it ends.
    struct OfferExamplesAtTheEnd {
        Control& button;
        ~OfferExamplesAtTheEnd() { button.Show(); }
    } offerExamples{f.ButtonExample};
    f.st.MessageResult = 0;
    f.app.engine.ReadNullModelSettings(f);
    f.Memo4.Hide();
    f.PanelSaveRPP.Hide();
    f.PanelLegendePP.Hide();
    f.PanelSaveMap.Hide();
    f.PanelCellSize.Hide();
    f.ButtonSaveResultsPP.Hide();
    f.ProgressBar2.SetPosition(0);  // the progress panel's bar starts empty
    f.Label9.SetCaption("Max");  // the colour strip until a map gives it values
    f.Label10.SetCaption("Min");
    f.app.engine.ReadFormSettings(f);
    f.st.MessageResult = 0;
    f.st.ColourScheme = 8;
    f.PlotCorrelation.Hide();
    f.PlotCrossCorr.Hide();

    try {
        const std::string& mode = f.st.AnalysisMode;
        // The user's files against the work files of this run, before anything is written.
        const bool series = mode == "pp" && f.CheckBoxQuillon.Checked();
        const WorkFileCheck check(f, series ? SeriesWorkFiles(f) : RunWorkFiles(f, f.st.DataFileName),
                                  series ? SeriesInputFiles(f) : RunInputFiles(f, f.st.DataFileName));
        ConfirmTypedNames(f);
        if (mode == "clust")
            f.PanelClusterSize.Show();
        else if (mode == "dist")
            RunDistanceBlock(f);
        else if (mode == "map")
            RunMapBlock(f);
        else if (mode == "hom")
            RunHomogeneityBlock(f);
        else if (mode == "corr")
            RunCorrelationBlock(f);
        else if (mode == "pp") {
            if (f.CheckBoxQuillon.Checked())
                RunFileSeries(f);
            else
                RunPointPatternBlock(f);
        }
    } catch (const ActionStopped&) {
        // The block ended after its message; the end of the run follows.
    } catch (const FileError& e) {
        // A data file that cannot be read: the results on screen are those of
        // the file before.
        if (e.file == f.st.DataFileName) HideResultsOfEarlierData(f);
        throw;
    }

    f.st.PreviousDataMode = f.st.DataMode;
    // The bar of a finished run shows nothing more.
    if (f.st.AnalysisMode == "pp") f.Progress.Hide();
    workFiles.Finish();
}
