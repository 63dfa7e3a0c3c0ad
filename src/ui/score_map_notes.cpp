/*
 * Builds one caption for sigma and one for roh from the ends of the fit's value arrays, and lets
 * the orientation code decide which goes under the left half of the map and which under the right.
 * Showing the notes also places them, so only a later move of the map needs the placing call
 * alone. The legend's no-data label is borrowed in zoom mode and gets its usual text back when the
 * notes are shown outside zoom mode or hidden.
 */
#include "ui/score_map_notes.h"

#include <string>

#include "model/form1.h"
#include "platform/pascal.h"
#include "state/state.h"
#include "ui/map_drawing.h"

namespace {

const char* const kNoData = "no data";

// "σ 1.58 to 8.82 →": the range of one parameter and the way it grows.
std::string AxisNote(const char* name, double low, double high, const char* arrow) {
    return std::string(name) + " " + ColourScaleLabel(low) + " to " + ColourScaleLabel(high) + " " + arrow;
}

}  // namespace

void PlaceScoreMapNotes(TForm1& form) {
    const Image& map = form.MapIndex;
    // The second note takes the width left over, so an odd width loses no pixel: 401 splits into
    // 200 and 201.
    const int top = map.Top() + map.Height() + 1, half = map.Width() / 2;
    form.NoteScoreAcross.SetBounds(map.Left(), top, half, kScoreMapNotesHeight - 2);
    form.NoteScoreDown.SetBounds(map.Left() + half, top, map.Width() - half, kScoreMapNotesHeight - 2);
}

void ShowScoreMapNotes(TForm1& form, int code) {
    const State& st = form.st;
    const ClusterFitState& fit = st.Fit;
    const double s1 = static_cast<double>(fit.FitSigmaValues[1]), s2 = static_cast<double>(fit.FitSigmaValues[100]);
    // Scaled by 100 to agree with the caption's "100·ρ".
    const double r1 = 100 * static_cast<double>(fit.FitRohValues[1]);
    const double r2 = 100 * static_cast<double>(fit.FitRohValues[100]);
    // Cell x is sigma, y is roh. Odd codes keep x across the picture, even
    // ones turn it down; the codes name where each one grows.
    const bool sigmaAcross = code % 2 == 1;
    // Code 7 is odd, so sigma runs across with "→" and roh gets "↑"; code 4 is even, so roh runs
    // across with "←" and sigma gets "↑".
    const bool acrossGrowsRight = code == 1 || code == 7 || code == 2 || code == 8;
    const bool downGrowsDown = code == 1 || code == 5 || code == 2 || code == 6;
    const std::string sigma = sigmaAcross ? AxisNote("σ", s1, s2, acrossGrowsRight ? "→" : "←")
                                          : AxisNote("σ", s1, s2, downGrowsDown ? "↓" : "↑");
    const std::string roh = sigmaAcross ? AxisNote("100·ρ", r1, r2, downGrowsDown ? "↓" : "↑")
                                        : AxisNote("100·ρ", r1, r2, acrossGrowsRight ? "→" : "←");
    form.NoteScoreAcross.SetCaption(sigmaAcross ? sigma : roh);
    form.NoteScoreDown.SetCaption(sigmaAcross ? roh : sigma);
    PlaceScoreMapNotes(form);
    form.NoteScoreAcross.Show();
    form.NoteScoreDown.Show();

    // Zoom paints the cells above the acceptance error black.
    if (st.FitZoomMode) {
        // A factor of 2 gives a limit of 0.05. The caption has two lines, hence double the usual
        // height of 14.
        form.NoteNoData.SetCaption("error\n> " + TrimBlanks(FormatReal(st.FitErrorFactor * 0.025, 0, 3)));
        form.NoteNoData.SetHeight(28);
    } else if (form.NoteNoData.Caption() != kNoData) {
        form.NoteNoData.SetCaption(kNoData);
        form.NoteNoData.SetHeight(14);
    }
}

// Restores the legend label without looking at the zoom flag, so the error limit does not linger
// beside another picture.
void HideScoreMapNotes(TForm1& form) {
    form.NoteScoreAcross.Hide();
    form.NoteScoreDown.Hide();
    if (form.NoteNoData.Caption() != kNoData) {
        form.NoteNoData.SetCaption(kNoData);
        form.NoteNoData.SetHeight(14);
    }
}
