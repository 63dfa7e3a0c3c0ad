#pragma once
// The window model: controls with the toolkit's click cascade, kept free of
// any GUI library so that every handler runs headless.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/bitmap.h"
#include "platform/color.h"
#include "platform/handler_count.h"
#include "platform/hooks.h"
#include "platform/work_turns.h"

enum class ControlKind {
    Form, Panel, GroupBox, Chart, Label, Button, CheckBox, RadioButton, Edit, Memo,
    FileListBox, DriveComboBox, TrackBar, ProgressBar, Image, Shape
};
const char* KindName(ControlKind k);

// Start flags of the control tables.
enum StartFlags { kChecked = 1, kHidden = 2 };

struct Bounds {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Bounds&) const = default;
};

class Form;

class Control {
public:
    Control(Form& form, Control* parent, std::string name, ControlKind kind, std::string text, int flags);
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control() = default;

    const std::string& Name() const { return name_; }
    ControlKind Kind() const { return kind_; }
    Control* Parent() const { return parent_; }
    Form& OwnerForm() const { return *form_; }
    const std::vector<Control*>& Children() const { return children_; }
    bool IsContainer() const;

    // Caption (labels, buttons, boxes, panels) and text (edits) share one slot.
    const std::string& Caption() const { return text_; }
    void SetCaption(const std::string& s);
    const std::string& Text() const { return text_; }
    void SetText(const std::string& s) { SetCaption(s); }

    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Own flag and every ancestor's flag on.
    bool Showing() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool e);

    int Left() const { return bounds_.left; }
    int Top() const { return bounds_.top; }
    int Width() const { return bounds_.width; }
    int Height() const { return bounds_.height; }
    const Bounds& GetBounds() const { return bounds_; }
    void SetLeft(int v) { SetBounds(v, bounds_.top, bounds_.width, bounds_.height); }
    void SetTop(int v) { SetBounds(bounds_.left, v, bounds_.width, bounds_.height); }
    void SetWidth(int v) { SetBounds(bounds_.left, bounds_.top, v, bounds_.height); }
    void SetHeight(int v) { SetBounds(bounds_.left, bounds_.top, bounds_.width, v); }
    void SetBounds(int l, int t, int w, int h);

    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& h);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool s);

    Color BackColor() const { return back_; }
    void SetBackColor(Color c);

    // Incremented on every change; the front end mirrors what changed.
    std::uint64_t Revision() const { return revision_; }

    std::function<void()> OnClick;   // buttons, check boxes, radio buttons
    std::function<void()> OnChange;  // file lists, track bars

protected:
    void Changed();
    void Fire(const std::function<void()>& handler);

    Form* form_;
    Control* parent_;
    std::string name_;
    ControlKind kind_;
    std::string text_;
    bool visible_ = true;
    bool enabled_ = true;
    Bounds bounds_;
    std::string hint_;
    bool showHint_ = false;
    Color back_ = colors::InfoBk;
    std::vector<Control*> children_;
    std::uint64_t revision_ = 0;
};

class Panel : public Control {
public:
    Panel(Form& f, Control* p, std::string n, std::string t, int fl)
        : Control(f, p, std::move(n), ControlKind::Panel, std::move(t), fl) {}
};

class GroupBox : public Control {
public:
    GroupBox(Form& f, Control* p, std::string n, std::string t, int fl)
        : Control(f, p, std::move(n), ControlKind::GroupBox, std::move(t), fl) {}
};

class Label : public Control {
public:
    Label(Form& f, Control* p, std::string n, std::string t, int fl)
        : Control(f, p, std::move(n), ControlKind::Label, std::move(t), fl) {}
};

class Button : public Control {
public:
    Button(Form& f, Control* p, std::string n, std::string t, int fl)
        : Control(f, p, std::move(n), ControlKind::Button, std::move(t), fl) {}
    // A user's click: fires the handler.
    void UserClick();
    // A click from code (the toolkit's Click method).
    void Click() { Fire(OnClick); }
};

class CheckBox : public Control {
public:
    CheckBox(Form& f, Control* p, std::string n, std::string t, int fl)
        : Control(f, p, std::move(n), ControlKind::CheckBox, std::move(t), fl), checked_(fl & kChecked) {}
    bool Checked() const { return checked_; }
    // Fires the click handler when the state changes.
    void SetChecked(bool c);
    // A user's click: toggles, then fires.
    void UserClick();

private:
    bool checked_;
};

class RadioButton : public Control {
public:
    RadioButton(Form& f, Control* p, std::string n, std::string t, int fl)
        : Control(f, p, std::move(n), ControlKind::RadioButton, std::move(t), fl), checked_(fl & kChecked) {}
    bool Checked() const { return checked_; }
    // Checking unchecks the siblings in the same parent silently, then fires
    // when this button became checked. Unchecking fires nothing.
    void SetChecked(bool c);
    // A user's click on an unchecked button checks it and fires.
    void UserClick();

private:
    friend class Control;
    bool checked_;
};

