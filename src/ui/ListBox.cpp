/*
 * Keeps each row's name, detail, header flag and own check mark in custom item roles, and a
 * delegate reads these roles to paint the rows. ShowMark copies the check mark into Qt's check
 * state. This lets the style draw the box, while a tap on the box does not toggle it. Changes to
 * the detail place or the row height lay the rows out again, so the delegate's size hints are used
 * afresh.
 */
#include "ui/ListBox.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace ui {

namespace {

// These roles sit above Qt::UserRole. kCheckedRole is the row's real mark. Qt's CheckStateRole
// only mirrors it for drawing.
constexpr int kNameRole = Qt::UserRole + 1;
constexpr int kDetailRole = Qt::UserRole + 2;
constexpr int kHeaderRole = Qt::UserRole + 3;
constexpr int kCheckedRole = Qt::UserRole + 4;
// This is the horizontal inset, in pixels, on both sides of header text, row text and a right-hand
// detail.
constexpr int kPadding = 10;

// Draws a row's fill, separator and check box as the style does, then writes its text and
// detail itself, so that every row's text starts where the headers' does, whatever inset the
// style gives; draws a header as a band.
class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(ListBox* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRectF area = QRectF(option.rect).adjusted(kPadding, 0, -kPadding, 0);
        // A header is drawn by hand as a bold band with no style control, so it shows no selection
        // fill or check box.
        if (index.data(kHeaderRole).toBool()) {
            painter->fillRect(option.rect, list_->HeaderColor());
            QFont font = option.font;
            font.setBold(true);
            painter->setFont(font);
            painter->setPen(list_->HeaderTextColor());
            painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
            return;
        }
        QStyleOptionViewItem row = option;
        initStyleOption(&row, index);
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        // After a check box, the text starts where the style puts it.
        QRectF textArea = area;
        // Text starts at whichever is further right, the padding or the style's own text position.
        // If the style puts text at x=4, it starts at 10; if a check box pushes it to 30, it stays
        // at 30.
        textArea.setLeft(std::max(area.left(), qreal(style->subElementRect(QStyle::SE_ItemViewItemText, &row, option.widget).left())));
        const QString text = row.text;
        // The text is cleared before the style draws the fill, the separator and the check box, so
        // the text is drawn only once, below.
        row.text.clear();
        // The fill and the separator span the whole row, a detail below the text included.
        style->drawControl(QStyle::CE_ItemViewItem, &row, painter, option.widget);

        const QString detail = index.data(kDetailRole).toString();
        // Bottom placement applies only when the row has a detail. A row without one keeps its
        // text centred over the full height.
        const bool bottom = list_->GetDetailPlace() == ListBox::DetailPlace::Bottom && !detail.isEmpty();
        if (bottom)
            textArea.setHeight(option.rect.height() * 6 / 10);
        // The colour group follows the row's state, the same way the style picks its own colours.
        const QPalette::ColorGroup group = !(row.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (row.state & QStyle::State_Active) ? QPalette::Active
                                                                                 : QPalette::Inactive;
        const bool selected = row.state & QStyle::State_Selected;
        const QColor selectedText = row.palette.color(group, QPalette::HighlightedText);
        painter->save();
        painter->setFont(row.font);
        painter->setPen(selected ? selectedText : row.palette.color(group, QPalette::Text));
        // Text too wide for the area is cut with an ellipsis at the right.
        painter->drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                          row.fontMetrics.elidedText(text, Qt::ElideRight, int(textArea.width())));
        painter->restore();
        if (detail.isEmpty())
            return;
        painter->save();
        // On the selection's fill the detail takes the selection's text colour, to be read.
        painter->setPen(selected ? selectedText : list_->DetailColor());
        if (bottom) {
            QFont font = option.font;
            font.setPointSizeF(font.pointSizeF() * 0.85);
            painter->setFont(font);
            // The detail box starts at 55% of the row height and is 40% of it: in a 40-pixel row
            // it starts 22 pixels down and is 16 pixels tall.
            const QRectF below(textArea.left(), option.rect.top() + option.rect.height() * 0.55, textArea.width(),
                               option.rect.height() * 0.4);
            painter->drawText(below, Qt::AlignLeft | Qt::AlignTop, detail);
        } else {
            // A right-hand detail shares the text's line and the full padded area.
            painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter, detail);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // A fixed row height wins. Otherwise a row with a detail below gets twice the style's
        // height. AddItem stores no detail role for an empty detail, so such rows keep the single
        // height.
        if (list_->ItemHeight() > 0)
            size.setHeight(list_->ItemHeight());
        else if (list_->GetDetailPlace() == ListBox::DetailPlace::Bottom && !index.data(kDetailRole).isNull())
            size.setHeight(size.height() * 2);
        return size;
    }

private:
    ListBox* list_;
};

} // namespace

