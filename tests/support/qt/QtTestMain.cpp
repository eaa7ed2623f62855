// The main of every test that needs the Qt application: timers, widgets, pages.
#include "ui/EventLoopDispatcher.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // No display is needed: pages render offscreen unless a test run says otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    ui::EventLoopDispatcher dispatcher;
    InstallMainThreadDispatcher(&dispatcher);
    const int result = RUN_ALL_TESTS();
    InstallMainThreadDispatcher(nullptr);
    return result;
}
