/*
 * Translates base-language texts and shows them on labels, buttons and group boxes, storing each
 * base text on its widget as a dynamic property. SetText has to run before RetranslateTexts can
 * act on a widget, because RetranslateTexts re-shows only widgets that carry that property.
 */
#include "ui/Texts.h"

#include "foundation/Exception.h"
#include "foundation/Translate.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QVariant>
#include <QWidget>

namespace ui {

namespace {

constexpr const char* kBaseTextProperty = "ui_baseText";

// Returns false and changes nothing for a widget of none of the three kinds. RetranslateTexts
// ignores that result, while SetText turns it into an Exception.
bool ShowText(QWidget* widget, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* box = qobject_cast<QGroupBox*>(widget))
        box->setTitle(text);
    else
        return false;
    return true;
}

} // namespace

QString Tr(std::string_view base)
{
    return QString::fromStdString(Translate(base));
}

void SetText(QWidget* widget, std::string_view base)
{
    if (!ShowText(widget, Tr(base)))
        throw Exception("SetText: " + widget->objectName().toStdString() + " shows no text");
    // The property is stored only after the text is shown, so a widget that makes SetText throw
    // keeps no base text.
    widget->setProperty(kBaseTextProperty, QString::fromUtf8(base.data(), static_cast<qsizetype>(base.size())));
}

std::string BaseText(const QWidget* widget)
{
    return widget->property(kBaseTextProperty).toString().toStdString();
}

void RetranslateTexts(QWidget* root)
{
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        const QVariant base = widget->property(kBaseTextProperty);
        if (base.isValid())
            ShowText(widget, Tr(base.toString().toStdString()));
    }
}

} // namespace ui
