// The program's start-up as its entry runs it, and what an exception that reaches the entry
// leaves: one message and a failed exit code.

#include "app/AppCore.h"
#include "app/AppInit.h"
#include "app/ShellHooks.h"
#include "foundation/Exception.h"
#include "foundation/KVStore.h"
#include "screens/Tf_ConnectPopup.h"
#include "support/pages/PageHarness.h"
#include "support/pages/TestDialogService.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace {

TEST(ProgramStartTest, StartUpNamesTheSettingsFileAndInstallsTheHooks)
{
    const std::string previous = KVStore::DefaultFileName;
    app::GetShellHooks() = {};

    app::StartUpInit();
    InstallConnectHooks();

    EXPECT_EQ(KVStore::DefaultFileName, "Settings.txt");
    KVStore::DefaultFileName = previous;
    const app::ShellHooks& hooks = app::GetShellHooks();
    EXPECT_TRUE(hooks.showToast);
    EXPECT_TRUE(hooks.showConnectPopup);
    EXPECT_TRUE(hooks.startSilentConnect);

    // The runner's question reaches the platform's dialog, and its answer comes back.
    pages::TestDialogService dialogs;
    std::optional<app::ModalResult> answer;
    hooks.MessageDialog("Astrophotography", "Astrophotography is in progress. Proceed to stop?", "Stop", "Cancel",
                        [&](app::ModalResult r) { answer = r; });
    ASSERT_EQ(dialogs.Dialogs().size(), 1u);
    EXPECT_EQ(dialogs.LastMessage(), "Astrophotography is in progress. Proceed to stop?");
    EXPECT_EQ(dialogs.Dialogs()[0].request.kind, ui::DialogKind::Confirmation);
    dialogs.Answer(ui::ModalResult::Cancel);
    EXPECT_EQ(answer, app::ModalResult::Cancel);
    hooks.MessageDialog("", "Go on?", "Run", "Cancel", [&](app::ModalResult r) { answer = r; });
    dialogs.Answer(ui::ModalResult::Ok);
    EXPECT_EQ(answer, app::ModalResult::Ok);
    app::GetShellHooks() = {};
}

TEST(ProgramStartTest, TheEntryReturnsTheRunLoopsCode)
{
    pages::TestDialogService dialogs;
    EXPECT_EQ(app::RunEntry([] { return 0; }, true), 0);
    EXPECT_TRUE(dialogs.Dialogs().empty());
}

TEST(ProgramStartTest, AnExceptionAtTheTopIsShownOnceAndFailsTheRun)
{
    pages::TestDialogService dialogs;
    // The user reads the message and closes it.
    QTimer::singleShot(0, [&] { dialogs.Answer(ui::ModalResult::Ok); });

    const int code = app::RunEntry([]() -> int { throw Exception("FormsMan busy"); }, true);

    EXPECT_EQ(code, 1);
    ASSERT_EQ(dialogs.Dialogs().size(), 1u);
    EXPECT_EQ(dialogs.LastMessage(), "FormsMan busy");
    EXPECT_EQ(dialogs.Dialogs()[0].request.kind, ui::DialogKind::Error);
    EXPECT_FALSE(dialogs.HasOpen());
}

TEST(ProgramStartTest, AnExceptionOfAnyKindFailsTheRunWithoutWaitingWhereNobodyCouldAnswer)
{
    pages::TestDialogService dialogs;

    EXPECT_EQ(app::RunEntry([]() -> int { throw 42; }, false), 1);

    ASSERT_EQ(dialogs.Dialogs().size(), 1u);
    EXPECT_EQ(dialogs.LastMessage(), "");
    // Answered after the entry gave up waiting: nothing is left to call.
    dialogs.Answer(ui::ModalResult::Ok);
}

} // namespace
