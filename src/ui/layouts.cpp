// The two screen layouts of the main window.
//
// Each layout sets the fixed places of its screen from the layout table
// (model/form1_layouts.def), then the places taken from other controls at that
// moment, then what the table leaves open, then adapts the two groups whose
// fixed sizes cannot hold their captions in our font, and ends with the part
// that both layouts share. The design geometry (form1_geometry.def) is the
// large layout.
#include "ui/layouts.h"

#include <algorithm>
#include <climits>
#include <initializer_list>

#include "model/app.h"
#include "model/form1_geometry.h"
#include "ui/map_drawing.h"
#include "ui/map_drawing_detail.h"

namespace {

const char* const kWindowTitle = "Tessavo - spatial point pattern analysis";

// A value of the layout table that keeps what the control has.
constexpr int _ = INT_MIN;

// Puts controls back to their design geometry.
void RestoreDesign(std::initializer_list<Control*> controls) {
    for (Control* c : controls)
        for (const DesignGeometry& g : Form1DesignGeometry())
            if (c->Name() == g.name) c->SetBounds(g.left, g.top, g.width, g.height);
}

// PanelMethod holds the headline and four rows for the running mean (ring or
// circle with their help buttons, scale, ring width) in the 83 pixels above
// PanelRMeanRange. Every other mode gets the design rows.
void ArrangePanelMethod(TForm1& f) {
    if (f.RadioButtonRunningMean.Checked()) {
        f.PanelMethod.SetHeight(f.PanelRMeanRange.Top() - f.PanelMethod.Top());
        f.Label2.SetTop(1);
        f.Label2.Show();
        f.RadioButtonRing.SetTop(16);
        f.ButtonHelpVB.SetTop(16);
        f.RadioButtonCircle.SetTop(32);
        f.ButtonHelpRipley.SetTop(32);
        f.Label4.SetTop(50);
        f.EditScale.SetBounds(132, 48, 34, 17);
        f.Label7.SetBounds(3, 67, 60, 14);
        f.EditRingWidth.SetBounds(132, 65, 34, 17);
        return;
    }
    const Bounds panel = f.PanelMethod.GetBounds();
    RestoreDesign({&f.PanelMethod, &f.RadioButtonRing, &f.ButtonHelpVB, &f.RadioButtonCircle, &f.ButtonHelpRipley,
                   &f.Label4, &f.EditScale, &f.Label7, &f.EditRingWidth});
    f.PanelMethod.SetLeft(panel.left);  // the layout's place, the design's height
    f.PanelMethod.SetTop(panel.top);
    if (!f.RadioButtonAutocorrelation.Checked()) f.Label2.Show();
}

// The running mean's radius panel, below the method rows and their headline,
// high enough for the panel of several variables at its foot.
void PlaceRMeanRange(TForm1& f, bool small) {
    f.PanelRMeanRange.SetBounds(1, small ? 379 : 409, f.PanelRMeanRange.Width(),
                                std::max(117, f.PanelSpecial.Top() + f.PanelSpecial.Height() + 1));
}

// The ending that both layouts share.
void FinishLayout(TForm1& f, bool small) {
    // The fixed assignments.
    if (f.RadioButtonHom.Checked()) {
        f.PanelMethod.Hide();
        f.PanelHom.Show();
        f.CheckBoxIntFile.Show();
    } else if (f.PanelHom.Visible()) {
        f.PanelHom.Hide();  // the heterogeneous Poisson settings give the method panel its place back
        if (!f.RadioButtonDist.Checked()) f.PanelMethod.Show();
    }
    if (f.RadioButtonRunningMean.Checked()) {
        PlaceRMeanRange(f, small);
    } else {
        // Hidden outside the running mean (settings reader); it waits in the place of
        // PanelModus, which the running mean hides.
        f.PanelRMeanRange.SetTop(f.PanelModus.Top());
        f.PanelRMeanRange.SetLeft(1);
    }
    // PanelHom takes the place of PanelMethod (mode "hom"; in mode "pp" it opens
    // over it for the settings of the heterogeneous Poisson null model).
    f.PanelHom.SetLeft(f.PanelMethod.Left());
    f.PanelHom.SetTop(f.PanelMethod.Top());
    ArrangePanelMethod(f);
    PlaceMapButtons(f);
}

// On a change of screen size the maps and charts take the layout's size and
// place (the map drawers size and place them again at the next drawing); a
// settings read on the same screen leaves them as drawn.
// The part of a map picture that its control shows, resampled to w x h
// (each new pixel the mean of the old pixels under it).
Bitmap ResampledPicture(const Image& map, int w, int h) {
    const Bitmap& p = map.Picture();
    const int ow = std::min(map.Width(), p.Width()), oh = std::min(map.Height(), p.Height());
    Bitmap out(w, h);
    for (int y = 0; y < h; ++y) {
        const int y0 = y * oh / h, y1 = std::max(y0 + 1, (y + 1) * oh / h);
        for (int x = 0; x < w; ++x) {
            const int x0 = x * ow / w, x1 = std::max(x0 + 1, (x + 1) * ow / w);
            int r = 0, g = 0, b = 0, n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx, ++n) {
                    const Color c = p.Pixel(sx, sy);
                    r += c.r;
                    g += c.g;
                    b += c.b;
                }
            out.SetPixel(x, y, Color{static_cast<std::uint8_t>(r / n), static_cast<std::uint8_t>(g / n),
                                     static_cast<std::uint8_t>(b / n)});
        }
    }
    return out;
}

