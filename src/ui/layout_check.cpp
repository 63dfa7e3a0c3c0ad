#include "ui/layout_check.h"

#include <algorithm>

#include "platform/controls.h"

namespace {

// Overlaps of at most this many pixels in either direction are tolerated: the
// fixed layouts let the borders of neighbouring buttons touch.
constexpr int kOverlapTolerance = 2;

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

// `over`, drawn later, lies on what it overlaps of `under`: the control
// itself, or for a container the controls that it shows (its free room may
// hold a panel that opens there). Both places in the coordinates of their
// common parent. An image without a picture is free room too.
void CheckCovered(const Control& under, const Bounds& u, const Control& over, const Bounds& o,
                  std::vector<std::string>& out) {
    if (!Overlap(u, o)) return;
    // An image without a picture shows nothing that could be covered.
    if (under.Kind() == ControlKind::Image && static_cast<const Image&>(under).Picture().Empty()) return;
    // A panel or group box is the controls it shows; one whose controls all
    // hide is free room. A chart is its plot, whatever it holds.
    if (!under.Children().empty() && under.Kind() != ControlKind::Chart) {
        for (const Control* c : under.Children()) {
            if (!c->Visible()) continue;
            const Bounds& b = c->GetBounds();
            CheckCovered(*c, Bounds{u.left + b.left, u.top + b.top, b.width, b.height}, over, o, out);
        }
        return;
    }
    out.push_back(under.Name() + " " + Rect(u) + " covered by " + over.Name() + " " + Rect(o));
}

void CheckChildren(const Control& parent, int width, int height, std::vector<std::string>& out) {
    std::vector<const Control*> showing;
    for (const Control* c : parent.Children())
        if (c->Visible()) showing.push_back(c);
    for (const Control* c : showing) {
        const Bounds& b = c->GetBounds();
        if (b.width <= 0 || b.height <= 0) {
            out.push_back(c->Name() + ": zero size " + Rect(b));
            continue;
        }
        if (b.left < 0 || b.top < 0 || b.left + b.width > width || b.top + b.height > height)
            out.push_back(c->Name() + " " + Rect(b) + ": not inside " + parent.Name() + " (" +
                          std::to_string(width) + "x" + std::to_string(height) + ")");
    }
    for (std::size_t i = 0; i < showing.size(); ++i)
        for (std::size_t j = i + 1; j < showing.size(); ++j)
            CheckCovered(*showing[i], showing[i]->GetBounds(), *showing[j], showing[j]->GetBounds(), out);
    for (const Control* c : showing)
        if (!c->Children().empty()) CheckChildren(*c, c->Width(), c->Height(), out);
}

}  // namespace

std::vector<std::string> CheckLayout(const Form& form) {
    std::vector<std::string> out;
    CheckChildren(form, form.Width(), form.Height(), out);
    return out;
}
