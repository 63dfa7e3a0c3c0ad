#pragma once
// The shared working state of the program: one instance, reached by every
// routine through the App.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/handler_count.h"
#include "platform/work_file.h"
#include "state/arrays.h"
#include "state/cluster_detection.h"
#include "state/cluster_fit.h"
#include "state/kept_objects.h"
#include "state/occupied_cells.h"
#include "state/random.h"

// One object of real shape: a patch of connected cells of one pattern.
struct Individuum {
    int X0 = 0, Y0 = 0;          // smallest x and y of its cells
    int Width = 0, Height = 0;   // largest x minus X0, largest y minus Y0
    int NCells = 0;
    std::vector<int> CellX, CellY;  // absolute coordinates of its cells, in order
};

struct State {
    // Random numbers: the one generator, never reseeded by the program.
    Generator Rand;

    // Grid and cells.
    int GridNX = 0, GridNY = 0;
    double CellSize = 0;
    double XMin = 0, XMax = 0, YMin = 0, YMax = 0;
    int RadMax = 0;
    int UserRadMax = 0;
    bool UseUserRadMax = false;
    int CellSizeLock = 0;
    bool RegridRequested = false;
    bool PointsData = false;

    // Per-cell grids, indexed [layer][x][y] or [x][y].
    Grid3<int> PatternGrid;
    Grid3<int> PatternGridCopy;
    Grid2<std::uint8_t> StudyMask;
    Grid3<double> CellData;
    // The observed CellData of "corr" at full precision; every permutation starts from it.
    Grid3<double> CellDataObserved;
    Grid2<double> CellValue;
    Grid3<double> Intensity;
    Grid2<int> CellCategory;
    Grid2<int> MarkGrid;
    // The cells the latest realisation set, while a run keeps them.
    OccupiedCells Occupied;
    // The handlers fired in the program's windows (what a run keeps holds
    // while none has run since).
    HandlerCount Handlers;

    // Per-distance arrays.
    std::vector<double> RingArea;
    Grid2<double> RingCount;  // [2][r]
    std::vector<double> RingMean;
    std::vector<double> Stat11, Stat12;
    std::vector<double> ResultArrayA, ResultArrayB;
    std::vector<double> ResultUni, ResultBi;
    std::vector<double> EnvelopeArray1, EnvelopeArray2, EnvelopeArray3, EnvelopeArray4;
    std::vector<double> Stat11Trans, Stat12Trans;
    std::vector<int> CellsPerRing;

    // Per-simulation arrays, s = 0..SimulationCount.
    std::vector<double> SimAreaCells;
    std::vector<double> SimPoints1, SimPoints2;
    Grid3<double> SimulatedCurves;  // [2][r][s]
    std::vector<int> DistToBorderCount;

    // Counts, areas and intensities of the current evaluation.
    double CountPattern1 = 0, CountPattern2 = 0;
    // Points of pattern 2 in the observed data (or the pooled plots) of the
    // curves shown; -1 before any.
    double ObservedCountPattern2 = -1;
    double StudyArea = 0;
    double Lambda1 = 0, Lambda2 = 0;
    int DataCellCounter = 0;
    int NumPoints1 = 0, NumPoints2 = 0;
    int NumHabitatCells = 0;
    int DataCellCount = 0;
    int MinCount1 = 0, MaxCount1 = 0, MinCount2 = 0, MaxCount2 = 0, MaxCellCount = 0;
    double DataMin = 1e19, DataMax = 0;
    double CellValueMin = 0, CellValueMax = 0;
    double NullModelShare[2] = {0, 0};
    double InhomFact1 = 0, InhomFact2 = 0;
    double PoissonMean = 0;
    int CountHistogram[601] = {};
    int MapFileCount = 0;
    // The multi-variable file of the running means, from its split to the
    // joined table: names (entry 0 empty, then x, y and the value columns),
    // rows, and the smallest x and y of the rows.
    std::vector<std::string> VariableNames;
    int NumDataLines = 0, VarXMin = 0, VarYMin = 0;

    // Settings: keywords.
    std::string AnalysisMode;
    std::string DataMode;
    std::string PreviousDataMode;
    std::string DataFormat;
    std::string AreaMode;
    std::string MethodName;
    std::string NullModel;
    std::string ShapeMode;
    std::string ShapeEdgeCorrection;
    std::string StatisticPair;
    // The method and null model of the curves the result charts show.
    std::string ChartsMethodName, ChartsNullModel;
    std::string MapArrangement;
    std::string ScreenSize;

