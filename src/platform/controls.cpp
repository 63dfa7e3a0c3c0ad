#include "platform/controls.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/errors.h"
#include "platform/pascal.h"

// The switch has no default, so a compiler can warn when a new kind lacks a name; a value outside
// the enum gives "?".
const char* KindName(ControlKind k) {
    switch (k) {
        case ControlKind::Form: return "form";
        case ControlKind::Panel: return "panel";
        case ControlKind::GroupBox: return "group box";
        case ControlKind::Chart: return "chart";
        case ControlKind::Label: return "label";
        case ControlKind::Button: return "button";
        case ControlKind::CheckBox: return "check box";
        case ControlKind::RadioButton: return "radio button";
        case ControlKind::Edit: return "edit field";
        case ControlKind::Memo: return "memo";
        case ControlKind::FileListBox: return "file list";
        case ControlKind::DriveComboBox: return "drive box";
        case ControlKind::TrackBar: return "track bar";
        case ControlKind::ProgressBar: return "progress bar";
        case ControlKind::Image: return "image";
        case ControlKind::Shape: return "shape";
    }
    return "?";
}

Control::Control(Form& form, Control* parent, std::string name, ControlKind kind, std::string text, int flags)
    : form_(&form), parent_(parent), name_(std::move(name)), kind_(kind), text_(std::move(text)),
      visible_(!(flags & kHidden)) {
    // Children keep construction order, which decides ties in FieldLabel. The parent holds plain
    // pointers and owns nothing.
    if (parent_) parent_->children_.push_back(this);
    // A form passes itself here while its own members are not yet constructed, so registering it
    // would touch a map and a vector that do not exist yet.
    if (kind_ != ControlKind::Form) form.Register(this);
}

bool Control::IsContainer() const {
    return kind_ == ControlKind::Form || kind_ == ControlKind::Panel || kind_ == ControlKind::GroupBox ||
           kind_ == ControlKind::Chart;
}

// The control takes over the window's new revision instead of counting its own changes. With the
// window at 7, a change makes both 8, so a reader that last saw 7 finds the changed controls by
// revision > 7.
void Control::Changed() {
    ++form_->windowRevision_;
    revision_ = form_->windowRevision_;
}

// Setting an equal text returns early and leaves the revision alone, so nothing is mirrored again.
// The other comparing setters below do the same.
void Control::SetCaption(const std::string& s) {
    if (s == text_) return;
    text_ = s;
    Changed();
}

void Control::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    Changed();
}

// A form starts hidden, so its controls do not count as showing until the form itself is made
// visible.
bool Control::Showing() const {
    for (const Control* c = this; c; c = c->parent_)
        if (!c->visible_) return false;
    return true;
}

void Control::SetEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    Changed();
}

void Control::SetBounds(int l, int t, int w, int h) {
    Bounds b{l, t, w, h};
    if (b == bounds_) return;
    bounds_ = b;
    Changed();
}

void Control::SetHint(const std::string& h) {
    if (h == hint_) return;
    hint_ = h;
    Changed();
}

void Control::SetShowHint(bool s) {
    if (s == showHint_) return;
    showHint_ = s;
    Changed();
}

void Control::SetBackColor(Color c) {
    if (c == back_) return;
    back_ = c;
    Changed();
}

void Control::Fire(const std::function<void()>& handler) {
    if (!handler) return;
    Form& f = *form_;
    f.handlerCount_->Note();
    if (f.depth_ >= Form::kMaxDepth)
        throw std::logic_error("handler cascade too deep at " + name_);
    ++f.depth_;
    try {
        handler();
    } catch (...) {
        --f.depth_;
        throw;
    }
    --f.depth_;
}

void Button::UserClick() {
    // Tests the button's own flag only; a disabled parent does not block the click.
    if (!Enabled()) return;
    form_->UserAction([this] { Fire(OnClick); });
}

void CheckBox::SetChecked(bool c) {
    if (c == checked_) return;
    // The state is stored before the handler runs, so a handler that sets the same value again
    // returns at once instead of recursing.
    checked_ = c;
    Changed();
    Fire(OnClick);
}

void CheckBox::UserClick() {
    if (!Enabled()) return;
    form_->UserAction([this] { SetChecked(!checked_); });
}

