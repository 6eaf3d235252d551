#include "ui_kit/desktop_notifier.h"

#include "core/network_text.h"

#include <QStringList>

namespace lapwire::ui {

namespace {

// Most lines a body keeps: the server, then its track and players.
constexpr qsizetype MAX_BODY_LINES = 4;
// Longest title, in characters: a friend's or favorite's name (cut itself) and the words around it.
constexpr qsizetype MAX_SUMMARY = 120;

}  // namespace

QString notification_summary(const QString& title)
{
    return core::cut_at_characters(core::network_text(title.isEmpty() ? QStringLiteral("Lapwire") : title),
                                   MAX_SUMMARY);
}

QString notification_body(const QString& body, bool service_reads_markup)
{
    QStringList lines = body.split(u'\n');
    if (lines.size() > MAX_BODY_LINES) {
        lines.resize(MAX_BODY_LINES);
    }
    for (QString& line : lines) {
        line = core::network_text(line);
        if (service_reads_markup) {
            line.replace(u'&', QStringLiteral("&amp;"))
                .replace(u'<', QStringLiteral("&lt;"))
                .replace(u'>', QStringLiteral("&gt;"));
        }
    }
    return lines.join(u'\n');
}

}  // namespace lapwire::ui
