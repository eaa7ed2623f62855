/*
 * Builds a frame, first sized kWidth by kHeight, in which a float number box sits inside fixed
 * margins over a backdrop frame, and stretches the backdrop over the whole frame on every resize.
 */
#include "app/Tfr_ErrNumBox.h"

#include "ui/NumberBox.h"

#include <QVBoxLayout>

namespace app {

Tfr_ErrNumBox::Tfr_ErrNumBox(QWidget* parent) : QFrame(parent), rectErr(new QFrame(this)), numbox(new ui::NumberBox(this))
{
    setObjectName("fr_ErrNumBox");
    resize(kWidth, kHeight);
    rectErr->setObjectName("rectErr");
    rectErr->setAttribute(Qt::WA_StyledBackground);
    // Kept beneath the number box, so only the margin band around the box shows the backdrop.
    rectErr->lower();

    numbox->setObjectName("numbox");
    numbox->SetValueType(ui::NumberBox::ValueType::Float);
    numbox->SetMax(999999);
    numbox->SetValue(5);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 8, 5, 8);
    layout->addWidget(numbox);
}

void Tfr_ErrNumBox::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    rectErr->setGeometry(rect());
}

} // namespace app
