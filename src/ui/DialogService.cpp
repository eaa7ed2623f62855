/*
 * Holds one global dialog service pointer, which the application sets and clears.
 * MessageBoxDialogService opens a self-deleting QMessageBox with open(), so the call returns at
 * once. The callback gets Ok or Cancel when the box finishes.
 */
#include "ui/DialogService.h"

#include "ui/StyleSheets.h"

#include "ui/EventBoundary.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {

DialogService* currentService = nullptr;

QMessageBox::StandardButton ToStandard(DialogButton button)
{
    // Any button other than Cancel maps to OK.
    return button == DialogButton::Cancel ? QMessageBox::Cancel : QMessageBox::Ok;
}

QMessageBox::Icon ToIcon(DialogKind kind)
{
    switch (kind) {
    case DialogKind::Confirmation:
        return QMessageBox::Question;
    case DialogKind::Error:
        return QMessageBox::Critical;
    case DialogKind::Information:
        break;
    }
    // Information and any value outside the enum both end here.
    return QMessageBox::Information;
}

} // namespace

DialogService* GetDialogService()
{
    return currentService;
}

void SetDialogService(DialogService* service)
{
    currentService = service;
}

void MessageBoxDialogService::MessageDialogAsync(const DialogRequest& request, DialogCallback onClose)
{
    // The platform's icons are bright: the night style shows the text alone.
    const QMessageBox::Icon icon = CurrentStyle() == Style::Night ? QMessageBox::NoIcon : ToIcon(request.kind);
    auto* box = new QMessageBox(icon, QApplication::applicationDisplayName(), request.message,
                                QMessageBox::NoButton, QApplication::activeWindow());
    // The box deletes itself once closed, so nothing else frees it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName("MessageDialog");
    bool hasCancel = false;
    for (DialogButton button : request.buttons) {
        box->addButton(ToStandard(button));
        hasCancel = hasCancel || button == DialogButton::Cancel;
    }
    box->setDefaultButton(ToStandard(request.defaultButton));
    // Escape and the window's close button answer as Cancel does, or as OK when there is
    // no Cancel.
    box->setEscapeButton(box->button(hasCancel ? QMessageBox::Cancel : QMessageBox::Ok));
    QObject::connect(box, &QMessageBox::finished, box, [box, onClose = std::move(onClose)] {
        // The answer is Cancel only when a Cancel button exists and was the one clicked; Escape
        // counts as that click, and every other close reports Ok.
        const bool cancelled = box->clickedButton() == box->button(QMessageBox::Cancel)
                               && box->button(QMessageBox::Cancel) != nullptr;
        if (onClose)
            RunHandler([&] { onClose(cancelled ? ModalResult::Cancel : ModalResult::Ok); });
    });
    box->open();
}

} // namespace ui
