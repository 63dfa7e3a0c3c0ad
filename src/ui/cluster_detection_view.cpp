// What cluster detection shows: the clusters on the point map, the two charts
// of cluster sizes, the fields of the panel; and its settings read from the
// panel.
#include "ui/cluster_detection_view.h"

#include <algorithm>
#include <cmath>

#include "model/form1.h"
#include "model/number_entry.h"
#include "platform/pascal.h"
#include "state/state.h"
#include "ui/engine_hooks.h"

// Run settings are converted here once, before any detection work starts, so a bad number stops
// the run at this point. ButtonClusterDetectionClick has already set RunInProgress by then, and
// its guard object clears it again when the conversion error passes through.
ClusterDetectionSettings ReadClusterDetectionSettings(TForm1& form) {
    ClusterDetectionSettings s;
    s.sigma = TextToInt(form.Edit10.Text());
    s.predefinedSizes = form.CheckBoxPredefinedPatchSize.Checked();
    // The cluster number is converted only with the box checked, so text left in that field cannot
    // stop a run that does not use it.
    s.clusters = s.predefinedSizes ? TextToInt(form.EditNoClusters.Text()) : 1;
    s.csrPercent = TextToInt(form.EditPRandomP.Text());
    s.steer = form.CheckBox2.Checked();
    // The option is passed as the button's caption, whether or not the button is checked.
    s.pointListOption = form.RadioButtonPunkte.Caption();
    return s;
}

namespace {

// The point map's scale: Mx, the larger side in pixels (rows count down from
// it), and the pixels per cell, s: the height over the cells in x when the
// picture is higher than wide, else the width over the cells in y.
struct MapScale {
    int mx;
    float s;
};
MapScale ScaleOf(TForm1& form) {
    Canvas& cv = form.OriginalMap.Canvas();
    const int w = cv.Target().Width(), h = cv.Target().Height();
    const State& st = form.st;
    // A grid size of 0 counts as 1, which keeps the division below defined.
    const int nx = std::max(1, st.GridNX), ny = std::max(1, st.GridNY);
    // A picture 600 wide and 400 high with GridNY 50 gives mx 600 and s 600 / 50 = 12. A square
    // picture also takes the width over the cells in y.
    return {std::max(w, h), h > w ? static_cast<float>(h) / nx : static_cast<float>(w) / ny};
}

// One unfilled circle with the canvas's pen.
void DrawCircleOnMap(TForm1& form, double radius, double x, double y) {
    const MapScale m = ScaleOf(form);
    Canvas& cv = form.OriginalMap.Canvas();
    // Adding 0.5 before truncating rounds to the nearest pixel for coordinates from 0 up: x 10.3
    // at 8 pixels per cell is 82.4, then 82.9, then 82.
    const int px = static_cast<int>(Trunc(x * m.s + 0.5)), py = static_cast<int>(Trunc(y * m.s + 0.5));
    // Rounded up, so a radius above 0 gets at least one pixel: 2.1 cells at 8 pixels per cell is
    // 16.8, drawn as 17.
    const int rr = static_cast<int>(std::ceil(m.s * radius));
    // The clear brush keeps the map visible inside the circle. It stays set on the canvas
    // afterwards, so code that draws filled shapes has to set its own style.
    cv.brush.style = BrushStyle::Clear;
    cv.Ellipse(px - rr, m.mx - py - rr, px + rr, m.mx - py + rr);
}

}  // namespace

