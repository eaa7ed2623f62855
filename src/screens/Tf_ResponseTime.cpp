#include "screens/Tf_ResponseTime.h"

#include "screens/Tf_SettingsRows.h"

#include "app/AppCore.h"
#include "driver/CMC_Quor.h"
#include "ui/AniIndicator.h"
#include "ui/EventBoundary.h"
#include "ui/ListBox.h"
#include "ui/Texts.h"
#include "ui/Timer.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The list's rows in order: their names and base texts; a header has no figure.
struct RowText {
    const char* name;
    const char* text;
    bool header;
};
constexpr RowText kRows[] = {
    {"ListBoxGroupHeader1", "Count", true},
    {"LsiCmdCount", "All", false},
    {"LsiCmdFailed", "Failed", false},
    {"LsiCmdResent", "Resent", false},
    {"LsiCmdResentSucceed", "Resent and Successful", false},
    {"ListBoxGroupHeader2", "Response Time (ms)", true},
    {"LsiLastResp", "Most Recent", false},
    {"LsiAvgResp", "Average", false},
    {"LsiMaxResp", "Maximum", false},
    {"LsiMaxSuccessfulResp", "Maximum of Successful", false},
};

void SetDetail(QListWidgetItem* row, int64_t value)
{
    ui::ListBox::SetDetail(row, QString::number(value));
}

} // namespace

Tf_ResponseTime::Tf_ResponseTime(QWidget* parent) : ui::Form(parent), random_(std::random_device{}())
{
    setObjectName("f_ResponseTime");
    SetCaption("Response Time");
    QVBoxLayout* page = screens::MakeColumn(this);
    page->setSpacing(0);

    TbTool = screens::MakeToolBar(this, "TbTool", BtnBack, "BtnBack", "Back", LbTitle, "LbTitle", "Response Time");
    BtnClear = screens::AddToolBarButton(TbTool, "BtnClear", "Clear All");
    page->addWidget(TbTool);

    LayRoot = new QWidget(this);
    LayRoot->setObjectName("LayRoot");
    page->addWidget(LayRoot, 1);
    auto* root = new QGridLayout(LayRoot);
    root->setContentsMargins(0, 0, 0, 0);

    auto* content = new QWidget(LayRoot);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 10);
    column->setSpacing(1);
    ListBox1 = new ui::ListBox(content);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setSelectionMode(QAbstractItemView::NoSelection);
    ListBox1->SetItemHeight(40);
    for (const RowText& row : kRows) {
        if (row.header)
            ListBox1->AddGroupHeader(ui::Tr(row.text), row.name);
        else
            ListBox1->AddItem(ui::Tr(row.text), QStringLiteral("-"), row.name);
    }
    LsiCmdCount = ListBox1->ItemByName("LsiCmdCount");
    LsiCmdFailed = ListBox1->ItemByName("LsiCmdFailed");
    LsiCmdResent = ListBox1->ItemByName("LsiCmdResent");
    LsiCmdResentSucceed = ListBox1->ItemByName("LsiCmdResentSucceed");
    LsiLastResp = ListBox1->ItemByName("LsiLastResp");
    LsiAvgResp = ListBox1->ItemByName("LsiAvgResp");
    LsiMaxResp = ListBox1->ItemByName("LsiMaxResp");
    LsiMaxSuccessfulResp = ListBox1->ItemByName("LsiMaxSuccessfulResp");

    auto* grid = new QWidget(ListBox1);
    grid->setObjectName("GridHistogram");
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(10, 2, 10, 2);
    static const char* const kBinCaptions[] = {"<50", "<100", "<150", "<200", "<250", "<Inf"};
    for (int i = 0; i < 6; ++i) {
        auto* caption = new QLabel(QString::fromLatin1(kBinCaptions[i]), grid);
        caption->setObjectName(QStringLiteral("LabH%1").arg(i));
        caption->setAlignment(Qt::AlignCenter);
        cells->addWidget(caption, 0, i);
        LbH[i] = new QLabel(QStringLiteral("-"), grid);
        LbH[i]->setObjectName(QStringLiteral("LbH%1").arg(i));
        LbH[i]->setAlignment(Qt::AlignCenter);
        LbH[i]->setEnabled(false); // greyed, as the counts are read, not edited
        cells->addWidget(LbH[i], 1, i);
        cells->setColumnStretch(i, 1);
    }
    QListWidgetItem* histogram = ListBox1->AddItem({}, {}, "LsiHistogram");
    histogram->setSizeHint(QSize(0, 56));
    ListBox1->setItemWidget(histogram, grid);
    column->addWidget(ListBox1, 1);

    auto* layout1 = new QWidget(content);
    layout1->setObjectName("Layout1");
    auto* testRow = new QHBoxLayout(layout1);
    testRow->setContentsMargins(10, 0, 10, 0);
    Label2 = new QLabel(layout1);
    Label2->setObjectName("Label2");
    ui::SetText(Label2, "Test Communication");
    testRow->addWidget(Label2, 1);
    Spinner = new ui::AniIndicator(layout1);
    Spinner->setObjectName("Spinner");
    testRow->addWidget(Spinner);
    column->addWidget(layout1);

    BtnStartStop = new QPushButton(content);
    BtnStartStop->setObjectName("BtnStartStop");
    BtnStartStop->setMinimumHeight(screens::kRowHeight);
    ui::SetText(BtnStartStop, "Start");
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(10, 6, 10, 0);
    buttonRow->addWidget(BtnStartStop);
    column->addLayout(buttonRow);
    root->addWidget(content, 0, 0);

    PanelUnavailable = new QFrame(LayRoot);
    PanelUnavailable->setObjectName("PanelUnavailable");
    PanelUnavailable->setAutoFillBackground(true);
    PanelUnavailable->setAttribute(Qt::WA_StyledBackground);
    auto* panel = new QVBoxLayout(PanelUnavailable);
    auto* label1 = new QLabel(PanelUnavailable);
    label1->setObjectName("Label1");
    label1->setAlignment(Qt::AlignCenter);
    label1->setWordWrap(true);
    ui::SetText(label1, "Statistics Unavailable");
    panel->addWidget(label1);
    PanelUnavailable->hide();
    root->addWidget(PanelUnavailable, 0, 0);

    Timer = new ui::Timer(this);
    Timer->OnTimer = [this] { TimerTimer(); };

    ui::Connect(BtnBack, &QToolButton::clicked, this, [this] { BtnBackClick(); });
    ui::Connect(BtnClear, &QToolButton::clicked, this, [this] { BtnClearClick(); });
    ui::Connect(BtnStartStop, &QPushButton::clicked, this, [this] { BtnStartStopClick(); });
    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction& action) { FormClose(action); };
    connectionSubscription_ = app::MessageBus::Default().Subscribe<QuorConnectionChangedMessage>(
        [this](const QuorConnectionChangedMessage&) { OnConnectionChanged(); });
}

