// Handlers of the settings column that read data files: point coordinates and
// their cell size, the change of the grid, and the irregular study area.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "data/border_polygon.h"
#include "data/data_step.h"
#include "data/readers.h"
#include "platform/errors.h"
#include "platform/pascal.h"
#include "model/app.h"
#include "runs/work_files.h"
#include "model/number_entry.h"
#include "ui/cell_size_panel.h"
#include "ui/settings_reader.h"

namespace {

// Width 7 is only a minimum here, since the padding blanks are stripped again: 3.14159 with 2
// decimals gives "3.14". A small value can come out as 0.00, which is why cell sizes go through
// CellSizeText instead.
std::string Fixed(double v, int decimals) { return TrimBlanks(FormatReal(v, 7, decimals)); }

// Lets pending window messages run in the middle of a handler, so that controls changed just
// before can be drawn. The callers that go on with the settings read them again afterwards.
void Turn(TForm1& f) {
    f.ProcessMessages();
}

// A cell size in the cell-size field: never shown as zero.
std::string CellSizeText(double v, int decimals) { return FormatRealVisible(v, decimals); }

// The bounding box of a point list: its header widened to every point, with
// the line that gave each bound.
struct Box {
    // The bounds have no defaults and must be given at construction. A line number stays 1, the
    // start of the header, for a bound that no point exceeded.
    double xmin, xmax, ymin, ymax;
    int xminLine = 1, xmaxLine = 1, yminLine = 1, ymaxLine = 1;
};

Box ReadPointBox(const std::string& fileName) {
    TextReader in(fileName);
    // Braced initialisation evaluates from left to right, so the four reads follow both the order
    // in the file and the order of the members. Reordering the members of Box would swap bounds.
    Box b{in.ReadReal("xmin"), in.ReadReal("xmax"), in.ReadReal("ymin"), in.ReadReal("ymax")};
    const long long n = in.ReadInt("the number of points");
    in.ReadLn();
    for (long long i = 0; i < n; ++i) {
        // Taken before the reads, because ReadLn moves on to the next line.
        const int line = in.Line();
        const double x = in.ReadReal("x"), y = in.ReadReal("y");
        in.ReadLn();
        if (x < b.xmin) b.xmin = x, b.xminLine = line;
        if (x > b.xmax) b.xmax = x, b.xmaxLine = line;
        if (y < b.ymin) b.ymin = y, b.yminLine = line;
        if (y > b.ymax) b.ymax = y, b.ymaxLine = line;
    }
    return b;
}

// The cell sizes the proposal may give: the field reads back at most the
// largest Integer before its decimal separator, and shows the smallest in a
// dozen characters.
constexpr double kLargestProposedCellSize = 2147483647.0;
constexpr double kSmallestProposedCellSize = 1e-9;

// Ten significant digits are just enough to write the largest cell size, 2147483647, in full.
std::string Short(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}
}  // namespace

// Proposes a hundredth of the longer side of the point box: x from 0 to 500 and y from 0 to 200
// give 5. Every refusal is thrown before the first control is touched, so a failed proposal leaves
// the form as it was. The size is returned, not stored in the state; that is left to the caller.
double ProposeCellSize(TForm1& f, const std::string& fileName) {
    const Box b = ReadPointBox(fileName);
    const double spanX = b.xmax - b.xmin, spanY = b.ymax - b.ymin;
    const double span = std::max(spanX, spanY);
    // Written as a negation so that a span that is not a number is refused along with zero and
    // negative ones.
    if (!(span > 0))
        throw TessavoError("File \"" + fileName + "\": the points span no area, so no cell size can be proposed.");
    // The file's extent, refused at the line of its farthest bound.
    const bool alongX = spanX >= spanY;
    const double lo = alongX ? b.xmin : b.ymin, hi = alongX ? b.xmax : b.ymax;
    // Of the two ends of the longer side, the one farther from zero is blamed, the upper one on a
    // tie. For x from -5 to 3e12 the error names the line that gave 3e12.
    const int line = std::fabs(hi) >= std::fabs(lo) ? (alongX ? b.xmaxLine : b.ymaxLine)
                                                    : (alongX ? b.xminLine : b.yminLine);
    const std::string extent = std::string(alongX ? "x" : "y") + " from " + Short(lo) + " to " + Short(hi);
    // The negated test also refuses an infinite span.
    if (!(span / 100 <= kLargestProposedCellSize))
        throw FileError(fileName, line,
                        "the points span " + extent + ", wider than 100 cells of the largest cell size " +
                            Short(kLargestProposedCellSize) + "; no cell size can be proposed");
    if (span / 100 < kSmallestProposedCellSize)
        throw FileError(fileName, line,
                        "the points span only " + extent + ", narrower than 100 cells of the smallest cell size " +
                            Short(kSmallestProposedCellSize) + "; no cell size can be proposed");
    f.Memo1.Show();
    f.Memo2.Hide();
    f.Label25.SetCaption("proposed cell size:");
    f.PanelCellSize.Show();
    f.Edit2.SetText(Fixed(b.xmin, 2));
    f.Edit3.SetText(Fixed(b.xmax, 2));
    f.Edit4.SetText(Fixed(b.ymin, 2));
    f.Edit5.SetText(Fixed(b.ymax, 2));
    f.Edit6.SetText(CellSizeText(span / 100, 2));
    // Read back from the field, so that the caller works with the size the user sees, after
    // rounding.
    return TextToFloat(f.Edit6.Text());
}

