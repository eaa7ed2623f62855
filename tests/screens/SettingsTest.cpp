/*
 * Checks the settings page against a fake tracker reached through the fixture's link. Each test
 * seeds the tracker's memory with TrackerHolds or direct pokes, connects or leaves the app
 * unconnected, opens the page through the ui helper, and checks the widgets. It also checks the
 * memory ops the page logged and the toasts, popups and disconnects that follow. TrackerValue and
 * Written read back the tracker's memory and the logged ops, so the assertions cover what reached
 * the device and not only what the widgets show. The serial-port row lists only the nodes the test
 * serves through tty_.
 */
#include "screens/Tf_Settings.h"

#include "DevicePageFixture.h"
#include "ui/FakeTtyClass.h"

#include "app/LangManager.h"
#include "app/Tf_Browser.h"
#include "driver/QuorMemoryMap.h"
#include "foundation/KVStore.h"
#include "link/ConnectorUtil.h"
#include "screens/Tf_ResponseTime.h"
#include "screens/Tf_WifiConfig.h"
#include "ui/Switch.h"
#include "ui/Texts.h"

#include <QComboBox>
#include <QTextBrowser>
#include <QLineEdit>

#include <cstring>

namespace {

using fake::FakeDevice;
namespace addr = fake::addr;

class SettingsTest : public DevicePageTest {
protected:
    void SetUp() override
    {
        DevicePageTest::SetUp();
        // page_ comes from GetSettingsForm, so its port lister is pointed at tty_'s fake class and
        // device folders for each test and reset in TearDown.
        page_->serialPorts = ui::SerialPorts(tty_.ClassFolder(), tty_.DeviceFolder());
    }

    void TearDown() override
    {
        // The default SerialPorts goes back before the base teardown, so the page no longer reads
        // folders of a tty_ that goes with the fixture.
        page_->serialPorts = ui::SerialPorts();
        DevicePageTest::TearDown();
    }

    // The tracker's own settings, in seconds.
    void TrackerHolds(uint32_t wifi, uint32_t led, uint32_t power, bool autoRun)
    {
        // The three time-outs are 4-byte little-endian words, while the auto-run setting is a
        // single byte, 1 or 0.
        link_.Tracker().WithDevice([&](FakeDevice& d) {
            d.Memory().PokeLE(addr::kWifiTimeout, wifi, 4);
            d.Memory().PokeLE(addr::kLedTimeout, led, 4);
            d.Memory().PokeLE(addr::kPowerTimeout, power, 4);
            d.Memory().Poke(quor::kAutoRunTask, autoRun ? 1 : 0);
        });
    }

    uint32_t TrackerValue(uint16_t address)
    {
        // This reads 4 bytes little-endian, so for the one-byte kAutoRunTask the callers mask with
        // 0xFF.
        return link_.Tracker().WithDevice([&](FakeDevice& d) { return d.Memory().PeekLE(address, 4); });
    }

    bool Written(uint16_t address) const
    {
        // Only writes count: a read of the address, or a write elsewhere, among the ops logged
        // since the last ClearRequests leaves the result false.
        for (const MemoryOp& op : Ops())
            if (op.kind == 'w' && op.address == address)
                return true;
        return false;
    }

    // Connects to a fake tracker of its own, of the given model byte.
    void ConnectModel(uint8_t model)
    {
        // A second FakeLink with its own config gives a tracker whose model byte differs from the
        // fixture's. otherLink_ keeps that link alive for as long as the attached connection is
        // used.
        fake::FakeDeviceConfig config;
        config.model = model;
        otherLink_ = std::make_unique<FakeLink>(config);
        std::unique_ptr<CMC_Quor> quor = otherLink_->Connect<CMC_Quor>();
        // ASSERT_TRUE here returns only from this helper, so callers run on after a failed connect
        // unless they check for fatal failures.
        ASSERT_TRUE(quor);
        GetAppCore().AttachConnection(std::move(quor));
    }

