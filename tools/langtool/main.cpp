// Writes the language file "lang.lng" from the readable sources:
//     langtool <output> <source.lang>...
// The languages appear in the file in the order given.
#include "LangSource.h"

#include "foundation/Exception.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: langtool <output lang.lng> <source.lang>...\n";
        return 2;
    }
    try {
        std::vector<app::LangEntry> languages;
        for (int i = 2; i < argc; ++i)
            languages.push_back(ReadLangSource(argv[i]));
        const std::string bytes = app::WriteLangStream(MakeLangTable(std::move(languages)));
        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        out << bytes;
        out.close();
        if (!out) {
            std::cerr << "langtool: cannot write " << argv[1] << "\n";
            return 1;
        }
    } catch (const LangSourceError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    } catch (const Exception& e) {
        std::cerr << "langtool: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
