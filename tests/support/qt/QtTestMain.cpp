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
