#include "gui/chart_render.h"

#include <QGraphicsLayout>
#include <QFontMetrics>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "gui/axis_ticks.h"
#include "gui/qt_convert.h"

namespace {
QFont SmallFont(int pixels) {
    QFont f("DejaVu Sans");
    f.setPixelSize(pixels);
    return f;
}

// The labelled ticks an axis of `pixels` length can show without their
// labels touching: a label's height (vertical) or its width (horizontal) plus a gap.
AxisTicks TicksThatFit(const ChartAxis& model, AxisRange range, int pixels, bool horizontal, const QFont& font) {
    const QFontMetrics metrics(font);
    int maxTicks = 50;
    AxisTicks ticks = ComputeAxisTicks(range.min, range.max, model.increment, maxTicks);
    for (int round = 0; round < 4 && !ticks.ticks.empty(); ++round) {
        int extent = metrics.height() + 6;
        if (horizontal) {
            extent = 0;
            for (const AxisTick& t : ticks.ticks) extent = std::max(extent, metrics.horizontalAdvance(ToQString(t.label)));
            extent += 10;
        }
        const int fit = std::max(2, pixels / std::max(1, extent) + 1);
        if (static_cast<int>(ticks.ticks.size()) <= fit) break;
        maxTicks = fit;
        ticks = ComputeAxisTicks(range.min, range.max, model.increment, maxTicks);
    }
    return ticks;
}

// Pixels the plot shows beyond each end of an axis's range: a point marker
// (5 pixels) at the end lies whole inside the frame.
constexpr int kRangeMargin = 4;

// The axis shows the range, with a margin, and labels only at the ticks
// computed here: the number of ticks is bounded whatever range and increment
// the model holds. Returns the width of the widest label.
int ConfigureAxis(QCategoryAxis* axis, const ChartAxis& model, AxisRange range, int pixels, bool horizontal) {
    const QFont labels = SmallFont(9);
    axis->setLabelsFont(labels);
    // A title longer than its axis is set smaller, so that it reads in full.
    const QString title = ToQString(model.title);
    int titlePx = 10;
    while (titlePx > 7 && QFontMetrics(SmallFont(titlePx)).horizontalAdvance(title) > pixels) --titlePx;
    axis->setTitleFont(SmallFont(titlePx));
    axis->setTitleText(title);
    axis->setTruncateLabels(false);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (const QString& label : axis->categoriesLabels()) axis->remove(label);
    const ShownRange shown = RangeWithMargin(range.min, range.max, pixels, kRangeMargin);
    axis->setRange(shown.min, shown.max);
    axis->setStartValue(shown.min);
    int widest = 0;
    const QFontMetrics metrics(labels);
    for (const AxisTick& t : TicksThatFit(model, range, pixels, horizontal, labels).ticks) {
        axis->append(ToQString(t.label), t.value);
        widest = std::max(widest, metrics.horizontalAdvance(ToQString(t.label)));
    }
    axis->setMinorGridLineVisible(false);
    // Grid lines lighter than the reference lines drawn over them.
    axis->setGridLineColor(QColor(228, 228, 228));
    return widest;
}

// The chart keeps one bottom and one left axis for its whole life: axes
// replaced on a chart that was shown leave their old labels behind.
QCategoryAxis* ChartAxisAt(QChart* chart, Qt::Alignment where) {
    for (QAbstractAxis* a : chart->axes())
        if (a->alignment() == where)
            if (auto* v = qobject_cast<QCategoryAxis*>(a)) return v;
    auto* axis = new QCategoryAxis;
    chart->addAxis(axis, where);
    return axis;
}

// The model series that a Qt series shows.
constexpr char kModelSeries[] = "tessavoModelSeries";

quintptr ModelSeriesKey(const Series* s) { return reinterpret_cast<quintptr>(s); }

// Gives a Qt series the points, colours and name of its model series.
void FillSeries(const Series& s, QXYSeries* xy) {
    QList<QPointF> points;
    points.reserve(s.Count());
    for (const ChartPoint& p : s.Points()) points.append(QPointF(p.x, p.y));
    // A line takes the colour its points were added with.
    const QColor color = ToQColor(s.Kind() == kLineSeries && s.Count() > 0 ? s.Points()[0].color : s.SeriesColor());
    if (s.Kind() == kPointSeries) {
        auto* scatter = static_cast<QScatterSeries*>(xy);
        scatter->setColor(color);
        scatter->setBorderColor(color);
        scatter->clearPointsConfiguration();
    } else {
        xy->setPen(QPen(color, 1));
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
}

QXYSeries* MakeSeries(const Series& s) {
    QXYSeries* xy;
    if (s.Kind() == kPointSeries) {
        auto* scatter = new QScatterSeries;
        scatter->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        scatter->setMarkerSize(5);
        xy = scatter;
    } else {
        xy = new QLineSeries;
    }
    xy->setProperty(kModelSeries, QVariant::fromValue(ModelSeriesKey(&s)));
    FillSeries(s, xy);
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
    QStringList title;
    for (const std::string& line : model.TitleLines()) title << ToQString(line).toHtmlEscaped();
    chart->setTitle(title.join("<br>"));
    chart->legend()->setVisible(model.Legend());

    QCategoryAxis* bottom = ChartAxisAt(chart, Qt::AlignBottom);
    QCategoryAxis* left = ChartAxisAt(chart, Qt::AlignLeft);
    // A button in the chart's lower half (its "Save results") gets a free
    // strip below the distance labels; the distance axis's title, centred,
    // shares the strip when it ends before the button.
    int bottomMargin = 2;
    const QFontMetrics titleMetrics(SmallFont(10));
    const int bottomTitle = model.BottomAxis.title.empty() ? 0 : titleMetrics.height();
    for (const Control* c : model.Children())
        if (c->Kind() == ControlKind::Button && c->Top() > model.Height() / 2) {
            int strip = model.Height() - c->Top() + 1;
            // The plot, and the title centred on it, begin after the value labels.
            const int titleEnd =
                (model.Width() + 50 + titleMetrics.horizontalAdvance(ToQString(model.BottomAxis.title))) / 2;
            if (bottomTitle > 0 && titleEnd + 4 <= c->Left()) strip -= bottomTitle;
            bottomMargin = std::max(bottomMargin, strip);
        }
    // Room for the plot: the view less title, axis labels, axis titles and strip.
    const int titleLines = static_cast<int>(model.TitleLines().size());
    const int plotHeight = view->height() - 34 - 14 * titleLines - bottomTitle - (bottomMargin - 2);
    const int plotWidth = view->width() - 60 - (model.LeftAxis.title.empty() ? 0 : 14);
    const int widestBottom =
        ConfigureAxis(bottom, model.BottomAxis, ResolveAxisRange(model.BottomAxis, model, true), plotWidth, true);
    ConfigureAxis(left, model.LeftAxis, ResolveAxisRange(model.LeftAxis, model, false), plotHeight, false);
    // A label at the right end of the distance axis reaches past the plot by
    // half its width.
    chart->setMargins(QMargins(2, 2, std::max(2, widestBottom / 2 + 3), bottomMargin));
    // Reference lines first, so that the curves are drawn over them.
    std::vector<const Series*> shown;
    for (bool reference : {true, false})
        for (const Series* s : model.SeriesList())
            if (s->Active() && s->Reference() == reference) shown.push_back(s);
    // While the chart shows the same series, its Qt series take the new points:
    // a series removed from a chart leaves its drawing in the scene until the
    // deferred deletes of the event loop run, which a turn inside a
    // computation never runs, so every later picture had more to draw.
    const QList<QAbstractSeries*> have = chart->series();
    bool same = have.size() == static_cast<qsizetype>(shown.size());
    for (qsizetype i = 0; same && i < have.size(); ++i)
        same = have[i]->property(kModelSeries).value<quintptr>() == ModelSeriesKey(shown[i]);
    if (same) {
        for (qsizetype i = 0; i < have.size(); ++i) FillSeries(*shown[i], static_cast<QXYSeries*>(have[i]));
        return;
    }
    chart->removeAllSeries();
    for (const Series* s : shown) {
        QAbstractSeries* series = MakeSeries(*s);
        chart->addSeries(series);
        series->attachAxis(bottom);
        series->attachAxis(left);
    }
}
