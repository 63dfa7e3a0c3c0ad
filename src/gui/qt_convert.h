#pragma once
// Conversions between model values and Qt values.
#include <QColor>
#include <QString>
#include <string>

#include "platform/color.h"

inline QColor ToQColor(Color c) { return QColor(c.r, c.g, c.b); }
inline QString ToQString(const std::string& s) { return QString::fromStdString(s); }
