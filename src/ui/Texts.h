#pragma once

#include <QString>

#include <string>
#include <string_view>

class QWidget;

namespace ui {

// The translation of a base-language text, as a page shows it.
QString Tr(std::string_view base);

// Shows the translation of a base text on a label, a button or a group box and keeps the
// base text with the widget, so that a language change can show it again in the new language.
// Raises Exception for any other kind of widget.
void SetText(QWidget* widget, std::string_view base);

// The base text that SetText gave the widget; empty when it has none.
std::string BaseText(const QWidget* widget);

// Shows again, in the current language, every base text given with SetText to root and to
// the widgets under it.
void RetranslateTexts(QWidget* root);

} // namespace ui