// Switches to point data in one of three ways: without a data file it falls back to the standard
// mode, with a usable cell size it only opens the panel, and otherwise it has a size proposed from
// the file.
void TForm1::RadioButtonPunkteClick() {
    CheckBoxMInhomKfunction.SetChecked(false);
    CheckBoxHInhomKfunction.SetChecked(false);
    st.RegridRequested = false;
    st.CellSize = TextToFloat(Edit6.Text());
    st.PointSizeScale = TextToFloat(Edit7.Text());
    ReadFormSettings(*this);
    // A size left over from another data mode does not count for points; zero sends the code below
    // to ProposeCellSize.
    if (st.PreviousDataMode != "points") st.CellSize = 0;
    RadioButtonList.SetChecked(true);
    if (st.DataFileName.empty()) {
        st.MessageResult = MessageBox("Select first a data file", "Error", MB_OK);
        RadioButtonPunkte.SetChecked(false);
        RadioButtonStandard.SetChecked(true);
        st.MessageResult = 0;
    } else if (st.CellSize > 0) {
        PanelCellSize.Show();
    } else {
        st.CellSize = ProposeCellSize(*this, st.DataFileName);
        Edit7.SetText(Fixed(st.PointSizeScale, 2));
        // Text and state are kept equal: a scale of 1.256 is shown, and then used, as 1.26.
        st.PointSizeScale = TextToFloat(Edit7.Text());
    }
    Turn(*this);
    ReadFormSettings(*this);
}

// Reads the chosen point file first and fills the fields from the state afterwards; after a
// refusal the fields keep their old contents.
void TForm1::Button22Click() {
    st.DataFileName = FileListBox1.FileName();
    ReadPointListFile(*this, st.DataFileName, false, true);
    if (DataStepRefused(st)) return;  // the reader explained why
    Edit2.SetText(Fixed(st.XMin, 2));
    Edit3.SetText(Fixed(st.XMax, 2));
    Edit4.SetText(Fixed(st.YMin, 2));
    Edit5.SetText(Fixed(st.YMax, 2));
    Edit6.SetText(CellSizeText(st.CellSize, 4));
    Edit7.SetText(Fixed(st.PointSizeScale, 2));
    PanelCellSize.Show();
}

// Only opens the panel and marks the regrid as wanted; the data are read again in
// ButtonOKChangeGridClick. The extent is shown in cells, from 0 to the grid's size, not in
// coordinates.
void TForm1::ButtonChangeGridClick() {
    st.RegridRequested = true;
    ButtonOKChangeGrid.Show();
    Memo1.Hide();
    Memo2.Show();
    Label25.SetCaption("curent cell size:");
    PanelCellSize.Show();
    Edit2.SetText("0");
    Edit3.SetText(TrimBlanks(FormatInt(st.GridNX, 7)));
    Edit4.SetText("0");
    Edit5.SetText(TrimBlanks(FormatInt(st.GridNY, 7)));
    Edit6.SetText(CellSizeText(st.CellSize, 4));
    Turn(*this);
    ReadFormSettings(*this);
}

