// The main of every test that needs the Qt application: timers, widgets, pages.
#include "ui/Application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // No display is needed: pages render offscreen unless a test run says otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    // The program's own application object: main-thread dispatcher, dialogs, language bridge,
    // the day style and the exception boundary, as the program has them.
    ui::Application application(argc, argv);
    return RUN_ALL_TESTS();
}

// Qt and the GLib event loop under it are built without the thread sanitizer, so their own
// locks are invisible to it and the memory calls they make through the sanitizer's
// interceptors (memmove, realloc, free) between their threads look like races. Those calls are
// left to them; every access of our own code is still checked. Read only in a build with the
// thread sanitizer.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Widgets.so.6\n"
           "called_from_lib:libglib-2.0.so.0\n";
}
