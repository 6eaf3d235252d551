#include "ui_kit/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPushButton>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace lapwire::ui {

namespace {
// On Windows, every font asks Qt to draw with DirectWrite. Qt 6.4's GDI font engine reads a
// font's outline metrics without looking whether the font has any, and a glyph that falls back
// to a font made only of bitmaps (a colour emoji font such as Noto Color Emoji, which Wine hands
// on from the Linux host) sends it through garbage: the "❌" of a failed load's status line, or
// an emoji in a server's name, crashed the program there. A font that asks for vertical hinting
// only is drawn with DirectWrite, which has no such step; Qt does the same by itself for every
// font on a scaled display. A font DirectWrite cannot find (one the program registers itself)
// still goes through GDI, which is safe for a font with outlines.
QFont drawn_safely(QFont font)
{
#ifdef Q_OS_WIN
    font.setHintingPreference(QFont::PreferVerticalHinting);
#endif
    return font;
}
}  // namespace

void set_up_application_font()
{
    QApplication::setFont(drawn_safely(QApplication::font()));
}

QFont ui_font(int point_size, bool bold, bool underline)
{
    QFont font(QString::fromLatin1(UI_FONT_FAMILY), point_size);
    font.setBold(bold);
    font.setUnderline(underline);
    return drawn_safely(font);
}

QFont Theme::button_font(int point_size) const
{
    if (custom_font_loaded) {
        return drawn_safely(QFont(QStringLiteral("Russo One"), point_size));
    }
    return ui_font(point_size, true);
}

const QPixmap* Theme::icon(const char* name) const
{
    const auto it = icons.find(QString::fromLatin1(name));
    return it == icons.end() ? nullptr : &it->second;
}

QString plain_tool_tip(const QString& text)
{
    // QToolTip guesses whether a text is markup; rich text with every character escaped leaves it
    // nothing to guess.
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}

void set_background(QWidget* widget, const QString& color)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor(color));
    widget->setPalette(palette);
}

QLabel* make_plain_label(QWidget* parent, const QString& text, const QFont& font, const QString& color)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color));
    return label;
}

namespace {

// Headings whose sort arrow points the way file managers on Windows and Linux draw it: up while
// the smallest value is on top, down for the largest first (most players first). The styles
// disagree about the direction of their own arrow, so the list draws its own. A heading cut off
// by its column shows whole as a tool tip.
class SortArrowHeader final : public QHeaderView {
public:
    SortArrowHeader(QWidget* parent, const QString& color) : QHeaderView(Qt::Horizontal, parent), color_(color) {}

protected:
    bool viewportEvent(QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip && model()) {
            const auto* help = static_cast<QHelpEvent*>(event);
            const int section = logicalIndexAt(help->pos());
            if (section >= 0 && model()->headerData(section, orientation(), Qt::ToolTipRole).isNull()) {
                const QString text = model()->headerData(section, orientation(), Qt::DisplayRole).toString();
                if (heading_is_cut(text, sectionSize(section))) {
                    const QRect place(sectionViewportPosition(section), 0, sectionSize(section), height());
                    QToolTip::showText(help->globalPos(), plain_tool_tip(text), viewport(), place);
                } else {
                    QToolTip::hideText();
                }
                return true;
            }
        }
        return QHeaderView::viewportEvent(event);
    }

