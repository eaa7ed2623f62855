#include "AppSettingsFixture.h"

#include "LangSource.h"
#include "app/LangManager.h"

#include "foundation/FileUtil.h"
#include "foundation/TextFormat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace {

const fs::path kSourceDir = TRACKER_SOURCE_DIR;

// Texts that reach the translate function through a variable, where no scan can see them.
const char* const kTextsPassedThroughVariables[] = {
    // compass points and hemisphere letters (astro/AstroFormat)
    "N", "NE", "E", "SE", "S", "SW", "W", "NW",
    // tracking-rate names (astro/AstroFormat)
    "Sidereal", "Lunar", "Solar", "<? rate>",
    // the edition's names, translated where they are shown
    "Kelvane", "Kelvane Console",
    // the shooting modes' names (app/QuorStatus)
    "Manual", "Astrophotography", "Regular-Exposure Time-lapse", "Long-Exposure Time-lapse", "Astro Time-lapse", "???",
};

std::string Unescape(const std::string& literal)
{
    std::string text;
    for (size_t i = 0; i < literal.size(); ++i) {
        if (literal[i] != '\\' || i + 1 == literal.size()) {
            text += literal[i];
            continue;
        }
        const char c = literal[++i];
        text += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
    return text;
}

// The literal texts handed to the translate calls in one source text: the translate function,
// the checked formatter, the pages' ui::Tr, the toast (which translates its text) and the text
// given to ui::SetText.
std::set<std::string> TranslatedLiterals(const std::string& source)
{
    static const std::regex calls[] = {
        std::regex(R"re(\b(?:Translate|FormatTranslated|Tr|ShowToast)\s*\(\s*"((?:[^"\\]|\\.)*)")re"),
        std::regex(R"re(\bSetText\s*\([^;"]*,\s*"((?:[^"\\]|\\.)*)")re"),
    };
    std::set<std::string> texts;
    for (const std::regex& call : calls) {
        for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it)
            texts.insert(Unescape((*it)[1].str()));
    }
    return texts;
}

std::set<std::string> ProgramTexts()
{
    std::set<std::string> texts(std::begin(kTextsPassedThroughVariables), std::end(kTextsPassedThroughVariables));
    for (const auto& entry : fs::recursive_directory_iterator(kSourceDir / "src")) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        texts.merge(TranslatedLiterals(source));
    }
    return texts;
}

} // namespace

TEST(Translations, ScanFindsTheLiteralsOfEveryTranslateCall)
{
    const std::string source = R"src(
        label->setText(Translate("Back"));
        x = FormatTranslated( "%s finished", {name});
        y = Translate("say \"hi\"") + MyTranslate("not this");
        z = Translate(variable);
        ui::SetText(ui->btBack, "Back to menu");
        caption = ui::Tr("Help");
        ShowToast("Saved");
        label->setText("Untranslated");
    )src";
    EXPECT_EQ(TranslatedLiterals(source),
              (std::set<std::string>{"Back", "%s finished", "say \"hi\"", "Back to menu", "Help", "Saved"}));
}

// Adding a text to the program means adding its German translation to resources/lang/de.lang.
TEST(Translations, GermanTranslatesEveryProgramText)
{
    const app::LangEntry german = ReadLangSource((kSourceDir / "resources/lang/de.lang").string());
    std::set<std::string> translated;
    for (const auto& [base, translation] : german.lines) {
        if (!translation.empty())
            translated.insert(base);
    }
    std::string missing;
    for (const std::string& text : ProgramTexts()) {
        if (!translated.contains(text))
            missing += "\n  \"" + text + "\"";
    }
    EXPECT_TRUE(missing.empty()) << "resources/lang/de.lang lacks a translation of:" << missing;
    EXPECT_TRUE(translated.contains("<language name - native>"));
}

TEST(Translations, TheBuiltLanguageFileAndHelpPagesLieBesideTheProgram)
{
    const fs::path appDir = GetAppDir();
    app::LangManager manager;
    std::vector<std::string> names;
    manager.FillLanguageNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"English", "Deutsch"}));
    EXPECT_TRUE(fs::is_regular_file(appDir / "help" / "en.connect-help.html"));
    EXPECT_TRUE(fs::is_regular_file(appDir / "help" / "de.connect-help.html"));
}

class TranslatedFormatTest : public AppSettingsFixture {};

TEST_F(TranslatedFormatTest, ATranslationThatDoesNotFitItsArgumentsFallsBackToTheBaseText)
{
    app::LangTableData data;
    data.languages = {{"de",
                       {{"%s finished", "%s beendet"},
                        {"%s is in progress.", "%d läuft gerade %s"},
                        {"Run a new %s?", "Neues %1:s starten?"},
                        {"%0:sx %1:s", "%s"}}}};
    WriteFileBytes(dir.File("lang.lng"), app::WriteLangStream(data));
    KVStore::StoreString("lang_code", "de");
    app::LangManager manager(dir.File("lang.lng"));
    manager.Init();

    EXPECT_EQ(FormatTranslated("%s finished", {"Astro"}), "Astro beendet");
    // A number format given a text, and an index past the arguments: the English format.
    EXPECT_EQ(FormatTranslated("%s is in progress.", {"Astro"}), "Astro is in progress.");
    EXPECT_EQ(FormatTranslated("Run a new %s?", {"Astro"}), "Run a new Astro?");
    // A translation that uses fewer arguments than given is still a fit.
    EXPECT_EQ(FormatTranslated("%0:sx %1:s", {"2", "Lunar"}), "2");
}
