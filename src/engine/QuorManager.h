#pragma once

// The task runner: every action that replaces or ends the program on the tracker goes through
// one guard (RunGuarded), which makes sure of a connection, reads the tracker's status into
// the core and asks the user before an active program is replaced; ConfirmRunTask and RunTask
// start a new program on it. The mode names, the status reads and the progress estimate it
// builds on are the core's (app/QuorStatus.h). All on the main thread.

#include "app/QuorStatus.h"
#include "app/ShellHooks.h"
#include "driver/TaskParams.h"

#include <string>

// What a guarded action is told: connected when the status was read and the connection
// stands (false after a failed read, which dropped it); proceed when it may go ahead.
using GuardedContinuation = void (*)(void* user, bool connected, bool proceed);

// The one pending guarded request of the process; every RunGuarded overwrites it.
struct GuardedRequest {
    GuardedContinuation continuation = nullptr;
    void* user = nullptr;
    std::string text;        // the question after the in-progress sentence, translated
    std::string proceedText; // the action word ("Run", "Stop"), not shown
};

// Calls continuation at most once: (user, true, true) when nothing is active on the tracker
// or the user confirmed; (user, false, false) after a failed status read (toast "Failed to
// check status" and a disconnect); not at all when the connect popup ends without a
// connection or the user cancels. Runs up to the question or the continuation before it
// returns when connected; otherwise the connect popup opens first.
void RunGuarded(const std::string& text, const std::string& proceedText, GuardedContinuation continuation,
                void* user);
// The connect popup's continuation; request is the GuardedRequest.
void CheckTaskInProgress(void* request, int connectResult);
// The in-progress question's close handler: OK goes ahead with what the request holds now.
void OnInProgressPromptClosed(GuardedRequest* request, app::ModalResult result);

// Starts a built and validated record through the guard, asking "Run a new %s?" when a
// program is active. The record is copied: the latest call's record is the one started.
void ConfirmRunTask(const TaskParams& record);
// The guard's continuation of ConfirmRunTask; user is the pending record.
void OnRunConfirmed(void* user, bool connected, bool proceed);
// Stamps the start tick (now + 500 ms, low 32 bits) and starts the record on the core's
// connection. Success: the core holds a copy, drops the connection when the record switches
// the WiFi off at start, shows the new mode with 0 done as a stale status, and
// QuorStatusChangedMessage goes out. Failure (or no connection): toast "Failed to run task"
// and a disconnect; the core's records stay.
void RunTask(TaskParams& record);

// The cycle period (s) of an Astro Time-lapse: the exposure (s), the time to cover the angle
// it tracks through at rate (rad/s) at 51 times the sidereal rate, and fixed delays.
double CycleTime(double exposure, double rate);
