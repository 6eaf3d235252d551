// The live list against the loopback simulator: a pass asks the listed servers again and updates
// their rows in place without moving the user's selection or scroll position, the favorites
// follow, a silent server keeps its values, and a pass never overlaps a load or another pass.
#include "a2s_simulator.h"
#include "favorites/favorites_model.h"
#include "favorites/favorites_panel.h"
#include "server_list/filter_bar.h"
#include "server_list/server_filter_proxy.h"
#include "support/test_app.h"

#include <QDir>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <nlohmann/json.hpp>

using namespace lapwire::app;
using namespace lapwire::core;
using namespace lapwire::discovery;
using namespace lapwire::favorites;
using namespace lapwire::list;

using json = nlohmann::ordered_json;

namespace {

constexpr int SERVER_COUNT = 60;

Scenario make_scenario(int delay_ms)
{
    Scenario scenario;
    for (int i = 0; i < SERVER_COUNT; ++i) {
        SimulatedServer s;
        s.name = QStringLiteral("Server %1").arg(i, 2, 10, QChar(u'0'));
        s.map = QStringLiteral("Spa");
        s.players = i % 20;
        s.max_players = 24;
        s.delay_ms = delay_ms;
        scenario.servers.push_back(std::move(s));
    }
    return scenario;
}

struct Fixture {
    Simulator simulator;
    std::unique_ptr<TestApp> test;

    explicit Fixture(int delay_ms = 2, const QByteArray& settings = {},
                     std::chrono::milliseconds live_interval = LivePass::INTERVAL)
        : simulator(make_scenario(delay_ms))
    {
        QString error;
        if (!simulator.start(&error)) {
            qFatal("simulator: %s", qPrintable(error));
        }
        TestApp::Options options;
        options.settings = settings;
        options.live_interval = live_interval;
        options.config = QByteArray::fromStdString(json{{"steam_api_key", "0123456789ABCDEF0123456789ABCDEF"},
                                                        {"steam_api_url", simulator.api_url().toString().toStdString()}}
                                                       .dump());
        // Server 5 is a favorite.
        const int favorite_port = simulator.query_port(5);
        options.prepare = [favorite_port](const QString& res) {
            QFile file(QDir(res).filePath(QStringLiteral("../user/favorites.json")));
            if (file.open(QIODevice::WriteOnly)) {
                file.write(QByteArray::fromStdString(json::array({{{"game", "Automobilista 2"},
                                                                   {"name", "Server 05"},
                                                                   {"ip", "127.0.0.1"},
                                                                   {"port", favorite_port},
                                                                   {"query_port", favorite_port},
                                                                   {"password", ""}}})
                                                         .dump(2)));
            }
        };
        test = std::make_unique<TestApp>(options);
        test->root.show();
        wait_until_settled();
    }

    AppUnderTest& app() const { return *test->app; }
    QTreeView* view() const { return app().server_list()->view(); }

    // The load, its favorites' statuses and its rosters are all in.
    void wait_until_settled() const
    {
        QTRY_VERIFY_WITH_TIMEOUT(app().servers_loaded() && app().idle() && !app().core().rosters().collecting() &&
                                     !app().core().rosters().rosters().empty(),
                                 15000);
    }

    std::size_t server_of(const ServerRecord& record) const
    {
        for (std::size_t i = 0; i < SERVER_COUNT; ++i) {
            if (simulator.query_port(i) == record.query_port) {
                return i;
            }
        }
        qFatal("no such server");
    }

    void run_pass() const
    {
        QVERIFY(app().live().run_now());
        QTRY_VERIFY_WITH_TIMEOUT(!app().live().running(), 10000);
    }

    QString favorite_players() const
    {
        const FavoritesModel* model = app().favorites_panel()->model();
        return model->index(0, FavoritesModel::PlayersColumn).data().toString();
    }
};

}  // namespace

