#pragma once

#include <QColor>
#include <QListWidget>

namespace ui {

// A list of rows as the pages show them: a row's text with an optional detail text (at the
// right or under the text), group headers that cannot be picked, rows found by a name, and
// check marks that the page shows in an edit mode and sets itself (a tap on a row reaches the
// page as itemClicked; the page decides what it toggles). The style sheets give the detail's
// and the headers' colours (ui--ListBox { qproperty-detailColor: ...; qproperty-headerColor: ...; }).
class ListBox : public QListWidget {
    Q_OBJECT
    Q_PROPERTY(QColor detailColor MEMBER detailColor_ DESIGNABLE true)
    Q_PROPERTY(QColor headerColor MEMBER headerColor_ DESIGNABLE true)
    Q_PROPERTY(QColor headerTextColor MEMBER headerTextColor_ DESIGNABLE true)
public:
    enum class DetailPlace { Right, Bottom };

    explicit ListBox(QWidget* parent = nullptr);

    void SetDetailPlace(DetailPlace place);
    DetailPlace GetDetailPlace() const { return detailPlace_; }
    // The height of every row; 0 lets each row take what its texts need.
    void SetItemHeight(int height);
    int ItemHeight() const { return itemHeight_; }

    // Appends a row; the name finds it again (ItemByName).
    QListWidgetItem* AddItem(const QString& text, const QString& detail = {}, const QString& name = {});
    QListWidgetItem* AddGroupHeader(const QString& text, const QString& name = {});

    QListWidgetItem* ItemByName(const QString& name) const;
    static QString ItemName(const QListWidgetItem* item);
    static void SetDetail(QListWidgetItem* item, const QString& detail);
    static QString Detail(const QListWidgetItem* item);
    static bool IsGroupHeader(const QListWidgetItem* item);

    // Shows or hides a check mark box on every row (not on headers); a row keeps its mark
    // while the boxes are hidden.
    void SetShowCheckboxes(bool show);
    bool ShowCheckboxes() const { return showCheckboxes_; }
    bool IsChecked(const QListWidgetItem* item) const;
    // Fires checkChanged when the mark changes.
    void SetChecked(QListWidgetItem* item, bool checked);

    QColor DetailColor() const { return detailColor_; }
    QColor HeaderColor() const { return headerColor_; }
    QColor HeaderTextColor() const { return headerTextColor_; }

signals:
    void checkChanged(QListWidgetItem* item);

private:
    void ShowMark(QListWidgetItem* item);

    DetailPlace detailPlace_ = DetailPlace::Right;
    int itemHeight_ = 0;
    bool showCheckboxes_ = false;
    QColor detailColor_{0x80, 0x80, 0x80};
    QColor headerColor_{0xe8, 0xe8, 0xe8};
    QColor headerTextColor_{0x50, 0x50, 0x50};
};

} // namespace ui
