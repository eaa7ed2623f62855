/*
 * Keeps exclusive button groups as QButtonGroup children of a page, named "group:" plus the group
 * name. A page is the nearest Form ancestor, or the button's top window when there is none. The
 * first button to join a name creates the group, and later buttons find it by a direct-child
 * lookup.
 */
#include "ui/ButtonGroup.h"

#include "ui/Form.h"

#include <QAbstractButton>
#include <QButtonGroup>

namespace ui {

namespace {

QString GroupObjectName(const QString& groupName)
{
    return "group:" + groupName;
}

// The page the button lies on (its top widget while it is on none), which holds the groups.
QWidget* PageOf(const QAbstractButton* button)
{
    QWidget* page = button->window();
    for (QWidget* parent = button->parentWidget(); parent; parent = parent->parentWidget()) {
        if (qobject_cast<Form*>(parent)) {
            page = parent;
            break;
        }
    }
    return page;
}

} // namespace

QButtonGroup* FindButtonGroup(const QAbstractButton* button, const QString& groupName)
{
    // Direct children only, so a group of the same name on an inner page is not matched.
    return PageOf(button)->findChild<QButtonGroup*>(GroupObjectName(groupName), Qt::FindDirectChildrenOnly);
}

void JoinButtonGroup(QAbstractButton* button, const QString& groupName)
{
    button->setCheckable(true);
    // An empty name leaves the button checkable but in no group.
    if (groupName.isEmpty())
        return;
    QButtonGroup* group = FindButtonGroup(button, groupName);
    if (!group) {
        // Parented to the page, so the group lives and dies with it.
        group = new QButtonGroup(PageOf(button));
        group->setObjectName(GroupObjectName(groupName));
        group->setExclusive(true);
    }
    group->addButton(button);
}

} // namespace ui
