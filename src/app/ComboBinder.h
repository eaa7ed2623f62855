#pragma once

#include "app/MessageBus.h"
#include "app/TStyleChangedMessage.h"
#include "astro/SkyHelpers.h"
#include "foundation/Exception.h"
#include "foundation/Nullable.h"

#include <QComboBox>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

// SelectedValue with no item selected, or with an item beyond the binder's values (one that
// was added to the combo box directly): the index and the number of values it had.
class ComboNothingSelected : public Exception {
public:
    ComboNothingSelected(const QComboBox* combo, int index, int count);
    int index;
    int count;
};

namespace combo_detail {

// The binders' equality: tracking rates are equal when both the kind and the multiplier are
// (exactly; a NaN multiplier equals nothing); two empty optional rates are equal, an empty
// and a held one never.
inline bool SameValue(int a, int b)
{
    return a == b;
}
inline bool SameValue(const TrackingRate& a, const TrackingRate& b)
{
    return a.kind == b.kind && a.multiplier == b.multiplier;
}
inline bool SameValue(const Nullable<TrackingRate>& a, const Nullable<TrackingRate>& b)
{
    if (!a.HasValue() || !b.HasValue())
        return a.HasValue() == b.HasValue();
    return SameValue(a.Value(), b.Value());
}

// Clears the combo box's items with its Tag at -1, so that the page's change handler ignores
// the change, and leaves the Tag at 0.
void ClearItems(QComboBox* combo);
// Appends an item without selecting anything: the combo box would select its first item.
void AppendItem(QComboBox* combo, const std::string& text);

} // namespace combo_detail

// Ties a combo box of a page to a list of values: item i shows the text of value i. The page
// gives each text itself, or gives a text function that makes the text from the value; a
// binder with a text function makes all its texts again on every TStyleChangedMessage (which
// a language change sends too), so that its items follow the current language.
//
// Construction empties the combo box (with its Tag at -1 meanwhile; the Tag ends at 0). Only
// the binder adds items afterwards. The binder never frees the combo box and leaves its items
// when it goes.
template <class T>
class ComboBinder {
public:
    using TextFunc = std::function<std::string(T)>;

    explicit ComboBinder(QComboBox* combo, TextFunc textFunc = {}) : combo_(combo), textFunc_(std::move(textFunc))
    {
        combo_detail::ClearItems(combo_);
        if (textFunc_)
            subscription_ = MessageBus::Default().Subscribe<TStyleChangedMessage>(
                [this](const TStyleChangedMessage&) { Refill(); });
    }

    ~ComboBinder()
    {
        if (textFunc_)
            MessageBus::Default().Unsubscribe(subscription_);
    }

    ComboBinder(const ComboBinder&) = delete;
    ComboBinder& operator=(const ComboBinder&) = delete;

    // Appends the value with its text; selects nothing.
    void Add(const T& value, const std::string& text)
    {
        values_.push_back(value);
        texts_.push_back(text);
        combo_detail::AppendItem(combo_, text);
    }

    // Appends the value with the text function's text (a binder built with one only). When
    // the text function fails, nothing is added.
    void Add(const T& value)
    {
        if (!textFunc_)
            throw Exception("ComboBinder: Add without a text needs a text function");
        Add(value, textFunc_(value));
    }

    // The value of the selected item. Raises ComboNothingSelected when no item is selected or
    // the selected item has no value; nothing changes then.
    T SelectedValue() const
    {
        const int index = combo_->currentIndex();
        if (index < 0 || index >= Count())
            throw ComboNothingSelected(combo_, index, Count());
        return values_[static_cast<size_t>(index)];
    }

    // The same, with no value when nothing (or an item without a value) is selected.
    std::optional<T> TrySelectedValue() const
    {
        const int index = combo_->currentIndex();
        if (index < 0 || index >= Count())
            return std::nullopt;
        return values_[static_cast<size_t>(index)];
    }

    // The index of the first value equal to value, or -1.
    int IndexOf(const T& value) const
    {
        for (size_t i = 0; i < values_.size(); ++i)
            if (combo_detail::SameValue(values_[i], value))
                return static_cast<int>(i);
        return -1;
    }

    // Makes every text again with the text function; the number of items, the selection and
    // the Tag stay. A failing text function ends the refill at its entry.
    void Refill()
    {
        for (size_t i = 0; i < values_.size(); ++i) {
            texts_[i] = textFunc_(values_[i]);
            combo_->setItemText(static_cast<int>(i), QString::fromStdString(texts_[i]));
        }
    }

    int Count() const { return static_cast<int>(values_.size()); }
    const std::vector<T>& Values() const { return values_; }
    const std::vector<std::string>& Texts() const { return texts_; }
    QComboBox* Combo() const { return combo_; }

private:
    QComboBox* combo_;
    std::vector<T> values_;
    std::vector<std::string> texts_;
    TextFunc textFunc_;
    MessageBus::SubscriptionId subscription_ = 0;
};

} // namespace app