    void initStyleOptionForIndex(QStyleOptionHeader* option, int logical_index) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logical_index);
        option->sortIndicator = QStyleOptionHeader::None;
        // The styles clip a heading too long for its column, on both sides when it is centred:
        // it ends in "…" instead, and shows whole as its tool tip.
        option->text = shown_heading(option->text, sectionSize(logical_index));
    }

    void paintSection(QPainter* painter, const QRect& rect, int logical_index) const override
    {
        QHeaderView::paintSection(painter, rect, logical_index);
        if (!isSortIndicatorShown() || sortIndicatorSection() != logical_index || !rect.isValid()) {
            return;
        }
        // A small filled triangle at the right end of the heading, centred in its height.
        constexpr qreal half_width = 4;
        constexpr qreal height = 4;
        const qreal centre_x = rect.right() - 8;
        const qreal top = rect.center().y() - height / 2 + 0.5;
        const bool down = sortIndicatorOrder() == Qt::DescendingOrder;
        QPainterPath arrow;
        if (down) {
            arrow.moveTo(centre_x - half_width, top);
            arrow.lineTo(centre_x + half_width, top);
            arrow.lineTo(centre_x, top + height);
        } else {
            arrow.moveTo(centre_x - half_width, top + height);
            arrow.lineTo(centre_x + half_width, top + height);
            arrow.lineTo(centre_x, top);
        }
        arrow.closeSubpath();
        painter->save();
        // The style leaves the painter clipped to the heading's text.
        painter->setClipRect(rect);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(arrow, color_);
        painter->restore();
    }

private:
    QColor color_;
};

}  // namespace

namespace {
// The headings' padding on both sides, as list_view_style_sheet() sets it, and their right border.
constexpr int HEADING_MARGINS = 2 * 4 + 1;
}  // namespace

bool heading_is_cut(const QString& text, int section_width)
{
    // The headings' font, as list_view_style_sheet() sets it.
    return QFontMetrics(ui_font(9, true)).horizontalAdvance(text) + HEADING_MARGINS > section_width;
}

QString shown_heading(const QString& text, int section_width)
{
    if (!heading_is_cut(text, section_width)) {
        return text;
    }
    return QFontMetrics(ui_font(9, true))
        .elidedText(text, Qt::ElideRight, std::max(0, section_width - HEADING_MARGINS));
}

QString list_view_style_sheet(const Palette& c)
{
    // White list and headings with black text, whatever the desktop theme says.
    return QStringLiteral(
               "QTreeView { background: %1; color: %2; alternate-background-color: %1;"
               " border: none; font-family: '%4'; font-size: 9pt; }"
               "QTreeView::item { height: 22px; }"
               "QTreeView::item:selected { background: %3; color: %2; }"
               "QHeaderView::section { background: %1; color: %2; border: none;"
               " border-bottom: 1px solid #d0d0d0; border-right: 1px solid #e6e6e6; padding: 4px;"
               " font-family: '%4'; font-size: 9pt; font-weight: bold; }"
               "QScrollBar:vertical { background: %5; width: 12px; margin: 0; }"
               "QScrollBar::handle:vertical { background: %6; min-height: 24px; border-radius: 4px; margin: 2px; }"
               "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }")
        .arg(c.list_background, c.list_text, c.accent, QString::fromLatin1(UI_FONT_FAMILY), c.bg_medium,
             c.text_secondary);
}

QLabel* add_empty_list_line(QTreeView* view, const Palette& colors, const QString& object_name)
{
    auto* line = new QLabel(view->viewport());
    line->setObjectName(object_name);
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignCenter);
    line->setFont(ui_font(9));
    line->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colors.dot_unknown));
    line->hide();
    auto* layout = new QVBoxLayout(view->viewport());
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(line, 0, Qt::AlignCenter);
    return line;
}

void set_up_list_view(QTreeView* view, const Palette& colors, int icon_side)
{
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSortingEnabled(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setStyleSheet(list_view_style_sheet(colors));
    view->setIconSize(QSize(icon_side, icon_side));
    view->setHeader(new SortArrowHeader(view, colors.list_text));
    QHeaderView* header = view->header();
    // As the tree's own header aligns headings the model says nothing about.
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(40);
}

ButtonLook primary_button_look(const Palette& colors, int pad_x, int pad_y)
{
    return ButtonLook{colors.accent, colors.text_black, colors.accent_hover, pad_x, pad_y};
}

ButtonLook secondary_button_look(const Palette& colors, int pad_x, int pad_y)
{
    return ButtonLook{colors.bg_light, colors.text, colors.bg_medium, pad_x, pad_y};
}

QPushButton* make_action_button(QWidget* parent, const QString& text, const QFont& font, const ButtonLook& look,
                                const QPixmap* icon)
{
    auto* button = new QPushButton(text, parent);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setAccessibleName(text.trimmed());
    if (icon) {
        button->setIcon(QIcon(*icon));
        button->setIconSize(icon->size());
    }
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                                         " padding: %4px %5px; }"
                                         "QPushButton:pressed { background: %3; }"
                                         // The focus ring marks a control reached by the keyboard;
                                         // a clicked button shows nothing.
                                         "QPushButton:focus { outline: none; }")
                              .arg(look.background, look.foreground, look.pressed)
                              .arg(look.pad_y)
                              .arg(look.pad_x));
    return button;
}

