// The heat map of a week and the chart of a server's last days, drawn offscreen: what they say to
// a screen reader, the heat map's mouse and keys, and pixels where a wrong colour would mislead.
#include "charts/activity_chart.h"
#include "charts/week_heat_map.h"
#include "charts/week_summary.h"
#include "ui_kit/palette.h"

#include <QImage>
#include <QSignalSpy>
#include <QtTest>

using namespace lapwire::charts;
using namespace lapwire::core;
using namespace lapwire::ui;

namespace {

Translate english()
{
    return [](const QString& key) { return translate(QStringLiteral("en"), key); };
}

// Tuesday 20–21 the peak (30), Tuesday 3 seen and empty, the rest of Tuesday 5, and nothing known
// of the other days.
WeekActivity tuesday_evening()
{
    WeekActivity week;
    for (int hour = 0; hour < 24; ++hour) {
        const int h = hour_of_week(1, hour);
        week.samples[h] = 20;
        week.average[h] = hour == 20 ? 30 : hour == 3 ? 0 : 5;
    }
    return week;
}

QColor centre_of(const QImage& image, const QRect& cell)
{
    return image.pixelColor(cell.center());
}

int lightness(const QColor& color)
{
    return color.lightness();
}

const std::int64_t FROM = QDateTime(QDate(2027, 1, 4), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
const std::int64_t TO = FROM + 7 * 24 * 3600;

}  // namespace

class TestCharts final : public QObject {
    Q_OBJECT

private slots:
    void heat_map_is_named_and_described();
    void heat_map_follows_the_mouse();
    void heat_map_click_names_the_hour();
    void heat_map_keys_move_a_cell_and_enter_clicks_data();
    void heat_map_keys_move_a_cell_and_enter_clicks();
    void heat_map_colours_the_busiest_hour_brightest();
    void chart_without_samples_paints_and_says_so();
    void chart_draws_the_counts_where_they_were_taken();
    void chart_holds_a_count_until_the_next_sample();
};

void TestCharts::heat_map_is_named_and_described()
{
    WeekHeatMap map(Palette(), english());
    QCOMPARE(map.accessibleName(), QStringLiteral("Typical week"));
    QCOMPARE(map.accessibleDescription(),
             QStringLiteral("No history yet: Lapwire learns when people race while it is open."));
    map.set_week(tuesday_evening());
    QCOMPARE(map.accessibleDescription(), QStringLiteral("Usually busiest: Tuesday 20–21"));
    map.set_title_key(QStringLiteral("race_times_title"));
    QCOMPARE(map.accessibleName(), QStringLiteral("When do people race?"));
    QVERIFY(map.focusPolicy() & Qt::TabFocus);
}

void TestCharts::heat_map_follows_the_mouse()
{
    WeekHeatMap map(Palette(), english());
    map.set_week(tuesday_evening());
    map.resize(map.sizeHint());
    map.show();
    QVERIFY(QTest::qWaitForWindowExposed(&map));
    QSignalSpy hovered(&map, &WeekHeatMap::hour_hovered);
    const int tuesday_20 = hour_of_week(1, 20);
    QTest::mouseMove(&map, map.cell_rect(tuesday_20).center());
    QTRY_COMPARE(hovered.size(), 1);
    QCOMPARE(hovered.last().at(0).toInt(), tuesday_20);
    QCOMPARE(map.hovered_hour(), tuesday_20);
    // Moving inside the same cell says nothing new; the next cell does.
    QTest::mouseMove(&map, map.cell_rect(tuesday_20).center() + QPoint(1, 0));
    QTest::mouseMove(&map, map.cell_rect(hour_of_week(6, 0)).center());
    QTRY_COMPARE(hovered.size(), 2);
    QCOMPARE(hovered.last().at(0).toInt(), hour_of_week(6, 0));
    // Over the day names: no hour.
    QTest::mouseMove(&map, QPoint(1, map.cell_rect(0).center().y()));
    QTRY_COMPARE(hovered.size(), 3);
    QCOMPARE(hovered.last().at(0).toInt(), -1);
    QTest::mouseMove(&map, map.cell_rect(5).center());
    QTRY_COMPARE(hovered.size(), 4);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&map, &leave);
    QCOMPARE(hovered.size(), 5);
    QCOMPARE(hovered.last().at(0).toInt(), -1);
}