    // Settings: numbers.
    int RingWidth = 0;
    int Scale = 0;
    int ObjectMargin = 0;
    int PatternCode11 = 0, PatternCode12 = 0, PatternCode13 = 0, PatternCode14 = 0;
    int PatternCode21 = 0, PatternCode22 = 0, PatternCode23 = 0, PatternCode24 = 0;
    int MaskCode1 = 0, MaskCode2 = 0, MaskCode3 = 0, MaskCode4 = 0;
    int PatchNeighbourhood = 0;
    int MaxPatchSize1 = 0, MaxPatchSize2 = 0;
    std::uint8_t ShapeApproximation = 0;
    std::uint8_t HardCoreMode = 0;
    double HardCoreRadius1 = 0, HardCoreRadius2 = 0;
    double HardCoreExponent1 = 0, HardCoreExponent2 = 0, HardCoreExponent12 = 0;
    double FeroltExponent = 0;
    int HomRadius = 0;
    double HomConf = 0;
    // The homogeneity test's Poisson bound and its count-range panel.
    double PoissonKmin = -1;
    int HomNodes = 1;
    double HomKmin = 0, HomKmax = 0;
    // The density-distribution window: observed and expected counts of classes 0..DistMaxClass.
    double DistObserved[601] = {};
    double DistExpected[601] = {};
    int DistMaxClass = 0;
    // Set while a handler clears boxes itself (so that the handlers it fires do
    // not refuse the same choice again) and while the exchanged patterns of
    // random labelling are evaluated (they write no files of their own).
    bool RefusingOnePoint = false;
    bool ClearingOtherHardCores = false;
    bool EvaluatingExchanged = false;
    int BiasScale = 0;
    int ColourScheme = 0;
    int MapOrientation = 0;
    double ClusterSigma = 0, ClusterRoh = 0;
    double ClusterSigma1 = 0, ClusterRoh1 = 0, ClusterSigma2 = 0, ClusterRoh2 = 0, SharedParentRoh = 0;
    double UniDoubleSigma1 = 0, UniDoubleRoh1 = 0;
    double DoubleClusterSigma = 0, DoubleClusterRoh = 0;

    // Settings: flags.
    bool OnePointPerCell = false;
    bool OnePointPerPattern = false;
    bool HeteroPoisson = false;
    bool HomPattern1 = false, HomPattern2 = false, HomPattern12 = false;
    bool KernelUsed = false;
    bool InhomogeneousMode = false;
    bool QuorbelTogether = false;
    bool UseCategories = false;
    bool AlternativeCircle = false;
    bool CombineReplicates = false;
    bool JoinedStatisticMode = false;
    bool JoinedRandomLabeling = false;
    std::uint8_t DoubleClusterStage = 0;
    bool DoubleClusterBivariate = false;
    bool SaveAsInteger = false;
    bool HeteroRequested = false;
    bool SimulatedMapShown = false;
    bool SimulationInGrids = false;  // the pattern grids hold a realisation, not the data
    int FitCounter = 0;  // fits since the settings were read
    bool FitZoomMode = false;
    std::uint8_t FitErrorFactor = 1;

    // File names.
    std::string DataFileName;
    std::string LastDataFileName;
    std::string ShapeFileName;
    std::string ShapeFile1, ShapeFile2;
    std::string IntensityFileName;
    std::string ResultsFileName;
    std::string OutputBaseName;
    std::string ResultBaseName;
    std::string WorkDir;

    // Run control.
    int MessageResult = 0;
    int SimulationIndex = 0;
    int SimulationCount = 0;
    // Permutations evaluated by the last correlation run (0 without
    // confidence limits); -1 before the first.
    int PermutationsEvaluated = -1;
    int EnvelopeFifth = 0;
    int InvertMaskAnswer = 0;

    // Border line of the study area: vertices 1..m, vertex m + 1 repeats vertex 1.
    std::vector<double> PolygonX, PolygonY;

    // File series: stem, first and last number and increment (set by its ok button).
    std::string SeriesBase;
    int SeriesFirst = 0, SeriesLast = 0, SeriesStep = 0;

