// A whole load through the loopback simulator, in-process on the offscreen platform: live answers
// replace the Web API's values, silent servers keep them, order and progress lines as the list
// grows.
#include "a2s_simulator.h"
#include "support/app_under_test.h"
#include "server_list/server_list_panel.h"
#include "server_list/server_table_model.h"
#include "support/recording_dialogs.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <nlohmann/json.hpp>

using namespace lapwire::core;
using namespace lapwire::list;

namespace {
// 45 makes two full blocks of 20 plus five over, so the status line passes through every loading
// text checked below, and also five full rounds of the nine cases in behaviour_of().
constexpr int SERVER_COUNT = 45;

// Maps an index to a behaviour in rounds of nine: residues 1 and 5 are silent, 3 is challenge, 7
// sends a broken reply and the other five answer. Over 45 servers that gives 30 with live values
// and 15 that keep the listed ones.
SimulatedBehaviour behaviour_of(int i)
{
    switch (i % 9) {
    case 1:
    case 5:
        return SimulatedBehaviour::silent;
    case 3:
        return SimulatedBehaviour::challenge;
    case 7:
        // Nine is odd, so residue 7 alternates: 7 is garbage, 16 truncated, 25 garbage.
        return i % 2 ? SimulatedBehaviour::garbage : SimulatedBehaviour::truncated;
    default:
        return SimulatedBehaviour::answer;
    }
}

// Takes the expectation from the same table that drives the simulator, so a change to
// behaviour_of() moves both together. A challenge server still ends with live values; a broken
// reply counts like silence.
bool answers(int i)
{
    const SimulatedBehaviour b = behaviour_of(i);
    return b == SimulatedBehaviour::answer || b == SimulatedBehaviour::challenge;
}

// Gives each server live values that differ from its listed ones, so a record shows which source
// it came from. A negative delay_ms spreads the delays by index; zero or more is used as it
// stands.
Scenario make_scenario(int count, int delay_ms)
{
    Scenario scenario;
    for (int i = 0; i < count; ++i) {
        SimulatedServer s;
        s.name = QStringLiteral("Live server %1").arg(i);
        s.map = QStringLiteral("Spa_Francorchamps_2022");
        s.players = i % 30;
        s.max_players = 30;
        s.password = i % 4 == 0;
        s.behaviour = behaviour_of(i);
        // Delays run out of step with the index, such as 49 for server 13 but 15 for server 15, so
        // replies do not come back in list order.
        s.delay_ms = delay_ms >= 0 ? delay_ms : (i * 13) % 60;
        s.api_name = QStringLiteral("Listed server %1").arg(i);
        s.api_map = QStringLiteral("Old_Track");
        s.api_players = 0;
        s.api_max_players = 16;
        // The inverse of the live flag, so a listed value left in place cannot match by chance.
        s.api_password = i % 4 != 0;
        scenario.servers.push_back(std::move(s));
    }
    return scenario;
}

// The folders and config.json must exist before the app is built and outlast it, so each test
// declares its Fixture ahead of AppUnderTest. QTemporaryDir deletes the tree when the Fixture
// goes.
class Fixture final {
public:
    explicit Fixture(const Simulator& simulator)
    {
        QVERIFY(dir.isValid());
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("app"))));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("res"))));
        paths.app_dir = dir.filePath(QStringLiteral("app"));
        paths.resource_dir = dir.filePath(QStringLiteral("res"));
        paths.font_dir = dir.filePath(QStringLiteral("res/fonts"));
        // The address is read once, here; the tests therefore start the simulator before they
        // build a Fixture.
        const nlohmann::json config = {{"steam_api_key", "0123456789ABCDEF0123456789ABCDEF"},
                                       {"steam_api_url", simulator.api_url().toString().toStdString()}};
        QFile file(dir.filePath(QStringLiteral("res/config.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(config.dump(2)));
    }

    QTemporaryDir dir;
    AppPaths paths;
    // Shared with RecordingDialogs, so the test can still read the entries after the dialogs have
    // moved into the app.
    std::shared_ptr<DialogLog> log = std::make_shared<DialogLog>();
};
}  // namespace

