#include "app/StyleSwitch.h"

#include "app/MessageBus.h"
#include "app/TStyleChangedMessage.h"

namespace app {

void SwitchStyle(ui::Style style)
{
    ui::ApplyStyle(style);
    MessageBus::Default().Send(TStyleChangedMessage{});
}

} // namespace app
