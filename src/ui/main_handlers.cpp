#include "model/app.h"
#include "ui/settings_reader.h"

void TForm1::FormCreate() { ReadFormSettings(*this); }

void TForm1::ButtonStopClick() {
    st.SimulationIndex = st.SimulationCount + 1;
    st.StopRequested = true;
}

// Ends the program normally. During a run the run ends at its next turn as
// after Stop, with its files complete, and the front end exits after it.
void TForm1::ButtonCloseClick() {
    if (st.RunInProgress) {
        st.CloseRequested = true;
        ButtonStopClick();
    }
    if (GetHooks().Terminate) GetHooks().Terminate(0);
}