class TestLiveUpdates final : public QObject {
    Q_OBJECT

private slots:
    void pass_updates_in_place_keeps_selection_and_scroll()
    {
        Fixture f;
        QTreeView* view = f.view();
        ServerListPanel* list = f.app().server_list();
        QCOMPARE(list->shown_count(), SERVER_COUNT);
        // Most players first after the load; scroll half way and pick a row in the middle of the view.
        QScrollBar* bar = view->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum() / 2);
        const QModelIndex middle = view->indexAt(QPoint(10, view->viewport()->height() / 2));
        QVERIFY(middle.isValid());
        view->selectionModel()->setCurrentIndex(middle,
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        const std::shared_ptr<ServerRecord> selected = list->selected_record();
        const int scroll = bar->value();
        const std::size_t selected_server = f.server_of(*selected);

        // The selected server gains a player; another one, listed at the end, fills up and goes to
        // the top; the favorite changes its count.
        const std::shared_ptr<ServerRecord> last = list->record_shown_at(SERVER_COUNT - 1);
        const std::size_t climber = f.server_of(*last);
        QVERIFY(climber != selected_server);
        f.simulator.set_players(selected_server, f.simulator.players(selected_server) + 1);
        f.simulator.set_players(climber, 24);
        f.simulator.set_players(5, 23);
        QCOMPARE(f.favorite_players(), QStringLiteral("5/24"));
        const QString name_before = selected->name;

        QSignalSpy repaints_blocked(list->proxy(), &QAbstractItemModel::layoutChanged);
        f.run_pass();

        // Updated in place: the same record objects, with the new numbers.
        QCOMPARE(list->selected_record(), selected);
        QCOMPARE(selected->name, name_before);
        QCOMPARE(*selected->player_count, static_cast<long long>(f.simulator.players(selected_server)));
        QVERIFY(selected->ping);
        QCOMPARE(*last->player_count, 24LL);
        QCOMPARE(list->record_shown_at(0), last);
        // The list did not scroll, and the selected row is still in view.
        QCOMPARE(bar->value(), scroll);
        const QModelIndex now = view->currentIndex();
        QVERIFY(view->viewport()->rect().intersects(view->visualRect(now)));
        QCOMPARE(view->selectionModel()->selectedRows().size(), 1);
        // Re-sorted by the rule in force: most players first.
        for (int row = 1; row < list->shown_count(); ++row) {
            QVERIFY(*list->record_shown_at(row - 1)->player_count >= *list->record_shown_at(row)->player_count);
        }
        // The favorites follow.
        QCOMPARE(f.favorite_players(), QStringLiteral("23/24"));
        QVERIFY(repaints_blocked.size() >= 1);
    }

    void pass_filters_again_by_the_boxes_and_search()
    {
        Fixture f;
        ServerListPanel* list = f.app().server_list();
        FilterBar* bar = list->filter_bar();
        // Empty servers hidden and a search typed: servers 00, 20 and 40 have nobody on them until
        // server 20 gets two players.
        QTest::mouseClick(bar->hide_empty_box(), Qt::LeftButton);
        QTest::keyClicks(bar->search_box(), QStringLiteral("Server "));
        QCOMPARE(list->shown_count(), SERVER_COUNT - 3);  // 00, 20 and 40 have nobody
        f.simulator.set_players(20, 2);
        f.run_pass();
        QCOMPARE(list->shown_count(), SERVER_COUNT - 2);
        QCOMPARE(bar->search_box()->text(), QStringLiteral("Server "));
        QVERIFY(bar->hide_empty_box()->isChecked());
        QVERIFY(list->no_match_line_shown() == false);
    }

    void silent_server_keeps_its_values_without_ping()
    {
        Fixture f;
        ServerListPanel* list = f.app().server_list();
        std::vector<ServerRecord> before;
        for (const auto& record : f.app().current_servers()) {
            before.push_back(*record);
        }
        f.simulator.stop();
        f.run_pass();
        for (std::size_t i = 0; i < before.size(); ++i) {
            const ServerRecord& now = *f.app().current_servers()[i];
            QCOMPARE(now.name, before[i].name);
            QCOMPARE(now.players, before[i].players);
            QCOMPARE(now.password_protected, before[i].password_protected);
            QVERIFY(!now.ping);
        }
        QCOMPARE(list->model()->index(0, ServerTableModel::PingColumn).data().toString(), QStringLiteral("-"));
    }

    void pass_never_overlaps_a_load_or_another_pass()
    {
        Fixture f(150);
        BrowserCore& core = f.app().core();
        QSignalSpy applied(&core, &BrowserCore::live_values_written);
        QVERIFY(BrowserCoreProbe::live(core).run_now());
        QVERIFY(!BrowserCoreProbe::live(core).run_now());
        // REFRESH during the pass cancels it: its answers never reach the new list.
        f.app().load_servers();
        QVERIFY(!BrowserCoreProbe::live(core).running());
        QVERIFY(!BrowserCoreProbe::live(core).run_now());
        f.wait_until_settled();
        QTest::qWait(200);
        QCOMPARE(applied.size(), 0);
        QCOMPARE(f.app().server_list()->shown_count(), SERVER_COUNT);
        // Once the load and its rosters are in, a pass runs again.
        f.run_pass();
        QCOMPARE(applied.size(), 1);
    }

    void timer_runs_passes_while_the_setting_is_on()
    {
        Fixture f(2, R"({"live_updates": true})", std::chrono::milliseconds(200));
        BrowserCore& core = f.app().core();
        QVERIFY(BrowserCoreProbe::live(core).enabled());
        QSignalSpy applied(&core, &BrowserCore::live_values_written);
        QTRY_VERIFY_WITH_TIMEOUT(applied.size() >= 2, 10000);
        SettingsValues off = core.settings();
        off.live_updates = false;
        core.apply_settings(off);
        QVERIFY(!BrowserCoreProbe::live(core).enabled());
        QTRY_VERIFY(!BrowserCoreProbe::live(core).running());
        const qsizetype passes = applied.size();
        QTest::qWait(600);
        QCOMPARE(applied.size(), passes);
    }
};

QTEST_MAIN(TestLiveUpdates)
#include "test_live_updates.moc"
