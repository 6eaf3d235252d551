// How long the pictures of when people race take to draw, with the questions they ask of the
// history included: the details window's two charts over one server with a year of samples
// (every 30 seconds; the chart shows the last 7 days, 20,160 of them) and a full week, and the
// race-times window's heat map of the whole game. Beside them, the yardstick measured in the same
// run: a plain QPainter drawing the same 7 days as one polyline of every sample and the week as
// 168 rectangles into an image of the same size, the least a naive chart would do.
#include "charts/activity_chart.h"
#include "charts/week_heat_map.h"
#include "core/texts.h"
#include "median.h"
#include "support/fixture_activity.h"
#include "ui_kit/palette.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <random>
#include <vector>

using namespace lapwire::charts;
using namespace lapwire::core;
using namespace lapwire::ui;

namespace {

constexpr int ROUNDS = 41;
constexpr std::int64_t WEEK_SECONDS = 7 * 24 * 3600;
const QString KEY = QStringLiteral("10.0.0.1:27015");
// The sizes the windows give the charts.
const QSize CHART_SIZE(285, 105);
const QSize DETAILS_MAP_SIZE(285, 105);
const QSize GAME_MAP_SIZE(590, 190);

WeekActivity full_week(std::mt19937& random, double scale)
{
    WeekActivity week;
    for (int h = 0; h < HOURS_PER_WEEK; ++h) {
        week.samples[h] = 100 + random() % 400;
        week.average[h] = scale * static_cast<double>(random() % 1000) / 1000.0;
    }
    return week;
}

FixtureActivity year_of_history(std::int64_t now)
{
    std::mt19937 random(7);
    FixtureActivity history;
    std::vector<PlayerCountSample>& samples = history.samples[KEY];
    const std::int64_t start = now - 365 * 24 * 3600;
    samples.reserve(static_cast<std::size_t>(365 * 24 * 120 + 1));
    for (std::int64_t t = start; t <= now; t += 30) {
        samples.push_back({t, static_cast<int>(random() % 33)});
    }
    history.weeks.insert(KEY, full_week(random, 24));
    history.game = full_week(random, 400);
    return history;
}

template <typename Step> double median_ms(Step step)
{
    std::vector<double> times;
    for (int round = 0; round < ROUNDS; ++round) {
        QElapsedTimer timer;
        timer.start();
        step();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

void print(const char* what, double ms, double yardstick, double budget)
{
    std::printf("%-58s %7.2f ms (x%.2f of the yardstick %.2f ms; budget %.0f ms: %s)\n", what, ms, ms / yardstick,
                yardstick, budget, ms <= budget ? "within" : "OVER");
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const Palette colors;
    const Translate t = [](const QString& key) { return translate(QStringLiteral("en"), key); };
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    const FixtureActivity history = year_of_history(now);

    // The yardstick: every sample of the last 7 days as one polyline, and the week's 168 cells.
    const std::vector<PlayerCountSample> last_week = history.counts_between(KEY, now - WEEK_SECONDS, now);
    const double yardstick = median_ms([&] {
        QImage chart(CHART_SIZE, QImage::Format_ARGB32_Premultiplied);
        chart.fill(Qt::black);
        QPainter painter(&chart);
        QPolygonF line;
        line.reserve(static_cast<qsizetype>(last_week.size()));
        for (const PlayerCountSample& sample : last_week) {
            line << QPointF(static_cast<double>(sample.utc_seconds - (now - WEEK_SECONDS)) * CHART_SIZE.width() /
                                WEEK_SECONDS,
                            CHART_SIZE.height() - sample.players * 3.0);
        }
        painter.drawPolyline(line);
        painter.end();
        QImage map(DETAILS_MAP_SIZE, QImage::Format_ARGB32_Premultiplied);
        QPainter cells(&map);
        for (int h = 0; h < HOURS_PER_WEEK; ++h) {
            cells.fillRect(QRect((h % 24) * 11, (h / 24) * 14, 10, 13), QColor::fromHsv(h, 200, 200));
        }
    });

    ActivityChart chart(colors, t);
    chart.resize(CHART_SIZE);
    WeekHeatMap details_map(colors, t);
    details_map.resize(DETAILS_MAP_SIZE);
    QImage chart_image(CHART_SIZE, QImage::Format_ARGB32_Premultiplied);
    QImage details_map_image(DETAILS_MAP_SIZE, QImage::Format_ARGB32_Premultiplied);
    const double details = median_ms([&] {
        chart.set_samples(history.counts_between(KEY, now - WEEK_SECONDS, now), now - WEEK_SECONDS, now, 32);
        details_map.set_week(history.week_of_server(KEY));
        chart_image.fill(Qt::black);
        chart.render(&chart_image);
        details_map_image.fill(Qt::black);
        details_map.render(&details_map_image);
    });

    WeekHeatMap game_map(colors, t);
    game_map.resize(GAME_MAP_SIZE);
    QImage game_image(GAME_MAP_SIZE, QImage::Format_ARGB32_Premultiplied);
    const double game = median_ms([&] {
        game_map.set_week(history.week_of_game());
        game_image.fill(Qt::black);
        game_map.render(&game_image);
    });

    std::printf("Drawing the charts of when people race, with the history's answers, median of %d rounds; %zu samples "
                "in a year, %zu in the last 7 days.\n",
                ROUNDS, history.samples.value(KEY).size(), last_week.size());
    print("The details window's two charts (last 7 days, usual week)", details, yardstick, 16);
    print("The game's heat map of the race-times window", game, yardstick, 50);
    return 0;
}
