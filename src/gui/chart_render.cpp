#include "gui/chart_render.h"

#include <QGraphicsLayout>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>

#include "gui/qt_convert.h"

namespace {
QFont SmallFont(int pixels) {
    QFont f("DejaVu Sans");
    f.setPixelSize(pixels);
    return f;
}

// Ticks beyond this count are left to the chart.
constexpr double kMaxTicks = 100;

void ConfigureAxis(QValueAxis* axis, const ChartAxis& model, AxisRange range) {
    axis->setRange(range.min, range.max);
    axis->setLabelsFont(SmallFont(9));
    axis->setTitleFont(SmallFont(10));
    axis->setLabelFormat("%g");
    axis->setTitleText(ToQString(model.title));
    if (model.increment > 0 && (range.max - range.min) / model.increment <= kMaxTicks) {
        axis->setTickType(QValueAxis::TicksDynamic);
        axis->setTickAnchor(range.min);
        axis->setTickInterval(model.increment);
    } else {
        // A round step (1, 2 or 5 times a power of ten) giving about five labels.
        const double span = range.max - range.min;
        double step = 1;
        if (span > 0 && std::isfinite(span)) {
            const double raw = span / 5, p = std::pow(10.0, std::floor(std::log10(raw)));
            step = raw / p < 1.5 ? p : raw / p < 3.5 ? 2 * p : raw / p < 7.5 ? 5 * p : 10 * p;
        }
        axis->setTickType(QValueAxis::TicksDynamic);
        axis->setTickAnchor(0);
        axis->setTickInterval(step);
    }
    axis->setMinorGridLineVisible(false);
    axis->setMinorTickCount(std::clamp(model.minorTickCount, 0, 9));
}

// The chart keeps one bottom and one left axis for its whole life: axes
// replaced on a chart that was shown leave their old labels behind.
QValueAxis* ChartAxisAt(QChart* chart, Qt::Alignment where) {
    for (QAbstractAxis* a : chart->axes())
        if (a->alignment() == where)
            if (auto* v = qobject_cast<QValueAxis*>(a)) return v;
    auto* axis = new QValueAxis;
    chart->addAxis(axis, where);
    return axis;
}

QAbstractSeries* MakeSeries(const Series& s) {
    QList<QPointF> points;
    points.reserve(s.Count());
    for (const ChartPoint& p : s.Points()) points.append(QPointF(p.x, p.y));
    // A line takes the colour its points were added with.
    const QColor color = ToQColor(s.Kind() == kLineSeries && s.Count() > 0 ? s.Points()[0].color : s.SeriesColor());
    QXYSeries* xy;
    if (s.Kind() == kPointSeries) {
        auto* scatter = new QScatterSeries;
        scatter->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        scatter->setMarkerSize(5);
        scatter->setColor(color);
        scatter->setBorderColor(color);
        xy = scatter;
    } else {
        auto* line = new QLineSeries;
        line->setPen(QPen(color, 1));
        xy = line;
    }
    xy->replace(points);
    if (s.Kind() == kPointSeries) {
        for (int i = 0; i < s.Count(); ++i) {
            const Color pc = s.Points()[i].color;
            if (!(pc == s.SeriesColor()))
                xy->setPointConfiguration(i, QXYSeries::PointConfiguration::Color, ToQColor(pc));
        }
    }
    xy->setName(ToQString(s.Title().empty() ? s.Name() : s.Title()));
    return xy;
}
}  // namespace

QChartView* CreateChartView(QWidget* parent) {
    auto* chart = new QChart;
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setBackgroundRoundness(0);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setTitleFont(SmallFont(11));
    chart->legend()->setFont(SmallFont(9));
    chart->legend()->setVisible(false);
    auto* view = new QChartView(chart, parent);
    view->setFrameShape(QFrame::NoFrame);
    view->setRenderHint(QPainter::Antialiasing, false);
    return view;
}

AxisRange ResolveAxisRange(const ChartAxis& axis, const Chart& chart, bool horizontal) {
    if (!axis.automatic && axis.maximum > axis.minimum) return {axis.minimum, axis.maximum};
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const Series* s : chart.SeriesList()) {
        if (!s->Active()) continue;
        for (const ChartPoint& p : s->Points()) {
            const double v = horizontal ? p.x : p.y;
            if (!std::isfinite(v)) continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    if (!(lo <= hi)) {  // no data
        if (axis.maximum > axis.minimum) return {axis.minimum, axis.maximum};
        return {0, 1};
    }
    if (lo == hi) return {lo - 1, hi + 1};
    return {lo, hi};
}

void RenderChart(const Chart& model, QChartView* view) {
    QChart* chart = view->chart();
    chart->removeAllSeries();
    QStringList title;
    for (const std::string& line : model.TitleLines()) title << ToQString(line).toHtmlEscaped();
    chart->setTitle(title.join("<br>"));
    chart->legend()->setVisible(model.Legend());

    QValueAxis* bottom = ChartAxisAt(chart, Qt::AlignBottom);
    QValueAxis* left = ChartAxisAt(chart, Qt::AlignLeft);
    ConfigureAxis(bottom, model.BottomAxis, ResolveAxisRange(model.BottomAxis, model, true));
    ConfigureAxis(left, model.LeftAxis, ResolveAxisRange(model.LeftAxis, model, false));
    for (const Series* s : model.SeriesList()) {
        if (!s->Active()) continue;
        QAbstractSeries* series = MakeSeries(*s);
        chart->addSeries(series);
        series->attachAxis(bottom);
        series->attachAxis(left);
    }
}
