/*
 * The tests hand the WiFi page a record through SetRecord, then check what the widgets show, which
 * entries Apply refuses, and what reaches the fake tracker's memory. An accepted Apply writes the
 * record, counts a wifiApplied event in the fake device, and leaves the page busy with
 * TmAfterApplyWait running. When that wait ends, or the page closes first, the page writes the
 * disconnect and drops the connection. The helpers read the fake device's memory through
 * WithDevice: Applied gives the apply count, and Text and Value read fields at the fake addresses.
 * Tests that need the tracker call Connect, and the others answer the connect popups.
 */
#include "screens/Tf_WifiConfig.h"

#include "DevicePageFixture.h"

#include "driver/WifiConfigRecord.h"
#include "ui/AniIndicator.h"
#include "ui/PasswordEdit.h"
#include "ui/Switch.h"
#include "ui/StyleSheets.h"
#include "ui/Timer.h"
#include "ui/MainWindow.h"

#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using fake::FakeDevice;
namespace addr = fake::addr;

// Builds on DevicePageTest, which supplies link_, Connect, popups_, AnswerPopup, IsTop and
// AppDisconnectWritten.
class WifiConfigTest : public DevicePageTest {
protected:
    // Opens the page over a record as the settings page hands it over.
    void OpenWith(const WifiConfigRecord& record)
    {
        // The page owns its own copy, so a test may change and reuse its record between cases.
        page_->SetRecord(std::make_unique<WifiConfigRecord>(record));
        ui.Open(*page_);
    }

    // An access point record with both groups' texts filled in, so a test can tell which group was
    // written.
    static WifiConfigRecord AccessPoint()
    {
        WifiConfigRecord r;
        // Mode 2 shows the access point group and mode 1 the station group, per the case table
        // below. Security code 3 shows as index 2 of cbApSec.
        r.mode = 2;
        r.apSecurity = 3;
        std::strcpy(r.apName, "Kelvane-1234");
        std::strcpy(r.apPassword, "stars-above");
        std::strcpy(r.staName, "HomeNet");
        std::strcpy(r.staPassword, "home-secret");
        return r;
    }

    // The fake device's count of applied WiFi records. Tests compare it before and after a click.
    int Applied()
    {
        return link_.Tracker().WithDevice([](FakeDevice& d) { return d.Memory().Events().wifiApplied; });
    }

    // Reads size bytes at address as text. The sizes used are 32 for names, 64 for passwords and
    // 16 for the fixed address.
    std::string Text(uint16_t address, uint16_t size)
    {
        return link_.Tracker().WithDevice([&](FakeDevice& d) { return d.Memory().PeekText(address, size); });
    }

    uint32_t Value(uint16_t address)
    {
        // Reads four bytes at address as a little-endian value.
        return link_.Tracker().WithDevice([&](FakeDevice& d) { return d.Memory().PeekLE(address, 4); });
    }

    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->setText(text);
        // setText alone does not emit editingFinished, and that signal is what makes the page
        // judge the entry.
        emit edit->editingFinished();
    }

    // The page is one shared form, so each case closes it before reopening it.
    Tf_WifiConfig* page_ = GetWifiConfigForm();
};

TEST_F(WifiConfigTest, TheRecordDecidesWhatThePageShows)
{
    struct Case {
        int32_t mode;
        int32_t security;
        const char* fixedIp;
        bool stationOn;
        int securityIndex;
        bool passwordRow;
        bool fixedIpRow;
    };
    // Mode 3 counts as access point mode. Security codes 0, 2 and 3 map to indexes 0, 1 and 2, and
    // every other code maps to index 3.
    const Case cases[] = {
        {1, 0, "", true, 0, false, false},
        {2, 2, "10.0.0.7", false, 1, true, true},
        {3, 3, "", false, 2, true, false},  // both modes: shown as an access point
        {2, 1, "", false, 3, true, false},  // unknown codes: WPA/WPA2
        {2, 5, "", false, 3, true, false},
        {2, -1, "", false, 3, true, false}, // read as unsigned: far above 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " security " << c.security);
        WifiConfigRecord r = AccessPoint();
        r.mode = c.mode;
        r.apSecurity = c.security;
        // An empty fixed address leaves DHCP on and hides the address row.
        std::strcpy(r.staFixedIp, c.fixedIp);
        OpenWith(r);
        // Exactly one mode switch is on, and only its group is enabled.
        EXPECT_EQ(page_->swSta->isChecked(), c.stationOn);
        EXPECT_EQ(page_->swAp->isChecked(), !c.stationOn);
        EXPECT_EQ(page_->layAp->isEnabled(), !c.stationOn);
        EXPECT_EQ(page_->laySta->isEnabled(), c.stationOn);
        EXPECT_EQ(page_->cbApSec->currentIndex(), c.securityIndex);
        EXPECT_EQ(page_->tbApPass->isVisible(), c.passwordRow);
        EXPECT_EQ(page_->swStaDhcp->isChecked(), !c.fixedIpRow);
        EXPECT_EQ(page_->tbStaFixedIp->isVisible(), c.fixedIpRow);
        EXPECT_EQ(page_->edStaFixedIp->text().toStdString(), c.fixedIp);
        // Closing the page lets the next OpenWith start from a fresh record.
        ui.Click("btBack");
    }
}

