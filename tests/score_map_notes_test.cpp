// The notes below the cluster fit's score map name sigma and 100 roh, their
// ranges and the way each grows on the map, for every orientation.
#include <gtest/gtest.h>

#include <string>

#include "ui/map_drawing.h"
#include "ui/score_map_notes.h"
#include "window_fixture.h"

namespace {

struct ScoreMapNotesTest : WindowTest {};

TEST_F(ScoreMapNotesTest, NotesFollowTheOrientationOfTheMap) {
    for (int i = 1; i <= 100; ++i) {
        st.Fit.FitSigmaValues[i] = 1 + (i - 1) * 8.0L / 99;  // sigma 1 .. 9
        st.Fit.FitRohValues[i] = 0.01L + (i - 1) * 0.04L / 99;  // 100 roh 1 .. 5
    }
    form.MapIndex.SetBounds(415, 5, 400, 300);
    for (int code = 1; code <= 8; ++code) {
        SCOPED_TRACE(code);
        ShowScoreMapNotes(form, code);
        // Where the map draws the corner cell and its neighbours along sigma (x) and roh (y).
        const MapPixel o = OrientedCell(code, 100, 100, 1, 1), s = OrientedCell(code, 100, 100, 100, 1),
                       r = OrientedCell(code, 100, 100, 1, 100);
        const bool sigmaAcross = s.column != o.column;
        auto arrow = [](const MapPixel& from, const MapPixel& to) {
            if (to.column != from.column) return to.column > from.column ? "→" : "←";
            return to.row > from.row ? "↓" : "↑";
        };
        const std::string sigma = std::string("σ 1 to 9 ") + arrow(o, s);
        const std::string roh = std::string("100·ρ 1 to 5 ") + arrow(o, r);
        EXPECT_EQ(form.NoteScoreAcross.Caption(), sigmaAcross ? sigma : roh);
        EXPECT_EQ(form.NoteScoreDown.Caption(), sigmaAcross ? roh : sigma);
        for (const Label* note : {&form.NoteScoreAcross, &form.NoteScoreDown}) {
            EXPECT_TRUE(note->Visible());
            EXPECT_GT(note->Top(), form.MapIndex.Top() + form.MapIndex.Height()) << "below the map";
            EXPECT_LE(note->Top() + note->Height(), form.MapIndex.Top() + form.MapIndex.Height() + kScoreMapNotesHeight);
        }
    }
    // Another map on MapIndex: no notes, and black means no data again.
    st.FitZoomMode = true;
    ShowScoreMapNotes(form, 1);
    EXPECT_EQ(form.NoteNoData.Caption(), "error\n> 0.025");
    HideScoreMapNotes(form);
    EXPECT_FALSE(form.NoteScoreAcross.Visible());
    EXPECT_FALSE(form.NoteScoreDown.Visible());
    EXPECT_EQ(form.NoteNoData.Caption(), "no data");
}

}  // namespace