struct DrawnMaps {
    Bounds original, index;
    int side;  // MapSizePx they were drawn for
};
DrawnMaps MapsAsDrawn(const TForm1& f) { return {f.OriginalMap.GetBounds(), f.MapIndex.GetBounds(), f.st.MapSizePx}; }

void PlaceMapsForScreen(TForm1& f, int mapSizePx, int gap, const DrawnMaps& before) {
    const Bounds drawn[2] = {before.original, before.index};
    const int oldSide = before.side - 20;
    const int side = mapSizePx - 20;  // the maps' square, above the row of their buttons
    f.OriginalMap.SetWidth(side);
    f.OriginalMap.SetHeight(side);
    f.MapIndex.SetBounds(f.OriginalMap.Left() + side + gap, f.OriginalMap.Top(), side, side);
    // Maps on screen keep their shape and their whole picture: their sides scale
    // with the map size of the screen, and the second map goes beside or below
    // the first as the drawers put it, until the next drawing.
    if (!f.OriginalMap.Picture().Empty() && oldSide > 0 && f.st.GridNX > 0 && f.st.GridNY > 0) {
        const double k = static_cast<double>(side) / oldSide;
        const int left = f.OriginalMap.Left(), top = f.OriginalMap.Top();  // the layout's place
        Image* maps[2] = {&f.OriginalMap, &f.MapIndex};
        for (int i = 0; i < 2; ++i) {
            Image& map = *maps[i];
            if (map.Picture().Empty() || drawn[i].width <= 0 || drawn[i].height <= 0) continue;
            const int w = std::max(1, static_cast<int>(drawn[i].width * k));
            const int h = std::max(1, static_cast<int>(drawn[i].height * k));
            map.SetBounds(drawn[i].left, drawn[i].top, drawn[i].width, drawn[i].height);
            const bool stretch = map.Stretch();
            Bitmap picture = stretch ? map.Picture() : ResampledPicture(map, w, h);
            map.SetBounds(left, top, w, h);
            map.SetPicture(picture);
        }
        mapdraw::PlaceSecondMap(f, f.st.GridNX, f.st.GridNY);
    }
    const int chartLeft = f.MapIndex.Left();
    f.PlotCorrelation.SetLeft(chartLeft);
    f.PlotCorrelation.SetTop(f.OriginalMap.Top());
    f.PlotCrossCorr.SetBounds(chartLeft, f.PlotCorrelation.Top() + f.PlotCorrelation.Height() + 5,
                              f.PlotCorrelation.Width(), f.PlotCorrelation.Height());
}

// The groups of PanelCluster that the fixed list does not place take the place of
// GroupBoxBiCluster (only one of them shows at a time).
void PlaceClusterModelGroups(TForm1& f) {
    const Bounds b = f.GroupBoxBiCluster.GetBounds();
    for (Control* g : {static_cast<Control*>(&f.GroupBoxDoubleNS), static_cast<Control*>(&f.GroupBoxUniDoubleNS),
                       static_cast<Control*>(&f.GroupBoxBiDoubleShared)})
        g->SetBounds(b.left, b.top, b.width, b.height);
}