void TForm1::ButtonOKChangeGridClick() {
    const double old = st.CellSize;
    ButtonOKChangeGrid.Show();
    st.CellSize = TextToFloat(Edit6.Text());
    st.PointSizeScale = TextToFloat(Edit7.Text());
    // A changed size asks for a regrid by itself. The flag is not cleared for an equal size, so a
    // request made by ButtonChangeGridClick still stands.
    if (st.CellSize != old) st.RegridRequested = true;
    if (st.RegridRequested) {
        // Only the answer to this handler's own message keeps the data from
        // being read again, not one left over from an earlier action.
        bool refused = false;
        // Only data that are not points have this lower limit: an entry of 0.5 is reported and
        // replaced by 1 in both state and field, while point data may use cells smaller than 1.
        if (st.CellSize < 1 && !st.PointsData) {
            RefuseDataStep(*this, "Select cellsize>1");
            st.CellSize = 1;
            Edit6.SetText("1");
            refused = DataStepRefused(st);
        }
        if (!refused) {
            if (!st.PointsData)
                ReadScaledDataFile(*this, st.DataFileName, st.DataFormat);
            else
                ReadPointListFile(*this, st.DataFileName, true, true);
            // Shown after the data are read again, so that the field follows the new grid.
            EditRadmax.SetText(TrimBlanks(FormatInt(st.RadMax, 4)));
        }
    }
    PanelCellSize.Hide();
    Button22.Hide();
    Button20.Show();
    TrackBarZoom.SetPosition(0);
    TrackBarPosx.SetPosition(0);
    TrackBarPosy.SetPosition(0);
}

void TForm1::RadioButtonhabClick() {
    PanelEdgeCorRealShape.SetVisible(!RadioButtonhab.Checked());
    if (RadioButtonhab.Checked() && RadioButtonSMove.Checked()) {
        st.MessageResult = MessageBox("independence under irregular study region is not possible", kErrorCaption, MB_OK);
        RadioButtonSMove.SetChecked(false);
        RadioButtonS2Random.SetChecked(true);
    }
    for (Control* c : std::initializer_list<Control*>{&LabelMask, &Panelmask, &EditMask1, &EditMask2, &EditMask3, &EditMask4})
        c->Show();
    PanelCodeNumber.SetHeight(81);
    ReadNullModelSettings(*this);
    // The border file is chosen only for point data; other data stop at the mask settings above.
    if (st.PointsData) {
        // In the place of the charts, beside the map whose area the border
        // cuts; the charts hide while it is open.
        PanelShape.SetLeft(std::min(PanelMaps.Left() + PlotCorrelation.Left(),
                                    PanelMaps.Left() + PanelMaps.Width() - 2 - PanelShape.Width()));
        PanelShape.SetTop(PanelMaps.Top() + PlotCorrelation.Top());
        PanelShape.Show();
        Button22.Show();
        Button20.Hide();
        FileListBoxShape.SetMask("*.shp");
        st.MessageResult = 0;
    }
}

void TForm1::Button20Click() {
    st.InvertMaskAnswer = -1;
    st.ShapeFileName = FileListBoxShape.FileName();
    // Without a border file the choice goes back to the whole area, and no mask is built.
    if (st.ShapeFileName.empty()) {
        st.MessageResult = MessageBox("No shape file selected", kErrorCaption, MB_OK);
        RadioButtonall.SetChecked(true);
        st.MessageResult = 0;
        PanelShape.Hide();
    } else {
        // Set up before the mask is built and in scope until the branch ends. It is given the two
        // work files and the user's two input files.
        const WorkFileCheck check(*this, {"temphab.dat", "tempshape.dat"},
                                  {{FileListBox1.FileName(), "data file"}, {st.ShapeFileName, "border file"}});
        PanelShape.Hide();
        PanelWorking.Show();
        Turn(*this);
        st.DataFileName = FileListBox1.FileName();
        try {
            BuildMaskFromPolygon(*this, st.ShapeFileName, st.DataFileName);
        } catch (...) {
            // Hidden on failure too, then the error is passed on; otherwise the working panel
            // would stay open.
            PanelWorking.Hide();
            throw;
        }
        PanelWorking.Hide();
    }
    Button20.Hide();
}