class TestLoadWithSimulator final : public QObject {
    Q_OBJECT

private slots:
    void load_live_values_replace_listed_ones_silent_keep_them()
    {
        Simulator simulator(make_scenario(SERVER_COUNT, -1));
        QString error;
        QVERIFY2(simulator.start(&error), qPrintable(error));
        Fixture fixture(simulator);
        AppUnderTest app(fixture.paths, std::make_unique<RecordingDialogs>(fixture.log));
        // What the status line says as each row arrives shows the progress lines and their order.
        QStringList status_at_row;
        // Connected before the wait below runs the event loop, so the first row is not missed.
        connect(app.server_list()->view()->model(), &QAbstractItemModel::rowsInserted, this,
                [&] { status_at_row.push_back(app.server_list()->status_text()); });
        QTRY_VERIFY_WITH_TIMEOUT(app.servers_loaded(), 15000);

        QCOMPARE(fixture.log->entries.size(), 0);
        QCOMPARE(simulator.api_requests(), 1);
        QCOMPARE(app.current_servers().size(), std::size_t{SERVER_COUNT});
        // The model keeps the records in the order they arrived, whatever order the list shows.
        const ServerTableModel* model = app.server_list()->model();
        QCOMPARE(model->rowCount(), SERVER_COUNT);
        const auto cell = [model](int row, int column) { return model->index(row, column).data().toString(); };
        for (int i = 0; i < SERVER_COUNT; ++i) {
            const ServerRecord& record = *app.current_servers()[static_cast<std::size_t>(i)];
            QCOMPARE(record.query_port, simulator.query_port(static_cast<std::size_t>(i)));
            QCOMPARE(record.ip, QStringLiteral("127.0.0.1"));
            // Compares addresses: the model must hand out the very record the app holds, not an
            // equal copy.
            QCOMPARE(model->record_at(i).get(), &record);
            if (answers(i)) {
                QCOMPARE(record.name, QStringLiteral("Live server %1").arg(i));
                QCOMPARE(record.map, QStringLiteral("Spa Francorchamps 2022"));
                QCOMPARE(record.players, QStringLiteral("%1/30").arg(i % 30));
                QCOMPARE(record.password_protected, i % 4 == 0);
                // Guards the dereference on the next line, since QVERIFY leaves the test when it
                // fails.
                QVERIFY(record.ping);
                QCOMPARE(cell(i, 4), QString::number(*record.ping));
            } else {
                QCOMPARE(record.name, QStringLiteral("Listed server %1").arg(i));
                QCOMPARE(record.map, QStringLiteral("Old Track"));
                QCOMPARE(record.players, QStringLiteral("0/16"));
                QCOMPARE(record.password_protected, i % 4 != 0);
                QVERIFY(!record.ping);
                QCOMPARE(cell(i, 4), QStringLiteral("-"));
            }
            QCOMPARE(cell(i, 1), record.name);
            QCOMPARE(cell(i, 3), record.players);
        }

        // Progress every 20 records, in order, and the total at the end.
        QVERIFY(status_at_row.size() >= SERVER_COUNT);
        for (int row = 1; row <= SERVER_COUNT; ++row) {
            // The line changes only after the row that completes a block: row 20 still sees the
            // "found" text, row 21 is the first to see 20, and rows 41 to 45 see 40.
            const QString expected = row <= 20
                ? QStringLiteral("%1 servers found, loading details...").arg(SERVER_COUNT)
                : row <= 40 ? QStringLiteral("20 AMS2 servers loaded...")
                            : QStringLiteral("40 AMS2 servers loaded...");
            QCOMPARE(status_at_row[row - 1], expected);
        }
        QCOMPARE(app.server_list()->status_text(), QStringLiteral("%1 AMS2 servers loaded").arg(SERVER_COUNT));
    }

    // Closing the window while the queries are in flight ends the load quickly and cleanly.
    void close_during_load_returns_promptly()
    {
        // A delay of 0 is taken literally, not as the spread by index, though with every server
        // made silent no reply comes anyway.
        Scenario scenario = make_scenario(120, 0);
        for (SimulatedServer& s : scenario.servers) {
            s.behaviour = SimulatedBehaviour::silent;
        }
        Simulator simulator(scenario);
        QVERIFY(simulator.start());
        Fixture fixture(simulator);
        QElapsedTimer clock;
        {
            AppUnderTest app(fixture.paths, std::make_unique<RecordingDialogs>(fixture.log));
            // Waits until server 0 has been queried, so the close falls in the middle of the
            // queries and not before them.
            QTRY_VERIFY_WITH_TIMEOUT(simulator.requests(0) > 0, 15000);
            QVERIFY(app.load_running());
            // Started as the last step of the block, so the time measured is that of the
            // AppUnderTest destructor; the clock lives outside the block to be read afterwards.
            clock.start();
        }
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }
};

// The test class is declared in a .cpp, so moc's output has to be included after it.
QTEST_MAIN(TestLoadWithSimulator)
#include "test_load_with_simulator.moc"
