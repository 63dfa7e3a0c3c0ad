// Handlers of the objects of real shape on the standard tab: the two "Real
// shape:" boxes, the patch rule, the shape approximation, the edge
// correction of objects and the object-file panel.
#include <algorithm>

#include "data/objects.h"
#include "model/app.h"
#include "platform/file_guards.h"
#include "model/number_entry.h"
#include "platform/pascal.h"
#include "state/grid_wrap.h"
#include "ui/settings_reader.h"

namespace {

const char* const kBothPatterns = "In random labeling you need to enable \"real shape\" for both patterns";

// Reads both boxes as they stand at the call, so it has to run after the last change to either.
// With only the second box checked it gives "2shape", with both "12shape"; ButtonGetShapeFileClick
// and Button18Click compare these exact words.
void ShapeModeFromBoxes(TForm1& f) {
    const bool one = f.CheckBoxSPat1Shape.Checked(), two = f.CheckBoxSPat2Shape.Checked();
    f.st.ShapeMode = one && two ? "12shape" : one ? "1shape" : two ? "2shape" : "";
}

// Steps shared by the two boxes; `showEdge` handles the edge-correction panel.
template <class EdgePanel>
void RealShapeClick(TForm1& f, CheckBox& own, CheckBox& other, EdgePanel showEdge) {
    if (!own.Checked()) {
        f.PanelDefinePatch.Hide();
        f.CheckBoxApproxCircle.Hide();
        f.CheckBoxApproxPoint.Hide();
        // The edge-correction panel and CheckBoxUseCat belong to both patterns, so they stay while
        // the other box is still checked.
        if (!other.Checked()) {
            f.PanelEdgeCorRealShape.Hide();
            f.CheckBoxUseCat.Hide();
        }
    } else {
        f.PanelDefinePatch.Show();
        f.CheckBoxApproxCircle.Show();
        f.CheckBoxApproxPoint.Show();
        f.CheckBoxUseCat.Show();
        showEdge();
    }
    // The message changes nothing: the box keeps its new state, and ShapeMode can name a single
    // pattern until the other box is clicked too.
    if (!other.Checked() && f.RadioButtonSSubSample.Checked())
        f.st.MessageResult = f.MessageBox(kBothPatterns, " ERROR ", MB_OK);
    // Unchecking from code fires the box's click handler just as a user's click does, so a nested
    // run hides again what was shown above. The nested run finds the box already off, changes
    // nothing more and so ends the cascade.
    if (f.CheckBoxSHardCore.Checked()) own.SetChecked(false);
    ShapeModeFromBoxes(f);
}

// The cells of an object file into one pattern layer (cleared first).
void LoadObjectCells(TForm1& f, const std::vector<Individuum>& objects, int layer) {
    // Writes only the given layer: the other pattern keeps its cells. The coordinates serve
    // directly as indices, so the objects must have been read for the grid now in force.
    State& st = f.st;
    // Both bounds are inclusive and index 0 is cleared as well: a grid of 20 by 10 cells clears 21
    // by 11 entries.
    for (int x = 0; x <= st.GridNX; ++x)
        for (int y = 0; y <= st.GridNY; ++y) st.PatternGrid[layer][x][y] = 0;
    // The grid holds presence only. A cell shared by two objects is still 1, and touching objects
    // can no longer be told apart here.
    for (const Individuum& o : objects)
        for (int i = 0; i < o.NCells; ++i) st.PatternGrid[layer][o.CellX[i]][o.CellY[i]] = 1;
}

}  // namespace

void TForm1::CheckBoxSPat1ShapeClick() {
    RealShapeClick(*this, CheckBoxSPat1Shape, CheckBoxSPat2Shape, [this] {
        // With RadioButtonhab checked the panel is not shown, and a correction chosen earlier
        // stays in force unless random labeling resets it on the next line.
        if (!RadioButtonhab.Checked()) PanelEdgeCorRealShape.Show();
        if (RadioButtonSSubSample.Checked()) st.ShapeEdgeCorrection = "none";
    });
}

