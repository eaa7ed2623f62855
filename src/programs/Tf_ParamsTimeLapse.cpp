/*
 * Lays out and runs the part the time-lapse pages share. The constructor builds the header, the
 * error bar, the scroll column and the status footer. A page then adds its rows in order:
 * AddTimeRows, its own rows, then AddWifiRowAndProfiles, and finally calls ConnectHandlers, which
 * needs the filled rows_ and the profile list. Every change of a linked row, the frame rate or
 * another wired control ends in the page's BuildTask. Profiles pass through LoadProfile and
 * SaveProfile: the frame rate first, then the page's own fields, then the ticked rows' names, so
 * ApplySelects runs only after the boxes hold their values.
 */
#include "programs/Tf_ParamsTimeLapse.h"

#include "app/AppCore.h"
#include "app/FormsMan.h"
#include "app/UIUtil.h"
#include "programs/PageParts.h"
#include "programs/ProfileStore.h"
#include "programs/ProgramLayout.h"
#include "programs/Tf_ProfileSave.h"
#include "programs/Tfr_ProfileList.h"
#include "screens/Tfr_StatusFooter.h"
#include "ui/EventBoundary.h"
#include "ui/NumberBox.h"
#include "ui/Switch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Used when a profile has no Fps, when it stores a rate the combo does not offer, and when no item
// is selected.
constexpr int kDefaultFps = 30;

} // namespace

Tf_ParamsTimeLapse::Tf_ParamsTimeLapse(const char* title, QWidget* parent)
    : Tf_ParamsBase(parent), btAction_(new QPushButton), btBack_(new QPushButton)
{
    SetCaption(title);
    btBack_->setObjectName("btBack");
    btAction_->setObjectName("btAction");
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    QFrame* header = pageparts::MakeHeader(btBack_, "Back", title, btAction_, "Run");
    // The header label is looked up by object name inside the frame MakeHeader built; Qt's
    // findChild gives nullptr when no child has that name.
    headerLabel_ = header->findChild<QLabel*>("HeaderLabel");
    app::AlignBackButton(btBack_);
    page->addWidget(header);
    // The error bar sits between the header and the scroll box, so it stays visible while the rows
    // scroll.
    page->addWidget(ErrorBar());
    const program_layout::ScrollColumn scroll = program_layout::AddScrollBox(page, "vsb");
    vsb_ = scroll.box;
    column_ = scroll.column;
    auto* footer = new Tfr_StatusFooter;
    footer->setObjectName("fr_StatusFooter1");
    page->addWidget(footer);
    // Showing the page refills the profile list; closing it, or covering it with the name dialog,
    // saves the automatic profile.
    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction&) { FormClose(); };
}

Tf_ParamsTimeLapse::~Tf_ParamsTimeLapse() = default;

// Total time starts ticked and the video length box disabled. The frame rate row has no check box
// and is not one of rows_, so it never counts as a ticked value.
void Tf_ParamsTimeLapse::AddTimeRows(bool wholeVideoAndPhotos)
{
    using namespace program_layout;
    cbShootTime_ = MakeCheckBox("cbShootTime");
    cbShootTime_->setChecked(true);
    sbShootTimeHr_ = MakeNumberBox("sbShootTimeHr", 4, 0.0002, 999999, 1);
    cbVideoTime_ = MakeCheckBox("cbVideoTime");
    sbVideoTime_ = MakeNumberBox("sbVideoTime", 2, 1, 999999, 5);
    sbVideoTime_->setEnabled(false);
    cbFps_ = new QComboBox;
    cbFps_->setObjectName("cbFps");
    cbFps_->setFocusPolicy(Qt::NoFocus);
    cbFps_->setMinimumHeight(36);
    cbPictures_ = MakeCheckBox("cbPictures");
    sbPictures_ = MakeNumberBox("sbPictures", 0, 1, 999999, 1);
    AddRow(column_, "tbShootTime", cbShootTime_, "Video Time Span (Hr)", sbShootTimeHr_);
    AddRow(column_, "tbVideoTime", cbVideoTime_, "Video Length (Sec)", sbVideoTime_);
    AddRow(column_, "tbFps", nullptr, "Frame Rate (fps)", cbFps_);
    AddRow(column_, "tbPictures", cbPictures_, "Photos", sbPictures_);

    fpsBinder_ = std::make_unique<app::ComboBinder<int>>(cbFps_);
    // Shown as they stand in every language.
    fpsBinder_->Add(25, "25 (PAL)");
    fpsBinder_->Add(30, "30 (NTSC)");
    // The order of these Add calls fixes the row indexes that ConnectHandlers walks and the order
    // in which SelectsText joins the names. The names are what profiles store, so renaming one
    // stops stored selects from ticking that row.
    rows_.Add({"T_Total", RowUnit::Hours, false}, cbShootTime_, sbShootTimeHr_);
    rows_.Add({"T_Video", RowUnit::Plain, wholeVideoAndPhotos}, cbVideoTime_, sbVideoTime_);
    rows_.Add({"N_Cycles", RowUnit::Plain, wholeVideoAndPhotos}, cbPictures_, sbPictures_);
}

