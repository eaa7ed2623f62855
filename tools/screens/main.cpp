// Renders every page of the screen table to PNG files, in the day and the night style and in
// each language asked for: render-screens [--out DIR] [--lang CODE]... [--only NAME]
#include "Languages.h"
#include "ScreenStage.h"
#include "ScreenTable.h"
#include "app/NightManager.h"
#include "ui/StyleSheets.h"
#include "foundation/KVStore.h"
#include "ui/Application.h"
#include "ui/MainWindow.h"

#include <QDir>
#include <QTemporaryDir>

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Set before the application is built, since that is when the platform is chosen; offscreen
    // lets it run with no display unless the caller picked another platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application application(argc, argv);

    QString out = "build/screens";
    std::vector<std::string> languages{"en"};
    std::string only;
    const QStringList args = QCoreApplication::arguments();
    // Arguments are read as flag-value pairs: an unknown flag skips its value, and a lone flag at
    // the end is ignored. "--lang" adds to English rather than replacing it.
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--out")
            out = args[i + 1];
        else if (args[i] == "--lang")
            languages.push_back(args[i + 1].toStdString());
        else if (args[i] == "--only")
            only = args[i + 1].toStdString();
    }
    QDir().mkpath(out);
    // The pages read and write settings: a folder of their own keeps the user's untouched.
    QTemporaryDir settings;
    // Set before the stage or any page exists, so every settings file they open is in the
    // temporary folder.
    KVStore::DefaultFileName = settings.filePath("Settings.txt").toStdString();

    ScreenStage stage;
    int written = 0;
    for (const std::string& language : languages) {
        if (!SwitchLanguage(language))
            continue;
        for (const ScreenRow& row : ScreenTable()) {
            if (!only.empty() && row.name != only)
                continue;
            for (const ui::Style style : {ui::Style::Day, ui::Style::Night}) {
                // Night mode is set before the row shows its page, so the page is built in the
                // style being captured.
                app::GetNightManager().SetNight(style == ui::Style::Night);
                QWidget* target = row.show(stage);
                ScreenStage::Settle(row.settleMs);
                if (!target)
                    target = &ui::GetMainWindow();
                // For row "home" in night style with language "de", this gives
                // build/screens/home-night-de.png; English leaves off the language suffix.
                const QString file = QString("%1/%2-%3%4.png")
                                         .arg(out, QString::fromStdString(row.name),
                                              style == ui::Style::Day ? "day" : "night",
                                              language == "en" ? "" : "-" + QString::fromStdString(language));
                if (target->grab().save(file)) {
                    ++written;
                    std::cout << file.toStdString() << "\n";
                } else {
                    std::cerr << "render-screens: cannot write " << file.toStdString() << "\n";
                }
                if (row.after)
                    row.after();
                // Clearing after each picture keeps one page from showing up in the next.
                stage.Clear();
            }
        }
    }
    // Fails when nothing was written, such as an --only name that matches no row.
    return written > 0 ? 0 : 1;
}