void RadioButton::SetChecked(bool c) {
    if (c == checked_) return;
    if (c && parent_) {
        // Siblings are cleared before this button is set and fired, so its handler never finds two
        // checked buttons in the group. The group is the direct children of one parent; buttons in
        // a nested panel form their own.
        for (Control* sib : parent_->Children())
            if (sib != this && sib->Kind() == ControlKind::RadioButton) {
                auto* r = static_cast<RadioButton*>(sib);
                if (r->checked_) {
                    r->checked_ = false;
                    r->Changed();
                }
            }
    }
    checked_ = c;
    Changed();
    if (c) Fire(OnClick);
}

void RadioButton::UserClick() {
    if (!Enabled() || checked_) return;
    form_->UserAction([this] { SetChecked(true); });
}

Memo::Memo(Form& f, Control* p, std::string n, std::string t, int fl)
    : Control(f, p, std::move(n), ControlKind::Memo, "", fl) {
    std::size_t start = 0;
    // An empty text gives no lines at all, while "a\n" gives two, "a" and "". On the last line nl
    // is npos, and substr cuts the huge count down to the rest of the text.
    while (!t.empty()) {
        const std::size_t nl = t.find('\n', start);
        lines_.push_back(t.substr(start, nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
}

void Memo::SetLines(std::vector<std::string> lines) {
    if (lines == lines_) return;
    lines_ = std::move(lines);
    Changed();
}

void Memo::AddLine(const std::string& line) {
    lines_.push_back(line);
    Changed();
}

namespace {
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Matches the whole of s: '?' takes one character, and '*' tries each remaining suffix, the empty
// one included. For "*.dat" and "a.dat", the rest ".dat" fails at "a.dat" and then matches at
// ".dat".
bool Glob(const char* p, const char* s) {
    for (; *p; ++p, ++s) {
        if (*p == '*') {
            for (const char* t = s;; ++t) {
                if (Glob(p + 1, t)) return true;
                if (!*t) return false;
            }
        }
        if (!*s) return false;
        if (*p != '?' && *p != *s) return false;
    }
    return *s == 0;
}

}  // namespace

bool MatchesMask(const std::string& fileName, const std::string& mask) {
    const std::string name = Lower(fileName);
    std::size_t start = 0;
    bool any = false;
    while (start <= mask.size()) {
        std::size_t end = mask.find(';', start);
        if (end == std::string::npos) end = mask.size();
        // Trimming lets masks be written with blanks, as in "*.dat; *.asc". Name and mask are both
        // lowered, since Glob itself compares case exactly.
        const std::string m = Lower(TrimBlanks(mask.substr(start, end - start)));
        if (!m.empty()) {
            any = true;
            // "*.*" is taken as every file; Glob alone would reject names without a dot.
            if (m == "*.*" || Glob(m.c_str(), name.c_str())) return true;
        }
        start = end + 1;
    }
    return !any;  // an empty mask lists every file
}

FileListBox::FileListBox(Form& f, Control* p, std::string n, std::string mask, int fl)
    : Control(f, p, std::move(n), ControlKind::FileListBox, "", fl), mask_(std::move(mask)) {}

void FileListBox::SetMask(const std::string& m) {
    if (m != mask_) {
        mask_ = m;
        Changed();
    }
    Refresh();
}

void FileListBox::SetDirectory(const std::string& d) {
    // An empty directory becomes ".", which also keeps directory_.back() in FileName valid.
    directory_ = d.empty() ? "." : d;
    Changed();
    Refresh();
}

void FileListBox::Refresh() {
    std::string chosen = itemIndex_ >= 0 && itemIndex_ < static_cast<int>(items_.size()) ? items_[itemIndex_] : "";
    std::vector<std::string> items;
    const Hooks& h = form_->GetHooks();
    const std::vector<std::string> all = h.ListFiles ? h.ListFiles(directory_) : std::vector<std::string>{};
    for (const std::string& name : all)
        if (MatchesMask(name, mask_) && !(leftOut_ && leftOut_(name))) items.push_back(name);
    std::sort(items.begin(), items.end(), [](const std::string& a, const std::string& b) {
        const std::string la = Lower(a), lb = Lower(b);
        return la != lb ? la < lb : a < b;
    });
    int index = -1;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == chosen) index = static_cast<int>(i);
    if (items != items_ || index != itemIndex_) {
        items_ = std::move(items);
        itemIndex_ = index;
        Changed();
    }
}

void FileListBox::SetLeftOut(std::function<bool(const std::string&)> leftOut) {
    leftOut_ = std::move(leftOut);
    Refresh();
}

void FileListBox::SetItemIndex(int i) {
    // An index out of range clears the choice instead of failing.
    if (i < -1 || i >= static_cast<int>(items_.size())) i = -1;
    if (i == itemIndex_) return;
    itemIndex_ = i;
    Changed();
}

std::string FileListBox::FileName() const {
    if (itemIndex_ < 0 || itemIndex_ >= static_cast<int>(items_.size())) return "";
    if (directory_ == ".") return items_[itemIndex_];
    const char last = directory_.back();
    return directory_ + (last == '/' || last == '\\' ? "" : "/") + items_[itemIndex_];
}

// Fires even when the entry was already chosen, or when a bad index cleared the choice, unlike the
// setters that fire on a change only.
void FileListBox::UserSelect(int index) {
    form_->UserAction([this, index] {
        SetItemIndex(index);
        Fire(OnChange);
    });
}

bool FileListBox::UserSelect(const std::string& name) {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == name) {
            UserSelect(static_cast<int>(i));
            return true;
        }
    return false;
}

void TrackBar::SetPosition(int p) {
    // Clamping comes before the comparison: with a maximum of 1000, setting 1500 while at 1000
    // changes nothing and fires nothing.
    p = std::clamp(p, min_, max_);
    if (p == position_) return;
    position_ = p;
    Changed();
    Fire(OnChange);
}

void TrackBar::UserSetPosition(int p) {
    form_->UserAction([this, p] { SetPosition(p); });
}

void ProgressBar::StepIt(long long times) {
    if (times <= 0) return;
    // Steps that stay within the range add up at once.
    if (step_ >= 0 && position_ <= max_ && (max_ - static_cast<long long>(position_)) / std::max(step_, 1) >= times) {
        position_ += static_cast<int>(times * step_);
        times = 0;
    }
    for (long long i = 0; i < times; ++i) {
        position_ += step_;
        if (position_ > max_) position_ = min_ + (position_ - max_);
    }
    Changed();
}

void Image::PictureChanged() {
    pictureSerial_ = form_->NewPictureSerial();
    Changed();
}

void Image::SetPicture(const Bitmap& b) {
    picture_ = b;
    PictureChanged();
}

// Replaces the contents of picture_, not the object, so the pointer canvas_ holds to it stays
// valid.
void Image::SetPicture(Bitmap&& b) {
    picture_ = std::move(b);
    PictureChanged();
}

void Image::ClearPicture() {
    picture_ = Bitmap();
    PictureChanged();
}

Canvas& Image::Canvas() {
    // Only an empty picture takes the control's size; resizing the control later does not resize a
    // picture already there. The sizing counts as a change of its own.
    if (picture_.Empty()) {
        picture_.SetSize(Width(), Height());
        PictureChanged();
    }
    return canvas_;
}

Series::Series(Chart& chart, std::string name, SeriesKind kind)
    : chart_(&chart), name_(std::move(name)), kind_(kind) {
    // The chart keeps a plain pointer, so the series must live as long as the chart's list is
    // used.
    chart.series_.push_back(this);
}

void Series::SetSeriesColor(Color c) {
    color_ = c;
    chart_->SeriesChanged();
}

void Series::SetActive(bool a) {
    active_ = a;
    chart_->SeriesChanged();
}

void Series::SetTitle(const std::string& t) {
    title_ = t;
    chart_->SeriesChanged();
}

void Series::SetReference(bool r) {
    reference_ = r;
    chart_->SeriesChanged();
}

void Series::Clear() {
    points_.clear();
    chart_->SeriesChanged();
}

// Each point raises the window's revision, and a point keeps its own colour when the series colour
// changes later.
void Series::AddXY(double x, double y, Color c) {
    points_.push_back({x, y, c});
    chart_->SeriesChanged();
}

// Names are not checked for duplicates; the first series added wins.
Series* Chart::FindSeries(const std::string& name) const {
    for (Series* s : series_)
        if (s->Name() == name) return s;
    return nullptr;
}

Form::Form(std::string name, std::string caption, Hooks& hooks)
    : Control(*this, nullptr, std::move(name), ControlKind::Form, std::move(caption), kHidden), hooks_(&hooks) {}

void Form::Register(Control* c) {
    // The name is tested before the control joins all_, so that list holds no duplicates. Its
    // order is construction order, hence pre-order only if the controls are created that way.
    if (!byName_.emplace(c->Name(), c).second)
        throw std::logic_error("duplicate control name " + c->Name());
    all_.push_back(c);
}

Control* Form::Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

int Form::MessageBox(const std::string& text, const std::string& caption, int buttons) {
    // Without a hook the answer is IDOK, so a headless run goes on as if the user had agreed.
    return hooks_->MessageBox ? hooks_->MessageBox(text, caption, buttons) : IDOK;
}

namespace {
// The caption of the label that names an edit field: on the same panel, the
// nearest one on the field's line to its left, else the nearest one above it.
std::string FieldLabel(const Control& edit) {
    const Control* parent = edit.Parent();
    if (!parent) return "";
    const Bounds& e = edit.GetBounds();
    const Control* best = nullptr;
    int bestDistance = 0;
    bool bestBeside = false;
    for (const Control* c : parent->Children()) {
        // A field hidden by the action that read it keeps its hidden label.
        if (c == &edit || (!c->Showing() && edit.Showing()) || c->Caption().empty()) continue;
        if (c->Kind() != ControlKind::Label && c->Kind() != ControlKind::CheckBox &&
            c->Kind() != ControlKind::RadioButton)
            continue;
        const Bounds& b = c->GetBounds();
        const int middle = b.top + b.height / 2;
        // Beside means that the label's middle lies within the field's height, give or take 3. For
        // a field at left 100, top 20, height 21, a label at left 20, top 23, 60 by 13 has its
        // middle at 29, within 17 to 44, and a distance of 100 - 80 = 20.
        const bool beside = middle >= e.top - 3 && middle <= e.top + e.height + 3 && b.left < e.left;
        const bool above = b.top + b.height <= e.top + 3 && b.left < e.left + e.width && b.left + b.width > e.left - 40;
        if (!beside && !above) continue;
        const int distance = beside ? e.left - (b.left + b.width) : e.top - (b.top + b.height);
        // A label beside the field beats any above it, however near. Within one class the smaller
        // gap wins, and a tie keeps the earlier child. The absolute value covers labels that
        // overlap the field.
        if (!best || (beside && !bestBeside) || (beside == bestBeside && std::abs(distance) < bestDistance)) {
            best = c;
            bestDistance = std::abs(distance);
            bestBeside = beside;
        }
    }
    if (!best) return "";
    std::string label = TrimBlanks(best->Caption());
    while (!label.empty() && (label.back() == ':' || label.back() == ' ')) label.pop_back();
    return label;
}
}  // namespace

// Finds the field by its text alone, since the error carries no control. A showing field is
// preferred to a hidden one; among equals the first registered is named.
std::string Form::ConversionMessage(const std::string& text, const std::string& expected) const {
    const Control* field = nullptr;
    for (const Control* c : all_)
        if (c->Kind() == ControlKind::Edit && c->Text() == text && (!field || (c->Showing() && !field->Showing())))
            field = c;
    const std::string label = field ? FieldLabel(*field) : "";
    if (label.empty()) return "'" + text + "' is not " + expected + ".";
    return "'" + text + "' in the field \"" + label + "\" is not " + expected + ".";
}

void Form::UserAction(const std::function<void()>& action) {
    if (actionDepth_ > 0) {  // nested: the outermost action reports failures
        action();
        return;
    }
    ++actionDepth_;
    try {
        action();
    } catch (const ActionStopped&) {
        depth_ = 0;
    } catch (const ConversionError& e) {
        depth_ = 0;
        MessageBox(ConversionMessage(e.text, e.expected), " ERROR ", MB_OK);
    } catch (const TessavoError& e) {
        depth_ = 0;
        MessageBox(e.what(), " ERROR ", MB_OK);
    } catch (...) {
        depth_ = 0;
        --actionDepth_;
        throw;
    }
    if (AfterUserAction) {
        try {
            AfterUserAction();
        } catch (...) {
            --actionDepth_;
            throw;
        }
    }
    --actionDepth_;
}
