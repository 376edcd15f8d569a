// Builds the shipped flowchart templates from their readable sources:
//   qf_make_templates OUTPUT_FOLDER SOURCE.json...
// Each SOURCE.json becomes OUTPUT_FOLDER/SOURCE.xlt.
#include <filesystem>
#include <iostream>

#include "runtime/VbError.h"
#include "standin/templates/TemplateSource.h"

// Needs a folder and at least one source. The folder is created with its error captured in ec and
// never checked, so a problem there shows only when a write fails. Each source is handled on its
// own: a VbError from loading or writing is printed and sets the status to 1, while the remaining
// sources still run.
int main(int argc, char** argv) {
    using namespace quillfen;
    if (argc < 3) {
        std::cerr << "usage: qf_make_templates OUTPUT_FOLDER SOURCE.json...\n";
        return 2;
    }
    std::filesystem::path out(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        try {
            auto file = standin::TemplateSource::Load(argv[i]);
            auto target = out / standin::TemplateSource::TemplateFileName(argv[i]);
            file.Write(target.string());
            std::cout << target.string() << "\n";
        } catch (const VbError& e) {
            std::cerr << e.Description() << "\n";
            status = 1;
        }
    }
    return status;
}
