#include "ui/ListBox.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace ui {

namespace {

constexpr int kNameRole = Qt::UserRole + 1;
constexpr int kDetailRole = Qt::UserRole + 2;
constexpr int kHeaderRole = Qt::UserRole + 3;
constexpr int kCheckedRole = Qt::UserRole + 4;
constexpr int kPadding = 10;

// Draws a row as the platform does, then its detail; draws a header as a band.
class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(ListBox* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRectF area = QRectF(option.rect).adjusted(kPadding, 0, -kPadding, 0);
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
        const QString detail = index.data(kDetailRole).toString();
        const bool bottom = list_->GetDetailPlace() == ListBox::DetailPlace::Bottom && !detail.isEmpty();
        if (bottom)
            row.rect.setHeight(option.rect.height() * 6 / 10);
        QStyledItemDelegate::paint(painter, row, index);
        if (detail.isEmpty())
            return;
        painter->save();
        painter->setPen(list_->DetailColor());
        if (bottom) {
            QFont font = option.font;
            font.setPointSizeF(font.pointSizeF() * 0.85);
            painter->setFont(font);
            const QRectF below(area.left(), option.rect.top() + option.rect.height() * 0.55, area.width(),
                               option.rect.height() * 0.4);
            painter->drawText(below, Qt::AlignLeft | Qt::AlignTop, detail);
        } else {
            painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter, detail);
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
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
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformItemSizes(false);
}

void ListBox::SetDetailPlace(DetailPlace place)
{
    detailPlace_ = place;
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
    item->setFlags(Qt::ItemIsEnabled);
    addItem(item);
    return item;
}

QListWidgetItem* ListBox::ItemByName(const QString& name) const
{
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
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
}

} // namespace ui
