// "Calculate Index", the file-series panel and the homogeneity test's count
// range: each handler forwards to the layer that does the work.
#include <string>

#include "grid/homogeneity.h"
#include "model/app.h"
#include "model/number_entry.h"
#include "platform/pascal.h"
#include "runs/run_driver.h"
#include "runs/work_files.h"

namespace {
}  // namespace

void TForm1::ButtonStartClick() { CalculateIndex(*this); }

void TForm1::Button24Click() {
    const int kmin = TextToInt(EditKmin.Text());
    const int kmax = TextToInt(EditKmax.Text());
    const int nodes = TextToInt(EditNode.Text());
    if (nodes < 1) {
        MessageBox("The node step must be a whole number of at least 1.", kErrorCaption, MB_OK);
        return;
    }
    if (st.RunInProgress) return;
    const WorkFileCheck check(*this, GridTempFiles(), {{st.DataFileName, "data file"}});
    // The removal, its files and maps are a run of their own: the window
    // turns during them, and no other run starts inside.
    struct Busy {
        State& st;
        explicit Busy(State& s) : st(s) { st.RunInProgress = true; }
        ~Busy() { st.RunInProgress = false; }
    } busy(st);
    const WorkTurns turns([this] { ProcessMessages(); });
    ApplyCountRange(*this, kmin, kmax, nodes);
}

void TForm1::CheckBoxQuillonClick() {
    if (CheckBoxQuillon.Checked())
        PanelQuillon.Show();
    else
        PanelQuillon.Hide();
}

// All four fields are read into locals before the state is touched. If a conversion throws, the
// previous series settings stay complete.
void TForm1::ButtonQuillonOKClick() {
    const std::string base = Edittruncname.Text();
    const int first = TextToInt(EditFirstNumber.Text());
    const int last = TextToInt(EditLastNumber.Text());
    const int step = TextToInt(EditIncrement.Text());
    st.SeriesBase = base;
    st.SeriesFirst = first;
    st.SeriesLast = last;
    st.SeriesStep = step;
    // The checks report but do not stop: the values are already stored and the panel closes at the
    // end. An entry with several mistakes brings up one message after another.
    if (!IsPlainFileName(base))
        st.MessageResult = MessageBox("The base name \"" + base +
                                          "\" is not a plain file name: type a name without folders or \"..\".",
                                      kErrorCaption, MB_OK);
    if (st.SeriesLast == 0)
        st.MessageResult = MessageBox("Your last number is 0, please press button Quillon and repeat input", kErrorCaption, MB_OK);
    if (st.SeriesStep == 0)
        st.MessageResult = MessageBox("Your increment is 0, please press button Quillon and repeat input", kErrorCaption, MB_OK);
    PanelQuillon.Hide();
}

// Closes without reading the fields, so the series settings of the last confirmed entry remain.
void TForm1::Button23Click() { PanelQuillon.Hide(); }
