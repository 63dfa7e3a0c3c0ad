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

}  // namespace

void PlaceGridSaveBox(TForm1& f) {
    // Below the maps: in the room of the null-model panel when it hides, else
    // below the start buttons (large) or between the settings and the start
    // buttons (small; below the fit panel while it reaches below the maps).
    const bool small = f.st.ScreenSize == "small";
    const int below = small && f.PanelCluster.Visible() ? f.PanelCluster.Top() + f.PanelCluster.Height() + 2
                                                        : f.PanelMaps.Top() + f.PanelMaps.Height() + 1;
    Panel& box = f.PanelSaveMap;
    if (!f.PanelNullModel.Visible())
        box.SetBounds(f.PanelNullModel.Left() + 2, below + 2, 200, box.Height());
    else if (small)
        box.SetBounds(f.PanelMaps.Left() + 1, below, f.ButtonStart.Left() - f.PanelMaps.Left() - 2, box.Height());
    else
        box.SetBounds(f.ButtonStart.Left() + 4, f.ButtonStart.Top() + f.ButtonStart.Height() + 3, 200, box.Height());
    // Its rows keep inside it.
    const int w = box.Width();
    f.PanelRealInteger.SetWidth(w - 8);
    f.Button12.SetLeft(f.PanelRealInteger.Width() - f.Button12.Width() - 2);
    f.ButtonHelpSaveMap.SetLeft(w - 20);
    f.Button4.SetLeft(w - 44);
    f.Edit1.SetWidth(f.Button4.Left() - 2 - f.Edit1.Left());
}

void PlaceResultsNameBox(TForm1& f) {
    // One row in the upper chart's strip below its distance labels, where
    // "Save results" is.
    Chart& chart = f.PlotCorrelation;
    f.ButtonSaveResultsPP.SetLeft(chart.Width() - f.ButtonSaveResultsPP.Width());
    f.ButtonSaveResultsPP.SetTop(chart.Height() - f.ButtonSaveResultsPP.Height());
    const bool combine = f.CheckBoxCombinePlots.Visible();
    const int h = f.ButtonSaveResultsPP.Height();
    f.PanelSaveRPP.SetBounds(2, chart.Height() - h, std::max(0, chart.Width() - 4), h);
    const int w = f.PanelSaveRPP.Width();
    f.NoteResultsName.SetCaption("Save as:");
    f.NoteResultsName.SetBounds(2, 4, 44, 14);
    f.NoteResultsName.SetVisible(!combine);
    f.ButtonOKResultsPP.SetBounds(w - 38, 0, 36, h);
    int right = f.ButtonOKResultsPP.Left() - 2;
    if (combine) {
        f.CheckBoxCombinePlots.SetBounds(right - 192, 3, 192, 16);
        right = f.CheckBoxCombinePlots.Left() - 2;
    }
    const int left = combine ? 2 : 48;
    f.EditResultsNamePP.SetBounds(left, 1, std::max(20, right - left), h - 2);
}