class Edit : public Control {
public:
    Edit(Form& f, Control* p, std::string n, std::string t, int fl)
        : Control(f, p, std::move(n), ControlKind::Edit, std::move(t), fl) {}
    // A user's typing: replaces the text.
    void UserType(const std::string& s) { SetText(s); }
};

class Memo : public Control {
public:
    Memo(Form& f, Control* p, std::string n, std::string t, int fl);
    const std::vector<std::string>& Lines() const { return lines_; }
    void SetLines(std::vector<std::string> lines);
    void AddLine(const std::string& line);
    void ClearLines() { SetLines({}); }

private:
    std::vector<std::string> lines_;
};

// Case-insensitive match of a file name against masks such as "*.dat;*.asc".
bool MatchesMask(const std::string& fileName, const std::string& mask);

class FileListBox : public Control {
public:
    FileListBox(Form& f, Control* p, std::string n, std::string mask, int fl);
    const std::string& Mask() const { return mask_; }
    void SetMask(const std::string& m);  // refreshes
    const std::string& Directory() const { return directory_; }
    void SetDirectory(const std::string& d);  // refreshes
    const std::vector<std::string>& Items() const { return items_; }
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int i);
    // The chosen file: its name, prefixed by the directory unless that is ".".
    std::string FileName() const;
    void Refresh();
    // Files of the folder that match the mask but are not listed (refreshes).
    void SetLeftOut(std::function<bool(const std::string&)> leftOut);
    // A user's choice of an entry: selects it, then fires the change handler.
    void UserSelect(int index);
    bool UserSelect(const std::string& name);

private:
    std::string mask_;
    std::function<bool(const std::string&)> leftOut_;
    std::string directory_ = ".";
    std::vector<std::string> items_;
    int itemIndex_ = -1;
};

class DriveComboBox : public Control {
public:
    DriveComboBox(Form& f, Control* p, std::string n, std::string t, int fl)
        : Control(f, p, std::move(n), ControlKind::DriveComboBox, std::move(t), fl) {}
    const std::string& Drive() const { return drive_; }
    void SetDrive(const std::string& d) { drive_ = d; Changed(); }

private:
    std::string drive_ = "/";
};

class TrackBar : public Control {
public:
    TrackBar(Form& f, Control* p, std::string n, std::string t, int fl)
        : Control(f, p, std::move(n), ControlKind::TrackBar, std::move(t), fl) {}
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    // Fires the change handler when the position changes.
    void SetPosition(int p);
    void UserSetPosition(int p) ;

private:
    int min_ = 0, max_ = 1000, position_ = 0;
};

class ProgressBar : public Control {
public:
    ProgressBar(Form& f, Control* p, std::string n, std::string t, int fl)
        : Control(f, p, std::move(n), ControlKind::ProgressBar, std::move(t), fl) {}
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Step() const { return step_; }
    int Position() const { return position_; }
    void SetRange(int mn, int mx) { min_ = mn; max_ = mx; Changed(); }
    void SetStep(int s) { step_ = s; }
    void SetPosition(int p) { position_ = p; Changed(); }
    // `times` steps, each as one StepIt, shown once.
    void StepIt(long long times = 1);

private:
    int min_ = 0, max_ = 100, step_ = 1, position_ = 0;
};

class Image : public Control {
public:
    Image(Form& f, Control* p, std::string n, std::string t, int fl)
        : Control(f, p, std::move(n), ControlKind::Image, std::move(t), fl),
          canvas_(picture_, [this] { PictureChanged(); }) {}
    // The picture; the canvas draws into it (sized to the control on first use).
    const Bitmap& Picture() const { return picture_; }
    // Changes with every change of the picture and is never the same for two
    // pictures of the window (0: never changed), so that a drawer can tell
    // that the picture is still the one it left.
    std::uint64_t PictureSerial() const { return pictureSerial_; }
    void SetPicture(const Bitmap& b);
    void SetPicture(Bitmap&& b);  // takes the pixels over without a copy
    // Changes pixels of the picture in place: edit(Bitmap&), then one change.
    template <class Edit> void EditPicture(Edit&& edit) {
        edit(picture_);
        PictureChanged();
    }
    void ClearPicture();
    ::Canvas& Canvas();
    bool Stretch() const { return stretch_; }
    void SetStretch(bool s) { stretch_ = s; Changed(); }

private:
    void PictureChanged();
    Bitmap picture_;
    std::uint64_t pictureSerial_ = 0;
    ::Canvas canvas_;
    bool stretch_ = false;
};

enum class ShapeType { Rectangle, Circle };

class Shape : public Control {
public:
    Shape(Form& f, Control* p, std::string n, std::string t, int fl)
        : Control(f, p, std::move(n), ControlKind::Shape, std::move(t), fl) {}
    ShapeType Type() const { return type_; }
    void SetType(ShapeType t) { type_ = t; Changed(); }
    Color BrushColor() const { return brush_; }
    void SetBrushColor(Color c) { brush_ = c; Changed(); }

private:
    ShapeType type_ = ShapeType::Rectangle;
    Color brush_ = colors::White;
};

