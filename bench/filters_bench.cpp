// How long one keystroke in the search box and one click on a filter check box take with a full
// list, against the bare cost of putting the same rows into the list (measured in the same run).
// Each step includes the repaint that follows it.
#include "app/server_browser.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

const char* const TRACKS[] = {"Spa Francorchamps", "Interlagos", "Imola", "Monza", "Silverstone", "Nurburgring",
                              "Kyalami", "Road America", "Brands Hatch", "Donington", "Suzuka", "Watkins Glen"};

void fill(AMS2ServerBrowser& app, int count)
{
    std::mt19937 random(42);
    app.all_servers.clear();
    for (int i = 0; i < count; ++i) {
        auto record = std::make_shared<ServerRecord>();
        record->name = QStringLiteral("AMS2 League Server #%1 - GT3 Sprint").arg(i);
        record->map = QString::fromLatin1(TRACKS[random() % std::size(TRACKS)]);
        const int maximum = 16 + static_cast<int>(random() % 17);
        record->players = QStringLiteral("%1/%2").arg(static_cast<int>(random() % (maximum + 1))).arg(maximum);
        record->password = random() % 4 == 0;
        record->ping = 20 + static_cast<int>(random() % 200);
        record->ip = QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg((i / 256) % 256).arg(i % 256);
        app.all_servers.push_back(record);
    }
    app.servers_loaded = true;
    app.last_sort_col = QStringLiteral("players");
    app.last_sort_reverse = true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename Step>
double time_ms(Step step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    QCoreApplication::processEvents();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void run(AMS2ServerBrowser& app, int count)
{
    fill(app, count);
    app.search_entry->clear();

    // Baseline: empty the list and insert every record's row, nothing filtered, nothing sorted.
    std::vector<double> inserts;
    for (int round = 0; round < 5; ++round) {
        inserts.push_back(time_ms([&app] {
            app.server_tree->setUpdatesEnabled(false);
            app.delete_all_server_rows();
            for (const auto& record : app.all_servers) {
                record->iid = app.insert_server_row(*record, true);
            }
            app.server_tree->setUpdatesEnabled(true);
        }));
    }
    const double insert_ms = median(inserts);

    // Typing "spa", deleting it again, then a word that matches nothing and deleting that.
    std::vector<double> keys;
    for (int round = 0; round < 3; ++round) {
        for (const QString& word : {QStringLiteral("spa"), QStringLiteral("zzz")}) {
            for (const QChar c : word) {
                keys.push_back(time_ms([&app, c] { app.search_entry->insert(QString(c)); }));
            }
            for (qsizetype i = 0; i < word.size(); ++i) {
                keys.push_back(time_ms([&app] { app.search_entry->backspace(); }));
            }
        }
    }
    // The slowest keystroke: the one that brings every row back (empty search, full sort).
    std::vector<double> full_keys;
    for (int round = 0; round < 5; ++round) {
        app.search_entry->insert(QStringLiteral("a"));
        QCoreApplication::processEvents();
        full_keys.push_back(time_ms([&app] { app.search_entry->backspace(); }));
    }
    std::vector<double> clicks;
    for (int round = 0; round < 6; ++round) {
        clicks.push_back(time_ms([&app] { app.hide_full_cb->toggle(); }));
    }

    const double key_ms = median(keys);
    const double full_ms = median(full_keys);
    const double click_ms = median(clicks);
    std::printf("%5d records: bare insert of all rows %7.2f ms | keystroke median %7.2f ms (x%.2f) | "
                "keystroke showing all rows %7.2f ms (x%.2f) | check box %7.2f ms (x%.2f)\n",
                count, insert_ms, key_ms, key_ms / insert_ms, full_ms, full_ms / insert_ms, click_ms,
                click_ms / insert_ms);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("user")));
    QDir().mkpath(dir.filePath(QStringLiteral("res")));
    QWidget root;
    AMS2ServerBrowser app(&root, AppPaths{dir.filePath(QStringLiteral("user")), dir.filePath(QStringLiteral("res")),
                                          dir.filePath(QStringLiteral("res/fonts"))});
    // No load: the bench puts its own records in place.
    app.searching = true;
    root.show();
    QCoreApplication::processEvents();

    std::printf("Filter pass per user action, including the repaint; ratios against the bare row insert.\n");
    for (const int count : {200, 5000}) {
        run(app, count);
    }
    return 0;
}
