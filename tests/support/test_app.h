#pragma once

// The application on a temporary user folder and resource folder, with recorded dialogs, for
// in-process widget tests on the offscreen platform.
#include "core/diagnostics.h"
#include "support/app_under_test.h"
#include "support/recording_dialogs.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct TestAppOptions {
    QByteArray settings;  // settings.json in the user folder; none when empty
    // config.json in the resource folder. By default the load fails at once on a closed
    // loopback port, so no test reaches out to the real Web API.
    QByteArray config = R"({"steam_api_url": "http://127.0.0.1:9/x/"})";
    // May put files into the resource folder before the window is built.
    std::function<void(const QString& res)> prepare;
    // The start-up load does nothing: the test puts records in place itself.
    bool keep_first_load_away = false;
    // config.json in the user folder; none when empty.
    QByteArray user_config;
    // How often the live passes run while the setting is on.
    std::chrono::milliseconds live_interval = lapwire::discovery::LivePass::INTERVAL;
    // Files put into the user folder before the window is built (name, content).
    std::vector<std::pair<QString, QByteArray>> user_files = {};
    // The time the notification watch goes by; the steady clock when empty.
    std::function<lapwire::watch::Watch::Clock::time_point()> clock = {};
    // Keeps a history of player counts in a data folder beside the user folder.
    bool with_history = false;
};

struct TestApp {
    using Options = TestAppOptions;

    QTemporaryDir dir;
    std::shared_ptr<DialogLog> log = std::make_shared<DialogLog>();
    std::unique_ptr<AppUnderTest> app;
    // The main window.
    QWidget& root;

    QString user_dir() const { return dir.filePath(QStringLiteral("user")); }
    QString res_dir() const { return dir.filePath(QStringLiteral("res")); }

    explicit TestApp(const Options& options = Options()) : app(make_app(options)), root(app->window()) {}

    explicit TestApp(const QByteArray& settings, const std::function<void(const QString& res)>& prepare = {})
        : TestApp(Options{settings, Options().config, prepare, false, {}})
    {
    }

    // The first load starts half a second after the window is built; wait until it has ended
    // and its last posted task has run, so that it cannot overwrite what a test sets up.
    void wait_for_first_load() { QTRY_VERIFY_WITH_TIMEOUT(app->load_generation() > 0 && app->idle(), 15000); }

private:
    std::unique_ptr<AppUnderTest> make_app(const Options& options)
    {
        QDir().mkpath(user_dir());
        QDir().mkpath(res_dir() + QStringLiteral("/fonts"));
        write(user_dir() + QStringLiteral("/settings.json"), options.settings);
        write(res_dir() + QStringLiteral("/config.json"), options.config);
        write(user_dir() + QStringLiteral("/config.json"), options.user_config);
        for (const auto& [name, content] : options.user_files) {
            write(user_dir() + u'/' + name, content);
        }
        if (options.prepare) {
            options.prepare(res_dir());
        }
        lapwire::core::AppPaths paths{user_dir(), res_dir(), res_dir() + QStringLiteral("/fonts")};
        if (options.with_history) {
            paths.data_dir = dir.filePath(QStringLiteral("data"));
        }
        lapwire::app::BrowserCoreOptions core_options;
        core_options.live_interval = options.live_interval;
        if (options.clock) {
            core_options.clock = options.clock;
        }
        if (options.keep_first_load_away) {
            core_options.first_load.reset();
        }
        return std::make_unique<AppUnderTest>(paths, std::make_unique<RecordingDialogs>(log), core_options);
    }

    static void write(const QString& path, const QByteArray& content)
    {
        if (content.isEmpty()) {
            return;
        }
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(content);
        }
    }
};

// Collects printed diagnostic lines while alive.
struct PrintedLines {
    QStringList lines;
    PrintedLines()
    {
        lapwire::core::set_print_sink([this](const QString& line) { lines.push_back(line); });
    }
    ~PrintedLines() { lapwire::core::set_print_sink({}); }
    PrintedLines(const PrintedLines&) = delete;
    PrintedLines& operator=(const PrintedLines&) = delete;
};
