#pragma once
// Copies a model control's state onto its widget without feeding back.
#include <QWidget>

#include "platform/controls.h"

// Geometry, visibility, enabled state, hint and the kind's own content.
void SyncControlWidget(const Control& control, QWidget* widget);

// Title, background and geometry of a window (its client area).
void SyncFormWindow(const Form& form, QWidget* window);

// A memo widget with this property set shows its first line in bold.
inline constexpr const char* kHeadingProperty = "tessavoHeading";
