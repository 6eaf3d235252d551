#include "core/driver_name.h"

#include <QList>

namespace lapwire::core {

namespace {

constexpr char32_t CAPITAL_SIGMA = 0x03A3;
constexpr char32_t FINAL_SIGMA = 0x03C2;

bool is_cased(char32_t c)
{
    return QChar::isUpper(c) || QChar::isLower(c) || QChar::isTitleCase(c);
}

// Marks, format characters, modifiers and the in-word punctuation that case mapping looks through.
bool is_case_ignorable(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Letter_Modifier:
    case QChar::Symbol_Modifier:
        return true;
    default:
        break;
    }
    switch (c) {
    case 0x0027:
    case 0x002E:
    case 0x003A:
    case 0x00B7:
    case 0x0387:
    case 0x05F4:
    case 0x2018:
    case 0x2019:
    case 0x2024:
    case 0x2027:
    case 0xFE13:
    case 0xFE52:
    case 0xFE55:
    case 0xFF07:
    case 0xFF0E:
    case 0xFF1A:
        return true;
    default:
        return false;
    }
}

// Capital sigma at the end of a word lower-cases to the final form.
bool is_final_sigma(const QList<uint>& text, qsizetype at)
{
    qsizetype before = at - 1;
    while (before >= 0 && is_case_ignorable(text[before])) {
        --before;
    }
    if (before < 0 || !is_cased(text[before])) {
        return false;
    }
    qsizetype after = at + 1;
    while (after < text.size() && is_case_ignorable(text[after])) {
        ++after;
    }
    return after >= text.size() || !is_cased(text[after]);
}

}  // namespace

QString unicode_lower(const QString& text)
{
    // QString::toLower applies the full Unicode mappings except the one that depends on context:
    // Greek capital sigma, whose lower case at the end of a word is "ς", not "σ".
    if (!text.contains(QChar(char16_t(CAPITAL_SIGMA)))) {
        return text.toLower();
    }
    const QList<uint> code_points = text.toUcs4();
    QString lower;
    lower.reserve(text.size());
    for (qsizetype i = 0; i < code_points.size(); ++i) {
        const char32_t c = code_points[i];
        if (c == CAPITAL_SIGMA && is_final_sigma(code_points, i)) {
            lower += QChar(char16_t(FINAL_SIGMA));
        } else {
            lower += QString::fromUcs4(&c, 1).toLower();
        }
    }
    return lower;
}

QString driver_name_key(const QString& text)
{
    return unicode_lower(text.normalized(QString::NormalizationForm_C)).trimmed();
}

}  // namespace lapwire::core
