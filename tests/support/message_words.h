#pragma once

// For the fuzz targets of the user's files: a message about a file may use only the program's own
// words, line and column numbers and the JSON punctuation it names. A message that repeated any
// of the file's text (a plain password, say) would bring in words from outside this list.
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

inline bool uses_only_our_words(const QString& message)
{
    static const QSet<QString> words = [] {
        const QStringList list =
            QStringLiteral(
                "a an are arrays after allow backslash be before begins belong break byte-order bytes character closed "
                "column comment complete control correctly could deeper does double ended ends entry Error escape "
                "expected "
                "false favorites file friends has hold holds in inside is it JSON known large levels line list loading "
                "mark "
                "member "
                "more name need nested never no not null number object objects of or quotes read recent servers "
                "settings something "
                "starts "
                "tab text texts than that the to too true truth UTF-8 valid value vr_mode was where which with word "
                "written "
                "yes \\u [ ] { }")
                .split(u' ');
        return QSet<QString>(list.begin(), list.end());
    }();
    static const QRegularExpression separators(QStringLiteral("[\\s,:()']+"));
    static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
    const QStringList tokens = message.split(separators, Qt::SkipEmptyParts);
    for (const QString& token : tokens) {
        if (!words.contains(token) && !number.match(token).hasMatch()) {
            return false;
        }
    }
    return true;
}
