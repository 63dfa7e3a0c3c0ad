/*
 * Catches TessavoError alone, so other exceptions pass through RunDataStep; StopRun shows the same
 * box as a refusal and then throws ActionStopped, so control never returns to its caller.
 */
#include "data/data_step.h"

#include "model/form1.h"
#include "platform/errors.h"

void RefuseDataStep(TForm1& form, const std::string& text, const char* caption) {
    form.st.MessageResult = form.MessageBox(text, caption, MB_OK);
}

bool RunDataStep(TForm1& form, const std::function<void()>& step, const char* caption) {
    try {
        step();
        return true;
    } catch (const TessavoError& e) {
        RefuseDataStep(form, e.what(), caption);
        return false;
    }
}

void StopRun(TForm1& form, const std::string& text) {
    RefuseDataStep(form, text);
    throw ActionStopped();
}
