#pragma once

// A main window on a temporary folder, for the Settings, About and image tests.
#include "app/diagnostics.h"
#include "app/server_browser.h"
#include "support/recording_dialogs.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

struct LookWindow {
    QTemporaryDir dir;
    QWidget root;
    std::shared_ptr<DialogLog> log = std::make_shared<DialogLog>();
    std::unique_ptr<AMS2ServerBrowser> app;

    QString user_dir() const { return dir.filePath(QStringLiteral("user")); }
    QString res_dir() const { return dir.filePath(QStringLiteral("res")); }

    // `prepare` may put files into the resource folder before the window is built.
    explicit LookWindow(const QByteArray& settings = QByteArray(),
                        const std::function<void(const QString& res)>& prepare = {})
    {
        QDir().mkpath(user_dir());
        QDir().mkpath(res_dir() + QStringLiteral("/fonts"));
        if (!settings.isEmpty()) {
            QFile file(user_dir() + QStringLiteral("/settings.json"));
            file.open(QIODevice::WriteOnly);
            file.write(settings);
        }
        // No Web API: the first load fails at once on a closed loopback port.
        QFile config(res_dir() + QStringLiteral("/config.json"));
        config.open(QIODevice::WriteOnly);
        config.write(R"({"steam_api_url": "http://127.0.0.1:9/x/"})");
        config.close();
        if (prepare) {
            prepare(res_dir());
        }
        AppPaths paths{user_dir(), res_dir(), res_dir() + QStringLiteral("/fonts")};
        app = std::make_unique<AMS2ServerBrowser>(&root, paths, std::make_unique<RecordingDialogs>(log));
    }

    // The first load starts half a second after the window is built; wait until it has ended
    // and its last posted task has run, so that it cannot overwrite what a test sets up.
    void wait_for_first_load()
    {
        QTRY_VERIFY_WITH_TIMEOUT(app->load_generation > 0 && !app->searching && app->pending_ui_tasks() == 0,
                                 15000);
    }
};

// Collects printed diagnostic lines while alive.
struct PrintedLines {
    QStringList lines;
    PrintedLines()
    {
        set_print_sink([this](const QString& line) { lines.push_back(line); });
    }
    ~PrintedLines() { set_print_sink({}); }
    PrintedLines(const PrintedLines&) = delete;
    PrintedLines& operator=(const PrintedLines&) = delete;
};