// Sets the fixed places of one screen from the layout table.
// The window itself is put at its place only for a new screen (and at start):
// a settings read on the same screen leaves it where the user moved it.
void ApplyLayoutTable(TForm1& f, bool small, bool newScreen) {
    const auto place = [small](Control& c, int sl, int st, int sw, int sh, int ll, int lt, int lw, int lh) {
        const Bounds b = c.GetBounds();
        const int l = small ? sl : ll, t = small ? st : lt, w = small ? sw : lw, h = small ? sh : lh;
        c.SetBounds(l == _ ? b.left : l, t == _ ? b.top : t, w == _ ? b.width : w, h == _ ? b.height : h);
    };
#define FORM(sl, st, sw, sh, ll, lt, lw, lh) \
    place(f, newScreen ? sl : _, newScreen ? st : _, sw, sh, newScreen ? ll : _, newScreen ? lt : _, lw, lh);
#define LAYOUT(name, sl, st, sw, sh, ll, lt, lw, lh) place(f.name, sl, st, sw, sh, ll, lt, lw, lh);
#include "model/form1_layouts.def"
#undef LAYOUT
#undef FORM
}

}  // namespace

void SetSmallScreenLayout(TForm1& f) {
    const bool newScreen = f.st.ScreenSize != "small";
    const DrawnMaps drawn = MapsAsDrawn(f);

    // Small screen (800 x 600): the table, then the places taken from other controls.
    ApplyLayoutTable(f, true, newScreen);
    if (newScreen) {
        f.OriginalMap.SetWidth(270);  // own: the maps' square of the small screen, before MapIndex takes it
        f.OriginalMap.SetHeight(270);
    }
    f.MapIndex.SetBounds(f.OriginalMap.Left() + f.OriginalMap.Width() + 4, 2, f.OriginalMap.Width(),
                         f.OriginalMap.Height());  // own: its left, beside the map as the drawers put it
    f.PanelZoom.SetLeft(f.OriginalMap.Left());
    f.Label135.SetLeft(f.TrackBarPosx.Left() - 8);
    f.Label136.SetLeft(f.TrackBarPosy.Left() - 8);
    f.ButtonClose.SetTop(f.ButtonStart.Top());
    f.ButtonStop.SetTop(f.ButtonStart.Top());
    f.PanelCluster.SetLeft(f.PanelMaps.Left() + 2);
    // The orientation panel stays as the maps left it; without a map there is
    // nothing to turn.
    if (f.OriginalMap.Picture().Empty()) f.PanelMirrow.Hide();
    f.Label62.Hide();
    f.CheckBoxQuillon.Hide();
    f.SetCaption(kWindowTitle);
    f.st.ScreenSize = "small";
    f.st.MapSizePx = 290;

    // What the fixed list leaves open.
    if (newScreen) PlaceMapsForScreen(f, 290, 4, drawn);
    // In mode "corr" the settings reader moves the null-model panel to left 613.
    f.PanelNullModel.SetWidth(f.RadioButtonAutocorrelation.Checked() ? 187 : 211);
    // The panels that the null-model options open go above the null-model panel
    // (the settings reader puts PanelEdgeCorRealShape at 810: off the screen).
    f.PanelEdgeCorRealShape.SetLeft(f.PanelNullModel.Left());
    f.PanelEdgeCorRealShape.SetTop(f.PanelNullModel.Top() - 2 - f.PanelEdgeCorRealShape.Height());
    f.PanelHardCore.SetLeft(f.PanelNullModel.Left());
    f.PanelHardCore.SetTop(f.PanelNullModel.Top() - 2 - f.PanelHardCore.Height());
    f.PanelRandomLabeling.SetLeft(f.PanelMaps.Left() + 4);
    // Loose buttons under "Calculate Index", "Close" and "Stop".
    f.ButtonReplicate.SetLeft(f.ButtonStart.Left());
    f.ButtonReplicate.SetTop(f.ButtonStart.Top() + 28);
    f.Button6.SetLeft(f.ButtonReplicate.Left() + 77);
    f.Button6.SetTop(f.ButtonReplicate.Top());
    f.Button7.SetLeft(f.Button6.Left());
    f.Button7.SetTop(f.Button6.Top());
    f.ButtonExample.SetLeft(f.ButtonStart.Left());
    f.ButtonExample.SetTop(f.ButtonReplicate.Top() + 25);
    f.CheckBoxExchangePattern.SetTop(f.ButtonExample.Top() + 3);
    PlaceClusterModelGroups(f);

    // Font adaptations: our captions are wider than the original's. The six model
    // buttons of the null-model group need a column of 226 pixels (the group opens
    // alone over the fit charts), the memo lines of PanelCellSize 199 pixels (the
    // panel moves left to keep "Calculate Index" free).
    f.GroupBoxNullmodels.SetBounds(8, 17, 317, 122);
    // The cell-size panel opens over the maps' lower edge, right of the settings
    // column (whose "?" buttons and "default" stay free) and above "Calculate Index".
    f.PanelCellSize.SetWidth(200);
    f.PanelCellSize.SetLeft(f.PanelMaps.Left() + 1);
    f.PanelCellSize.SetTop(f.ButtonStart.Top() - 2 - f.PanelCellSize.Height());

    FinishLayout(f, true);
}