void TestCharts::heat_map_click_names_the_hour()
{
    WeekHeatMap map(Palette(), english());
    map.resize(map.sizeHint());
    map.show();
    QVERIFY(QTest::qWaitForWindowExposed(&map));
    QSignalSpy clicked(&map, &WeekHeatMap::hour_clicked);
    const int friday_18 = hour_of_week(4, 18);
    QTest::mouseClick(&map, Qt::LeftButton, {}, map.cell_rect(friday_18).center());
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.last().at(0).toInt(), friday_18);
    QCOMPARE(map.focused_hour(), friday_18);
    // A click beside the cells, or with another button, is no hour.
    QTest::mouseClick(&map, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseClick(&map, Qt::RightButton, {}, map.cell_rect(0).center());
    QCOMPARE(clicked.size(), 1);
}

void TestCharts::heat_map_keys_move_a_cell_and_enter_clicks_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("expected");
    // The keyboard starts on the busiest hour, Tuesday 20.
    const int start = hour_of_week(1, 20);
    QTest::newRow("right") << QList<int>{Qt::Key_Right} << start + 1;
    QTest::newRow("left") << QList<int>{Qt::Key_Left} << start - 1;
    QTest::newRow("down a day") << QList<int>{Qt::Key_Down} << start + 24;
    QTest::newRow("up a day") << QList<int>{Qt::Key_Up} << start - 24;
    QTest::newRow("up stops at Monday") << QList<int>{Qt::Key_Up, Qt::Key_Up} << hour_of_week(0, 20);
    QTest::newRow("right stops at the day's end")
        << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right} << hour_of_week(1, 23);
    QTest::newRow("down stops at Sunday") << QList<int>(7, Qt::Key_Down) << hour_of_week(6, 20);
}

void TestCharts::heat_map_keys_move_a_cell_and_enter_clicks()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, expected);
    WeekHeatMap map(Palette(), english());
    map.set_week(tuesday_evening());
    map.resize(map.sizeHint());
    map.show();
    map.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&map));
    map.setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(map.hasFocus());
    QCOMPARE(map.focused_hour(), hour_of_week(1, 20));
    QSignalSpy hovered(&map, &WeekHeatMap::hour_hovered);
    QSignalSpy clicked(&map, &WeekHeatMap::hour_clicked);
    for (const int key : keys) {
        QTest::keyClick(&map, static_cast<Qt::Key>(key));
    }
    QCOMPARE(map.focused_hour(), expected);
    QCOMPARE(hovered.size(), keys.size());
    QCOMPARE(hovered.last().at(0).toInt(), expected);
    QVERIFY(clicked.isEmpty());
    QTest::keyClick(&map, Qt::Key_Return);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.last().at(0).toInt(), expected);
    QTest::keyClick(&map, Qt::Key_Space);
    QCOMPARE(clicked.size(), 2);
}

void TestCharts::heat_map_colours_the_busiest_hour_brightest()
{
    const Palette colors;
    WeekHeatMap map(colors, english());
    map.set_week(tuesday_evening());
    map.resize(map.sizeHint());
    QImage image(map.size(), QImage::Format_ARGB32);
    image.fill(QColor(colors.bg_dark));
    map.render(&image);
    const QColor busiest = centre_of(image, map.cell_rect(hour_of_week(1, 20)));
    const QColor usual = centre_of(image, map.cell_rect(hour_of_week(1, 12)));
    const QColor empty = centre_of(image, map.cell_rect(hour_of_week(1, 3)));
    const QColor unknown = centre_of(image, map.cell_rect(hour_of_week(4, 12)));
    QCOMPARE(busiest, QColor(colors.accent));
    QCOMPARE(empty, QColor(colors.bg_light));
    QVERIFY2(lightness(busiest) > lightness(usual) && lightness(usual) > lightness(empty),
             qPrintable(QStringLiteral("%1 %2 %3").arg(busiest.name(), usual.name(), empty.name())));
    // An hour nobody saw is not drawn as an empty one.
    QVERIFY2(unknown != empty, qPrintable(unknown.name()));
    QCOMPARE(unknown, QColor(colors.bg_dark));
}

