// libFuzzer target for reading settings.json. Whatever the file holds, the runtime is one of the
// two known ones, a failure means English and one line in our own words (never the file's text),
// and a file read without complaint gives the same values, every member, after a save and a reload. The
// checked-in corpus is replayed as an ordinary test (test_settings_file_corpus_replay).
#include "core/diagnostics.h"
#include "core/settings_store.h"
#include "support/message_words.h"
#include "support/fuzz_checks.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace lapwire::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("settings.json"));
    static const QString saved = dir.filePath(QStringLiteral("saved.json"));
    write_fuzz_input(path, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));

    QStringList printed;
    set_print_sink([&printed](const QString& line) { printed << line; });
    SettingsValues values{QStringLiteral("de"), true, QStringLiteral("oculus")};
    load_settings_file(path, values);

    fuzz_check(values.vr_type == u"openvr" || values.vr_type == u"oculus");
    fuzz_check(printed.size() <= 1);
    if (!printed.isEmpty()) {
        fuzz_check(printed.first().startsWith(QStringLiteral("Error loading settings: ")));
        fuzz_check(uses_only_our_words(printed.first()));
        fuzz_check(values.current_language == u"en");
    } else {
        fuzz_check(!save_settings_file(saved, values));
        // Every member starts the other way, so that one the save leaves out shows.
        SettingsValues again{QStringLiteral("x"), !values.vr_mode, QStringLiteral("y"), !values.live_updates,
                             NotificationChoices{!values.notifications.friends, !values.notifications.favorites,
                                                 !values.notifications.seat_wait}};
        load_settings_file(saved, again);
        fuzz_check(printed.isEmpty());
        fuzz_check(again.current_language == values.current_language);
        fuzz_check(again.vr_mode == values.vr_mode);
        fuzz_check(again.vr_type == values.vr_type);
        fuzz_check(again.live_updates == values.live_updates);
        fuzz_check(again.notifications == values.notifications);
    }
    set_print_sink({});
    return 0;
}
