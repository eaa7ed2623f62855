#pragma once

#include <string>

// The status footers' message: one text for every footer, posted by the core (the finish
// notice) and the pages. An empty text hides the footers' message bar.

// Sent on app::MessageBus::Default() by PostFooterMsg; the footers subscribe.
struct FooterMsgChangedMessage {
    std::string text;
};

// Keeps text as the current footer message, replacing the previous one, and sends
// FooterMsgChangedMessage with it.
void PostFooterMsg(const std::string& text);

// The current footer message, for a footer that is shown after it was posted.
const std::string& GetFooterMsg();