Tf_ResponseTime::~Tf_ResponseTime()
{
    app::MessageBus::Default().Unsubscribe(connectionSubscription_);
}

void Tf_ResponseTime::LanguageChanged()
{
    ShowRowTexts();
}

void Tf_ResponseTime::ShowRowTexts()
{
    for (const RowText& row : kRows)
        ListBox1->ItemByName(row.name)->setText(ui::Tr(row.text));
}

void Tf_ResponseTime::FormShow()
{
    const bool available = Connection != nullptr;
    PanelUnavailable->setVisible(!available);
    PanelUnavailable->raise();
    BtnClear->setVisible(available);
    if (!available)
        return;
    ShowTestState();
    ShowStatistics();
}

void Tf_ResponseTime::FormClose(ui::CloseAction&)
{
    Timer->SetEnabled(false);
    ShowTestState();
}

void Tf_ResponseTime::BtnBackClick()
{
    Close();
}

void Tf_ResponseTime::BtnStartStopClick()
{
    if (!Connection)
        return;
    Timer->SetEnabled(!Timer->Enabled());
    ShowTestState();
    if (Timer->Enabled())
        TestStep();
}

void Tf_ResponseTime::TimerTimer()
{
    TestStep();
}

void Tf_ResponseTime::BtnClearClick()
{
    if (!Connection)
        return;
    Connection->ResetStatistics();
    ShowStatistics();
}

void Tf_ResponseTime::ShowStatistics()
{
    if (!Connection)
        return;
    const CUART::Statistics s = Connection->GetStatistics();
    SetDetail(LsiCmdCount, s.requests);
    SetDetail(LsiCmdFailed, int64_t{s.requests} - s.succeeded);
    SetDetail(LsiCmdResent, s.resent);
    SetDetail(LsiCmdResentSucceed, s.resentSucceeded);
    SetDetail(LsiLastResp, s.lastMs);
    SetDetail(LsiAvgResp, std::llround(s.meanMs));
    SetDetail(LsiMaxResp, s.maxMs);
    SetDetail(LsiMaxSuccessfulResp, s.maxSucceededMs);
    for (size_t i = 0; i < LbH.size(); ++i)
        LbH[i]->setText(QString::number(s.histogram[i]));
}

void Tf_ResponseTime::TestStep()
{
    if (!Connection)
        return;
    // Either request is one exchange; its result only counts in the statistics.
    if (std::uniform_int_distribution<int>(0, 1)(random_) == 1)
        Connection->McReadPosition(0);
    else
        Connection->McReadStatus(0);
    ShowStatistics();
    Timer->SetInterval(static_cast<uint32_t>(std::uniform_int_distribution<int>(1, 99)(random_)));
}

void Tf_ResponseTime::ShowTestState()
{
    ui::SetText(BtnStartStop, Timer->Enabled() ? "Stop" : "Start");
    Spinner->setVisible(Timer->Enabled());
}

void Tf_ResponseTime::OnConnectionChanged()
{
    // Only the connection the core still holds may be used; any other is being destroyed.
    if (!Connection || Connection == GetAppCore().Connection())
        return;
    Connection = nullptr;
    Timer->SetEnabled(false);
    ShowTestState();
    PanelUnavailable->setVisible(true);
    PanelUnavailable->raise();
    BtnClear->setVisible(false);
}

Tf_ResponseTime* GetResponseTimeForm()
{
    static Tf_ResponseTime* form = new Tf_ResponseTime();
    return form;
}
