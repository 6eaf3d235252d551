#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace lapwire::core {

using TextTable = QHash<QString, QString>;

// Looks a key up in the language in force when it is called; the panels get one from the
// application object so that they follow a language switch.
using Translate = std::function<QString(const QString& key)>;

// Interface texts by language code ("en", "de", "fr", "es", "it"); every table has the same keys.
extern const QHash<QString, TextTable> TRANSLATIONS;

// Texts shown alike in every language, looked up after the language's own table.
extern const TextTable SAME_IN_EVERY_LANGUAGE;
// One of them; the key itself when there is no such text.
QString same_in_every_language(const QString& key);

// The languages the Settings window offers, in its order.
const QStringList& interface_languages();

// The text of key in language: English when there is no table for the code, then the texts shown
// alike in every language, the key itself when neither has it. Never fails.
QString translate(const QString& language, const QString& key);

// A text of the tables and what fills its %1, %2, ...: a failure found below the windows carries
// one, and whoever shows it words it in the language in force then. An empty key stands for a
// message shown as it came (the system's or a library's own words), held in the one argument.
struct Wording final {
    QString key;
    QStringList args;

    QString in(const Translate& t) const;
    // In English, whatever the language: for the log and for tests.
    QString in_english() const;
};

// A message shown as it came, in no table.
Wording as_it_came(const QString& message);

// Unicode upper-casing for button texts ("Zu Favoriten hinzufügen" -> "ZU FAVORITEN HINZUFÜGEN").
QString upper(const QString& text);

// Whether a join password prompt may be left empty: a protected server is never joined without one.
enum class PasswordNeed { optional, required };

// The text of the masked prompt for a server's join password: "Password for <server name>:" and,
// where it may stay empty, that hint on a line of its own. The name is quoted by quoted_name, so
// that whatever a server calls itself, the prompt holds exactly these lines.
QString join_password_prompt(const Translate& t, const QString& server_name,
                             PasswordNeed need = PasswordNeed::optional);

}  // namespace lapwire::core
