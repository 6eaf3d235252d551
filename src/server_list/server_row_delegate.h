#pragma once

#include <QHash>
#include <QIcon>
#include <QStaticText>
#include <QStyledItemDelegate>

#include <optional>

namespace lapwire::list {

// Paints the server list's cells: the row's background and selection by the view's style, the
// lock picture centred, and the text as plain text, cut with "…" where the cell is too narrow.
// The laid-out texts are kept between paints, so a filter pass repaints without laying out every
// visible cell again. A cut-off name or track shows in full as a tool tip. A server where friends
// drive has a dot in the mark colour before its name, as large as the lock, and the name cell's
// tool tip names them; every name cell keeps the dot's place, so that the names line up.
class ServerRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    ServerRowDelegate(const QColor& text_color, QObject* parent = nullptr);

    // The picture drawn in a protected server's lock cell; without one the cell shows the
    // model's text there (a red circle symbol).
    void set_lock_image(const std::optional<QPixmap>& image);
    // The colour of the friends' dot; on a selected row it takes the text colour.
    void set_mark_color(const QColor& color) { mark_color_ = color; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A name or track cut off by its column shows the whole text as a tool tip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    // The cell's room for text, as paint() lays it out: in a name cell, after the friends' dot's
    // place (`after_mark`).
    static QRect text_area(const QStyleOptionViewItem& option, bool after_mark);
    // Whether the cell is a name cell of a server where friends drive.
    static bool has_mark(const QModelIndex& index);
    // The friends' dot's diameter: the lock's size.
    static int mark_size(const QStyleOptionViewItem& option);
    const QStaticText& laid_out(const QString& text, const QFont& font, int width) const;

    QColor text_color_;
    QColor mark_color_;
    QIcon lock_icon_;
    struct Key final {
        QString text;
        int width = 0;
        bool operator==(const Key& other) const { return width == other.width && text == other.text; }
    };
    friend size_t qHash(const Key& key, size_t seed) { return qHashMulti(seed, key.text, key.width); }
    mutable QHash<Key, QStaticText> cache_;
};

}  // namespace lapwire::list
