#pragma once

#include <QString>

class QAbstractButton;
class QButtonGroup;

namespace ui {

// Makes the button one that stays pressed when tapped, and, with a group name, one of the
// buttons of that name on the same page of which exactly one is pressed: pressing one
// releases the others. The group belongs to the page the button lies on.
void JoinButtonGroup(QAbstractButton* button, const QString& groupName);

// The page's group of that name, or null when no button joined one.
QButtonGroup* FindButtonGroup(const QAbstractButton* button, const QString& groupName);

} // namespace ui
