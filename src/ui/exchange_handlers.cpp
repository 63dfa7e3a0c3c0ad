// "Change patterns": the two patterns exchanged in the window, and kept for
// the next run through the temporary grid files.
#include <string>

#include "data/readers.h"
#include "data/temp_files.h"
#include "engine/exchange_patterns.h"
#include "platform/pascal.h"
#include "model/app.h"
#include "runs/work_files.h"
#include "ui/colour_scale.h"
#include "ui/map_drawing.h"

namespace {

void CopyPatternGrid(State& st) {
    st.PatternGridCopy = st.PatternGrid;
}

}  // namespace

void TForm1::CheckBoxExchangePatternClick() {
    const WorkFileCheck check(*this, GridTempFiles(), {{st.DataFileName, "data file"}});
    // The data afresh. A coordinate file is only ever read as a point list.
    if (!st.PointsData) {
        if (!st.RegridRequested || st.DataFileName != st.LastDataFileName)
            ReadDataFile(*this, st.DataFileName, st.DataFormat);
        if (st.RegridRequested) {
            ReadScaledDataFile(*this, st.DataFileName, st.DataFormat);
            EditRadmax.SetText(TrimBlanks(FormatInt(st.RadMax, 4)));
        }
    } else {
        ReadPointListFile(*this, st.DataFileName, true, false);
    }

    if (st.DataFormat != "list") {
        ExchangePatterns(*this);
        CopyPatternGrid(st);
        WriteGridTempFiles(st);
        ReadMapOptions(*this);
        DrawGridMap(*this, st.ColourScheme);
        DrawColourLegend(*this, st.ColourScheme);
    } else if (!CheckBoxExchangePattern.Checked()) {
        CopyPatternGrid(st);
        WriteGridTempFiles(st);
        DrawPatternMap(*this, st.ColourScheme, st.DataFileName);
    } else {
        ExchangePatterns(*this);
        WriteGridTempFiles(st);
        // Drawn from the grids, not from the file, which holds the old order.
        const bool regrid = st.RegridRequested;
        st.RegridRequested = true;
        DrawPatternMap(*this, st.ColourScheme, st.DataFileName);
        st.RegridRequested = regrid;
    }
}

void TForm1::ButtonExchangePatternClick() {
    ExchangePatterns(*this);
    if (st.PointsData) return;
    ReadMapOptions(*this);
    if (st.DataMode != "standard") {
        PanelMirrow.Show();
        DrawPatternMap(*this, st.ColourScheme, st.DataFileName);
    } else {
        DrawGridMap(*this, st.ColourScheme);
        DrawColourLegend(*this, st.ColourScheme);
    }
}
