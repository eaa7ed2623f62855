/*
 * Builds a settings row whose highlight frame and tap area sit outside its layout, stacked under
 * and over the texts. The event filter on tbClickable stretches both to the row on every resize.
 * The tap area's pressed, released and left signals then show and hide the highlight.
 */
#include "app/Tfr_Clicker.h"

#include "ui/ClickArea.h"
#include "ui/Texts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace app {

Tfr_Clicker::Tfr_Clicker(QWidget* parent)
    : QFrame(parent), tbClickable(new QFrame(this)), rect(new QFrame(tbClickable)), lbTb(new QLabel(tbClickable)),
      btn(new QToolButton(tbClickable)), lbDetail(new QLabel(tbClickable)), rectClick(new ui::ClickArea(tbClickable))
{
    setObjectName("fr_Clicker");
    setFixedHeight(kHeight);
    resize(kWidth, kHeight);
    auto* frameLayout = new QHBoxLayout(this);
    // The one-pixel bottom margin leaves a strip of this frame visible under the row.
    frameLayout->setContentsMargins(0, 0, 0, 1);
    frameLayout->addWidget(tbClickable);

    tbClickable->setObjectName("tbClickable");
    tbClickable->setAttribute(Qt::WA_StyledBackground);
    rect->setObjectName("rect");
    rect->setAttribute(Qt::WA_StyledBackground);
    rect->hide();

    lbTb->setObjectName("lbTb");
    ui::SetText(lbTb, "Title of item");
    lbDetail->setObjectName("lbDetail");
    ui::SetText(lbDetail, "Detail of item");
    // Disabling the label is what greys the detail text.
    lbDetail->setEnabled(false);
    lbDetail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    btn->setObjectName("btn");
    btn->setText(">");
    btn->setAutoRaise(true);
    btn->setFixedWidth(32);
    btn->setFocusPolicy(Qt::NoFocus);

    auto* row = new QHBoxLayout(tbClickable);
    row->setContentsMargins(10, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(lbTb, 1);
    row->addWidget(lbDetail, 1);
    row->addSpacing(10);
    row->addWidget(btn);

    rectClick->setObjectName("rectClick");
    // The highlight goes beneath the texts and the tap area above everything, so presses on the
    // labels or the arrow button reach rectClick.
    rect->lower();
    rectClick->raise();
    tbClickable->installEventFilter(this);

    connect(rectClick, &ui::ClickArea::pressed, this, &Tfr_Clicker::clickMouseDown);
    connect(rectClick, &ui::ClickArea::released, this, &Tfr_Clicker::clickMouseUp);
    connect(rectClick, &ui::ClickArea::left, this, &Tfr_Clicker::clickMouseLeave);
}

bool Tfr_Clicker::eventFilter(QObject* watched, QEvent* event)
{
    // The highlight and the tap area cover the whole row at every size.
    if (watched == tbClickable && event->type() == QEvent::Resize) {
        rect->setGeometry(tbClickable->rect());
        rectClick->setGeometry(tbClickable->rect());
    }
    // The event is passed on and never consumed, so tbClickable still handles its own resize.
    return QFrame::eventFilter(watched, event);
}

void Tfr_Clicker::clickMouseDown()
{
    rect->show();
}

void Tfr_Clicker::clickMouseUp()
{
    rect->hide();
}

void Tfr_Clicker::clickMouseLeave()
{
    rect->hide();
}

} // namespace app
