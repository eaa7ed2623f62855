#pragma once

// The time-lapse pages against the fake tracker: a fresh page for each opening (a new instance
// stands for a new start of the program), controls found by their names, and what the tracker
// was told.

#include "programs/ProgramPageFixture.h"
#include "programs/SolverRows.h"

#include "ui/NumberBox.h"
#include "ui/Opacity.h"
#include "ui/Switch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// How a linked row looks: ticked, its value, seen (not nearly invisible), and which of its two
// controls the user may change.
struct RowLook {
    bool ticked;
    double value;
    bool seen;
    bool checkEnabled;
    bool boxEnabled;
    // The value as far as the box shows it.
    friend bool operator==(const RowLook& a, const RowLook& b)
    {
        return a.ticked == b.ticked && std::fabs(a.value - b.value) <= 1e-4 && a.seen == b.seen &&
               a.checkEnabled == b.checkEnabled && a.boxEnabled == b.boxEnabled;
    }
};

inline std::ostream& operator<<(std::ostream& out, const RowLook& r)
{
    return out << "{" << r.ticked << ", " << r.value << ", " << r.seen << ", " << r.checkEnabled << ", " << r.boxEnabled
               << "}";
}

template <class Page>
class TimeLapsePageFixture : public ProgramPageFixture {
protected:
    void SetUp() override
    {
        ProgramPageFixture::SetUp();
        SetLocationSaved(true);
    }

    void TearDown() override
    {
        ProgramPageFixture::TearDown();
        page_.reset();
    }

    // A new page, set up by prepare before it opens as the main menu opens it.
    template <class Prepare>
    Page& OpenPage(Prepare&& prepare)
    {
        app::GetFormsMan().CloseForms(static_cast<unsigned>(app::GetFormsMan().Stack().size()));
        page_ = std::make_unique<Page>();
        prepare(*page_);
        page_->Open();
        return *page_;
    }

    // Closes the pages (which saves their automatic profiles) and forgets every setting but the
    // saved location: the next page opens as on a first start.
    void ForgetSettings()
    {
        app::GetFormsMan().CloseForms(static_cast<unsigned>(app::GetFormsMan().Stack().size()));
        std::filesystem::remove(folder_.SettingsPath());
        SetLocationSaved(true);
    }

    // A tracker of that make, connected and held by the core; traffic so far cleared.
    void ConnectTo(const fake::FakeDeviceConfig& device)
    {
        link_ = std::make_unique<FakeLink>(device);
        std::unique_ptr<CMC_Quor> quor = link_->Connect<CMC_Quor>();
        ASSERT_TRUE(quor);
        quor->SetCommandWait([this](int32_t ms) { link_->Tracker().AdvanceTime(ms); });
        GetAppCore().AttachConnection(std::move(quor));
        link_->Tracker().ClearRequests();
    }

    // Whether anything was written into the tracker's memory since the traffic was cleared.
    bool AnythingWritten() const
    {
        for (const MemoryOp& op : Ops())
            if (op.kind == 'w')
                return true;
        return false;
    }

    template <typename T>
    T* Find(const char* name) const
    {
        T* control = page_->template findChild<T*>(name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    ui::NumberBox* Box(const char* name) const { return Find<ui::NumberBox>(name); }
    QCheckBox* Check(const char* name) const { return Find<QCheckBox>(name); }
    ui::Switch* Switch(const char* name) const { return Find<ui::Switch>(name); }
    QComboBox* Combo(const char* name) const { return Find<QComboBox>(name); }
    QPushButton* Action() const { return Find<QPushButton>("btAction"); }
    std::string ActionText() const { return Action()->text().toStdString(); }
    std::string ErrorText() const { return page_->ErrorLabel()->text().toStdString(); }

    // Types a value into a box as the user does: the change is taken when the typing ends (and
    // only a new value is a change).
    void Type(const char* name, double value) const
    {
        ui::NumberBox* box = Box(name);
        box->setText(QString::number(value));
        box->Commit();
    }
    // Ticks a row and types its value.
    void Fix(const char* check, const char* box, double value) const
    {
        Check(check)->setChecked(true);
        Type(box, value);
    }

    RowLook Look(const char* check, const char* box) const
    {
        ui::NumberBox* b = Box(box);
        return {Check(check)->isChecked(), b->Value(), ui::Opacity(b) == 1.0, Check(check)->isEnabled(), b->isEnabled()};
    }

    std::unique_ptr<Page> page_;
};