ListBox::ListBox(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new RowDelegate(this));
    // Rows can differ in height, for example rows with a detail below, so sizes are not uniform
    // and scrolling is per pixel.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformItemSizes(false);
}

void ListBox::SetDetailPlace(DetailPlace place)
{
    detailPlace_ = place;
    // Laying the rows out again makes the view ask the delegate for new size hints.
    doItemsLayout();
}

void ListBox::SetItemHeight(int height)
{
    itemHeight_ = height;
    doItemsLayout();
}

QListWidgetItem* ListBox::AddItem(const QString& text, const QString& detail, const QString& name)
{
    auto* item = new QListWidgetItem(text);
    item->setData(kNameRole, name);
    if (!detail.isEmpty())
        item->setData(kDetailRole, detail);
    // Every new row starts unchecked. ShowMark then shows or hides its box according to the
    // current mode.
    item->setData(kCheckedRole, false);
    addItem(item);
    ShowMark(item);
    return item;
}

QListWidgetItem* ListBox::AddGroupHeader(const QString& text, const QString& name)
{
    auto* item = new QListWidgetItem(text);
    item->setData(kNameRole, name);
    item->setData(kHeaderRole, true);
    // Headers are only enabled, not selectable, so they cannot be picked.
    item->setFlags(Qt::ItemIsEnabled);
    addItem(item);
    return item;
}

QListWidgetItem* ListBox::ItemByName(const QString& name) const
{
    // The scan is linear and returns the first match. An empty name matches the first row added
    // without a name.
    for (int row = 0; row < count(); ++row)
        if (item(row)->data(kNameRole).toString() == name)
            return item(row);
    return nullptr;
}

QString ListBox::ItemName(const QListWidgetItem* item)
{
    return item->data(kNameRole).toString();
}

void ListBox::SetDetail(QListWidgetItem* item, const QString& detail)
{
    item->setData(kDetailRole, detail);
}

QString ListBox::Detail(const QListWidgetItem* item)
{
    return item->data(kDetailRole).toString();
}

bool ListBox::IsGroupHeader(const QListWidgetItem* item)
{
    return item->data(kHeaderRole).toBool();
}

void ListBox::SetShowCheckboxes(bool show)
{
    showCheckboxes_ = show;
    for (int row = 0; row < count(); ++row)
        ShowMark(item(row));
}

bool ListBox::IsChecked(const QListWidgetItem* item) const
{
    return item->data(kCheckedRole).toBool();
}

void ListBox::SetChecked(QListWidgetItem* item, bool checked)
{
    // Headers never take a mark. Setting the value a row already has changes nothing and sends no
    // signal.
    if (IsGroupHeader(item) || IsChecked(item) == checked)
        return;
    item->setData(kCheckedRole, checked);
    ShowMark(item);
    emit checkChanged(item);
}

void ListBox::ShowMark(QListWidgetItem* item)
{
    if (IsGroupHeader(item))
        return;
    // The box is drawn but not the user's to tick: a tap reaches the page, which sets it.
    if (showCheckboxes_)
        item->setData(Qt::CheckStateRole, IsChecked(item) ? Qt::Checked : Qt::Unchecked);
    else
        item->setData(Qt::CheckStateRole, QVariant());
    // Removing the user-checkable flag leaves the drawn box inert. An empty CheckStateRole hides
    // the box, while kCheckedRole keeps the mark.
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
}

} // namespace ui
