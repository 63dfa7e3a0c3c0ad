// The map handlers: "Apply" of the orientation panel (redraws the maps of the
// current mode), zoom and position track bars, "Clear Screen", and the file of
// the colour scale.
#include <string>

#include "data/readers.h"
#include "data/temp_files.h"
#include "model/app.h"
#include "model/number_entry.h"
#include "platform/pascal.h"
#include "ui/colour_scale.h"
#include "ui/map_drawing.h"
#include "ui/map_drawing_detail.h"
#include "ui/result_charts.h"

namespace {
// Shows the error surface of a cluster fit as a "map" for the rest of the
// handler, also when a drawer fails.
class ModeOverride {
public:
    ModeOverride(std::string& mode, bool active) : mode_(mode), saved_(mode), active_(active) {
        if (active_) mode_ = "map";
    }
    ~ModeOverride() {
        if (active_) mode_ = saved_;
    }
    ModeOverride(const ModeOverride&) = delete;
    ModeOverride& operator=(const ModeOverride&) = delete;

private:
    std::string& mode_;
    std::string saved_;
    bool active_;
};

// After a simulation the pattern grids hold its realisation: while the
// observed map is drawn they hold the observed grids of the temporary files,
// and afterwards the realisation again, so drawing changes no grid.
class ObservedGrids {
public:
    explicit ObservedGrids(State& st)
        : st_(st), active_(st.SimulationInGrids && st.AnalysisMode == "pp") {
        if (!active_) return;
        pattern_ = st_.PatternGrid;
        copy_ = st_.PatternGridCopy;
        mask_ = st_.StudyMask;
        points1_ = st_.NumPoints1;
        points2_ = st_.NumPoints2;
        cells_ = st_.NumHabitatCells;
        try {
            ReadPatternTempFiles(st_);
        } catch (...) {
            Restore();
            throw;
        }
        st_.PatternGridCopy = st_.PatternGrid;
    }
    ~ObservedGrids() {
        if (active_) Restore();
    }
    ObservedGrids(const ObservedGrids&) = delete;
    ObservedGrids& operator=(const ObservedGrids&) = delete;

private:
    void Restore() {
        st_.PatternGrid = std::move(pattern_);
        st_.PatternGridCopy = std::move(copy_);
        st_.StudyMask = std::move(mask_);
        st_.NumPoints1 = points1_;
        st_.NumPoints2 = points2_;
        st_.NumHabitatCells = cells_;
    }
    State& st_;
    bool active_;
    Grid3<int> pattern_, copy_;
    Grid2<std::uint8_t> mask_;
    int points1_ = 0, points2_ = 0, cells_ = 0;
};

// The observed pattern map of the zoom bars.
void DrawObservedPatternMap(TForm1& form) {
    const ObservedGrids observed(form.st);
    DrawPatternMap(form, form.st.ColourScheme, form.st.DataFileName);
}
}  // namespace

void TForm1::Button2Click() {
    PanelSaveMap.Hide();
    ReadMapOptions(*this);
    const ModeOverride fit(st.AnalysisMode, st.FitCounter > 0 && st.AnalysisMode == "pp");
    const std::string& mode = st.AnalysisMode;
    if (mode == "map" || mode == "dist") {
        DrawGridMap(*this, st.ColourScheme);
        DrawIndexMap(*this, st.ColourScheme);
        DrawColourLegend(*this, st.ColourScheme);
    } else if (mode == "corr") {
        ButtonSaveIndex.Hide();
        ReadDataFile(*this, st.DataFileName, st.DataFormat);
        DrawGridMap(*this, st.ColourScheme);
        ShowCorrelationPlots(*this);
        DrawColourLegend(*this, st.ColourScheme);
    } else if (mode == "pp") {
        {
            const ObservedGrids observed(st);
            DrawGridMap(*this, st.ColourScheme);
        }
        RedrawResultPlots(*this);
        DrawColourLegend(*this, st.ColourScheme);
    } else if (mode == "hom") {
        DrawPatternMap(*this, st.ColourScheme, st.DataFileName);
        DrawColourLegend(*this, st.ColourScheme);
        DrawIndexMap(*this, st.ColourScheme);
    }
}

void TForm1::TrackBarZoomChange() {
    st.PreviousZoomFactor = st.ZoomFactor;
    st.ZoomFactor = Power(std::min(st.GridNX, st.GridNY), TrackBarZoom.Position() / 1000.0);
    st.ZoomPosX = TrackBarPosx.Position();
    st.ZoomPosY = TrackBarPosy.Position();
    if (st.ZoomFactor != st.PreviousZoomFactor) DrawObservedPatternMap(*this);
}

void TForm1::TrackBarPosxChange() {
    st.PreviousZoomPosX = st.ZoomPosX;
    st.ZoomPosX = TrackBarPosx.Position();
    if (st.ZoomPosX != st.PreviousZoomPosX) DrawObservedPatternMap(*this);
}

void TForm1::TrackBarPosyChange() {
    st.PreviousZoomPosY = st.ZoomPosY;
    st.ZoomPosY = TrackBarPosy.Position();
    if (st.ZoomPosY != st.PreviousZoomPosY) DrawObservedPatternMap(*this);
}

void TForm1::ButtonClearScreenClick() {
    Canvas& cv = OriginalMap.Canvas();
    cv.pen.color = colors::White;
    cv.brush.color = colors::White;
    cv.brush.style = BrushStyle::Solid;
    cv.Rectangle(0, 0, OriginalMap.Width(), OriginalMap.Height());
    cv.pen.color = colors::Black;
    mapdraw::LetMessagesRun(*this);
}

void TForm1::Button47Click() {
    TextWriter w("farbe.txt");
    for (int i = 0; i <= 1275; ++i) {
        const double t = i / 1275.0;
        Color c{};
        ValueToColor(5, c, t);
        w.Real(t, 6, 4).Str(",").Real(IdentityDouble(t), 6, 4).Str(",").Int(c.r, 4).Str(",").Int(c.b, 4).Str(",")
            .Int(c.g).Ln();
    }
    w.Close();
}