    Tf_Settings* page_ = GetSettingsForm();
    FakeTtyClass tty_;
    std::unique_ptr<FakeLink> otherLink_;
};

TEST_F(SettingsTest, ShowsTheTrackersOwnSettingsAndVersion)
{
    // 300 s shows as "5 min" and 900 s as "15 min"; only the WiFi and power lists offer
    // "Disabled".
    TrackerHolds(630, 300, 900, true); // 630 s is 10 whole minutes
    Connect();
    ui.Open(*page_);
    EXPECT_EQ(ui.Text("cbWifiTimeout"), "10 min");
    EXPECT_EQ(ui.Text("cbLedTimeout"), "5 min");
    EXPECT_EQ(ui.Text("cbPowerTimeout"), "15 min");
    EXPECT_TRUE(ui.Checked("SwPowerOnAutoPreviousTask"));
    EXPECT_TRUE(ui.Enabled("cbLedTimeout"));
    EXPECT_EQ(ui.Text("LbMcVersion"), "Model 21 Device Ver. 3.10");
    EXPECT_EQ(ui.Text("LbAppVersion"), "App Ver. " + GetAppCore().VersionText());
    EXPECT_EQ(ui.Items("cbWifiTimeout"),
              (std::vector<std::string>{"Disabled", "3 min", "5 min", "10 min", "30 min"}));
    EXPECT_EQ(ui.Items("cbLedTimeout"), (std::vector<std::string>{"3 min", "5 min", "10 min", "30 min"}));
    EXPECT_EQ(ui.Items("cbPowerTimeout"), (std::vector<std::string>{"Disabled", "15 min", "30 min"}));
}

TEST_F(SettingsTest, ATimeOutOutsideTheListSelectsNothing)
{
    // 120 s and 60 s match no item of their lists, so both boxes select nothing, while 300 s
    // matches "5 min", index 1 of the LED list.
    TrackerHolds(120, 300, 60, false);
    Connect();
    ui.Open(*page_);
    EXPECT_EQ(ui.CurrentIndex("cbWifiTimeout"), -1);
    EXPECT_EQ(ui.CurrentIndex("cbPowerTimeout"), -1);
    EXPECT_EQ(ui.CurrentIndex("cbLedTimeout"), 1);
}

TEST_F(SettingsTest, ATrackerWithoutLightNeitherReadsNorOffersItsLightAndPowerTimeOuts)
{
    ConnectModel(10);
    // Clearing the log leaves only what the page reads on opening for the loop below.
    otherLink_->Tracker().ClearRequests();
    ui.Open(*page_);
    EXPECT_FALSE(ui.Enabled("cbLedTimeout"));
    EXPECT_FALSE(ui.Enabled("cbPowerTimeout"));
    EXPECT_EQ(ui.CurrentIndex("cbLedTimeout"), -1);
    EXPECT_EQ(ui.CurrentIndex("cbPowerTimeout"), -1);
    const std::vector<MemoryOp> ops = MemoryOps(otherLink_->Requests());
    // No read may touch the span from kPowerTimeout up to the end of the 4-byte LED word; writes
    // to it are not counted.
    for (const MemoryOp& op : ops)
        EXPECT_TRUE(op.address < addr::kPowerTimeout || op.address >= addr::kLedTimeout + 4 || op.kind == 'w')
            << op;
    // The model byte 10 shows as "0A", two hex digits.
    EXPECT_EQ(ui.Text("LbMcVersion"), "Model 0A Device Ver. 3.10");
}

TEST_F(SettingsTest, ChosenTimeOutsAndAutoRunReachTheTracker)
{
    // Worked case: picking "30 min" writes 30 × 60 = 1800 s, and "Disabled" writes 0.
    TrackerHolds(300, 300, 900, false);
    Connect();
    ui.Open(*page_);
    struct Case {
        const char* box;
        const char* item;
        uint16_t address;
        uint32_t seconds;
    };
    const Case cases[] = {
        {"cbWifiTimeout", "30 min", addr::kWifiTimeout, 1800},
        {"cbWifiTimeout", "Disabled", addr::kWifiTimeout, 0},
        {"cbLedTimeout", "3 min", addr::kLedTimeout, 180},
        {"cbPowerTimeout", "30 min", addr::kPowerTimeout, 1800},
        {"cbPowerTimeout", "Disabled", addr::kPowerTimeout, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.item);
        // Clearing the log per case makes Written see only the ops caused by that one pick.
        link_.Tracker().ClearRequests();
        ui.Pick(c.box, c.item);
        EXPECT_EQ(TrackerValue(c.address), c.seconds);
        // The LED and power time-outs are committed; the WiFi one is not.
        EXPECT_EQ(Written(quor::kSettingsCommit), c.address != addr::kWifiTimeout);
    }
    // The switch starts off, since TrackerHolds was given false, so the first toggle writes 1 and
    // the second writes 0.
    ui.Toggle("SwPowerOnAutoPreviousTask");
    EXPECT_EQ(TrackerValue(quor::kAutoRunTask) & 0xFF, 1u);
    ui.Toggle("SwPowerOnAutoPreviousTask");
    EXPECT_EQ(TrackerValue(quor::kAutoRunTask) & 0xFF, 0u);
    EXPECT_TRUE(ui.Toast().empty());
}

TEST_F(SettingsTest, WithoutATrackerAChoiceConnectsFirstAndWritesTheRefreshedValue)
{
    TrackerHolds(300, 300, 900, false);
    ui.Open(*page_);
    // Without a connection the pick opens the connect popup, and a cancel leaves the tracker's 300
    // s untouched.
    ui.Pick("cbWifiTimeout", "30 min");
    ASSERT_EQ(popups_.size(), 1u);
    AnswerPopup(app::kConnectCancelled);
    EXPECT_EQ(ui.Text("cbWifiTimeout"), "30 min"); // the choice stays, nothing was written
    EXPECT_EQ(TrackerValue(addr::kWifiTimeout), 300u);

    // After a completed connect the page rereads the row: the tracker's 300 s replaces the "3 min"
    // choice, and that refreshed 300 is what gets written.
    ui.Pick("cbWifiTimeout", "3 min");
    ASSERT_EQ(popups_.size(), 1u);
    AnswerPopup(app::kConnectDone);
    // The connection refreshed the row from the tracker before the write.
    EXPECT_EQ(ui.Text("cbWifiTimeout"), "5 min");
    EXPECT_TRUE(Written(addr::kWifiTimeout));
    EXPECT_EQ(TrackerValue(addr::kWifiTimeout), 300u);
}

TEST_F(SettingsTest, AConnectionLostInItsFirstReadLeavesTheChoiceUnwritten)
{
    ui.Open(*page_);
    ui.Pick("cbPowerTimeout", "30 min");
    ASSERT_EQ(popups_.size(), 1u);
    // The popup connects; the page's read of the tracker fails and drops the connection
    // before the popup hands the choice on.
    link_.Tracker().AddFault(fake::Fault::Refuse("n1", 1));
    // The failed first read shows the toast and drops the connection, so the pending choice is
    // never written.
    AnswerPopup(app::kConnectDone);
    EXPECT_EQ(ui.Toast(), "Cannot get device settings");
    EXPECT_EQ(GetAppCore().Connection(), nullptr);
    EXPECT_FALSE(Written(addr::kPowerTimeout));
}

TEST_F(SettingsTest, AFailedReadOrWriteDisconnectsWithAToast)
{
    TrackerHolds(300, 300, 900, false);
    Connect();
    link_.Tracker().AddFault(fake::Fault::Refuse("n1", 1));
    ui.Open(*page_);
    EXPECT_EQ(ui.Toast(), "Cannot get device settings");
    EXPECT_EQ(GetAppCore().Connection(), nullptr);
    // A failed read leaves the WiFi box with no selection.
    EXPECT_EQ(ui.CurrentIndex("cbWifiTimeout"), -1);

    // Reconnecting, going back and reopening makes the page read the tracker afresh before the
    // write fault is added.
    Connect();
    ui.Click("btBack");
    ui.Open(*page_);
    link_.Tracker().AddFault(fake::Fault::Refuse("N1"));
    ui.Pick("cbWifiTimeout", "30 min");
    EXPECT_EQ(ui.Toast(), "Communication error");
    EXPECT_EQ(GetAppCore().Connection(), nullptr);
    // The failed write disconnects but leaves the picked text in the box.
    EXPECT_EQ(ui.Text("cbWifiTimeout"), "30 min");
}

TEST_F(SettingsTest, WiFiNetworkOpensTheWiFiPageOnTheTrackersRecord)
{
    // A mode of 1 with a station name and password is shown by the WiFi page as station mode with
    // that SSID.
    link_.Tracker().WithDevice([](FakeDevice& d) {
        d.Memory().PokeLE(addr::kWifiMode, 1, 4);
        d.Memory().PokeText(addr::kStaName, "HomeNet", 32);
        d.Memory().PokeText(addr::kStaPassword, "home-secret", 64);
    });
    Connect();
    ui.Open(*page_);
    ui.Click("tbChange");
    Tf_WifiConfig* wifi = GetWifiConfigForm();
    ASSERT_TRUE(IsTop(wifi));
    EXPECT_TRUE(ui.Checked("swSta"));
    EXPECT_EQ(ui.Text("edStaSSID"), "HomeNet");
    ui.Click("btBack");
    EXPECT_TRUE(IsTop(page_));
    // Going back from the WiFi page leaves it holding no record.
    EXPECT_FALSE(wifi->HasRecord());

    // When the read for tbChange fails, the WiFi page is not opened: the settings page stays on
    // top, a toast shows and the connection drops.
    link_.Tracker().AddFault(fake::Fault::Refuse("n1", 1));
    ui.Click("tbChange");
    EXPECT_TRUE(IsTop(page_));
    EXPECT_EQ(ui.Toast(), "Cannot get device settings");
    EXPECT_EQ(GetAppCore().Connection(), nullptr);
}

TEST_F(SettingsTest, TapsOnTheVersionLinesUnlockTheResponseTimeRow)
{
    Connect();
    ui.Open(*page_);
    // VersionClickCount is a static member kept across tests in the process, so a count already at
    // the unlock value would make this test meaningless.
    ASSERT_LT(Tf_Settings::VersionClickCount, Tf_Settings::kVersionTapsToUnlock) << "unlocked by another test";
    EXPECT_FALSE(ui.Visible("tbResponseTime"));
    // Taps stop two short of kVersionTapsToUnlock. The tap on LbMcVersion makes it one short, with
    // the row still hidden, and the tap on LbAppVersion reaches the value and shows the row.
    while (Tf_Settings::VersionClickCount < Tf_Settings::kVersionTapsToUnlock - 2)
        ui.Click("LbAppVersion");
    // The count survives leaving the page and takes taps on either line.
    ui.Click("btBack");
    ui.Open(*page_);
    ui.Click("LbMcVersion");
    EXPECT_FALSE(ui.Visible("tbResponseTime"));
    ui.Click("LbAppVersion");
    EXPECT_TRUE(ui.Visible("tbResponseTime"));

    ui.Click("tbResponseTime");
    Tf_ResponseTime* statistics = GetResponseTimeForm();
    ASSERT_TRUE(IsTop(statistics));
    // The response-time page is handed the app core's current connection.
    EXPECT_EQ(statistics->Connection, GetAppCore().Connection());
    EXPECT_FALSE(ui.Visible("PanelUnavailable"));
}

TEST_F(SettingsTest, TheSerialPortRowListsThisMachinesPorts)
{
    tty_.Served("ttyUSB0");
    tty_.Served("ttyS0");
    // The stored name matches no served node, so turning serial on replaces it with the first
    // listed port.
    ConnectorUtil::Instance().SetSerialName("ttyACM9"); // gone since
    ui.Open(*page_);
    EXPECT_FALSE(ui.Visible("CbSerialPort"));
    ui.Toggle("swUseCom");
    // The swUseCom switch stores the connection type under "cxn.commtype": 1 when on, 0 when off.
    EXPECT_EQ(KVStore::LoadInt("cxn.commtype", -1), 1);
    ASSERT_TRUE(ui.Visible("CbSerialPort"));
    // ttyS0 is listed before ttyUSB0 even though it was served second.
    EXPECT_EQ(ui.Items("CbSerialPort"), (std::vector<std::string>{"ttyS0", "ttyUSB0"}));
    EXPECT_EQ(ui.Text("CbSerialPort"), "ttyS0");
    EXPECT_EQ(ConnectorUtil::Instance().GetSerialName(), "ttyS0");

    ui.Pick("CbSerialPort", "ttyUSB0");
    EXPECT_EQ(ConnectorUtil::Instance().GetSerialName(), "ttyUSB0");
    ui.Click("btBack");
    ui.Open(*page_);
    // The picked port is kept by ConnectorUtil, so the reopened page shows it again.
    EXPECT_EQ(ui.Text("CbSerialPort"), "ttyUSB0");

    ui.Toggle("swUseCom");
    EXPECT_EQ(KVStore::LoadInt("cxn.commtype", -1), 0);
    EXPECT_FALSE(ui.Visible("CbSerialPort"));
}

TEST_F(SettingsTest, AStoredPortWithoutADriverIsListedAndKeptUntilItIsGone)
{
    tty_.Served("ttyS0");
    auto pty = std::make_unique<PseudoTerminal>();
    // pts/7 is a node backed by a real pseudo-terminal but has no driver entry; it is listed after
    // the served ports while it is the stored port.
    tty_.Node("pts/7", pty->Path());
    ConnectorUtil::Instance().SetSerialName("pts/7");
    ConnectorUtil::Instance().SetCommType(kCommSerial);
    ui.Open(*page_);
    EXPECT_EQ(ui.Items("CbSerialPort"), (std::vector<std::string>{"ttyS0", "pts/7"}));
    EXPECT_EQ(ui.Text("CbSerialPort"), "pts/7");
    EXPECT_EQ(ConnectorUtil::Instance().GetSerialName(), "pts/7");

    ui.Click("btBack");
    pty.reset(); // the pseudo-terminal and its node are gone
    ui.Open(*page_);
    // Once the node is gone the entry is dropped and the stored name falls back to ttyS0.
    EXPECT_EQ(ui.Items("CbSerialPort"), (std::vector<std::string>{"ttyS0"}));
    EXPECT_EQ(ConnectorUtil::Instance().GetSerialName(), "ttyS0");
}

TEST_F(SettingsTest, WithoutPortsNothingIsStoredAndTheHiddenRowsNeverShow)
{
    ConnectorUtil::Instance().SetSerialName("ttyS3");
    ConnectorUtil::Instance().SetCommType(kCommSerial);
    ConnectorUtil::Instance().SetIp("10.1.2.3");
    ui.Open(*page_);
    EXPECT_TRUE(ui.Items("CbSerialPort").empty());
    // With no ports at all the box stays empty and the stored name is left as it was.
    EXPECT_EQ(ConnectorUtil::Instance().GetSerialName(), "ttyS3");
    for (const char* hidden : {"tbReadTimeout", "tbUseStaIp", "tbStaIp"})
        EXPECT_FALSE(ui.Visible(hidden)) << hidden;
    // Clearing the IP after the page has opened shows that the page took the IP into its hidden
    // edit on opening and writes it back on leaving.
    ConnectorUtil::Instance().SetIp("");
    ui.Click("btBack");
    EXPECT_EQ(ConnectorUtil::Instance().GetIp(), "10.1.2.3"); // written back from the hidden edit
}

TEST_F(SettingsTest, HelpOpensTheConnectionHelpPage)
{
    ui.Open(*page_);
    ui.Click("tbHelp");
    EXPECT_TRUE(IsTop(app::GetBrowserForm()));
    // The help page for English is loaded.
    EXPECT_TRUE(app::GetBrowserForm()->WebBrowser->source().toString().endsWith("help/en.connect-help.html"));
}

TEST_F(SettingsTest, LanguageAndNightModeAreStored)
{
    ui.Open(*page_);
    EXPECT_EQ(ui.Items("cbNightMode"), (std::vector<std::string>{"Off", "On", "Auto"}));
    // Index 2, "Auto", is what the page shows before any night mode has been picked in this test.
    EXPECT_EQ(ui.CurrentIndex("cbNightMode"), 2);
    ui.Pick("cbNightMode", "On");
    // The picked item's index is stored: "On" stores 1 and "Off" stores 0.
    EXPECT_EQ(KVStore::LoadInt("night_mode", -1), 1);
    ui.Pick("cbNightMode", "Off");
    EXPECT_EQ(KVStore::LoadInt("night_mode", -1), 0);

    const std::vector<std::string> languages = ui.Items("cbLang");
    ASSERT_GE(languages.size(), 2u);
    EXPECT_EQ(languages[0], "English");
    ui.Pick("cbLang", languages[1]);
    // The stored language code is the one the LangManager now uses, which is not English.
    EXPECT_EQ(KVStore::LoadString("lang_code", ""), app::GetLangManager().CurrentCode());
    EXPECT_NE(app::GetLangManager().CurrentCode(), "en");
    // The page speaks the new language at once.
    const std::string title = ui::Tr("Settings").toStdString();
    EXPECT_NE(title, "Settings");
    // The title is awaited rather than checked at once, so a later relabelling of the page still
    // passes.
    EXPECT_TRUE(ui.WaitFor([&] { return ui.Text("lbTitle") == title; }));
    EXPECT_EQ(ui.Text("cbNightMode"), ui::Tr("Off").toStdString());
}

} // namespace
