#pragma once
// Renders a model chart into a Qt chart view.
#include <QtCharts/QChartView>

#include "platform/controls.h"

// A chart view set up for small sizes (small fonts, narrow margins).
QChartView* CreateChartView(QWidget* parent);

// Replaces the view's title, legend, axes and series with the model's.
void RenderChart(const Chart& chart, QChartView* view);

// The range an axis shows: fixed, or fitted to the data when automatic.
struct AxisRange {
    double min, max;
};
AxisRange ResolveAxisRange(const ChartAxis& axis, const Chart& chart, bool horizontal);
