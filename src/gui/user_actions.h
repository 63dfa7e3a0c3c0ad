#pragma once
// Connects a widget's user signals to the model control's user actions.
#include <QWidget>

#include "platform/controls.h"

class QtFrontEnd;

void ConnectUserActions(Control& control, QWidget* widget, QtFrontEnd& frontEnd);