void set_button_text(QPushButton* button, const QString& text)
{
    button->setText(QStringLiteral(" ") + text);
    button->setAccessibleName(text.trimmed());
}

namespace {

// Desktop styles may put their stock icons (a check, an arrow) on a button box's OK and Cancel; no
// other button of the program carries one.
void drop_button_icons(QDialog* dialog)
{
    for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>()) {
        for (QAbstractButton* button : box->buttons()) {
            button->setIcon(QIcon());
        }
    }
}

// Some dialogs (a text prompt) make their buttons only as they are shown.
class ButtonIconDropper final : public QObject {
public:
    explicit ButtonIconDropper(QDialog* dialog) : QObject(dialog), dialog_(dialog) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == dialog_ && event->type() == QEvent::Show) {
            drop_button_icons(dialog_);
        }
        return false;
    }

private:
    QDialog* dialog_;
};

}  // namespace

QPushButton* make_window_button(QWidget* parent, const QString& text, const QString& background,
                                const QString& foreground, const QString& pressed, int pad_x)
{
    auto* button = new QPushButton(text, parent);
    button->setFont(ui_font(10, true));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(text);
    // The focus ring marks a button reached by the keyboard; a clicked button shows nothing. A
    // button that cannot act now has its text halfway to its background.
    const QColor front(foreground);
    const QColor back(background);
    const QString faded =
        QColor((front.red() + back.red()) / 2, (front.green() + back.green()) / 2, (front.blue() + back.blue()) / 2)
            .name();
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; padding: 8px %4px; }"
                                         "QPushButton:pressed { background: %3; }"
                                         "QPushButton:focus { outline: none; }"
                                         "QPushButton:disabled { color: %5; }")
                              .arg(background, foreground, pressed)
                              .arg(pad_x)
                              .arg(faded));
    return button;
}

void apply_dark_dialog_look(QDialog* dialog, const Palette& c)
{
    drop_button_icons(dialog);
    dialog->installEventFilter(new ButtonIconDropper(dialog));
    set_background(dialog, c.bg_dark);
    dialog->setFont(ui_font(10));
    // One sheet for the whole dialog, as make_window_button() styles each window button: the same
    // padding, and no focus frame of its own (the focus ring shows the keyboard). The default button follows
    // the keyboard (Enter presses it), so the accent colour always marks what Enter does.
    dialog->setStyleSheet(QStringLiteral("QDialog { background: %1; }"
                                         "QLabel { color: %2; background: transparent; }"
                                         "QPushButton { background: %3; color: %2; border: none; padding: 8px 20px;"
                                         " font-family: '%9'; font-size: 10pt; font-weight: bold; }"
                                         "QPushButton:pressed { background: %4; }"
                                         "QPushButton:focus { outline: none; }"
                                         "QPushButton:default { background: %5; color: %6; }"
                                         "QPushButton:default:pressed { background: %7; }")
                              .arg(c.bg_dark, c.text, c.bg_light, c.bg_medium, c.accent, c.text_black, c.accent_hover,
                                   QString::fromLatin1(UI_FONT_FAMILY)) +
                          QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; padding: 3px;"
                                         " selection-background-color: %4; selection-color: %5; }")
                              .arg(c.list_background, c.list_text, c.text_secondary, c.accent, c.text_black));
}

}  // namespace lapwire::ui
