#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace lapwire::core {

// Which desktop notifications the user wants. A friend starting to drive and the seat wait's end
// are what people leave Lapwire open for; a favorite filling up is on request.
struct NotificationChoices final {
    bool friends = true;     // a friend starts driving on a server
    bool favorites = false;  // a favorite goes from empty to having players
    bool seat_wait = true;   // the wait for a seat joined, or gave up

    bool operator==(const NotificationChoices&) const = default;
};

// The user choices that outlive a run.
struct SettingsValues final {
    QString current_language = QStringLiteral("en");
    bool vr_mode = false;
    QString vr_type = QStringLiteral("openvr");  // "openvr" or "oculus"
    // Asks the listed servers again every 30 seconds. Off when the file does not say, so files
    // written before the choice existed read as before.
    bool live_updates = false;
    // Each choice the file does not say, or says unreadably, keeps its default.
    NotificationChoices notifications{};
    // Closing the window leaves Lapwire running in the tray (where the desktop has one).
    bool keep_in_tray = false;
    // Lapwire starts in the tray when the user logs in; the entry itself is the system's.
    bool start_with_computer = false;
};

// Why settings.json could not be used.
struct SettingsFailure final {
    enum class Kind {
        unreadable,   // the file cannot be read, or holds no JSON
        bad_content,  // it holds JSON, but not the settings object the program writes
        not_saved,    // it could not be written
    };
    Kind kind;
    QString detail;  // why, in words for a log line; never a value from the file
};

// Reads settings.json into values. A missing file keeps the values; a broken one falls back to
// English, and the line returned ("Error loading settings: {e}") is for the caller to print.
// vr_type is "openvr" or "oculus", whatever the file says; live_updates is on only where the file
// holds a truth value that says so; each notification choice is read on its own, a missing or
// unreadable one keeping its default; keep_in_tray and start_with_computer are read as
// live_updates is.
QStringList load_settings_file(const QString& path, SettingsValues& values);

// Writes settings.json atomically. Returns the failure (Kind::not_saved), or nothing on success; the
// caller decides what to tell.
std::optional<SettingsFailure> save_settings_file(const QString& path, const SettingsValues& values);

}  // namespace lapwire::core
