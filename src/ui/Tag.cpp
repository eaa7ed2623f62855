/*
 * Keeps the tag as a dynamic property on the object; an unset property converts to 0.
 */
#include "ui/Tag.h"

#include <QObject>
#include <QVariant>

namespace ui {

namespace {

constexpr const char* kTagProperty = "ui_tag";

} // namespace

int Tag(const QObject* control)
{
    return control->property(kTagProperty).toInt();
}

void SetTag(QObject* control, int tag)
{
    control->setProperty(kTagProperty, tag);
}

} // namespace ui
