#pragma once
// One Qt widget for one model control, by kind.
#include <QWidget>

#include "platform/controls.h"

// The widget that shows `control`, as a child of `parent`. Its state is set
// by SyncControlWidget.
QWidget* CreateControlWidget(const Control& control, QWidget* parent);

// The font all windows use; the model geometry expects about 6.5 px per character.
QFont TessavoFont();
