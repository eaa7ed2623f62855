/*
 * Keeps one footer text in a function-local static, which PostFooterMsg replaces and announces on
 * the default message bus.
 */
#include "app/FooterMsg.h"

#include "app/MessageBus.h"

namespace {

std::string& CurrentText()
{
    static std::string text;
    return text;
}

} // namespace

void PostFooterMsg(const std::string& text)
{
    CurrentText() = text;
    app::MessageBus::Default().Send(FooterMsgChangedMessage{text});
}

const std::string& GetFooterMsg()
{
    return CurrentText();
}
