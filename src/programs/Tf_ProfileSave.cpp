#include "programs/Tf_ProfileSave.h"

#include "app/FormsMan.h"
#include "ui/EventBoundary.h"
#include "ui/Texts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kHeaderHeight = 48;
constexpr int kRowHeight = 44;

} // namespace

Tf_ProfileSave::Tf_ProfileSave(QWidget* parent)
    : ui::Form(parent), btBack_(new QPushButton), btDone_(new QPushButton), edName_(new QLineEdit)
{
    setObjectName("Tf_ProfileSave");
    SetCaption("Save Profile");
    auto* header = new QFrame;
    header->setObjectName("Header");
    header->setFixedHeight(kHeaderHeight);
    auto* headerLabel = new QLabel;
    headerLabel->setObjectName("HeaderLabel");
    headerLabel->setAlignment(Qt::AlignCenter);
    ui::SetText(headerLabel, "Save Profile");
    btBack_->setObjectName("btBack");
    btBack_->setMinimumSize(80, 40);
    ui::SetText(btBack_, "Cancel");
    btDone_->setObjectName("btDone");
    btDone_->setMinimumSize(80, 40);
    ui::SetText(btDone_, "Done");
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(4, 4, 4, 4);
    headerLayout->addWidget(btBack_);
    headerLayout->addWidget(headerLabel, 1);
    headerLayout->addWidget(btDone_);

    auto* caption = new QLabel;
    caption->setObjectName("lbCalc_t_total");
    ui::SetText(caption, "Profile Name");
    edName_->setObjectName("edName");
    edName_->setMinimumHeight(kRowHeight);
    edName_->setClearButtonEnabled(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 10, 10, 10);
    body->addWidget(caption);
    body->addWidget(edName_);
    layout->addLayout(body);
    layout->addStretch(1);

    ui::Connect(btDone_, &QPushButton::clicked, this, [this] { btDoneClick(); });
    ui::Connect(btBack_, &QPushButton::clicked, this, [this] { btBackClick(); });
    ui::Connect(edName_, &QLineEdit::returnPressed, this, [this] { btDoneClick(); });
    LanguageChanged();
}

void Tf_ProfileSave::LanguageChanged()
{
    edName_->setPlaceholderText(ui::Tr("Profile Name"));
}

void Tf_ProfileSave::Show(const std::string& initialName, std::function<void(const std::string& name)> onDone)
{
    onDone_ = std::move(onDone);
    edName_->setText(QString::fromStdString(initialName));
    app::GetFormsMan().OpenForm(this);
    edName_->setFocus();
}

void Tf_ProfileSave::btDoneClick()
{
    const std::string name = edName_->text().toStdString();
    if (!name.empty() && onDone_)
        onDone_(name);
    Close();
}

void Tf_ProfileSave::btBackClick()
{
    Close();
}

Tf_ProfileSave* GetProfileSaveForm()
{
    static Tf_ProfileSave* form = new Tf_ProfileSave;
    return form;
}
