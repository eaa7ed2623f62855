/*
 * Implements the guarded run. RunGuarded stores its request in one function-local static, then
 * either checks at once or lets the connect popup call CheckTaskInProgress. That function reads
 * the status and, when a program is active, opens a dialog whose close handler continues the
 * request. ConfirmRunTask copies its record into another static, so the record outlives the popup
 * and the dialog. OnRunConfirmed hands that record to RunTask, which stamps, sends and records it
 * in the core.
 */
#include "engine/QuorManager.h"

#include "app/AppCore.h"
#include "app/MessageBus.h"
#include "foundation/TextFormat.h"
#include "foundation/Translate.h"

#include <memory>

namespace {

constexpr uint32_t kStartDelayMs = 500;

GuardedRequest& PendingRequest()
{
    // A static, so the pointer given to the popup and the dialog stays valid after RunGuarded
    // returns; each new call overwrites it in place.
    static GuardedRequest request;
    return request;
}

TaskParams& PendingRunParams()
{
    static TaskParams record;
    return record;
}

void Continue(const GuardedRequest& request, bool connected, bool proceed)
{
    // A null continuation ends the request silently.
    if (request.continuation)
        request.continuation(request.user, connected, proceed);
}

} // namespace

void RunGuarded(const std::string& text, const std::string& proceedText, GuardedContinuation continuation,
                void* user)
{
    GuardedRequest& request = PendingRequest();
    request = GuardedRequest{continuation, user, text, proceedText};
    if (GetAppCore().Connection())
        CheckTaskInProgress(&request, app::kConnectDone);
    else
        app::GetShellHooks().ShowConnectPopup(&CheckTaskInProgress, &request);
}

void CheckTaskInProgress(void* user, int connectResult)
{
    // Any other popup result ends the request without calling the continuation.
    if (connectResult != app::kConnectDone)
        return;
    auto* request = static_cast<GuardedRequest*>(user);
    AppCore& core = GetAppCore();
    // Also when the popup reported success but no connection stands any more.
    if (!RefreshStatus()) {
        app::GetShellHooks().ShowToast(Translate("Failed to check status"));
        core.Disconnect(true, false);
        Continue(*request, false, false);
        return;
    }
    if (!core.IsTaskActive()) {
        Continue(*request, true, true);
        return;
    }
    // The parameters just read back name the running program.
    const TaskParams* params = core.GetParams();
    // Falls back to the status's mode when the core holds no parameters record.
    const std::string name = Translate(ModeName(params ? params->mode : core.GetStatus()->mode));
    const std::string message = FormatTranslated("%s is in progress.", {name}) + " " + request->text;
    app::GetShellHooks().MessageDialog(name, message, request->proceedText, "Cancel",
                                       [request](app::ModalResult result) { OnInProgressPromptClosed(request, result); });
}

void OnInProgressPromptClosed(GuardedRequest* request, app::ModalResult result)
{
    // Any other result drops the request without calling the continuation.
    if (result == app::ModalResult::Ok)
        Continue(*request, true, true);
}

void ConfirmRunTask(const TaskParams& record)
{
    TaskParams& pending = PendingRunParams();
    // Copied into the static so that the guard's user pointer outlives this call.
    pending = record;
    const std::string text = FormatTranslated("Run a new %s?", {Translate(ModeName(record.mode))});
    RunGuarded(text, "Run", &OnRunConfirmed, &pending);
}

void OnRunConfirmed(void* user, bool connected, bool proceed)
{
    if (connected && proceed)
        RunTask(*static_cast<TaskParams*>(user));
}

void RunTask(TaskParams& record)
{
    AppCore& core = GetAppCore();
    // Wraps modulo 2^32: a clock whose low 32 bits are 4294967000 gives 4294967500, which becomes
    // 204.
    record.startTick = static_cast<int32_t>(static_cast<uint32_t>(core.NowMs()) + kStartDelayMs);
    CMC_Quor* connection = core.Connection();
    if (!connection || connection->RunTask(record) != kMrOk) {
        app::GetShellHooks().ShowToast(Translate("Failed to run task"));
        core.Disconnect(true, false);
        return;
    }
    // The core keeps its own copy only after the tracker accepted the record.
    core.SetParams(std::make_unique<TaskParams>(record));
    // The tracker drops its WiFi once started, so the connection is closed here as well.
    if (record.wifiOffOnStart != 0)
        core.Disconnect(true, false);
    // What was started, not what was read: no done count until the next read.
    TaskStatus& status = core.EditStatus();
    status.mode = record.mode;
    status.done = 0;
    app::MessageBus::Default().Send(QuorStatusChangedMessage{});
}

double CycleTime(double exposure, double rate)
{
    // 51 times the sidereal rate, rad/s; the four delays are added one after another.
    constexpr double kCoverRate = 0.0037189790810629175;
    // At the sidereal rate, one 51st of kCoverRate, a 30 s exposure adds 30 / 51, about 0.59 s,
    // before the fixed delays.
    return exposure + exposure * rate / kCoverRate + 0.47577077995433387 + 0.7371969116479914 +
           1.2637661342536994 + 1.5165193611044392;
}