namespace ui_hooks {

void SwitchToPointList(TForm1& f) {
    f.RadioButtonList.SetChecked(true);
    f.RadioButtonPunkte.SetChecked(true);
}

// The mask matches the extension under which ButtonSaveParentsClick has the parents saved.
void RefreshParentsFiles(TForm1& f) {
    f.FileListBox3.Refresh();
    f.FileListBox3.SetMask("*.par");
}

void ShowUnassignedPoints(TForm1& f, const std::string& count) { f.EditRestPoints.SetText(count); }
void ShowClusterNumber(TForm1& f, int clusters) { f.EditClNo.SetText(std::to_string(clusters)); }

// The radius is in cells and shared by all circles. The pen is not set here, so the outlines take
// the colour the canvas had last.
void DrawClusterCircles(TForm1& f, const std::vector<ClusterCircle>& circles, double radius) {
    f.OriginalMap.Show();
    for (const ClusterCircle& c : circles) DrawCircleOnMap(f, radius, c.x, c.y);
}

void DrawClusterPoints(TForm1& f, const std::vector<ClusterPoint>& points) {
    static constexpr Color kColours[13] = {colors::Fuchsia, colors::Red,   colors::Blue,  colors::Green, colors::Gray,
                                           colors::Maroon,  colors::Purple, colors::Olive, colors::Navy,  colors::Teal,
                                           colors::Lime,    colors::Black,  colors::Yellow};
    const MapScale m = ScaleOf(f);
    Canvas& cv = f.OriginalMap.Canvas();
    // DrawClusterCircles may have left a clear brush, which would turn the points into empty
    // rings.
    cv.brush.style = BrushStyle::Solid;
    for (const ClusterPoint& p : points) {
        const int px = static_cast<int>(Trunc(p.x * m.s + 0.5));
        const int py = static_cast<int>(Trunc(p.y * m.s + 0.5));
        // The bounds match the 13 entries of kColours and must change with them. A point with an
        // index outside them is still drawn, in the colours the canvas already has.
        if (p.colour >= 0 && p.colour <= 12) {
            cv.pen.color = kColours[p.colour];
            cv.brush.color = kColours[p.colour];
        }
        // The mark is a fixed 4 pixels across, whatever the scale. Subtracting py from mx turns y
        // upwards, as for the circles, so both land on the same spot.
        cv.Ellipse(px - 2, m.mx - py - 2, px + 2, m.mx - py + 2);
    }
}

// At the top of the panel, right of the settings column.
void ShowClusterSizes(TForm1& f, const ClusterSizeCurves& c) {
    Chart& chart = f.ChartClusterSize;
    chart.SetLeft(f.GroupBox1.Left() + f.GroupBox1.Width() + 4);
    chart.SetTop(0);
    chart.LeftAxis.minimum = 0;
    chart.LeftAxis.maximum = 1.1 * c.highestCount;
    // The step is a whole number, about a fifth of the highest count: 23 / 5 = 4.6 gives 4.
    // Without stepped the increment set earlier stays.
    if (c.stepped) chart.LeftAxis.increment = Trunc(c.highestCount / 5.0);
    chart.LeftAxis.automatic = false;
    chart.BottomAxis.minimum = 0;
    chart.BottomAxis.maximum = 1.1 * c.largest;
    chart.BottomAxis.automatic = false;
    chart.AxesChanged();
    chart.Show();
    // Cleared first, since AddXY appends and the curves of an earlier detection would otherwise
    // remain.
    f.LineSeries10.Clear();
    f.LineSeries11.Clear();
    f.LineSeries12.Clear();
    // Sizes count from 1, so element 0 is not drawn. The loop runs to the length of cluster, and
    // csr must be at least as long.
    for (int j = 1; j < static_cast<int>(c.cluster.size()); ++j) {
        f.LineSeries11.AddXY(j, c.cluster[j], colors::Red);
        f.LineSeries12.AddXY(j, c.csr[j], colors::Blue);
    }
    // The formed curve ends at the largest size instead, so formed needs largest + 1 elements.
    for (int j = 1; j <= c.largest; ++j) f.LineSeries10.AddXY(j, c.formed[j], colors::Black);
}

void ShowClusterNumbers(TForm1& f, const ClusterNumberCurves& c) {
    Chart& chart = f.Chart2;
    chart.Show();
    // The first given number sets the height of the chart, so given needs at least two elements.
    // With 20 the axis ends at 1.1 * 20 + 3 = 25 in steps of 4.
    const int given1 = c.given[1];
    const int count = static_cast<int>(c.detected.size()) - 1;
    chart.LeftAxis.minimum = 0;
    chart.LeftAxis.maximum = 1.1 * given1 + 3;
    chart.LeftAxis.increment = Trunc(given1 / 5.0);
    chart.LeftAxis.automatic = false;
    chart.BottomAxis.minimum = 0;
    chart.BottomAxis.maximum = 1.1 * count + 1;
    chart.BottomAxis.automatic = false;
    chart.AxesChanged();
    f.LineSeries6.Clear();
    f.LineSeries7.Clear();
    f.Series21.Clear();
    // The detected and csr numbers share one index, so csr must reach count. The given numbers
    // have a loop of their own and may be fewer or more.
    for (int i = 1; i <= count; ++i) {
        f.LineSeries6.AddXY(i, c.detected[i], colors::Black);
        f.Series21.AddXY(i, c.csr[i], colors::Blue);
    }
    for (int i = 1; i < static_cast<int>(c.given.size()); ++i) f.LineSeries7.AddXY(i, c.given[i], colors::Red);
}

// ShowClusterNumbers leaves this series alone, so an earlier deal is removed here.
void ShowBestMixtureDeal(TForm1& f, const std::vector<int>& sizes) {
    f.Series22.Clear();
    for (int i = 1; i < static_cast<int>(sizes.size()); ++i) f.Series22.AddXY(i, sizes[i], colors::Green);
}

void ShowCsrShareFit(TForm1& f, const CsrShareFit& fit) {
    f.Series24.Clear();
    for (int j = 1; j < static_cast<int>(fit.expected.size()); ++j) f.Series24.AddXY(j, fit.expected[j], colors::Yellow);
    f.Edit11.SetText(fit.weight);
    f.Edit12.SetText(fit.share);
}

// These are the same two fields a run converts, taken here as plain text: nothing is parsed, and
// the cluster number is passed even without predefined sizes.
ClusterFileSettings ReadClusterFileSettings(TForm1& f) { return {f.Edit10.Text(), f.EditNoClusters.Text()}; }

}  // namespace ui_hooks
