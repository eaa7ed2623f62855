/*
 * Loads a style sheet from the compiled resources, applies it to the whole application and
 * remembers the style last applied.
 */
#include "ui/StyleSheets.h"

#include "foundation/Exception.h"

#include <QApplication>
#include <QFile>

namespace ui {

namespace {

Style current = Style::Day;

} // namespace

QString StyleSheetText(Style style)
{
    QFile file(style == Style::Night ? ":/styles/night.qss" : ":/styles/day.qss");
    if (!file.open(QIODevice::ReadOnly))
        throw Exception("Style sheet missing: " + file.fileName().toStdString());
    return QString::fromUtf8(file.readAll());
}

void ApplyStyle(Style style)
{
    qApp->setStyleSheet(StyleSheetText(style));
    // Set only after setStyleSheet, so a missing sheet throws and leaves current as it was.
    current = style;
}

Style CurrentStyle()
{
    return current;
}

} // namespace ui