enum SeriesKind { kLineSeries, kPointSeries };

class Chart;

struct ChartPoint {
    double x, y;
    Color color;
};

// The colour of reference lines: light, and visible on the white plot area.
constexpr Color kReferenceLineColor = colors::Silver;

class Series {
public:
    Series(Chart& chart, std::string name, SeriesKind kind);
    const std::string& Name() const { return name_; }
    SeriesKind Kind() const { return kind_; }
    Color SeriesColor() const { return color_; }
    void SetSeriesColor(Color c);
    bool Active() const { return active_; }
    void SetActive(bool a);
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& t);
    // A reference line (a level such as 0 or 1) is drawn beneath the data.
    bool Reference() const { return reference_; }
    void SetReference(bool r);
    const std::vector<ChartPoint>& Points() const { return points_; }
    int Count() const { return static_cast<int>(points_.size()); }
    void Clear();
    void AddXY(double x, double y, Color c);
    void AddXY(double x, double y) { AddXY(x, y, color_); }

private:
    Chart* chart_;
    std::string name_;
    SeriesKind kind_;
    Color color_ = colors::Red;
    bool active_ = true;
    bool reference_ = false;
    std::string title_;
    std::vector<ChartPoint> points_;
};

struct ChartAxis {
    double minimum = 0, maximum = 1;
    double increment = 0;  // 0 = chosen by the chart
    int labelSeparation = 10;
    int minorTickCount = 0;
    std::string title;
    bool automatic = true;
};

class Chart : public Control {
public:
    Chart(Form& f, Control* p, std::string n, std::string t, int fl)
        : Control(f, p, std::move(n), ControlKind::Chart, std::move(t), fl) {}
    const std::vector<std::string>& TitleLines() const { return title_; }
    void SetTitleLines(std::vector<std::string> lines) { title_ = std::move(lines); Changed(); }
    bool Legend() const { return legend_; }
    void SetLegend(bool l) { legend_ = l; Changed(); }
    bool View3D() const { return view3d_; }
    void SetView3D(bool v) { view3d_ = v; Changed(); }
    // Axes are edited in place; call AxesChanged after.
    ChartAxis BottomAxis, LeftAxis;
    void AxesChanged() { Changed(); }
    const std::vector<Series*>& SeriesList() const { return series_; }
    Series* FindSeries(const std::string& name) const;

private:
    friend class Series;
    void SeriesChanged() { Changed(); }
    std::vector<std::string> title_;
    bool legend_ = false, view3d_ = false;
    std::vector<Series*> series_;
};

// A window: owns the registry of its controls in pre-order.
class Form : public Control {
public:
    Form(std::string name, std::string caption, Hooks& hooks);
    Hooks& GetHooks() const { return *hooks_; }
    const std::vector<Control*>& AllControls() const { return all_; }
    Control* Find(const std::string& name) const;
    // Revision of the whole window, raised by every change of any control.
    std::uint64_t WindowRevision() const { return windowRevision_; }

    // Runs a user action: a failure ends the action with a message box.
    void UserAction(const std::function<void()>& action);
    // Runs after every outermost user action, also one that ended in a message.
    std::function<void()> AfterUserAction;
    // Shows a message box through the hooks.
    int MessageBox(const std::string& text, const std::string& caption, int buttons = MB_OK);
    // One turn of the message loop, when the surroundings give one.
    void ProcessMessages() {
        NoteTurn();
        if (hooks_->ProcessMessages) hooks_->ProcessMessages();
    }
    // Whether a new picture of the image would be shown at the next turn.
    bool PictureWanted(const Control& image) const {
        return !hooks_->PictureWanted || hooks_->PictureWanted(image);
    }
    // The message of a text that is not a number, naming the field that
    // holds it by the label the user sees beside or above it.
    std::string ConversionMessage(const std::string& text, const std::string& expected) const;

    // Depth of running handlers; a runaway cascade stops at kMaxDepth.
    int HandlerDepth() const { return depth_; }
    static constexpr int kMaxDepth = 64;
    // Where the handlers fired in this window are counted: the window's own
    // count until the program gives the count its windows share.
    void CountHandlersIn(HandlerCount& count) { handlerCount_ = &count; }
    // A serial for a new picture of an image of this window, never given before.
    std::uint64_t NewPictureSerial() { return ++pictureSerials_; }

private:
    friend class Control;
    void Register(Control* c);
    Hooks* hooks_;
    std::vector<Control*> all_;
    std::unordered_map<std::string, Control*> byName_;
    std::uint64_t windowRevision_ = 0;
    int depth_ = 0;
    int actionDepth_ = 0;
    HandlerCount ownHandlerCount_;
    HandlerCount* handlerCount_ = &ownHandlerCount_;
    std::uint64_t pictureSerials_ = 0;
};
