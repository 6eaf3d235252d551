#include "core/settings_store.h"

#include "core/json_file.h"
#include "core/texts.h"

#include <QStringList>

#include <optional>
#include <string>

namespace lapwire::core {

namespace {

// JSON true/false, a whole number (non-zero is true), or one of the usual truth words in any case;
// nothing for anything else.
std::optional<bool> truth_value(const nlohmann::ordered_json& value)
{
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    if (value.is_number_integer() || value.is_number_unsigned()) {
        return value.get<long long>() != 0;
    }
    if (value.is_string()) {
        const QString word = QString::fromStdString(value.get<std::string>()).toLower();
        static const QStringList yes = {QStringLiteral("y"),    QStringLiteral("yes"), QStringLiteral("t"),
                                        QStringLiteral("true"), QStringLiteral("on"),  QStringLiteral("1")};
        static const QStringList no = {QStringLiteral("n"),     QStringLiteral("no"),  QStringLiteral("f"),
                                       QStringLiteral("false"), QStringLiteral("off"), QStringLiteral("0")};
        if (yes.contains(word)) {
            return true;
        }
        if (no.contains(word)) {
            return false;
        }
    }
    return std::nullopt;
}

// Takes the three values from the file's object into `values`, in the fixed order language,
// vr_mode, vr_type, so that a failure at vr_mode leaves vr_type at what it was. Returns why the
// file could not be used, or nothing.
std::optional<SettingsFailure> read_values(const nlohmann::ordered_json& settings, SettingsValues& values)
{
    if (!settings.is_object()) {
        return SettingsFailure{SettingsFailure::Kind::bad_content,
                               QStringLiteral("the file does not hold a JSON object")};
    }
    if (const auto language = settings.find("language"); language != settings.end()) {
        // A language that is not text is a code without a table: English.
        values.current_language =
            language->is_string() ? QString::fromStdString(language->get<std::string>()) : QStringLiteral("en");
    } else {
        values.current_language = QStringLiteral("en");
    }
    values.vr_mode = false;
    if (const auto vr = settings.find("vr_mode"); vr != settings.end()) {
        const std::optional<bool> on = truth_value(*vr);
        if (!on) {
            // The value itself is not repeated: the line names what is wrong, not what the file holds.
            return SettingsFailure{SettingsFailure::Kind::bad_content,
                                   QStringLiteral("vr_mode is not a truth value (true or false, yes or no, 1 or 0)")};
        }
        values.vr_mode = *on;
    }
    // The runtime goes onto Steam's command line as "-<value>": only the two runtimes the
    // Settings window offers are taken, anything else is the default, as for a missing value.
    values.vr_type = QStringLiteral("openvr");
    if (const auto type = settings.find("vr_type"); type != settings.end() && type->is_string()) {
        const QString runtime = QString::fromStdString(type->get<std::string>());
        if (runtime == u"oculus") {
            values.vr_type = runtime;
        }
    }
    // Newer than the other three: a value this program cannot read leaves the updates off rather
    // than costing the user the language of a file that is otherwise fine.
    values.live_updates = false;
    if (const auto live = settings.find("live_updates"); live != settings.end()) {
        values.live_updates = truth_value(*live).value_or(false);
    }
    // Newer still, and read the same way: off unless the file says on.
    for (const auto& [name, member] : {std::pair{"keep_in_tray", &SettingsValues::keep_in_tray},
                                       std::pair{"start_with_computer", &SettingsValues::start_with_computer}}) {
        values.*member = false;
        if (const auto choice = settings.find(name); choice != settings.end()) {
            values.*member = truth_value(*choice).value_or(false);
        }
    }
    values.notifications = NotificationChoices{};
    if (const auto notifications = settings.find("notifications");
        notifications != settings.end() && notifications->is_object()) {
        const std::pair<const char*, bool NotificationChoices::*> choices[] = {
            {"friends", &NotificationChoices::friends},
            {"favorites", &NotificationChoices::favorites},
            {"seat_wait", &NotificationChoices::seat_wait}};
        for (const auto& [name, member] : choices) {
            if (const auto choice = notifications->find(name); choice != notifications->end()) {
                values.notifications.*member = truth_value(*choice).value_or(values.notifications.*member);
            }
        }
    }
    return std::nullopt;
}

}  // namespace

QStringList load_settings_file(const QString& path, SettingsValues& values)
{
    const auto read = read_json_file(path);
    if (!read && read.error().kind == JsonFileFailure::Kind::missing) {
        return {};
    }
    const std::optional<SettingsFailure> failure =
        read ? read_values(*read, values) : SettingsFailure{SettingsFailure::Kind::unreadable, read.error().detail};
    if (!failure) {
        return {};
    }
    values.current_language = QStringLiteral("en");
    return {same_in_every_language(QStringLiteral("line_settings_unreadable")).arg(failure->detail)};
}

std::optional<SettingsFailure> save_settings_file(const QString& path, const SettingsValues& values)
{
    nlohmann::ordered_json settings = nlohmann::ordered_json::object();
    settings["language"] = values.current_language.toStdString();
    settings["vr_mode"] = values.vr_mode;
    settings["vr_type"] = values.vr_type.toStdString();
    settings["live_updates"] = values.live_updates;
    settings["notifications"] = {{"friends", values.notifications.friends},
                                 {"favorites", values.notifications.favorites},
                                 {"seat_wait", values.notifications.seat_wait}};
    settings["keep_in_tray"] = values.keep_in_tray;
    settings["start_with_computer"] = values.start_with_computer;
    if (const std::optional<JsonFileFailure> failure = write_json_file(path, settings)) {
        return SettingsFailure{SettingsFailure::Kind::not_saved, failure->detail};
    }
    return std::nullopt;
}

}  // namespace lapwire::core
