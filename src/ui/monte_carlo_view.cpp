// The window side of the Monte-Carlo loop, random labelling, the saved
// realisations and the exchange of the patterns.
#include <string>

#include "model/form1.h"
#include "state/state.h"
#include "ui/engine_hooks.h"

namespace {

// The pair code of the ticked button of PanelRandomLabeling (the last ticked
// one of the pair order wins), 0 when none is ticked.
int RandomLabelingPairCode(const TForm1& form) {
    // Pointers to members let one loop test the buttons of whichever form is passed in. A new pair
    // needs only a row here, with a code other than 0, since 0 means that none is ticked.
    const struct {
        RadioButton TForm1::*button;
        int code;
    } pairs[] = {
        {&TForm1::RadioButtonRL12, 12},     {&TForm1::RadioButtonRL21, 21},     {&TForm1::RadioButtonRL1112, 1112},
        {&TForm1::RadioButtonRL1121, 1121}, {&TForm1::RadioButtonRL1122, 1122}, {&TForm1::RadioButtonRL2221, 2221},
        {&TForm1::RadioButtonRL2212, 2212}, {&TForm1::RadioButtonRL2211, 2211}, {&TForm1::RadioButtonRL2112, 2112},
        {&TForm1::RadioButtonRL1221, 1221},
    };
    int code = 0;
    for (const auto& p : pairs)
        if ((form.*p.button).Checked()) code = p.code;
    return code;
}

}  // namespace