void SetLargeScreenLayout(TForm1& f) {
    const bool newScreen = f.st.ScreenSize != "large";
    const DrawnMaps drawn = MapsAsDrawn(f);

    // Large screen (1024 x 768): the table, then the places taken from other controls.
    ApplyLayoutTable(f, false, newScreen);
    if (newScreen) {
        f.OriginalMap.SetWidth(380);  // own: the maps' square of the large screen, before MapIndex takes it
        f.OriginalMap.SetHeight(380);
    }
    f.MapIndex.SetWidth(f.OriginalMap.Width());
    f.MapIndex.SetLeft(f.OriginalMap.Left() + f.OriginalMap.Width() + 10);
    f.PanelZoom.SetLeft(f.OriginalMap.Left());
    f.Label135.SetLeft(f.TrackBarPosx.Left() - 8);
    f.Label136.SetLeft(f.TrackBarPosy.Left() - 8);
    if (f.OriginalMap.Picture().Empty()) f.PanelMirrow.Hide();
    // The headline and the series box that the small screen has no room for.
    f.Label62.Show();
    f.CheckBoxQuillon.Show();
    f.SetCaption(kWindowTitle);
    f.st.ScreenSize = "large";
    f.st.MapSizePx = 400;  // the maps and charts of this screen, also before the next settings read

    // What the fixed list leaves open.
    if (newScreen) PlaceMapsForScreen(f, 400, 10, drawn);
    f.PanelHardCore.SetLeft(f.PanelNullModel.Left());  // above the null-model panel
    f.PanelHardCore.SetTop(f.PanelNullModel.Top() - 2 - f.PanelHardCore.Height());
    f.PanelExample.SetLeft(f.ButtonExample.Left() + f.ButtonExample.Width() - f.PanelExample.Width());
    f.PanelExample.SetTop(f.ButtonExample.Top() + f.ButtonExample.Height() + 3);
    PlaceClusterModelGroups(f);

    // Font adaptation (see the small layout).
    f.GroupBoxNullmodels.SetBounds(8, 20, 380, 122);

    FinishLayout(f, false);
}

void PlaceFloatingPanels(TForm1& f) {
    f.SetWidth(1017);
    f.SetHeight(745);
    f.Panel6.SetLeft(600);
    f.Panel6.SetTop(364);
    f.PanelClusterSize.SetLeft(416);
    f.PanelClusterSize.SetTop(0);
    f.PanelSaveRPP.SetLeft(208);
    f.PanelSaveRPP.SetTop(80);
    f.PanelEdgeCorRealShape.SetLeft(810);
    f.PanelEdgeCorRealShape.SetTop(456);
    if (f.RadioButtonRunningMean.Checked()) PlaceRMeanRange(f, !f.RadioButtonLargeScreen.Checked());
    f.PanelShape.SetTop(64);
    f.PanelShape.SetLeft(216);
    f.PanelWorking.SetTop(64);
    f.PanelWorking.SetLeft(216);
}

void PlaceNullModelPanel(TForm1& f) {
    if (f.st.ScreenSize != "small") f.PanelNullModel.SetLeft(600);
    else if (f.st.AnalysisMode == "corr") f.PanelNullModel.SetLeft(613);
}

void SizeCodePanel(TForm1& f, bool maskShown) { f.PanelCodeNumber.SetHeight(maskShown ? 81 : 60); }

void PlaceRunningMeanRange(TForm1& f) { PlaceRMeanRange(f, !f.RadioButtonLargeScreen.Checked()); }