// Under an irregular study region the panel stays hidden, as for pattern 1.
void TForm1::CheckBoxSPat2ShapeClick() {
    RealShapeClick(*this, CheckBoxSPat2Shape, CheckBoxSPat1Shape, [this] {
        if (RadioButtonhab.Checked()) return;
        // "none" stands until one of the edge-correction radios is clicked. Under random labeling
        // the panel ends hidden, so "none" remains the value.
        st.ShapeEdgeCorrection = "none";
        PanelEdgeCorRealShape.Show();
        if (RadioButtonSSubSample.Checked()) PanelEdgeCorRealShape.Hide();
    });
}

void TForm1::ButtonGetShapeFileClick() {
    // In the place of the charts, beside the map of the objects; the charts
    // hide while it is open.
    const int left = std::min(PlotCorrelation.Left(), PanelMaps.Width() - 2 - PanelFileShape.Width());
    // With the charts at 500, a map panel 700 wide and a file panel 300 wide, the left edge is
    // min(500, 398) = 398. A file panel wider than the map panel would give a negative edge, which
    // becomes 0.
    PanelFileShape.SetLeft(std::max(0, left));
    PanelFileShape.SetTop(PlotCorrelation.Top());
    PanelFileShape.Show();
    FileListBoxShape1.Refresh();
    FileListBoxShape2.Refresh();
    const bool one = st.ShapeMode != "2shape", two = st.ShapeMode != "1shape";
    FileListBoxShape1.SetVisible(one);
    LabelShape1.SetVisible(one);
    FileListBoxShape2.SetVisible(two);
    LabelShape2.SetVisible(two);
}

// Does two jobs in a fixed order: it takes the object files that the mode needs, then saves the
// pattern if CheckBox1 is checked. The saving comes last so that the file is written from the
// cells just loaded.
void TForm1::Button18Click() {
    const bool needs1 = st.ShapeMode == "1shape" || st.ShapeMode == "12shape";
    const bool needs2 = st.ShapeMode == "2shape" || st.ShapeMode == "12shape";
    const std::string file1 = FileListBoxShape1.FileName(), file2 = FileListBoxShape2.FileName();
    // Cleared rather than returning at once, so that one click reports both missing files. The
    // panel then stays open for another choice.
    bool chosen = true;
    if (needs1 && file1.empty()) {
        st.MessageResult = MessageBox("No file for pattern 1 selected", kErrorCaption, MB_OK);
        chosen = false;
    }
    if (needs2 && file2.empty()) {
        st.MessageResult = MessageBox("No file for pattern 2 selected", kErrorCaption, MB_OK);
        chosen = false;
    }
    // Two layers are asked for because pattern 1 goes into layer 0 and pattern 2 into layer 1;
    // LoadObjectCells indexes them without a test of its own.
    const bool grid = CoversCells(st.PatternGrid, 2, st.GridNX, st.GridNY) && st.GridNX >= 1 && st.GridNY >= 1;
    if (chosen && (needs1 || needs2)) {
        if (!grid) {
            st.MessageResult = MessageBox("Choose the data file of the objects before their object files.",
                                          kErrorCaption, MB_OK);
            return;
        }
        // Both files are read whole before either is taken.
        std::vector<Individuum> objects1, objects2;
        // If reading either file throws, the panel is still open, and the file names and the grid
        // are as before the click.
        if (needs1) objects1 = ReadChosenObjectFile(file1, st.GridNX, st.GridNY);
        if (needs2) objects2 = ReadChosenObjectFile(file2, st.GridNX, st.GridNY);
        PanelFileShape.Hide();
        if (needs1) {
            st.ShapeFile1 = file1;
            // A name left from an earlier choice must not stay for a pattern that now has no
            // object file. With "12shape" both names are set, so neither is cleared.
            if (st.ShapeMode == "1shape") st.ShapeFile2.clear();
            LoadObjectCells(*this, objects1, 0);
        }
        if (needs2) {
            st.ShapeFile2 = file2;
            if (st.ShapeMode == "2shape") st.ShapeFile1.clear();
            LoadObjectCells(*this, objects2, 1);
        }
    }
    if (CheckBox1.Checked()) {
        // Only a pattern is saved: none after a missing object file (its
        // message was shown), none without a grid.
        if (!chosen) return;
        if (!grid) {
            st.MessageResult = MessageBox("There is no pattern to save: choose the data file and the object files "
                                          "first.",
                                          kErrorCaption, MB_OK);
            return;
        }
        const std::string name = Edit9.Text();
        if (TrimBlanks(name).empty() || !IsPlainFileName(name)) {
            st.MessageResult = MessageBox("Type a file name without folders for the pattern.", kErrorCaption, MB_OK);
            return;
        }
        // The name "site1" is confirmed and written as "site1.dat". Declining skips only the
        // saving: object files taken above stay loaded.
        if (!ConfirmReplace(*this, {name + ".dat"}, st.DataFileName, &st.MessageResult)) return;
        WriteShapePatternFile(st, name + ".dat");
    }
}

