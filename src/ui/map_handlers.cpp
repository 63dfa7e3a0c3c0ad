// "Apply" of the orientation panel: redraws the maps of the current mode.
#include <string>

#include "data/readers.h"
#include "model/app.h"
#include "ui/colour_scale.h"
#include "ui/map_drawing.h"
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
        DrawGridMap(*this, st.ColourScheme);
        ShowResultPlots(*this);
        DrawColourLegend(*this, st.ColourScheme);
    } else if (mode == "hom") {
        DrawPatternMap(*this, st.ColourScheme, st.DataFileName);
        DrawColourLegend(*this, st.ColourScheme);
        DrawIndexMap(*this, st.ColourScheme);
    }
}
