// How long one keystroke in the search box and one click on a filter check box take with a full
// list, against the bare cost of putting the same rows into the list (measured in the same run).
// Each step includes the repaint that follows it.
#include "core/texts.h"
#include "server_list/filter_bar.h"
#include "server_list/server_list_panel.h"
#include "server_list/server_table_model.h"
#include "tree_yardstick.h"
#include "ui_kit/dialogs.h"
#include "ui_kit/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

using namespace lapwire::core;
using namespace lapwire::list;
using namespace lapwire::ui;

namespace {

const char* const TRACKS[] = {"Spa Francorchamps", "Interlagos",  "Imola",   "Monza",
                              "Silverstone",       "Nurburgring", "Kyalami", "Road America",
                              "Brands Hatch",      "Donington",   "Suzuka",  "Watkins Glen"};

std::vector<std::shared_ptr<ServerRecord>> make_records(int count)
{
    std::mt19937 random(42);
    std::vector<std::shared_ptr<ServerRecord>> records;
    for (int i = 0; i < count; ++i) {
        auto record = std::make_shared<ServerRecord>();
        record->name = QStringLiteral("AMS2 League Server #%1 - GT3 Sprint").arg(i);
        record->map = QString::fromLatin1(TRACKS[random() % std::size(TRACKS)]);
        const int maximum = 16 + static_cast<int>(random() % 17);
        record->set_players(QString::number(static_cast<int>(random() % (maximum + 1))), QString::number(maximum));
        record->password_protected = random() % 4 == 0;
        record->ping = 20 + static_cast<int>(random() % 200);
        record->ip = QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg((i / 256) % 256).arg(i % 256);
        records.push_back(record);
    }
    return records;
}

// The yardstick: a plain QTreeWidget of the same size, emptied and filled with every record's
// five cells, nothing filtered, nothing sorted.
double yardstick_ms(const std::vector<std::shared_ptr<ServerRecord>>& records)
{
    std::vector<QStringList> rows;
    rows.reserve(records.size());
    for (const auto& record : records) {
        rows.push_back({QString(), record->name, record->map, record->players, record->ping_text()});
    }
    return fill_tree_ms(rows, QSize(700, 520), 5);
}

void run(int count)
{
    const std::vector<std::shared_ptr<ServerRecord>> records = make_records(count);
    const double yardstick = yardstick_ms(records);

    // As the program runs with its shipped images: the lock cells show a picture, not a symbol.
    Theme theme;
    QPixmap lock(16, 16);
    lock.fill(Qt::red);
    theme.red_lock_image = lock;
    const std::unique_ptr<Dialogs> dialogs = make_qt_dialogs();
    ServerTableModel model;
    ServerListPanel panel(
        model, theme, [](const QString& key) { return translate(QStringLiteral("en"), key); }, *dialogs);
    panel.resize(760, 620);
    panel.show();
    for (const auto& record : records) {
        model.append(record);
    }
    model.set_values_shown(true);
    panel.finish_load();
    QCoreApplication::processEvents();
    QLineEdit* search = panel.filter_bar()->search_box();

    // Typing "spa", deleting it again, then a word that matches nothing and deleting that.
    std::vector<double> keys;
    for (int round = 0; round < 3; ++round) {
        for (const QString& word : {QStringLiteral("spa"), QStringLiteral("zzz")}) {
            for (const QChar c : word) {
                keys.push_back(time_ms([search, c] { search->insert(QString(c)); }));
            }
            for (qsizetype i = 0; i < word.size(); ++i) {
                keys.push_back(time_ms([search] { search->backspace(); }));
            }
        }
    }
    // The slowest keystroke: the one that brings every row back (empty search, full sort).
    std::vector<double> full_keys;
    for (int round = 0; round < 5; ++round) {
        search->insert(QStringLiteral("a"));
        QCoreApplication::processEvents();
        full_keys.push_back(time_ms([search] { search->backspace(); }));
    }
    std::vector<double> clicks;
    for (int round = 0; round < 6; ++round) {
        clicks.push_back(time_ms([&panel] { panel.filter_bar()->hide_full_box()->toggle(); }));
    }

    const double key_ms = median(keys);
    const double full_ms = median(full_keys);
    const double click_ms = median(clicks);
    std::printf("%5d records: yardstick (fill a QTreeWidget) %7.2f ms | keystroke median %7.2f ms (x%.2f) | "
                "keystroke showing all rows %7.2f ms (x%.2f) | check box %7.2f ms (x%.2f)\n",
                count, yardstick, key_ms, key_ms / yardstick, full_ms, full_ms / yardstick, click_ms,
                click_ms / yardstick);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    std::printf("Filter pass per user action, including the repaint; ratios against filling a plain QTreeWidget "
                "with the same rows (target: x0.20 or less with 5000 records).\n");
    for (const int count : {200, 5000}) {
        run(count);
    }
    return 0;
}
