#pragma once
// Reader of a result file (".res") back into the settings that wrote it.
//
// The whole file is parsed into a ResultFileSettings record before anything
// of the program changes; a file that is not a result file raises FileError
// naming the line and what was expected there. Lines are recognised in the
// writer's order: H1 data file, H2 method and simulations, H3 null model with
// its parameters, H4 intensity ("pp" only), H5 data mode or format, H6
// occupancy rule, H7 study area, H8/H9 counts (passed over), H10 area, H11
// grid text and codes, the column-header line, the table rows, the trailer.
// Numbers in padded fields are trimmed; "." and "," both serve as decimal
// separator. File names taken from the file lose their folders.
#include <string>
#include <vector>

struct ResultFileSettings {
    // H1
    std::string analysisMode;  // "pp" or "corr"
    std::string dataFileName;  // as the writer wrote it, without folders
    // H2
    std::string methodName;  // "V-B" or "Ripley" ("pp" only)
    int simulationCount = 0;
    std::string simulationText;
    bool hasRingWidth = false;  // the ring line had ", ring width ="
    int ringWidth = 0;
    bool fifthEnvelopes = false;  // "5th lowest and highest values": the 99 or 999 box was ticked
    // H3
    // The null-model keyword ("quorbeltogether" read as "quorbel"); empty
    // after a run without confidence limits in a window that never had one.
    std::string keyword;
    bool quorbelTogether = false;
    double feroltExponent = 0;
    std::string feroltText;
    double clusterSigma = 0, clusterSigma1 = 0, clusterSigma2 = 0;
    double clusterRoh = 0, clusterRoh1 = 0, clusterRoh2 = 0;
    double doubleClusterSigma = 0, doubleClusterRoh = 0, cluster21Sigma3 = 0, cluster21Roh3 = 0;
    double uniDoubleSigma1 = 0, uniDoubleRoh1 = 0;
    // Objects of real shape (only after a keyword without hard core).
    bool hasShape = false;
    std::string shapeMode;  // "1shape", "2shape", "12shape"
    std::string shapeFile1, shapeFile2;
    std::string maxPatchText1, maxPatchText2;
    int maxPatch1 = 0, maxPatch2 = 0;
    int neighbourhood = 0;        // 4, 8, 12 or 0 when unreadable
    std::string edgeCorrection;   // "none", "torus", "smaller" or empty
    std::string objectMarginText; // after "smaller"
    int approximation = 0;        // 1 circle, 2 point
    bool useCategories = false;
    // Hard core: mode 0, 1, 2 or 12, and the typed texts of its fields.
    int hardCoreMode = 0;
    double hardCoreRadius1 = 2, hardCoreRadius2 = 2;
    double hardCoreExponent1 = 1, hardCoreExponent2 = 1, hardCoreExponent12 = 1;
    std::string hardCoreText[5];  // R1, E1, R2, E2, E12
    // H4
    enum Intensity { kHomogeneous, kInhomogeneous, kFromFile, kAtRadius };
    Intensity intensity = kHomogeneous;
    int intensityPattern = 0;  // 1, 2 or 12
    std::string intensityFileName;
    bool kernel = false;
    int homRadius = 0;
    std::string homRadiusText;
    // H5..H7
    std::string dataMode;    // "pp": "standard", "multiple", "points"
    std::string dataFormat;  // "list" or "matrix"
    bool onePointPerCell = false, onePointPerPattern = false;
    std::string areaMode;        // "all" or "habitat"
    std::string borderFileName;  // "shapefile used:", without folders
    // H10
    double studyArea = 0;
    // H11
    bool hasCellSize = false;
    double cellSize = 1.0;
    std::string cellSizeText;
    bool alternativeCircle = false;
    bool hasCodes = false;
    int patternCode[2][4] = {};
    std::string patternCodeText[2][4];
    int maskCode[4] = {};
    // Column-header line: the random-labelling pair's button, or empty.
    std::string pairButton;
    // "cluster22" with the univariate triple of pattern 2 alone (L22 or O22).
    bool doubleClusterBivariate = false;
    // Table rows.
    int rowCount = 0;
    int lastDistance = 0;
    // The numbers of each row after the distance and the two marks (the
    // observed univariate value first, the observed bivariate value fourth).
    std::vector<std::vector<double>> rowValues;
    // Trailer of a result that joined replicate plots, with their count files.
    bool joinedPlots = false;
    std::vector<std::string> replicateFiles;
};

ResultFileSettings ReadResultFileSettings(const std::string& fileName);
