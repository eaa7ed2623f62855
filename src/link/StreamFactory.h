#pragma once

#include "CStreamComm.h"

#include <memory>

// A new unopened stream of the kind `settings.commType` names (0 network, 1 serial port,
// 2 TCP), holding its own copy of the settings. Any other type gives null: the caller must
// treat that as a failed open and never use the stream.
[[nodiscard]] std::unique_ptr<CStreamComm> CreateStream(const StreamSettings& settings);