TEST_F(WifiConfigTest, TheModeSwitchesAreNeverBothOff)
{
    OpenWith(AccessPoint());
    // Turning the access point off turns the station on and enables its group.
    ui.Toggle("swAp");
    EXPECT_FALSE(page_->swAp->isChecked());
    EXPECT_TRUE(page_->swSta->isChecked());
    EXPECT_TRUE(page_->laySta->isEnabled());
    EXPECT_FALSE(page_->layAp->isEnabled());
    // Turning the station off turns the access point back on.
    ui.Toggle("swSta");
    EXPECT_TRUE(page_->swAp->isChecked());
    EXPECT_FALSE(page_->swSta->isChecked());
}

TEST_F(WifiConfigTest, ApplyRefusesTheFirstBadEntryAndWritesNothing)
{
    Connect();
    struct Case {
        const char* name;
        bool station;
        int security; // index of cbApSec
        const char* apSsid;
        const char* apPass;
        const char* staSsid;
        const char* staPass;
        bool dhcp;
        const char* fixedIp;
        const char* toast; // null: accepted
        // A pointer to the member frame that highlights the refused entry. It is null for accepted
        // cases.
        QFrame* Tf_WifiConfig::*rect;
    };
    // Open security, index 0, accepts any access point password. Higher indexes need 8 characters.
    // A station password may be empty, but if it is not, it needs 8.
    const Case cases[] = {
        {"empty AP name", false, 2, "", "12345678", "", "", true, "", "SSID must have at least 1 character",
         &Tf_WifiConfig::recApSSID},
        {"short AP password", false, 1, "ap", "1234567", "", "", true, "",
         "Password must have at least 8 characters", &Tf_WifiConfig::recApPass},
        {"open AP, short password", false, 0, "ap", "12", "", "", true, "", nullptr, nullptr},
        {"AP password of 8", false, 3, "ap", "12345678", "", "", true, "", nullptr, nullptr},
        {"AP mode ignores the station", false, 2, "ap", "12345678", "", "1", false, "bad", nullptr, nullptr},
        {"empty station name", true, 0, "", "", "", "", true, "", "SSID must have at least 1 character",
         &Tf_WifiConfig::recStaSSID},
        {"station password of 7", true, 0, "", "", "sta", "1234567", true, "",
         "Password must have at least 8 characters", &Tf_WifiConfig::recStaPass},
        {"station password of 8", true, 0, "", "", "sta", "12345678", true, "", nullptr, nullptr},
        {"empty station password", true, 0, "", "", "sta", "", true, "", nullptr, nullptr},
        {"bad fixed address", true, 0, "", "", "sta", "", false, "10.0.0.256", "Invalid IPv4 IP",
         &Tf_WifiConfig::recStaFixedIp},
        {"empty fixed address", true, 0, "", "", "sta", "", false, "", "Invalid IPv4 IP",
         &Tf_WifiConfig::recStaFixedIp},
        {"DHCP ignores the address", true, 0, "", "", "sta", "", true, "nonsense", nullptr, nullptr},
        {"good fixed address", true, 0, "", "", "sta", "", false, "192.168.4.20", nullptr, nullptr},
        // The first refusal wins: only its toast shows.
        {"two bad entries", true, 0, "", "", "", "123", true, "", "SSID must have at least 1 character",
         &Tf_WifiConfig::recStaSSID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every accepted case ends with the connection dropped, so the next case reconnects first.
        if (!GetAppCore().Connection())
            Connect();
        OpenWith(AccessPoint());
        (c.station ? page_->swSta : page_->swAp)->setChecked(true);
        page_->cbApSec->setCurrentIndex(c.security);
        page_->edApSSID->setText(c.apSsid);
        page_->edApPass->setText(c.apPass);
        page_->edStaSSID->setText(c.staSsid);
        page_->edStaPass->setText(c.staPass);
        page_->swStaDhcp->setChecked(c.dhcp);
        page_->edStaFixedIp->setText(c.fixedIp);
        // The count is taken before the click, so an accepted Apply shows up as one more.
        const int applied = Applied();
        // Resets the statistics so that a refusal can be shown to send zero requests.
        GetAppCore().Connection()->ResetStatistics();
        ui.Click("btnApply");
        if (c.toast) {
            EXPECT_EQ(ui.Toast(), c.toast);
            // The refused entry's highlight frame is shown.
            EXPECT_TRUE((page_->*c.rect)->isVisible());
            EXPECT_EQ(GetAppCore().Connection()->GetStatistics().requests, 0) << "nothing may reach the tracker";
            EXPECT_FALSE(page_->Busy());
        } else {
            EXPECT_EQ(Applied(), applied + 1);
            // An accepted Apply leaves the page busy, waiting for the tracker.
            EXPECT_TRUE(page_->Busy());
        }
        page_->btBackClick(); // the busy panel covers the button, not the handler
        // Closed during Apply's wait, the page still ends the wait with its disconnect.
        EXPECT_EQ(GetAppCore().Connection() == nullptr, c.toast == nullptr);
    }
}

TEST_F(WifiConfigTest, EachEntryIsJudgedWhenItsEditingEnds)
{
    OpenWith(AccessPoint());
    // An empty name is refused as soon as editing ends: its frame shows and the toast explains
    // why.
    Type(page_->edApSSID, "");
    EXPECT_TRUE(page_->recApSSID->isVisible());
    EXPECT_EQ(ui.Toast(), "SSID must have at least 1 character");
    // One character is enough, and the frame hides again.
    Type(page_->edApSSID, "x");
    EXPECT_FALSE(page_->recApSSID->isVisible());
    // The station group is off: its entries are not refused.
    Type(page_->edStaPass, "123");
    EXPECT_FALSE(page_->recStaPass->isVisible());
}

TEST_F(WifiConfigTest, ApplyWritesTheStationRecordThenDisconnectsAfterTheWait)
{
    Connect();
    WifiConfigRecord r = AccessPoint();
    // An unknown security code does not matter here, because the station mode is applied.
    r.apSecurity = 5;
    OpenWith(r);
    page_->swSta->setChecked(true);
    // A name with a non-ASCII character reaches the tracker as UTF-8, where é takes two bytes.
    page_->edStaSSID->setText(QString::fromUtf8("Café Net"));
    page_->edStaPass->setText("correct horse");
    // With DHCP off, the fixed address is written too.
    page_->swStaDhcp->setChecked(false);
    page_->edStaFixedIp->setText("192.168.4.20");
    ui.Click("btnApply");

    EXPECT_EQ(Applied(), 1);
    // Station mode is written as 1.
    EXPECT_EQ(Value(addr::kWifiMode), 1u);
    EXPECT_EQ(Text(addr::kStaName, 32), "Caf\xC3\xA9 Net");
    EXPECT_EQ(Text(addr::kStaPassword, 64), "correct horse");
    EXPECT_EQ(Text(addr::kStaFixedIp, 16), "192.168.4.20");
    ASSERT_TRUE(page_->Busy());
    EXPECT_TRUE(page_->panelBusy->isVisible());
    EXPECT_TRUE(page_->aniBusy->Spinning());
    EXPECT_TRUE(page_->TmAfterApplyWait->Enabled());
    // The page waits 3000 ms before it disconnects.
    EXPECT_EQ(page_->TmAfterApplyWait->Interval(), 3000u);

    // The hardware Back key is swallowed while the tracker restarts its WiFi.
    ui::KeyUpEvent back{ui::kKeyHardwareBack, {}, {}};
    page_->FormKeyUp(back);
    // The page swallows the key by zeroing its code.
    EXPECT_EQ(back.key, 0);

    // Polls until the wait timer has dropped the connection.
    ASSERT_TRUE(pages::WaitUntil([] { return GetAppCore().Connection() == nullptr; }));
    EXPECT_TRUE(AppDisconnectWritten());
    // The page has closed itself, and its wait has ended.
    EXPECT_FALSE(IsTop(page_));
    EXPECT_FALSE(page_->Busy());
    EXPECT_FALSE(page_->TmAfterApplyWait->Enabled());
}

TEST_F(WifiConfigTest, ClosingTheWindowDuringTheWaitStillDropsTheConnection)
{
    Connect();
    OpenWith(AccessPoint());
    ui.Click("btnApply");
    ASSERT_EQ(Applied(), 1);
    ASSERT_TRUE(page_->Busy());
    ASSERT_FALSE(AppDisconnectWritten());

    // Closing the main window takes the page down during the wait.
    ui::GetMainWindow().close();
    EXPECT_FALSE(IsTop(page_));
    // The disconnect is written at once rather than after the wait, and the timer is stopped.
    EXPECT_EQ(GetAppCore().Connection(), nullptr);
    EXPECT_TRUE(AppDisconnectWritten());
    EXPECT_FALSE(page_->TmAfterApplyWait->Enabled());
}

TEST_F(WifiConfigTest, UntouchedTextsGoBackByteForByteAndShowReadably)
{
    // Texts a client of a single-byte code page wrote: every byte from 0x80 to 0xFF.
    std::string apName;
    std::string staName;
    std::string staPassword;
    // 0x80 to 0x9F is 32 bytes, which fills the 32-byte name field with no NUL.
    for (int b = 0x80; b < 0xA0; ++b)
        apName.push_back(static_cast<char>(b));
    // 0xA0 to 0xDE is 63 bytes, leaving room for a NUL in the 64-byte field.
    for (int b = 0xA0; b < 0xDF; ++b)
        staPassword.push_back(static_cast<char>(b));
    // 0xE0 to 0xFF is 32 bytes, which fills the station name field.
    for (int b = 0xE0; b <= 0xFF; ++b)
        staName.push_back(static_cast<char>(b));
    const std::string apPassword = "st\xE4rs-above";

    // The access point's texts: a name that fills its field (no NUL), an 11-byte password.
    Connect();
    WifiConfigRecord r = AccessPoint();
    std::memcpy(r.apName, apName.data(), apName.size());
    std::strcpy(r.apPassword, apPassword.c_str());
    OpenWith(r);
    // The lone 0xE4 byte is not valid UTF-8, so it shows as its Latin-1 character, which the
    // expectation spells in UTF-8.
    EXPECT_EQ(page_->edApPass->text(), QString::fromUtf8("st\xC3\xA4rs-above"));
    // Names with no valid UTF-8 reading show as Latin-1, character for character.
    EXPECT_EQ(page_->edApSSID->text(), QString::fromLatin1(apName.data(), apName.size()));
    ui.Click("btnApply");
    ASSERT_EQ(Applied(), 1);
    // Untouched texts go back as their original bytes, not re-encoded.
    EXPECT_EQ(Text(addr::kName, 32), apName);
    EXPECT_EQ(Text(addr::kApPassword, 64), apPassword);
    // Closing during the wait drops the connection, so the station half connects again.
    page_->btBackClick();

    // The station's texts.
    Connect();
    r = AccessPoint();
    // Mode 1 opens the station group, so the station's texts are the ones applied.
    r.mode = 1;
    std::memcpy(r.staName, staName.data(), staName.size());
    std::memcpy(r.staPassword, staPassword.data(), staPassword.size());
    OpenWith(r);
    EXPECT_EQ(page_->edStaSSID->text(), QString::fromLatin1(staName.data(), staName.size()));
    ui.Click("btnApply");
    ASSERT_EQ(Applied(), 2);
    EXPECT_EQ(Text(addr::kStaName, 32), staName);
    EXPECT_EQ(Text(addr::kStaPassword, 64), staPassword);
}

TEST_F(WifiConfigTest, EntriesAreAsTallAsTheBoxesAndARefusalStaysDimAtNight)
{
    for (const ui::Style style : {ui::Style::Day, ui::Style::Night}) {
        ui::ApplyStyle(style);
        OpenWith(AccessPoint());
        // Every entry matches the combo box's height in both styles.
        for (QLineEdit* edit : {page_->edApSSID, page_->edApPass, page_->edStaSSID, page_->edStaPass})
            EXPECT_EQ(edit->height(), page_->cbApSec->height()) << edit->objectName().toStdString();
        Type(page_->edApSSID, "");
        ASSERT_TRUE(page_->recApSSID->isVisible());
        // Renders the visible refusal frame so its pixels can be read.
        const QImage refusal = page_->recApSSID->grab().toImage();
        int greenOrBlue = 0;
        // Finds the largest green or blue component over all pixels of the frame.
        for (int y = 0; y < refusal.height(); ++y)
            for (int x = 0; x < refusal.width(); ++x)
                greenOrBlue = std::max({greenOrBlue, refusal.pixelColor(x, y).green(), refusal.pixelColor(x, y).blue()});
        if (style == ui::Style::Night)
            EXPECT_LE(greenOrBlue, 0x40) << "the refusal must not glare at night";
        else
            EXPECT_GT(greenOrBlue, 0x40) << "by day the refusal is the light red";
        // Closes the page so the next style opens it fresh.
        ui.Click("btBack");
    }
}

TEST_F(WifiConfigTest, AnAccessPointRecordCarriesItsSecurityCodeAndBothGroupsTexts)
{
    Connect();
    WifiConfigRecord r = AccessPoint();
    r.apSecurity = 1; // shown as WPA/WPA2, written as 4
    OpenWith(r);
    ui.Click("btnApply");
    ASSERT_EQ(Applied(), 1);
    // Access point mode is written as 2, and its security as 4.
    EXPECT_EQ(Value(addr::kWifiMode), 2u);
    EXPECT_EQ(Value(addr::kApSecurity), 4u);
    EXPECT_EQ(Text(addr::kName, 32), "Kelvane-1234");
    EXPECT_EQ(Text(addr::kApPassword, 64), "stars-above");
}

TEST_F(WifiConfigTest, AFailedWriteOnlyTellsTheUser)
{
    Connect();
    OpenWith(AccessPoint());
    // The tracker refuses the write.
    link_.Tracker().AddFault(fake::Fault::Refuse("N1"));
    ui.Click("btnApply");
    EXPECT_EQ(ui.Toast(), "Failed to apply WiFi settings");
    // The connection stays, the page stays on top and not busy, and the entries keep their texts.
    EXPECT_NE(GetAppCore().Connection(), nullptr);
    EXPECT_TRUE(IsTop(page_));
    EXPECT_FALSE(page_->Busy());
    EXPECT_EQ(page_->edApSSID->text(), "Kelvane-1234");
}

TEST_F(WifiConfigTest, WithoutAConnectionApplyConnectsFirst)
{
    OpenWith(AccessPoint());
    ui.Click("btnApply");
    ASSERT_EQ(popups_.size(), 1u);
    // Cancelling the connect leaves the page idle, and nothing is applied.
    AnswerPopup(app::kConnectCancelled);
    EXPECT_FALSE(page_->Busy());

    ui.Click("btnApply");
    // A completed connect carries out the pending Apply.
    AnswerPopup(app::kConnectDone);
    EXPECT_EQ(Applied(), 1);
    EXPECT_TRUE(page_->Busy());
}

TEST_F(WifiConfigTest, PasswordsAreMaskedAndForgottenWhenThePageCloses)
{
    OpenWith(AccessPoint());
    EXPECT_EQ(page_->edApPass->echoMode(), QLineEdit::Password);
    EXPECT_EQ(page_->edStaPass->echoMode(), QLineEdit::Password);
    EXPECT_EQ(page_->edApPass->text(), "stars-above");
    // The reveal action lives on PasswordEdit, so the field is cast to reach it. It switches the
    // field to plain echo.
    static_cast<ui::PasswordEdit*>(page_->edApPass)->RevealAction()->trigger();
    EXPECT_EQ(page_->edApPass->echoMode(), QLineEdit::Normal);
    // Typing leaves undo steps that hold the secret.
    QTest::keyClicks(page_->edApPass, "-new");
    QTest::keyClicks(page_->edStaPass, "-new");
    ASSERT_TRUE(page_->edApPass->isUndoAvailable());

    ui.Click("btBack");
    // Closing releases the record, empties both passwords, clears their undo history and masks
    // them again.
    EXPECT_FALSE(page_->HasRecord());
    for (QLineEdit* edit : {page_->edApPass, page_->edStaPass}) {
        EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();
        // No undo step brings the secret back.
        EXPECT_FALSE(edit->isUndoAvailable()) << edit->objectName().toStdString();
        edit->undo();
        EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();
    }
    EXPECT_EQ(page_->edApPass->echoMode(), QLineEdit::Password);
}

TEST_F(WifiConfigTest, TextsNeverOutgrowTheirRecordFields)
{
    OpenWith(AccessPoint());
    // 32 two-byte characters do not fit the 32 bytes of a name: typing stops at the field.
    page_->edApSSID->clear();
    for (int i = 0; i < 32; ++i) {
        // Sends é keys one at a time, as a user would type them.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QString(QChar(0x00E9)));
        QCoreApplication::sendEvent(page_->edApSSID, &press);
    }
    // 16 characters of two UTF-8 bytes each fill exactly the 32 bytes, so the rest are refused.
    EXPECT_EQ(page_->edApSSID->text(), QString(16, QChar(0x00E9)));
}

} // namespace
