/*
 * Walks the tree of visible controls and collects one text line per geometry problem. CheckLayout
 * starts with the form, and CheckChildren tests one parent's children, first alone and then in
 * pairs, before it descends into them. A hidden control drops out with everything inside it.
 */
#include "ui/layout_check.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "platform/controls.h"

namespace {

// Overlaps of at most this many pixels in either direction are tolerated: the
// fixed layouts let the borders of neighbouring buttons touch.
constexpr int kOverlapTolerance = 2;

// Matching is by name alone, whatever the parent, so a renamed control loses its exemption until
// its entry here changes too.
const std::set<std::string_view>& FloatingNames() {
    static const std::set<std::string_view> names = {
        // top level, over the maps and the lower part of the window
        "PanelCluster", "PanelExample", "PanelShape", "PanelHardCore", "PanelRandomLabeling",
        "PanelQuillon", "PanelDefinePatch", "PanelEdgeCorRealShape", "PanelInhomogK",
        "PanelSaveMap", "PanelMethodHomTest", "PanelHomGiveRange", "Panel6", "PanelWorking",
        "PanelCellSize", "PanelColor", "PanelMirrow", "PanelLegendePP", "PanelPoisson",
        "PanelNullModel", "Progress", "Memo4",
        // inside PanelMaps: panels and the buttons drawn over the maps
        "PanelReplicates", "PanelFileShape", "PanelClusterSize", "PanelZoom", "PanelRadmax",
        "ButtonSaveResultsPP", "ButtonSaveMap", "ButtonSaveIndex", "ButtonChangeGrid",
        // inside PlotCorrelation, PanelSettings1 and PanelCluster
        "PanelSaveRPP", "PanelHom", "GroupBoxNullmodels", "PanelSaveResultsFitNS",
    };
    return names;
}

// Left 8, top 17, width 317 and height 122 give "(8,17 317x122)".
std::string Rect(const Bounds& b) {
    std::string s(1, '(');
    s += std::to_string(b.left);
    s += ',';
    s += std::to_string(b.top);
    s += ' ';
    s += std::to_string(b.width);
    s += 'x';
    s += std::to_string(b.height);
    s += ')';
    return s;
}

// The extents turn negative when the rectangles are apart. Spans 0 to 100 and 98 to 148 share 2
// pixels and pass; starting the second at 97 makes it 3, which counts if the other direction also
// exceeds 2.
bool Overlap(const Bounds& a, const Bounds& b) {
    const int w = std::min(a.left + a.width, b.left + b.width) - std::max(a.left, b.left);
    const int h = std::min(a.top + a.height, b.top + b.height) - std::max(a.top, b.top);
    return w > kOverlapTolerance && h > kOverlapTolerance;
}

// Child positions are relative to the parent, so the parent's own left and top play no part.
void CheckChildren(const Control& parent, int width, int height, std::vector<std::string>& out) {
    std::vector<const Control*> showing;
    for (const Control* c : parent.Children())
        if (c->Visible()) showing.push_back(c);
    for (const Control* c : showing) {
        const Bounds& b = c->GetBounds();
        if (b.width <= 0 || b.height <= 0) {
            out.push_back(c->Name() + ": zero size " + Rect(b));
            // Skips only the bounds test; the control still takes part in the steps below, but
            // without area it cannot overlap.
            continue;
        }
        if (b.left < 0 || b.top < 0 || b.left + b.width > width || b.top + b.height > height)
            out.push_back(c->Name() + " " + Rect(b) + ": not inside " + parent.Name() + " (" +
                          std::to_string(width) + "x" + std::to_string(height) + ")");
    }
    for (std::size_t i = 0; i < showing.size(); ++i)
        for (std::size_t j = i + 1; j < showing.size(); ++j) {
            const Control& under = *showing[i];
            const Control& over = *showing[j];
            // Only the later control of a pair is excused. A floating panel covered by a later
            // ordinary control is still reported.
            if (IsFloatingOverlay(over) || !Overlap(under.GetBounds(), over.GetBounds())) continue;
            out.push_back(under.Name() + " " + Rect(under.GetBounds()) + " and " + over.Name() + " " +
                          Rect(over.GetBounds()) + " overlap in " + parent.Name());
        }
    for (const Control* c : showing)
        if (!c->Children().empty()) CheckChildren(*c, c->Width(), c->Height(), out);
}

}  // namespace

bool IsFloatingOverlay(const Control& c) { return FloatingNames().count(c.Name()) > 0; }

std::vector<std::string> CheckLayout(const Form& form) {
    std::vector<std::string> out;
    CheckChildren(form, form.Width(), form.Height(), out);
    return out;
}
