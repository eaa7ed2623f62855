/*
 * Shows the Connection member's communication statistics and runs a communication test against it.
 * The list of counts, response times and histogram shares one grid cell with PanelUnavailable,
 * which is raised over the list whenever Connection is null. Start enables Timer. Each tick runs
 * TestStep, which sends one random request, redraws the statistics and picks a new random
 * interval. A connection-changed message clears Connection once the core no longer holds it, which
 * stops the test and shows the panel.
 */
#include "screens/Tf_ResponseTime.h"

#include "screens/Tf_SettingsRows.h"

#include "app/AppCore.h"
#include "driver/CMC_Quor.h"
#include "ui/EventBoundary.h"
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

// A bold caption that opens a group of figure rows.
QLabel* GroupHeader(QWidget* parent, const char* name, std::string_view text)
{
    auto* header = new QLabel(parent);
    header->setObjectName(name);
    header->setContentsMargins(10, 8, 10, 4);
    QFont font = header->font();
    font.setBold(true);
    header->setFont(font);
    ui::SetText(header, text);
    return header;
}

// A figure row: its caption and, on the right, the figure in the label "detail".
QFrame* FigureRow(QWidget* parent, const char* name, std::string_view caption)
{
    // Each figure row holds one label named "detail", which SetDetail finds by that name.
    auto* detail = new QLabel(QStringLiteral("-"));
    detail->setObjectName("detail");
    detail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFrame* row = screens::MakeRow(parent, name, "caption", caption, detail);
    row->setMinimumHeight(40);
    return row;
}

void SetDetail(QFrame* row, int64_t value)
{
    row->findChild<QLabel*>("detail")->setText(QString::number(value));
}

} // namespace

// random_ is seeded from std::random_device, so each run picks a different sequence of requests
// and intervals.
Tf_ResponseTime::Tf_ResponseTime(QWidget* parent) : ui::Form(parent), random_(std::random_device{}())
{
    setObjectName("f_ResponseTime");
    SetCaption("Response Time");
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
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
    ListBox1 = new QWidget(content);
    ListBox1->setObjectName("ListBox1");
    auto* list = new QVBoxLayout(ListBox1);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(1);
    list->addWidget(GroupHeader(ListBox1, "ListBoxGroupHeader1", "Count"));
    list->addWidget(LsiCmdCount = FigureRow(ListBox1, "LsiCmdCount", "All"));
    list->addWidget(LsiCmdFailed = FigureRow(ListBox1, "LsiCmdFailed", "Failed"));
    list->addWidget(LsiCmdResent = FigureRow(ListBox1, "LsiCmdResent", "Resent"));
    list->addWidget(LsiCmdResentSucceed = FigureRow(ListBox1, "LsiCmdResentSucceed", "Resent and Successful"));
    list->addWidget(GroupHeader(ListBox1, "ListBoxGroupHeader2", "Response Time (ms)"));
    list->addWidget(LsiLastResp = FigureRow(ListBox1, "LsiLastResp", "Most Recent"));
    list->addWidget(LsiAvgResp = FigureRow(ListBox1, "LsiAvgResp", "Average"));
    list->addWidget(LsiMaxResp = FigureRow(ListBox1, "LsiMaxResp", "Maximum"));
    list->addWidget(LsiMaxSuccessfulResp = FigureRow(ListBox1, "LsiMaxSuccessfulResp", "Maximum of Successful"));

    auto* histogramRow = new QFrame(ListBox1);
    histogramRow->setObjectName("LsiHistogram");
    auto* histogramLayout = new QHBoxLayout(histogramRow);
    histogramLayout->setContentsMargins(10, 4, 10, 4);
    auto* grid = new QWidget(histogramRow);
    grid->setObjectName("GridHistogram");
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    // Six captions over six count labels; column i shows the statistics' histogram[i].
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
    histogramLayout->addWidget(grid);
    list->addWidget(histogramRow);
    column->addWidget(ListBox1);
    column->addStretch(1);

    auto* layout1 = new QWidget(content);
    layout1->setObjectName("Layout1");
    auto* testRow = new QHBoxLayout(layout1);
    testRow->setContentsMargins(10, 0, 10, 0);
    Label2 = new QLabel(layout1);
    Label2->setObjectName("Label2");
    ui::SetText(Label2, "Test Communication");
    testRow->addWidget(Label2, 1);
    Spinner = screens::MakeBusyIndicator(layout1, "Spinner");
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

    // Placed in the same grid cell as the content, so when shown and raised it covers the
    // statistics completely.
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
    // This subscription lasts for the page's whole life, so a dropped connection is noticed even
    // while the page is covered.
    connectionSubscription_ = app::MessageBus::Default().Subscribe<QuorConnectionChangedMessage>(
        [this](const QuorConnectionChangedMessage&) { OnConnectionChanged(); });
}

Tf_ResponseTime::~Tf_ResponseTime()
{
    app::MessageBus::Default().Unsubscribe(connectionSubscription_);
}

void Tf_ResponseTime::FormShow()
{
    const bool available = Connection != nullptr;
    // raise keeps the panel above the content it shares the cell with.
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
    // Leaving the page stops the test, and the button goes back to Start.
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
    // Toggles the test. Starting also runs the first step at once instead of waiting for the first
    // interval.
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
    // Failed is requests minus successes, for example 10 requests and 7 successes show 3.
    SetDetail(LsiCmdFailed, int64_t{s.requests} - s.succeeded);
    SetDetail(LsiCmdResent, s.resent);
    SetDetail(LsiCmdResentSucceed, s.resentSucceeded);
    SetDetail(LsiLastResp, s.lastMs);
    // The mean is rounded to the nearest whole ms, with halves away from zero, so 12.5 shows as
    // 13.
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
    // The next tick comes after a random 1 to 99 ms, so requests do not arrive at a fixed rhythm.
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
    // Cleared first, so every later step and button sees no connection.
    Connection = nullptr;
    Timer->SetEnabled(false);
    ShowTestState();
    PanelUnavailable->setVisible(true);
    PanelUnavailable->raise();
    BtnClear->setVisible(false);
}

Tf_ResponseTime* GetResponseTimeForm()
{
    // Created on first call; later calls return the same page.
    static Tf_ResponseTime* form = new Tf_ResponseTime();
    return form;
}