void Tf_ParamsTimeLapse::AddWifiRowAndProfiles(const char* wifiRowName, int spacerHeight)
{
    swWifiOffOnStart_ = new ui::Switch;
    swWifiOffOnStart_->setObjectName("swWifiOffOnStart");
    // WiFi off on Run starts switched on; a loaded profile then sets it from its stored value.
    swWifiOffOnStart_->SetChecked(true);
    program_layout::AddRow(column_, wifiRowName, nullptr, "WiFi Off on Run", swWifiOffOnStart_);
    if (spacerHeight > 0) {
        auto* spacer = new QWidget;
        spacer->setObjectName("Layout1");
        spacer->setFixedHeight(spacerHeight);
        column_->addWidget(spacer);
    }
    profileList_ = new Tfr_ProfileList;
    profileList_->setObjectName("ProfileList");
    // Stretch factor 1 lets the profile list take whatever height the rows above leave.
    column_->addWidget(profileList_, 1);
    profileList_->OnProfileSelected = [this] { LoadProfile(profileList_->SelectedName()); };
}

// Must run after AddTimeRows and AddWifiRowAndProfiles: it dereferences profileList_ and wires
// only the rows already in rows_.
void Tf_ParamsTimeLapse::ConnectHandlers(std::initializer_list<QWidget*> otherControls)
{
    ui::Connect(btBack_, &QPushButton::clicked, this, [this] { Close(); });
    ui::Connect(btAction_, &QPushButton::clicked, this, [this] { DoAction(); });
    ui::Connect(profileList_->SaveButton(), &QPushButton::clicked, this, [this] { ProfileList_btSaveClick(); });
    for (size_t i = 0; i < rows_.Count(); ++i) {
        QCheckBox* check = rows_.Check(i);
        ui::NumberBox* box = rows_.Box(i);
        // A toggled check goes to cbsbChange, but an edited number goes to sbChange, which also
        // ticks that row.
        ui::Connect(check, &QCheckBox::toggled, this, [this, check] { cbsbChange(check); });
        ui::Connect(box, &ui::NumberBox::changed, this, [this, box] { sbChange(box); });
    }
    ui::Connect(cbFps_, &QComboBox::currentIndexChanged, this, [this] { cbsbChange(cbFps_); });
    // Only combo boxes and number boxes get a handler; a control of any other type in the list is
    // passed over without error.
    for (QWidget* control : otherControls) {
        if (auto* combo = qobject_cast<QComboBox*>(control))
            ui::Connect(combo, &QComboBox::currentIndexChanged, this, [this, combo] { cbsbChange(combo); });
        else if (auto* box = qobject_cast<ui::NumberBox*>(control))
            ui::Connect(box, &ui::NumberBox::changed, this, [this, box] { cbsbChange(box); });
    }
}

void Tf_ParamsTimeLapse::OpenPage()
{
    // LoadProfile sets currentProfileName_ to the loaded name; it is cleared straight after, so
    // the name dialog proposes an empty name for the automatic profile.
    LoadProfile(profiles::kAutoProfile);
    currentProfileName_.clear();
    Refresh();
    app::GetFormsMan().OpenForm(this);
}

