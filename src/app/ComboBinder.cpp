/*
 * Holds the binder's exception and its two helpers for emptying a combo box and appending an item.
 */
#include "app/ComboBinder.h"

#include "ui/Tag.h"

#include <QSignalBlocker>

namespace app {

ComboNothingSelected::ComboNothingSelected(const QComboBox* combo, int index, int count)
    : Exception("Nothing selected in " + combo->objectName().toStdString() + " (index " + std::to_string(index) +
                " of " + std::to_string(count) + " values)"),
      index(index), count(count)
{
}

namespace combo_detail {

void ClearItems(QComboBox* combo)
{
    ui::SetTag(combo, -1);
    combo->clear();
    ui::SetTag(combo, 0);
}

void AppendItem(QComboBox* combo, const std::string& text)
{
    const int selected = combo->currentIndex();
    const QSignalBlocker quiet(combo);
    combo->addItem(QString::fromStdString(text));
    // addItem selects item 0 of an empty box; this puts back the earlier index, e.g. -1, while
    // signals stay blocked.
    combo->setCurrentIndex(selected);
}

} // namespace combo_detail

} // namespace app
