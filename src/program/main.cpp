// tracker-console: the program's entry.

#include "app/AppInit.h"
#include "screens/Tf_ConnectPopup.h"
#include "screens/Tf_Main.h"
#include "ui/Application.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    ui::Application application(argc, argv);
    // Without a screen nobody could close the message of a failed start.
    const bool waitForUser = QGuiApplication::platformName() != "offscreen";
    return app::RunEntry(
        [&application] {
            app::StartUpInit();
            InstallConnectHooks();
            CreateMainForm()->Show();
            return application.exec();
        },
        waitForUser);
}
