#pragma once

namespace app {

// The look of the program changed: sent after every style switch (day and night) and after
// every change of the current language, so that texts made by code can be made again.
struct TStyleChangedMessage {};

} // namespace app