void Tf_ParamsTimeLapse::LoadProfile(const std::string& name)
{
    std::string selects;
    const profiles::LoadedProfile loaded =
        profiles::LoadProfile(GetProfileKey(), name, [&](profiles::ProfileFields& fields) {
            // Fields are read in the order they were written: frame rate, the page's own fields,
            // then the selects text, which is only kept here.
            SelectFps(fields.GetInt("Fps", kDefaultFps));
            ReadProfileFields(fields);
            selects = fields.GetString("selects", "");
        });
    swWifiOffOnStart_->SetChecked(loaded.wifiOffOnStart);
    currentProfileName_ = loaded.name;
    // Ticks are applied after every box holds its loaded value, and BuildTask then rebuilds the
    // record from the finished state with no error text requested.
    ApplySelects(selects);
    BuildTask(nullptr);
}

void Tf_ParamsTimeLapse::SaveProfile(const std::string& name)
{
    // The name is taken first, so the dialog proposes it next time even when the page is closed
    // straight after.
    currentProfileName_ = name;
    profiles::SaveProfile(GetProfileKey(), name, swWifiOffOnStart_->IsChecked(), [this](profiles::ProfileFields& fields) {
        fields.SetInt("Fps", SelectedFps());
        WriteProfileFields(fields);
        fields.SetString("selects", SelectsText());
    });
}

std::string Tf_ParamsTimeLapse::SelectsText() const
{
    return ::SelectsText(rows_.Entries(), rows_.Ticked());
}

void Tf_ParamsTimeLapse::SelectFps(int fps)
{
    // IndexOf gives a negative index for a rate not offered; for example, a stored 24 selects 30
    // (NTSC).
    int index = fpsBinder_->IndexOf(fps);
    if (index < 0)
        index = fpsBinder_->IndexOf(kDefaultFps);
    // Muted keeps the index change from reaching cbsbChange, so loading a profile does not rebuild
    // the record halfway.
    Muted(cbFps_, [&] { cbFps_->setCurrentIndex(index); });
}

int Tf_ParamsTimeLapse::SelectedFps() const
{
    return fpsBinder_->TrySelectedValue().value_or(kDefaultFps);
}

// The connection is read once, when this is called; the returned check keeps that pointer. With no
// connection the check is empty, and FindUnitsFault treats an empty check as a fit.
FitsTracker Tf_ParamsTimeLapse::ConnectedTrackerFits()
{
    CMC_Quor* connection = GetAppCore().Connection();
    if (connection == nullptr)
        return {};
    return [connection](const TaskParams& record) { return connection->FitsDeviceUnits(record); };
}

QAbstractButton* Tf_ParamsTimeLapse::GetActionButton()
{
    return btAction_;
}

QScrollArea* Tf_ParamsTimeLapse::GetScrollBox()
{
    return vsb_;
}

void Tf_ParamsTimeLapse::cbsbChange(QObject* sender)
{
    // A sender tagged -1 is ignored; any other sender rebuilds the record.
    if (ui::Tag(sender) != -1)
        BuildTask(nullptr);
}

void Tf_ParamsTimeLapse::sbChange(QObject* sender)
{
    if (ui::Tag(sender) == -1)
        return;
    const int index = rows_.IndexOfBox(sender);
    if (index >= 0) {
        QCheckBox* check = rows_.Check(static_cast<size_t>(index));
        // Ticking the row muted avoids a second rebuild through the check's toggled handler;
        // editing a number therefore costs one BuildTask.
        Muted(check, [&] { check->setChecked(true); });
    }
    BuildTask(nullptr);
}

void Tf_ParamsTimeLapse::FormShow()
{
    QCoreApplication::processEvents();
    // The list is filled on each show, so profiles saved or deleted since the last visit appear as
    // they are now.
    profileList_->Fill(GetProfileKey());
}

void Tf_ParamsTimeLapse::FormClose()
{
    // A box being edited gives up the focus and so commits what was typed.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // The close handler also runs when the name dialog covers the page: the name the user
    // loaded or saved last stays the one the dialog proposes.
    const std::string current = currentProfileName_;
    // SaveProfile overwrites currentProfileName_ with the automatic profile's name, hence the copy
    // taken above and restored after.
    SaveProfile(profiles::kAutoProfile);
    currentProfileName_ = current;
}

void Tf_ParamsTimeLapse::ProfileList_btSaveClick()
{
    // The dialog's Done hands the typed name to SaveProfile, which also makes it the current name.
    GetProfileSaveForm()->Show(currentProfileName_, [this](const std::string& name) { SaveProfile(name); });
}