namespace ui_hooks {

// Copies the widgets into a plain value, so ticks changed on the form afterwards do not alter
// settings already taken. Call it again to pick up such a change.
MonteCarloSettings ReadMonteCarloSettings(const TForm1& f) {
    MonteCarloSettings s;
    // Later tests override earlier ones: with several boxes ticked the S edit wins over H, and H
    // over M. With none ticked the pointer stays null and savedModelsName keeps its initial value.
    const Edit* saveName = nullptr;
    if (f.CheckBoxMSaveNullModel.Checked()) saveName = &f.EditMSaveNullModel;
    if (f.CheckBoxHSaveNullModel.Checked()) saveName = &f.EditHSaveNullModel;
    if (f.CheckBoxSSaveNullModel.Checked()) saveName = &f.EditSSaveNullModel;
    if (saveName) s.savedModelsName = saveName->Text();
    s.combineReplicates = f.CheckBoxCombineReplicates.Checked();
    s.confidence = f.CheckBoxConfidence.Checked();
    // The 999 box sets both this flag and thousand, while the 99 box sets this one alone, so
    // thousand never comes without fifthValues.
    s.fifthValues = f.CheckBox99sim.Checked() || f.CheckBox999sim.Checked();
    s.thousand = f.CheckBox999sim.Checked();
    s.matrixMap = f.RadioButtonStandard.Checked();
    s.wholeRectangle = f.RadioButtonall.Checked();
    s.habitat = f.RadioButtonhab.Checked();
    s.bivariateDoubleCluster = f.RadioButtonBiDoubleCluster.Checked();
    s.realShape1 = f.CheckBoxSPat1Shape.Checked();
    s.realShape2 = f.CheckBoxSPat2Shape.Checked();
    s.randomLabelingPair = RandomLabelingPairCode(f);
    return s;
}

void ShowSimulationCounter(TForm1& f) { f.Memo4.Show(); }
// SetLines gets a one-element list, so each number takes the place of the one before instead of
// adding a line.
void SimulationCounter(TForm1& f, int simulation) { f.Memo4.SetLines({std::to_string(simulation)}); }
void HideSimulationCounter(TForm1& f) { f.Memo4.Hide(); }

bool MapPictureWanted(TForm1& f) { return f.PictureWanted(f.MapIndex); }
MapPlace ReadMapPlace(TForm1& f) { return {f.MapIndex.Left(), f.MapIndex.Top()}; }
// Only the position comes from the argument, and the size is the map's current one. A place taken
// earlier with ReadMapPlace can thus be put back even if the map was resized in between.
void PutMapAt(TForm1& f, MapPlace place) {
    f.MapIndex.SetBounds(place.left, place.top, f.MapIndex.Width(), f.MapIndex.Height());
}
void ShowPermutationMap(TForm1& f) {
    f.PlotCorrelation.Hide();
    f.MapIndex.Show();
}

// Changes the legend in two ways, by new captions and by swapping Memo3 for the three parent and
// offspring buttons. Going back takes two calls: HideParentsLegend for the swap and
// ShowPatternLegendCaptions for the captions.
void SwitchToDoubleClusterOffspring(TForm1& f) {
    f.RadioButtonCluster22.SetChecked(true);
    f.RadioButtonBiDoubleCluster.SetChecked(true);
    f.Label34.SetCaption("Clustered parents");
    f.Label33.SetCaption("Double-clustered pattern 1");
    f.Label35.SetCaption("Parents and points");
    f.Memo3.Hide();
    f.RadioButtonParentsOffspring.Show();
    f.RadioButtonParents.Show();
    f.RadioButtonOffspring.Show();
}
// The counterpart of SwitchToBivariateDoubleCluster. Both buttons are set explicitly in each, so
// the outcome does not depend on which was ticked before.
void SwitchToDoubleClusterParents(TForm1& f) {
    f.RadioButtonBiDoubleCluster.SetChecked(false);
    f.RadioButtonUniDoubleCluster.SetChecked(true);
}
void SwitchToBivariateDoubleCluster(TForm1& f) {
    f.RadioButtonBiDoubleCluster.SetChecked(true);
    f.RadioButtonUniDoubleCluster.SetChecked(false);
}
void HideParentsLegend(TForm1& f) {
    f.RadioButtonParentsOffspring.Hide();
    f.RadioButtonParents.Hide();
    f.RadioButtonOffspring.Hide();
    f.Memo3.Show();
}
void ShowPatternLegendCaptions(TForm1& f) {
    f.Label33.SetCaption("Point(s) of pattern 1");
    f.Label34.SetCaption("Point(s) of pattern 2");
    f.Label35.SetCaption("Point(s) of pattern 1 and 2");
}
// Only the ticks go. The click handlers of both boxes return at once for an unticked box, so the
// number in EditAnzRep stays as it was.
void DropFifthValues(TForm1& f) {
    f.CheckBox999sim.SetChecked(false);
    f.CheckBox99sim.SetChecked(false);
}

// Copies from the state to the form only; text typed into these edits and not yet read into the
// state is overwritten.
void ShowPatternCodes(TForm1& f) {
    const State& st = f.st;
    f.Editpat11.SetText(std::to_string(st.PatternCode11));
    f.Editpat12.SetText(std::to_string(st.PatternCode12));
    f.Editpat13.SetText(std::to_string(st.PatternCode13));
    f.Editpat14.SetText(std::to_string(st.PatternCode14));
    f.Editpat21.SetText(std::to_string(st.PatternCode21));
    f.Editpat22.SetText(std::to_string(st.PatternCode22));
    f.Editpat23.SetText(std::to_string(st.PatternCode23));
    f.Editpat24.SetText(std::to_string(st.PatternCode24));
}
void MoveRealShapeChoice(TForm1& f, int pattern) {
    // Any pattern number other than 2 is treated as pattern 1. For 2, the tick moves from the box
    // of pattern 1 to that of pattern 2.
    CheckBox& from = pattern == 2 ? f.CheckBoxSPat1Shape : f.CheckBoxSPat2Shape;
    CheckBox& to = pattern == 2 ? f.CheckBoxSPat2Shape : f.CheckBoxSPat1Shape;
    from.SetChecked(false);
    to.SetChecked(true);
}
void IncludeEmptyCells(TForm1& f, bool included) { f.CheckBoxEmptyCells.SetChecked(included); }
// Only opens the panel and does not wait for a choice; ReadMonteCarloSettings picks up the ticked
// pair when it is next called.
void ShowRandomLabelingPairs(TForm1& f) { f.PanelRandomLabeling.Show(); }

}  // namespace ui_hooks
