#pragma once
// A step of a run that reads or checks the data (a data file read, the
// observed pattern evaluated) and refuses what it cannot take: it shows one
// message box with the reason (an error caption, button OK), keeps the
// answer, IDOK, in MessageResult and leaves the state as it was. The steps
// after it ask DataStepRefused and stop (a series goes on with its next
// file). Inside the step the failure travels as a TessavoError
// (platform/errors.h); RunDataStep turns it into the refusal where the step
// ends. A refusal that ends the whole run is StopRun.
#include <functional>
#include <string>

#include "platform/hooks.h"
#include "state/state.h"

class TForm1;

// The message shown when a run starts without a data file.
inline constexpr const char* kNoDataFileSelected = "No data file selected!";
// The caption of the data file readers' refusals.
inline constexpr const char* kReaderErrorCaption = "   Error!!   ";

// Shows `text` as the refusal of a data step.
void RefuseDataStep(TForm1& form, const std::string& text, const char* caption = kErrorCaption);

// Runs `step`; a TessavoError that it throws becomes the refusal with the
// error's text. True when the step went through.
bool RunDataStep(TForm1& form, const std::function<void()>& step, const char* caption = kErrorCaption);

// The data step just before was refused: its message has been shown.
inline bool DataStepRefused(const State& st) { return st.MessageResult == IDOK; }

// Shows `text` as a refusal and ends the run (ActionStopped).
[[noreturn]] void StopRun(TForm1& form, const std::string& text);