namespace {

// The free room of the panels that open for a step: the row below the maps
// and the column beside them.
struct FreeRoom {
    bool small;
    int below;        // the top of the row below the maps
    int column;       // right of the null-model panel (large) or left of the start buttons (small)
    int columnWidth;
};

// The ridge chart of the fit: the null-model panel stays free.
void PlaceFitPanels(TForm1& f, const FreeRoom& room) {
    const bool small = room.small;
    const int column = room.column;
    if (small) {
        f.Panel6.SetBounds(f.PanelMirrow.Left() + 1, f.PanelMirrow.Top() + 1, f.PanelMirrow.Width() - 2,
                           f.ButtonStart.Top() - f.PanelMirrow.Top() - 3);
    } else {
        f.Panel6.SetBounds(column + 2, f.PanelNullModel.Top() + 2, 196, 200);
    }
    f.Chart1.SetBounds(2, 2, f.Panel6.Width() - 4, f.Panel6.Height() - 4);

    // The name of the fit report: below the fit's buttons and charts (small),
    // right of the group of a model's other scale (large).
    if (small) {
        f.PanelSaveResultsFitNS.SetBounds(4, 246, 164, 48);
    } else {
        const Bounds group = f.GroupBoxBiCluster.GetBounds();
        f.PanelSaveResultsFitNS.SetBounds(group.left + group.width + 2, 320, 132, 48);
    }
    f.EditClusterFitName.SetBounds(4, 21, f.PanelSaveResultsFitNS.Width() - 74, 19);
    f.Button16.SetBounds(f.EditClusterFitName.Left() + f.EditClusterFitName.Width() + 2, 20, 30, 21);
    f.Button41.SetBounds(f.Button16.Left() + 32, 20, 34, 21);
}

// The intensity file, the patch sizes and the hard core: below the maps.
void PlaceIntensityPatchAndHardCorePanels(TForm1& f, const FreeRoom& room) {
    const bool small = room.small;
    const int below = room.below, column = room.column, columnWidth = room.columnWidth;
    if (small) {
        f.PanelInhomogK.SetBounds(column, below, columnWidth, 200);
        // Objects of real shape: the patch rule in the column and the edge
        // correction beside it, between the orientation panel and the start
        // buttons, where the null-model panel that opens them stays free.
        Panel& edge = f.PanelEdgeCorRealShape;
        const int edgeTop = f.PanelMirrow.Top() + f.PanelMirrow.Height();
        edge.SetBounds(f.PanelNullModel.Left() - edge.Width(), edgeTop, edge.Width(), f.ButtonStart.Top() - edgeTop);
        f.PanelDefinePatch.SetBounds(column, below, edge.Left() - 2 - column, f.PanelDefinePatch.Height());
    } else {
        RestoreDesign({&f.PanelDefinePatch});
        f.PanelInhomogK.SetBounds(f.ButtonStart.Left() + 4, f.ButtonStart.Top() + f.ButtonStart.Height() + 3, 200, 172);
        f.PanelDefinePatch.SetLeft(f.PanelInhomogK.Left());
        f.PanelDefinePatch.SetTop(f.PanelInhomogK.Top());
        RestoreDesign({&f.PanelEdgeCorRealShape});  // right of the null-model panel
        f.PanelHardCore.SetBounds(column, f.Height() - 2 - f.PanelHardCore.Height(), columnWidth, f.PanelHardCore.Height());
    }
    {
        // The patch sizes' edits at the panel's right edge.
        const int w = f.PanelDefinePatch.Width(), edit = std::min(120, w - 4 - 36);
        for (Control* note : {static_cast<Control*>(&f.NoteMaxPatch1), static_cast<Control*>(&f.NoteMaxPatch2)})
            note->SetWidth(edit - 2 - note->Left());
        for (Control* e : {static_cast<Control*>(&f.EditMaxPatchSize1), static_cast<Control*>(&f.EditMaxPatchSize2)})
            e->SetBounds(edit, e->Top(), std::min(50, w - 4 - edit), e->Height());
    }
    {
        const int w = f.PanelInhomogK.Width(), h = f.PanelInhomogK.Height();
        f.ButtonOKinhomK.SetBounds(4, h - 26, 60, 22);
        f.ButtonOKfromfile.SetBounds(4, h - 26, 60, 22);
        f.Button44.SetBounds(w - 64, h - 26, 60, 22);
        f.Panel7.SetBounds(4, h - 50, w - 8, 20);
        f.RadioButtonInHomk1.SetBounds(0, 2, 46, 16);
        f.RadioButtonInhomk2.SetBounds(48, 2, 46, 16);
        f.RadioButtonInhomk12.SetBounds(96, 2, std::min(84, f.Panel7.Width() - 96), 16);
        f.NoteInhomPattern.SetBounds(4, h - 66, 130, 14);
        f.FileListBox4.SetBounds(4, 20, w - 8, h - 90);
    }
}

// The fields of the hard-core panel.
void PlaceHardCoreFields(TForm1& f, const FreeRoom& room) {
    const bool small = room.small;
    const int below = room.below, column = room.column, columnWidth = room.columnWidth;
    if (small) {
        // Hard core between the settings and the start buttons: each exponent's
        // caption on a line of its own, its edit below it.
        Panel& p = f.PanelHardCore;
        const int w = columnWidth;
        p.SetBounds(column, below, w, 210);
        const int edit = w - 48;
        f.CheckBoxHardCore1.SetBounds(4, 20, edit - 6, 16);
        f.EditRadiusHardCore1.SetBounds(edit, 18, 44, 19);
        f.LabelHC1.SetBounds(4, 40, w - 8, 14);
        f.EditExponentHardCore1.SetBounds(edit, 55, 44, 19);
        f.CheckBoxHardCore2.SetBounds(4, 80, edit - 6, 16);
        f.EditRadiusHardCore2.SetBounds(edit, 78, 44, 19);
        f.LabelHC2.SetBounds(4, 100, w - 8, 14);
        f.EditExponentHardCore2.SetBounds(edit, 115, 44, 19);
        f.LabelHC21.SetBounds(4, 137, w - 8, 14);
        f.EditExponentHardCore21.SetBounds(edit, 152, 44, 19);
        f.ButtonHardCore.SetBounds(4, 182, 60, 22);
        f.Button26.SetBounds(70, 182, 60, 22);
    } else {
        // The edits beside the widest caption, inside the panel.
        const int w = f.PanelHardCore.Width();
        for (Control* e : {static_cast<Control*>(&f.EditRadiusHardCore1), static_cast<Control*>(&f.EditRadiusHardCore2),
                           static_cast<Control*>(&f.EditExponentHardCore1),
                           static_cast<Control*>(&f.EditExponentHardCore2),
                           static_cast<Control*>(&f.EditExponentHardCore21)}) {
            e->SetLeft(170);
            e->SetWidth(std::max(30, w - 172));
        }
    }
}

// Random labelling: its ten statistics in two columns, below the maps.
void PlaceRandomLabellingPanel(TForm1& f, const FreeRoom& room) {
    const bool small = room.small;
    const int below = room.below, column = room.column;
    RadioButton* const left[] = {&f.RadioButtonRL12, &f.RadioButtonRL21, &f.RadioButtonRL2112, &f.RadioButtonRL1221,
                                 &f.RadioButtonRL1112};
    RadioButton* const right[] = {&f.RadioButtonRL1121, &f.RadioButtonRL1122, &f.RadioButtonRL2221,
                                  &f.RadioButtonRL2212, &f.RadioButtonRL2211};
    for (int i = 0; i < 5; ++i) {
        left[i]->SetBounds(4, 20 + 17 * i, 74, 16);
        right[i]->SetBounds(82, 20 + 17 * i, 74, 16);
    }
    f.Button28.SetBounds(4, 108, 60, 22);
    f.Button33.SetBounds(70, 108, 60, 22);
    f.PanelRandomLabeling.SetBounds(small ? column : f.PanelRandomLabeling.Left(),
                                    small ? below : f.PanelRandomLabeling.Top(), 160, 134);
}

// The homogeneity test's method and count range, where the null-model
// panel would be (the test has none).
void PlaceHomogeneityPanels(TForm1& f, const FreeRoom& room) {
    const bool small = room.small;
    const int below = room.below, column = room.column;
    if (small) {
        f.PanelMethodHomTest.SetLeft(column);
        f.PanelMethodHomTest.SetTop(below);
        f.PanelHomGiveRange.SetLeft(f.PanelNullModel.Left());
        f.PanelHomGiveRange.SetTop(below);
        f.PanelPoisson.SetLeft(column);  // below the colour scale of the test's map
        f.PanelPoisson.SetTop(f.PanelColor.Top() + f.PanelColor.Height() + 2);
    } else {
        f.PanelMethodHomTest.SetLeft(f.PanelNullModel.Left());
        f.PanelMethodHomTest.SetTop(f.ButtonStart.Top() + 30);
        f.PanelHomGiveRange.SetLeft(f.PanelMirrow.Left() + f.PanelMirrow.Width());
        f.PanelHomGiveRange.SetTop(below + 3);
    }
}

// The examples: below the maps, right of the null-model panel (large),
// between the settings and the start buttons (small).
void PlaceExamplesPanel(TForm1& f, const FreeRoom& room) {
    if (!room.small) f.PanelExample.SetBounds(room.column + 2, f.Height() - 2 - 176, 184, 176);
    f.FileListBoxExample.SetBounds(4, 20, 176, f.PanelExample.Height() - 50);
    f.Button11.SetTop(f.PanelExample.Height() - 26);
    f.Button9.SetTop(f.PanelExample.Height() - 26);
}

// The cell size: the two notes (one shows at a time) in one place, the
// rows of the extent, the cell size and the point size below them.
void PlaceCellSizeFields(TForm1& f) {
    const int w = f.PanelCellSize.Width();
    const bool narrow = w < 200;  // the notes' lines wrap
    const int notes = narrow ? 98 : 73;
    f.Memo1.SetBounds(0, 2, w, notes);
    f.Memo2.SetBounds(0, 2, w, narrow ? 72 : 47);
    const int half = w / 2, row = notes + 6;
    f.NoteXMin.SetBounds(2, row + 3, 34, 14);
    f.Edit2.SetBounds(36, row, half - 40, 19);
    f.NoteXMax.SetBounds(half, row + 3, 34, 14);
    f.Edit3.SetBounds(half + 34, row, w - half - 36, 19);
    f.NoteYMin.SetBounds(2, row + 24, 34, 14);
    f.Edit4.SetBounds(36, row + 21, half - 40, 19);
    f.NoteYMax.SetBounds(half, row + 24, 34, 14);
    f.Edit5.SetBounds(half + 34, row + 21, w - half - 36, 19);
    f.Label25.SetBounds(2, row + 45, 104, 14);
    f.Edit6.SetBounds(108, row + 42, w - 110, 19);
    f.NotePointSize.SetBounds(2, row + 66, 55, 14);
    f.ButtonHelpCellSize.SetBounds(w - 18, row + 65, 16, 16);
    f.Button10.SetBounds(w - 20 - 40, row + 63, 40, 21);
    f.ButtonOKChangeGrid.SetBounds(f.Button10.Left() - 36, row + 63, 34, 21);
    f.Edit7.SetBounds(58, row + 63, f.ButtonOKChangeGrid.Left() - 60, 19);
    f.PanelCellSize.SetHeight(row + 87);
}

// Cluster sizes beside the map that detection draws on. On the small
// screen the settings keep to the narrowest column their captions allow,
// so that the two charts have the width their axis titles need.
void PlaceClusterSizesPanel(TForm1& f, bool small) {
    if (small) {
        const int left = f.OriginalMap.Left() + f.OriginalMap.Width() + 4;
        f.PanelClusterSize.SetBounds(left, 0, f.PanelMaps.Width() - 2 - left, f.PanelMaps.Height());
        const int group = 158, edit = 120, editWidth = group - 4 - edit;
        f.GroupBox1.SetWidth(group);
        f.GroupBox2.SetWidth(group);
        for (Control* note : {static_cast<Control*>(&f.NoteClSigma), static_cast<Control*>(&f.NoteNoClusters),
                              static_cast<Control*>(&f.NotePRandomP), static_cast<Control*>(&f.NoteClNo),
                              static_cast<Control*>(&f.NoteEdit11), static_cast<Control*>(&f.NoteEdit12),
                              static_cast<Control*>(&f.NoteRestPoints)})
            note->SetWidth(edit - 2 - note->Left());
        for (Control* e : {static_cast<Control*>(&f.Edit10), static_cast<Control*>(&f.EditNoClusters),
                           static_cast<Control*>(&f.EditPRandomP), static_cast<Control*>(&f.EditClNo),
                           static_cast<Control*>(&f.Edit11), static_cast<Control*>(&f.Edit12),
                           static_cast<Control*>(&f.EditRestPoints)}) {
            e->SetLeft(edit);
            e->SetWidth(editWidth);
        }
        f.PanelSelectParentsFile.SetWidth(group - 8);
        f.FileListBox3.SetWidth(group - 8);
        const int chartLeft = f.GroupBox1.Left() + group + 4;
        const int charts = f.PanelClusterSize.Width() - chartLeft;
        f.ChartClusterSize.SetBounds(chartLeft, 0, charts, 148);
        f.Chart2.SetBounds(chartLeft, 150, charts, 148);
    } else {
        RestoreDesign({&f.GroupBox1, &f.GroupBox2, &f.NoteClSigma, &f.NoteNoClusters, &f.NotePRandomP, &f.NoteClNo,
                       &f.NoteEdit11, &f.NoteEdit12, &f.NoteRestPoints, &f.Edit10, &f.EditNoClusters, &f.EditPRandomP,
                       &f.EditClNo, &f.Edit11, &f.Edit12, &f.EditRestPoints, &f.PanelSelectParentsFile,
                       &f.FileListBox3});
    }
}

// The panels that open for a step find room where they cover nothing still in
// use: below the maps (the row under the start buttons, the column right of
// the null-model panel) on the large screen, the column between the settings
// and the start buttons on the small one; and each keeps what it holds inside.
void PlacePanelsInFreeRoom(TForm1& f, bool small) {
    // Below the maps, right of the null-model panel (large) or left of the
    // start buttons (small).
    FreeRoom room{small, f.PanelMaps.Top() + f.PanelMaps.Height() + 1, 0, 0};
    room.column = small ? f.PanelMaps.Left() + 1 : f.PanelNullModel.Left() + f.PanelNullModel.Width() + 2;
    room.columnWidth = small ? f.ButtonStart.Left() - room.column - 1 : f.Width() - room.column - 2;

    PlaceFitPanels(f, room);
    PlaceResultsNameBox(f);
    PlaceIntensityPatchAndHardCorePanels(f, room);
    PlaceHardCoreFields(f, room);
    PlaceRandomLabellingPanel(f, room);
    PlaceHomogeneityPanels(f, room);
    PlaceExamplesPanel(f, room);
    PlaceCellSizeFields(f);
    PlaceClusterSizesPanel(f, small);
}

// The top that the layout table gives a control on one screen.
int TableTop(const Control& c, bool small) {
#define FORM(sl, st, sw, sh, ll, lt, lw, lh)
#define LAYOUT(name, sl, st, sw, sh, ll, lt, lw, lh) \
    if (c.Name() == #name) return small ? (st) : (lt);
#include "model/form1_layouts.def"
#undef LAYOUT
#undef FORM
    return c.Top();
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
    PlaceColourScale(f);
    PlacePanelsInFreeRoom(f, small);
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
    // Charts with results keep their drawn size on the same screen.
    const Bounds chart = f.PlotCorrelation.GetBounds();
    ApplyLayoutTable(f, true, newScreen);
    if (!newScreen && f.PlotCorrelation.Visible()) f.PlotCorrelation.SetBounds(chart.left, chart.top, chart.width, chart.height);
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
    // The hard core opens above the null-model panel (the edge correction of
    // objects below the maps: PlacePanelsInFreeRoom).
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
    // The cell-size panel opens below the maps, between the settings column
    // (whose "?" buttons and "default" stay free) and "Calculate Index".
    f.PanelCellSize.SetLeft(f.PanelMaps.Left() + 1);
    f.PanelCellSize.SetTop(f.PanelMaps.Top() + f.PanelMaps.Height() + 1);
    f.PanelCellSize.SetWidth(f.ButtonStart.Left() - f.PanelCellSize.Left() - 1);

    FinishLayout(f, true);
}

void SetLargeScreenLayout(TForm1& f) {
    const bool newScreen = f.st.ScreenSize != "large";
    const DrawnMaps drawn = MapsAsDrawn(f);

    // Large screen (1024 x 768): the table, then the places taken from other controls.
    // Charts with results keep their drawn size on the same screen.
    const Bounds chart = f.PlotCorrelation.GetBounds();
    ApplyLayoutTable(f, false, newScreen);
    if (!newScreen && f.PlotCorrelation.Visible()) f.PlotCorrelation.SetBounds(chart.left, chart.top, chart.width, chart.height);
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
    PlaceClusterModelGroups(f);

    // Font adaptation (see the small layout).
    f.GroupBoxNullmodels.SetBounds(8, 20, 380, 122);

    FinishLayout(f, false);
}

void PlaceFloatingPanels(TForm1& f) {
    f.SetWidth(1017);
    f.SetHeight(745);
    f.PanelClusterSize.SetLeft(416);
    f.PanelClusterSize.SetTop(0);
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

void PlaceColourScale(TForm1& f) {
    // On the small screen the fit panel reaches below the maps, its groups of a
    // model's other scale at its foot: the colour scale of its score map opens
    // below it meanwhile.
    const bool small = f.st.ScreenSize == "small";
    int top = TableTop(f.PanelColor, small);
    if (small && f.PanelCluster.Visible()) top = f.PanelCluster.Top() + f.PanelCluster.Height() + 2;
    f.PanelColor.SetTop(top);
}
