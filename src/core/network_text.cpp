#include "core/network_text.h"

QString cut_at_characters(const QString& text, qsizetype max_characters)
{
    if (text.size() <= max_characters) {
        return text;  // never more characters than UTF-16 units
    }
    qsizetype end = 0;
    for (qsizetype characters = 0; characters < max_characters && end < text.size(); ++characters) {
        end += text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate() ? 2 : 1;
    }
    return text.left(end);
}

QString cut_network_text(const QString& text)
{
    return cut_at_characters(text, MAX_NETWORK_TEXT);
}

QString track_display_name(const QString& map)
{
    QString shown = map;
    shown.replace(u'_', u' ');
    return shown;
}
