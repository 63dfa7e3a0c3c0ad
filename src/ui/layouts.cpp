// The two screen layouts of the main window.
//
// Each layout makes the assignments of the fixed layout list in its order
// (relative values taken from the other controls at that moment), then places
// what that list leaves open, then adapts the two groups whose fixed sizes
// cannot hold their captions in our font, and ends with the part that both
// layouts share. The design geometry (form1_geometry.def) is the large layout.
#include "ui/layouts.h"

#include <initializer_list>

#include "model/app.h"
#include "model/form1_geometry.h"

namespace {

const char* const kWindowTitle = "Tessavo - spatial point pattern analysis";

// Puts controls back to their design geometry.
void RestoreDesign(std::initializer_list<Control*> controls) {
    for (Control* c : controls)
        for (const DesignGeometry& g : Form1DesignGeometry())
            if (c->Name() == g.name) c->SetBounds(g.left, g.top, g.width, g.height);
}

// PanelMethod holds four rows for the running mean (ring or circle with their
// help buttons, scale, ring width) in the 66 pixels above PanelRMeanRange; its
// headline Label2 has no room there. Every other mode gets the design rows.
void ArrangePanelMethod(TForm1& f) {
    if (f.RadioButtonRunningMean.Checked()) {
        f.PanelMethod.SetHeight(f.PanelRMeanRange.Top() - f.PanelMethod.Top());
        f.Label2.Hide();
        f.RadioButtonRing.SetTop(0);
        f.ButtonHelpVB.SetTop(0);
        f.RadioButtonCircle.SetTop(16);
        f.ButtonHelpRipley.SetTop(16);
        f.Label4.SetTop(34);
        f.EditScale.SetBounds(132, 32, 34, 17);
        f.Label7.SetBounds(3, 51, 60, 14);
        f.EditRingWidth.SetBounds(132, 49, 34, 17);
        return;
    }
    const Bounds panel = f.PanelMethod.GetBounds();
    RestoreDesign({&f.PanelMethod, &f.RadioButtonRing, &f.ButtonHelpVB, &f.RadioButtonCircle, &f.ButtonHelpRipley,
                   &f.Label4, &f.EditScale, &f.Label7, &f.EditRingWidth});
    f.PanelMethod.SetLeft(panel.left);  // the layout's place, the design's height
    f.PanelMethod.SetTop(panel.top);
    if (!f.RadioButtonAutocorrelation.Checked()) f.Label2.Show();
}

// The ending that both layouts share.
void FinishLayout(TForm1& f, bool small) {
    // The fixed assignments.
    if (f.RadioButtonHom.Checked()) {
        f.PanelMethod.Hide();
        f.PanelHom.Show();
        f.CheckBoxIntFile.Show();
    } else {
        f.PanelHom.Hide();
    }
    if (f.RadioButtonRunningMean.Checked()) {
        f.PanelRMeanRange.SetTop(small ? 362 : 392);
        f.PanelRMeanRange.SetLeft(1);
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
}

// On a change of screen size the maps and charts take the layout's size and
// place (the map drawers size and place them again at the next drawing, Parts
// 3.110 and 3.111); a settings read on the same screen leaves them as drawn.
void PlaceMapsForScreen(TForm1& f, int side, int gap) {
    f.OriginalMap.SetWidth(side);
    f.OriginalMap.SetHeight(side);
    f.MapIndex.SetBounds(f.OriginalMap.Left() + side + gap, f.OriginalMap.Top(), side, side);
    const int chartLeft = f.MapIndex.Left();
    f.PlotCorrelation.SetLeft(chartLeft);
    f.PlotCorrelation.SetTop(f.OriginalMap.Top());
    f.PlotCrossCorr.SetBounds(chartLeft, f.PlotCorrelation.Top() + f.PlotCorrelation.Height() + 5,
                              f.PlotCorrelation.Width(), f.PlotCorrelation.Height());
    // The buttons drawn over the maps, as for a square pattern map (side - 20).
    const int map = side - 20;
    f.ButtonSaveMap.SetLeft(map - 70);
    f.ButtonSaveMap.SetTop(map - 20);
    f.ButtonChangeGrid.SetLeft(map - 70);
    f.ButtonChangeGrid.SetTop(map - 37);
    f.ButtonSaveIndex.SetLeft(f.MapIndex.Left() + side - 70);
    f.ButtonSaveIndex.SetTop(f.MapIndex.Top() + side - 25);
}

// The groups of PanelCluster that the fixed list does not place take the place of
// GroupBoxBiCluster (only one of them shows at a time).
void PlaceClusterModelGroups(TForm1& f) {
    const Bounds b = f.GroupBoxBiCluster.GetBounds();
    for (Control* g : {static_cast<Control*>(&f.GroupBoxDoubleNS), static_cast<Control*>(&f.GroupBoxUniDoubleNS),
                       static_cast<Control*>(&f.GroupBoxBiDoubleShared)})
        g->SetBounds(b.left, b.top, b.width, b.height);
}

}  // namespace

void SetSmallScreenLayout(TForm1& f) {
    const bool newScreen = f.st.ScreenSize != "small";

    // Small screen (800 x 600): the fixed assignments.
    f.SetBounds(0, 0, 800, 572);
    f.PanelSettings1.SetTop(0);
    f.FileListBox1.SetHeight(37);
    f.Label1.SetTop(66);
    f.ButtonHelpDataModus.SetTop(82);
    f.RadioButtonList.SetTop(82);
    f.RadioButtonMatrix.SetTop(98);
    f.PanelHabitat.SetTop(252);
    f.PanelMethod.SetTop(296);
    f.PanelModus.SetTop(436);
    f.PanelMaps.SetBounds(190, 0, 590, 299);
    f.OriginalMap.SetLeft(2);
    f.OriginalMap.SetTop(2);
    if (newScreen) {
        f.OriginalMap.SetWidth(290);  // own: the map side of the small screen, before MapIndex takes it
        f.OriginalMap.SetHeight(290);
    }
    f.MapIndex.SetBounds(f.OriginalMap.Left() + f.OriginalMap.Width() + 4, 2, f.OriginalMap.Width(),
                         f.OriginalMap.Height());  // own: its left, beside the map as the drawers put it
    f.PanelZoom.SetTop(273);
    f.PanelZoom.SetLeft(f.OriginalMap.Left());
    f.PanelZoom.SetWidth(235);
    f.TrackBarZoom.SetWidth(75);
    f.TrackBarPosx.SetLeft(116);
    f.TrackBarPosx.SetWidth(50);
    f.TrackBarPosy.SetLeft(183);
    f.TrackBarPosy.SetWidth(50);
    f.Label135.SetLeft(f.TrackBarPosx.Left() - 8);
    f.Label136.SetLeft(f.TrackBarPosy.Left() - 8);
    f.PlotCorrelation.SetWidth(280);
    f.PlotCorrelation.SetHeight(133);
    f.ButtonSaveResultsPP.SetLeft(210);
    f.ButtonSaveResultsPP.SetTop(120);
    f.ButtonStart.SetLeft(375);
    f.ButtonStart.SetTop(495);
    f.ButtonStart.SetWidth(90);
    f.ButtonClose.SetLeft(463);
    f.ButtonClose.SetWidth(50);
    f.ButtonClose.SetTop(f.ButtonStart.Top());
    f.ButtonStop.SetLeft(512);
    f.ButtonStop.SetWidth(48);
    f.ButtonStop.SetTop(f.ButtonStart.Top());
    f.PanelNullModel.SetTop(296);
    f.PanelNullModel.SetLeft(560);
    f.Progress.SetTop(296);
    f.Progress.SetWidth(337);
    f.Memo4.SetTop(296);
    f.PanelColor.SetTop(315);
    f.PanelColor.SetLeft(191);
    f.PanelColor.SetWidth(185);
    f.PanelCellSize.SetTop(315);
    f.PanelCellSize.SetWidth(185);
    f.PanelMirrow.SetTop(315);
    f.PanelMirrow.SetLeft(375);
    f.PanelMirrow.SetWidth(185);
    f.PanelPoisson.SetLeft(375);
    f.PanelPoisson.SetTop(376);
    f.PanelPoisson.SetWidth(185);
    f.PanelLegendePP.SetLeft(375);
    f.PanelLegendePP.SetTop(376);
    f.PanelLegendePP.SetWidth(185);
    f.PanelRadmax.SetTop(220);
    f.PanelSaveMap.SetTop(267);
    f.PanelDefinePatch.SetLeft(272);
    f.PanelDefinePatch.SetTop(288);
    f.PanelHomGiveRange.SetTop(50);
    f.PanelHomGiveRange.SetLeft(500);
    f.PanelCluster.SetBounds(f.PanelMaps.Left() + 2, 2, 333, 314);
    f.ChartCluster_g.SetBounds(4, 17, 160, 100);
    f.ChartCluster_L.SetTop(117);
    f.GroupBoxParameterRanges.SetLeft(171);
    f.GroupBoxParameterRanges.SetTop(17);
    f.GroupBoxNullmodels.SetBounds(8, 245, 153, 65);
    f.GroupBoxBiCluster.SetBounds(8, 245, 153, 65);
    f.PanelMirrow.Hide();
    f.Label62.Hide();
    f.CheckBoxQuillon.Hide();
    f.SetCaption(kWindowTitle);
    f.st.ScreenSize = "small";
    f.st.MapSizePx = 290;

    // What the fixed list leaves open.
    if (newScreen) PlaceMapsForScreen(f, 290, 4);
    f.PanelSettings1.SetHeight(572);
    f.PanelData.SetHeight(129);
    f.PanelSaveRPP.SetLeft(80);  // the settings reader puts it at 208, 80: inside the small chart here
    f.PanelSaveRPP.SetTop(58);
    f.Memo4.SetLeft(530);
    f.Memo4.SetWidth(28);
    // In mode "corr" the settings reader moves the null-model panel to left 613.
    f.PanelNullModel.SetWidth(f.RadioButtonAutocorrelation.Checked() ? 187 : 211);
    // The panels that the null-model options open go above the null-model panel.
    f.PanelEdgeCorRealShape.SetLeft(f.PanelNullModel.Left());  // the settings reader puts it at 810: off the screen
    f.PanelEdgeCorRealShape.SetTop(f.PanelNullModel.Top() - 2 - f.PanelEdgeCorRealShape.Height());
    f.PanelHardCore.SetLeft(f.PanelNullModel.Left());
    f.PanelHardCore.SetTop(f.PanelNullModel.Top() - 2 - f.PanelHardCore.Height());
    f.PanelRandomLabeling.SetLeft(f.PanelMaps.Left() + 4);
    f.PanelRandomLabeling.SetTop(176);
    f.PanelMethodHomTest.SetLeft(200);  // where RadioButtonHomClick puts it 
    f.PanelMethodHomTest.SetTop(0);
    f.PanelReplicates.SetLeft(2);
    f.PanelReplicates.SetTop(2);
    f.PanelClusterSize.SetBounds(190, 0, 398, 299);  // the settings reader puts it at 416, 0
    f.ChartClusterSize.SetBounds(200, 0, 197, 148);
    f.Chart2.SetBounds(200, 150, 197, 148);
    // Loose buttons under "Calculate Index", "Close" and "Stop".
    f.ButtonReplicate.SetBounds(f.ButtonStart.Left(), f.ButtonStart.Top() + 28, 74, 22);
    f.Button6.SetBounds(f.ButtonReplicate.Left() + 77, f.ButtonReplicate.Top(), 104, 22);
    f.Button7.SetBounds(f.Button6.Left(), f.Button6.Top(), 104, 22);
    f.ButtonExample.SetBounds(f.ButtonStart.Left(), f.ButtonReplicate.Top() + 25, 155, 22);
    f.PanelExample.SetLeft(191);
    f.PanelExample.SetTop(300);
    f.CheckBoxExchangePattern.SetBounds(195, f.ButtonExample.Top() + 3, 118, 16);
    // The rest of PanelCluster: buttons under the charts, results under the fit settings.
    f.ChartCluster_L.SetBounds(4, f.ChartCluster_L.Top(), 160, 100);
    f.GroupBoxFittedParameters.SetLeft(171);
    f.GroupBoxFittedParameters.SetTop(168);
    f.GroupBoxInterpretation.SetLeft(171);
    f.GroupBoxInterpretation.SetTop(224);
    f.Button39.SetBounds(4, 220, 34, 22);
    f.Button36.SetBounds(40, 220, 46, 22);
    f.Button34.SetBounds(88, 220, 80, 22);
    f.EditBack.SetBounds(190, 0, 30, 17);
    PlaceClusterModelGroups(f);

    // Font adaptations: our captions are wider than the original's. The six model
    // buttons of the null-model group need a column of 226 pixels (the group opens
    // alone over the fit charts), the memo lines of PanelCellSize 199 pixels (the
    // panel moves left to keep "Calculate Index" free).
    f.GroupBoxNullmodels.SetBounds(8, 17, 317, 122);
    f.PanelCellSize.SetWidth(200);
    f.PanelCellSize.SetLeft(f.ButtonStart.Left() - 1 - f.PanelCellSize.Width());

    FinishLayout(f, true);
}

void SetLargeScreenLayout(TForm1& f) {
    const bool newScreen = f.st.ScreenSize != "large";

    // Large screen (1024 x 768): the fixed assignments.
    f.SetBounds(0, 0, 1027, 740);
    f.PanelSettings1.SetTop(40);
    f.FileListBox1.SetHeight(67);
    f.Label1.SetTop(96);
    f.ButtonHelpDataModus.SetTop(112);
    f.RadioButtonList.SetTop(112);
    f.RadioButtonMatrix.SetTop(128);
    f.PanelHabitat.SetTop(282);
    f.PanelMethod.SetTop(326);
    f.PanelModus.SetTop(466);
    f.PanelMaps.SetBounds(190, 40, 815, 412);
    f.OriginalMap.SetLeft(5);
    f.OriginalMap.SetTop(5);
    if (newScreen) {
        f.OriginalMap.SetWidth(400);  // own: the map side of the large screen, before MapIndex takes it
        f.OriginalMap.SetHeight(400);
    }
    f.MapIndex.SetTop(5);
    f.MapIndex.SetWidth(f.OriginalMap.Width());
    f.MapIndex.SetLeft(f.OriginalMap.Left() + f.OriginalMap.Width() + 10);
    f.PanelZoom.SetTop(386);
    f.PanelZoom.SetLeft(f.OriginalMap.Left());
    f.PanelZoom.SetWidth(310);
    f.TrackBarZoom.SetWidth(100);
    f.TrackBarPosx.SetLeft(141);
    f.TrackBarPosx.SetWidth(75);
    f.TrackBarPosy.SetLeft(233);
    f.TrackBarPosy.SetWidth(75);
    f.Label135.SetLeft(f.TrackBarPosx.Left() - 8);
    f.Label136.SetLeft(f.TrackBarPosy.Left() - 8);
    f.PlotCorrelation.SetWidth(400);
    f.PlotCorrelation.SetHeight(193);
    f.PlotCorrelation.SetTop(5);
    f.ButtonSaveResultsPP.SetLeft(320);
    f.ButtonSaveResultsPP.SetTop(176);
    f.ButtonStart.SetBounds(391, 540, 89, 25);
    f.ButtonClose.SetLeft(479);
    f.ButtonClose.SetTop(540);
    f.ButtonClose.SetWidth(56);
    f.ButtonStop.SetLeft(534);
    f.ButtonStop.SetTop(540);
    f.ButtonStop.SetWidth(56);
    f.PanelNullModel.SetTop(456);
    f.PanelNullModel.SetLeft(600);
    f.PanelNullModel.SetWidth(211);
    f.Progress.SetTop(456);
    f.Progress.SetWidth(365);
    f.Memo4.SetTop(456);
    f.PanelColor.SetTop(475);
    f.PanelColor.SetLeft(191);
    f.PanelColor.SetWidth(200);
    f.PanelCellSize.SetTop(475);
    f.PanelCellSize.SetWidth(200);
    f.PanelMirrow.SetTop(475);
    f.PanelMirrow.SetLeft(391);
    f.PanelMirrow.SetWidth(200);
    f.PanelPoisson.SetLeft(390);
    f.PanelPoisson.SetTop(582);
    f.PanelPoisson.SetWidth(200);
    f.PanelLegendePP.SetLeft(810);
    f.PanelLegendePP.SetTop(456);
    f.PanelLegendePP.SetWidth(189);
    f.PanelRadmax.SetTop(360);
    f.PanelSaveMap.SetTop(272);
    f.PanelDefinePatch.SetLeft(272);
    f.PanelDefinePatch.SetTop(288);
    f.PanelHomGiveRange.SetTop(200);
    f.PanelHomGiveRange.SetLeft(500);
    f.PanelQuillon.SetTop(56);
    f.PanelQuillon.SetLeft(200);
    f.PanelCluster.SetBounds(195, 45, 400, 400);
    f.ChartCluster_g.SetBounds(4, 20, 221, 145);
    f.ChartCluster_L.SetBounds(4, 165, 221, 145);
    f.GroupBoxParameterRanges.SetLeft(235);
    f.GroupBoxParameterRanges.SetTop(20);
    f.GroupBoxNullmodels.SetTop(328);
    f.GroupBoxNullmodels.SetWidth(380);
    f.GroupBoxNullmodels.SetHeight(65);
    f.GroupBoxBiCluster.SetTop(328);
    f.GroupBoxBiCluster.SetWidth(380);
    f.GroupBoxBiCluster.SetHeight(65);
    f.PanelMirrow.Hide();
    f.SetCaption(kWindowTitle);
    f.st.ScreenSize = "large";

    // What the fixed list leaves open.
    if (newScreen) PlaceMapsForScreen(f, 400, 10);
    f.PanelSettings1.SetHeight(624);
    f.PanelData.SetHeight(159);
    f.PanelCellSize.SetLeft(191);
    f.PanelSaveRPP.SetLeft(200);  // the settings reader puts it at 208: 8 pixels more for its check box
    f.PanelSaveRPP.SetTop(80);
    f.Memo4.SetLeft(560);
    f.Memo4.SetWidth(36);
    f.PanelEdgeCorRealShape.SetLeft(810);  // where the settings reader puts it
    f.PanelEdgeCorRealShape.SetTop(456);
    f.PanelHardCore.SetLeft(f.PanelNullModel.Left());  // above the null-model panel
    f.PanelHardCore.SetTop(f.PanelNullModel.Top() - 2 - f.PanelHardCore.Height());
    f.PanelRandomLabeling.SetLeft(191);
    f.PanelRandomLabeling.SetTop(600);
    f.PanelMethodHomTest.SetLeft(594);  // where RadioButtonHomClick puts it 
    f.PanelMethodHomTest.SetTop(55);
    f.PanelReplicates.SetLeft(5);
    f.PanelReplicates.SetTop(5);
    f.PanelClusterSize.SetBounds(416, 0, 399, 412);  // where the settings reader puts it
    f.ChartClusterSize.SetBounds(200, 0, 197, 204);
    f.Chart2.SetBounds(200, 206, 197, 204);
    // Loose buttons in the strip above the maps, right of the headline.
    f.CheckBoxExchangePattern.SetBounds(540, 12, 118, 16);
    f.ButtonReplicate.SetBounds(664, 9, 74, 22);
    f.Button6.SetBounds(742, 9, 104, 22);
    f.Button7.SetBounds(742, 9, 104, 22);
    f.ButtonExample.SetBounds(850, 9, 155, 22);
    f.PanelExample.SetLeft(f.ButtonExample.Left() + f.ButtonExample.Width() - f.PanelExample.Width());
    f.PanelExample.SetTop(f.ButtonExample.Top() + f.ButtonExample.Height() + 3);
    // The rest of PanelCluster: buttons in its title line, results under the fit settings.
    f.GroupBoxFittedParameters.SetLeft(235);
    f.GroupBoxFittedParameters.SetTop(172);
    f.GroupBoxInterpretation.SetLeft(235);
    f.GroupBoxInterpretation.SetTop(229);
    f.Button39.SetBounds(228, 1, 36, 18);
    f.Button36.SetBounds(268, 1, 48, 18);
    f.Button34.SetBounds(320, 1, 78, 18);
    f.EditBack.SetBounds(190, 0, 34, 19);
    PlaceClusterModelGroups(f);

    // Font adaptation (see the small layout).
    f.GroupBoxNullmodels.SetBounds(8, 20, 380, 122);

    FinishLayout(f, false);
}
