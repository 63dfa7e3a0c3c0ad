#include "model/app.h"
#include "ui/settings_reader.h"

void TForm1::FormCreate() { ReadFormSettings(*this); }

void TForm1::ButtonStopClick() { st.SimulationIndex = st.SimulationCount + 1; }

// Ends the program normally: the front end closes its windows and files.
void TForm1::ButtonCloseClick() {
    if (GetHooks().Terminate) GetHooks().Terminate(0);
}