    // Simulation and object state shared by the null models.
    Grid2<int> Parents, ParentsCopy;  // [2][i]
    std::vector<int> OffspringCount;
    int NumParents = 0, NumParents1 = 0, NumParents2 = 0, NumParents3 = 0;
    double ExtraParentProb1 = 0, ExtraParentProb2 = 0;
    int DistTableLast = 0;
    std::vector<double> DistLookup1, DistLookup2, DistLookup3;
    // Distance indices 0..MaxDistIndex (index d = 0.333 d cells), the density
    // of each process, and the last filled slots of lookup tables 2 and 3
    // (DistTableLast is table 1's).
    int MaxDistIndex = 0;
    std::vector<double> DistDensity1, DistDensity2, DistDensity3;
    int DistTableLast2 = 0, DistTableLast3 = 0;
    Grid2<int> HardCoreOwner;
    std::vector<int> HardCorePoints;
    std::vector<Individuum> ObjectList;
    // Objects of real shape: the count of the last labelling, of the two object
    // files, and the new labels (1 or 2) of random labelling, in file order.
    int NumObjects = 0, NumObjects1 = 0, NumObjects2 = 0;
    // The run labelled the objects and left their centre cells in the pattern
    // grids ("Point" approximation): the object files already hold them.
    bool ObjectsLabelledAtCentres = false;
    std::vector<int> ObjectLabel1, ObjectLabel2;
    int OutOfGrid = 0;

    // Observed fit curves and the fit's error surface.
    std::vector<double> FitDataG, FitDataL;
    float ErrorSurface[101][101] = {};
    std::int8_t FitRidgeRow[101] = {};
    std::int8_t FitRidgeColumn[101] = {};
    ClusterFitState Fit;
    ClusterDetectionState Detection;

    // Zoom of the pattern map.
    double ZoomFactor = 0;

    // Window-side settings shared with the drawers.
    double PointSizeScale = 0;
    int MapSizePx = 0;

    // ---- Result files and replicates (src/runs) --------------------------------
    // Replicate plots joined into one result: their data files and count.
    std::vector<std::string> ReplicateFiles;
    int ReplicateCount = 0;
    // Smallest and largest replicate curves per distance class.
    std::vector<float> ReplicateMin11, ReplicateMax11, ReplicateMin12, ReplicateMax12;
    // Third clustering of the null model "cluster21".
    double Cluster21Sigma3 = 0, Cluster21Roh3 = 0;
    // The heterogeneous null model took its intensity from IntensityFileName.
    bool IntensityFromFile = false;
    // The grid of the ".int" file whose values Intensity holds; 0 = none loaded.
    int IntensityFileNX = 0, IntensityFileNY = 0;
    // 1 = the result file carries the distance-to-border counts of the simulations.
    int OutputBiasData = 0;
    // Base name of the intensity grid that receives the settings block (mode 3).
    std::string IntFileBase;

    // Grid export: format (1 list, 2 matrix, 3 ArcView) and kind of map.
    int GridSaveFormat = 0;
    std::string MapKind;

    // A run of "Calculate Index" is in progress: a second press waits for it.
    bool RunInProgress = false;
    // Close was pressed during a run: the run ends at its next turn, then the
    // program ends.
    bool CloseRequested = false;
    // Stop was pressed during the run in progress (also where SimulationIndex
    // has been set again since).
    bool StopRequested = false;
    // The confidence files, the count files and "temp_indO.dat" of the run in
    // progress, renamed over their names when it ends.
    RunFiles WorkFiles;

    // The results (maps, charts and their buttons) that a panel opened in
    // their place hid, by control name, and whether the second map and the
    // colour scale showed then: given back when the panel closes.
    struct PanelCover {
        std::string panel;
        std::vector<std::string> hidden;
        bool indexShown = false, colourShown = false;
    };
    std::vector<PanelCover> PanelCovers;

    // Point maps: pixels per cell, the margin (pixels) round the cells that
    // holds the circles of the edge cells whole, and the zoom window's
    // position (0..1000) with the values before the last track-bar change.
    double CellPx = 0;
    int MapMarginPx = 0;
    int ZoomPosX = 0, ZoomPosY = 0;
    double PreviousZoomFactor = 0;
    int PreviousZoomPosX = 0, PreviousZoomPosY = 0;

    // Cluster detection counts neighbours, seeds and nearest parents with the
    // literal loops instead of the cell index (tests and benchmarks compare).
    bool LiteralNeighbourCount = false;
    // What routines keep between calls: caches, the roads tests choose.
    KeptObjects Kept;
};
