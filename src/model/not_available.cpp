/*
 * Both answers store the message box's result in MessageResult; AnalysisNotAvailable then throws,
 * while FeatureNotAvailable returns to its caller.
 */
#include "model/not_available.h"

#include "model/form1.h"
#include "state/state.h"

void AnalysisNotAvailable(TForm1& form) {
    form.st.MessageResult = form.MessageBox("This analysis is not available yet.", " Tessavo ", MB_OK);
    throw ActionStopped();
}

void FeatureNotAvailable(TForm1& form) {
    form.st.MessageResult = form.MessageBox("This feature is not available yet.", " Tessavo ", MB_OK);
}
