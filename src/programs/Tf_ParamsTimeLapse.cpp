#include "programs/Tf_ParamsTimeLapse.h"

#include "app/AppCore.h"
#include "app/FormsMan.h"
#include "programs/ProfileStore.h"
#include "programs/ProgramLayout.h"
#include "programs/Tf_ProfileSave.h"
#include "programs/Tfr_ProfileList.h"
#include "ui/EventBoundary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// The frame rates offered, in the combo's order; their texts stand as they are in every language.
constexpr std::array<int, 2> kFpsValues{25, 30};
constexpr std::array<const char*, 2> kFpsTexts{"25 (PAL)", "30 (NTSC)"};
constexpr int kDefaultFps = 30;

} // namespace

Tf_ParamsTimeLapse::Tf_ParamsTimeLapse(const char* title, QWidget* parent) : Tf_ParamsBase(parent)
{
    SetCaption(title);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    const program_layout::Header header = program_layout::AddHeader(page, title);
    btBack_ = header.back;
    headerLabel_ = header.title;
    btAction_ = header.action;
    page->addWidget(ErrorBar());
    const program_layout::ScrollColumn scroll = program_layout::AddScrollBox(page, "vsb");
    vsb_ = scroll.box;
    column_ = scroll.column;
    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction&) { FormClose(); };
}

Tf_ParamsTimeLapse::~Tf_ParamsTimeLapse() = default;

void Tf_ParamsTimeLapse::AddFpsRow()
{
    cbFps_ = new QComboBox;
    cbFps_->setObjectName("cbFps");
    cbFps_->setFocusPolicy(Qt::NoFocus);
    cbFps_->setMinimumHeight(36);
    for (const char* text : kFpsTexts)
        cbFps_->addItem(text);
    cbFps_->setCurrentIndex(-1);
    program_layout::AddRow(column_, "tbFps", nullptr, "Frame Rate (fps)", cbFps_);
}

void Tf_ParamsTimeLapse::AddWifiRowAndProfiles(const char* wifiRowName, int spacerHeight)
{
    swWifiOffOnStart_ = new QCheckBox;
    swWifiOffOnStart_->setObjectName("swWifiOffOnStart");
    swWifiOffOnStart_->setChecked(true);
    program_layout::AddRow(column_, wifiRowName, nullptr, "WiFi Off on Run", swWifiOffOnStart_);
    if (spacerHeight > 0) {
        auto* spacer = new QWidget;
        spacer->setObjectName("Layout1");
        spacer->setFixedHeight(spacerHeight);
        column_->addWidget(spacer);
    }
    profileList_ = new Tfr_ProfileList;
    profileList_->setObjectName("ProfileList");
    column_->addWidget(profileList_, 1);
    profileList_->OnProfileSelected = [this] { LoadProfile(profileList_->SelectedName()); };
}

void Tf_ParamsTimeLapse::ConnectHandlers(std::initializer_list<QWidget*> otherControls)
{
    ui::Connect(btBack_, &QPushButton::clicked, this, [this] { Close(); });
    ui::Connect(btAction_, &QPushButton::clicked, this, [this] { DoAction(); });
    ui::Connect(profileList_->SaveButton(), &QPushButton::clicked, this, [this] { ProfileList_btSaveClick(); });
    for (size_t i = 0; i < rows_.Count(); ++i) {
        QDoubleSpinBox* box = rows_.Box(i);
        ui::Connect(rows_.Check(i), &QCheckBox::toggled, this, [this] { cbsbChange(); });
        ui::Connect(box, &QDoubleSpinBox::valueChanged, this, [this, box] { sbChange(box); });
    }
    ui::Connect(cbFps_, &QComboBox::currentIndexChanged, this, [this] { cbsbChange(); });
    for (QWidget* control : otherControls) {
        if (auto* combo = qobject_cast<QComboBox*>(control))
            ui::Connect(combo, &QComboBox::currentIndexChanged, this, [this] { cbsbChange(); });
        else if (auto* box = qobject_cast<QDoubleSpinBox*>(control))
            ui::Connect(box, &QDoubleSpinBox::valueChanged, this, [this] { cbsbChange(); });
    }
}

void Tf_ParamsTimeLapse::OpenPage()
{
    LoadProfile(profiles::kAutoProfile);
    currentProfileName_.clear();
    Refresh();
    app::GetFormsMan().OpenForm(this);
}

std::string Tf_ParamsTimeLapse::SelectsText() const
{
    return ::SelectsText(rows_.Entries(), rows_.Ticked());
}

void Tf_ParamsTimeLapse::SelectFps(int fps)
{
    const auto* found = std::find(kFpsValues.begin(), kFpsValues.end(), fps);
    if (found == kFpsValues.end())
        found = std::find(kFpsValues.begin(), kFpsValues.end(), kDefaultFps);
    const int index = static_cast<int>(found - kFpsValues.begin());
    Muted(cbFps_, [&] { cbFps_->setCurrentIndex(index); });
}

int Tf_ParamsTimeLapse::SelectedFps() const
{
    const int index = cbFps_->currentIndex();
    return index >= 0 && index < static_cast<int>(kFpsValues.size()) ? kFpsValues[static_cast<size_t>(index)]
                                                                      : kDefaultFps;
}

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

void Tf_ParamsTimeLapse::cbsbChange()
{
    BuildTask(nullptr);
}

void Tf_ParamsTimeLapse::sbChange(QObject* sender)
{
    const int index = rows_.IndexOfBox(sender);
    if (index >= 0) {
        QCheckBox* check = rows_.Check(static_cast<size_t>(index));
        Muted(check, [&] { check->setChecked(true); });
    }
    BuildTask(nullptr);
}

void Tf_ParamsTimeLapse::FormShow()
{
    QCoreApplication::processEvents();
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
    SaveProfile(profiles::kAutoProfile);
    currentProfileName_ = current;
}

void Tf_ParamsTimeLapse::ProfileList_btSaveClick()
{
    GetProfileSaveForm()->Show(currentProfileName_, [this](const std::string& name) { SaveProfile(name); });
}
