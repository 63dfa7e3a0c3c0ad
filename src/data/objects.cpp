#include "data/objects.h"

#include "model/form1.h"
#include "model/not_available.h"
#include "state/state.h"

void LabelObjects(TForm1& form, int, int) { AnalysisNotAvailable(form); }

void LabelShapeModeObjects(TForm1& form) {
    const std::string& mode = form.st.ShapeMode;
    if (mode == "12shape" || mode == "1shape") LabelObjects(form, 1, 4);
    if (mode == "12shape" || mode == "2shape") LabelObjects(form, 2, 4);
}