void TForm1::Button19Click() { PanelFileShape.Hide(); }

void TForm1::CheckBox1Click() {
    Edit9.SetVisible(CheckBox1.Checked());
    Label112.SetVisible(CheckBox1.Checked());
}

void TForm1::ButtonOKpatchClick() {
    // Holds when none of the three radios is checked, which a radio group allows.
    st.PatchNeighbourhood = 8;
    if (RadioButton4cell.Checked()) st.PatchNeighbourhood = 4;
    if (RadioButton8cell.Checked()) st.PatchNeighbourhood = 8;
    if (RadioButton12cell.Checked()) st.PatchNeighbourhood = 12;
    st.MaxPatchSize1 = MaxPatchSizeFromField(EditMaxPatchSize1);
    st.MaxPatchSize2 = MaxPatchSizeFromField(EditMaxPatchSize2);
    PanelDefinePatch.Hide();
}

void TForm1::CheckBoxApproxCircleClick() {
    st.ShapeApproximation = 0;
    if (CheckBoxApproxCircle.Checked()) {
        // Must come before the 1 is stored: unchecking the other box fires its handler, which sets
        // ShapeApproximation to 0. In the reverse order that 0 would win.
        CheckBoxApproxPoint.SetChecked(false);
        st.ShapeApproximation = 1;
    }
}

void TForm1::CheckBoxApproxPointClick() {
    st.ShapeApproximation = 0;
    if (CheckBoxApproxPoint.Checked()) {
        CheckBoxApproxCircle.SetChecked(false);
        st.ShapeApproximation = 2;
    }
}

void TForm1::RadioButtonNECClick() {
    st.ShapeEdgeCorrection = "none";
    EditDistminBuffer.Hide();
}

void TForm1::RadioButtonTECClick() {
    st.ShapeEdgeCorrection = "torus";
    EditDistminBuffer.Hide();
    // Torus is not kept under random labeling: the choice falls back to RadioButtonNEC. The
    // assignment after it keeps the state right without relying on that radio's click handler.
    if (RadioButtonSSubSample.Checked()) {
        RadioButtonNEC.SetChecked(true);
        st.ShapeEdgeCorrection = "none";
    }
}

void TForm1::RadioButtonBESClick() {
    EditDistminBuffer.Show();
    st.ShapeEdgeCorrection = "smaller";
    // The same fallback as for the torus, but the buffer field shown at the top must also be
    // hidden again, since it belongs to "smaller" alone.
    if (RadioButtonSSubSample.Checked()) {
        RadioButtonNEC.SetChecked(true);
        st.ShapeEdgeCorrection = "none";
        EditDistminBuffer.Hide();
    }
}

void TForm1::Button48Click() { PanelEdgeCorRealShape.Hide(); }
