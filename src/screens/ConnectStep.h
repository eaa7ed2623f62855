#pragma once

// The blocking half of the connect popup's connect step, free of widgets: from the target
// that the user (or the stored choice) picked to a tracker controller that has run its
// connect sequence, read the tracker's name and task status and told the tracker that an
// application is connected.

#include "driver/CMC_Quor.h"
#include "driver/TaskParams.h"
#include "link/StreamSettings.h"

#include <cstdint>
#include <memory>
#include <string>

// Where one connect attempt goes. Taken whole when the attempt starts, so that nothing the
// user does while it runs (a new search, another pick) can redirect it.
struct ConnectTarget {
    CommType commType = kCommNetwork;
    int32_t timeoutMs = 0;
    std::string serialName; // the serial type's port, from "cxn.serialname"
    std::string ip;         // the network types' tracker; empty when none was chosen
};

// The stored connection type, reply time-out and serial port, with the chosen tracker's
// address (used by the network types only).
ConnectTarget StoredConnectTarget(const std::string& chosenIp);

// The stream to the target: type and time-out; the serial port for the serial type, else the
// address and port 11880. No baud rate, no second address.
StreamSettings MakeStreamSettings(const ConnectTarget& target);
// Resends of a connection: none on a serial port, 2 on the network.
int32_t ResendCount(CommType type);

// What an attempt gives: on success the controller with the tracker's name, its task status
// and, when a program runs, that program's parameters; on failure nothing at all.
struct ConnectOutcome {
    std::unique_ptr<CMC_Quor> connection;
    std::string deviceName;
    std::unique_ptr<TaskStatus> status;
    std::unique_ptr<TaskParams> params;

    bool Ok() const { return connection != nullptr; }
};

// Opens the stream, runs the connect sequence, reads the name, the status (and the running
// program's parameters) and sets the app-connected flag. The first failure ends it: the
// controller is destroyed (closing its stream) and the outcome is empty. A network target
// without an address fails before anything is opened. Blocks the caller for the length of
// the exchanges and touches nothing but the controller it makes, so it may run on a worker.
ConnectOutcome RunConnectExchanges(const ConnectTarget& target);