void TestCharts::chart_without_samples_paints_and_says_so()
{
    ActivityChart chart(Palette(), english());
    chart.set_time_zone(QTimeZone::utc());
    QCOMPARE(chart.accessibleName(), QStringLiteral("Last 7 days"));
    QCOMPARE(chart.accessibleDescription(), QStringLiteral("Lapwire has not seen this server in the last 7 days."));
    chart.set_samples({}, FROM, TO, std::nullopt);
    chart.resize(chart.sizeHint());
    QImage image(chart.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    chart.render(&image);
    // The plot is there, empty.
    const QRect plot = chart.plot_rect();
    QCOMPARE(image.pixelColor(plot.center()), QColor(Palette().bg_medium));
    QCOMPARE(chart.axis_top(), 1);
    // Too small to hold anything still paints.
    chart.resize(3, 3);
    chart.render(&image);
}

void TestCharts::chart_draws_the_counts_where_they_were_taken()
{
    const Palette colors;
    ActivityChart chart(colors, english());
    chart.set_time_zone(QTimeZone::utc());
    // Full (24 of 24) on Monday and Tuesday, every 30 seconds; nothing counted from Wednesday on.
    std::vector<PlayerCountSample> samples;
    for (std::int64_t t = FROM; t < FROM + 2 * 24 * 3600; t += 30) {
        samples.push_back({t, 24});
    }
    chart.set_samples(samples, FROM, TO, 32);
    QCOMPARE(chart.axis_top(), 32);
    QCOMPARE(chart.accessibleDescription(), QStringLiteral("Most players in the last 7 days: 24 (Tuesday 23:59)"));
    chart.resize(chart.sizeHint());
    QImage image(chart.size(), QImage::Format_ARGB32);
    image.fill(QColor(colors.bg_dark));
    chart.render(&image);
    const QRect plot = chart.plot_rect();
    // A point below the counts' line on Monday is in the area; the same height on Friday, where
    // nothing was counted, is the plot's own background.
    const int y = plot.bottom() - plot.height() / 4;
    const QColor monday = image.pixelColor(plot.left() + plot.width() / 14, y);
    const QColor friday = image.pixelColor(plot.left() + plot.width() * 9 / 14, y);
    QCOMPARE(friday, QColor(colors.bg_medium));
    QVERIFY2(monday != friday && monday.green() > friday.green() + 20, qPrintable(monday.name()));
    // Above the line (24 of 32 seats) nothing is filled on Monday either.
    const QColor above = image.pixelColor(plot.left() + plot.width() / 14, plot.top() + 2);
    QCOMPARE(above, QColor(colors.bg_medium));
}

// The history writes a sample when the count changes and at least every ten minutes while it stays:
// on a chart wide enough for a column to be shorter than that, a count fills the columns up to the
// next sample, and a longer wait (the server not seen) stays empty.
void TestCharts::chart_holds_a_count_until_the_next_sample()
{
    const Palette colors;
    ActivityChart chart(colors, english());
    chart.set_time_zone(QTimeZone::utc());
    std::vector<PlayerCountSample> samples;
    for (std::int64_t t = FROM; t <= FROM + 24 * 3600; t += SAMPLE_REPEAT_SECONDS) {
        samples.push_back({t, 24});
    }
    // Seen again on Wednesday, two hours after a first sample there, then gone.
    samples.push_back({FROM + 2 * 24 * 3600, 24});
    samples.push_back({FROM + 2 * 24 * 3600 + 7200, 24});
    chart.set_samples(samples, FROM, TO, 24);
    chart.resize(4000, chart.sizeHint().height());
    QImage image(chart.size(), QImage::Format_ARGB32);
    image.fill(QColor(colors.bg_dark));
    chart.render(&image);
    const QRect plot = chart.plot_rect();
    QVERIFY(plot.width() > 7 * 24 * 3600 / SAMPLE_REPEAT_SECONDS);
    const int y = plot.bottom() - plot.height() / 4;
    const auto x_at = [&](std::int64_t seconds) {
        return plot.left() + static_cast<int>(seconds * plot.width() / (TO - FROM));
    };
    int empty_on_monday = 0;
    for (int x = x_at(60); x < x_at(24 * 3600 - 60); ++x) {
        empty_on_monday += image.pixelColor(x, y) == QColor(colors.bg_medium) ? 1 : 0;
    }
    QCOMPARE(empty_on_monday, 0);
    QCOMPARE(image.pixelColor(x_at(2 * 24 * 3600 + 3600), y), QColor(colors.bg_medium));
}

QTEST_MAIN(TestCharts)
#include "test_charts.moc"
