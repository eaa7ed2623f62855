/*
 * Builds the single name dialog: a header with Cancel and Done over one captioned line edit. Show
 * stores the page's callback and proposes a name. Done, or Return in the field, passes a non-empty
 * name to that callback and closes; Cancel only closes.
 */
#include "programs/Tf_ProfileSave.h"

#include "app/FormsMan.h"
#include "programs/PageParts.h"
#include "ui/EventBoundary.h"
#include "ui/Texts.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kRowHeight = 44;

} // namespace

Tf_ProfileSave::Tf_ProfileSave(QWidget* parent)
    : ui::Form(parent), btBack_(new QPushButton), btDone_(new QPushButton), edName_(new QLineEdit)
{
    setObjectName("f_ProfileSave");
    SetCaption("Save Profile");
    btBack_->setObjectName("btBack");
    btDone_->setObjectName("btDone");
    QFrame* header = pageparts::MakeHeader(btBack_, "Cancel", "Save Profile", btDone_, "Done");
    QLabel* caption = pageparts::MakeCaption("lbCalc_t_total", "Profile Name");
    edName_->setObjectName("edName");
    edName_->setMinimumHeight(kRowHeight);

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
    // Only the placeholder is set here, so it follows the current language each time the language
    // changes.
    edName_->setPlaceholderText(ui::Tr("Profile Name"));
}

void Tf_ProfileSave::Show(const std::string& initialName, std::function<void(const std::string& name)> onDone)
{
    // Only the latest callback is kept, so a Done always saves into the page that opened the
    // dialog last.
    onDone_ = std::move(onDone);
    edName_->setText(QString::fromStdString(initialName));
    app::GetFormsMan().OpenForm(this);
    // Focus is set after OpenForm has put the dialog on screen, so typing goes straight into the
    // name.
    edName_->setFocus();
}

void Tf_ProfileSave::btDoneClick()
{
    const std::string name = edName_->text().toStdString();
    // An empty name closes the dialog without calling the page; a name of spaces only is not empty
    // and is saved as typed.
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
    // Created on the first call and never deleted; every later call returns this same dialog.
    static Tf_ProfileSave* form = new Tf_ProfileSave;
    return form;
}
