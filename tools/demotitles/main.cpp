// lalora-demotitles: writes a movie for every title of the demo catalogue into
// the download server's title folder, and the placeholder movie.
//
// Title files are named with the title's GBK bytes plus ".swf": the program
// asks for /zarave/fla/<GBK bytes, percent-encoded>.swf, and a plain static
// web server decodes that path to bytes and opens the file of exactly that
// name. A folder of UTF-8 names would not match. Packages cannot carry such
// names (their tools take file names for UTF-8), so a second folder with the
// same movies under UTF-8 names can be written for them; the demo's own
// content server answers from either.
#include <QGuiApplication>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "Random.h"
#include "Scene.h"
#include "platform/Gbk.h"
#include "tools/catalogue/CatalogueSource.h"

namespace {

namespace fs = std::filesystem;
using namespace demotitles;

// Titles shorter than this become the placeholder in the program.
constexpr std::size_t kShortestTitle = 5120;

int Usage() {
    std::cerr << "usage: lalora-demotitles CATALOGUE.txt TITLES.txt OUT-FOLDER PLACEHOLDER"
                 " [UTF8-FOLDER]\n";
    return 2;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Written beside its place and renamed, so a broken run leaves no half movie.
void Save(const fs::path& path, const swf::Bytes& bytes) {
    const fs::path temporary = fs::path(path).concat(".part");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + temporary.string());
    }
    fs::rename(temporary, path);
}

// A name that stays inside the title folder as one file name.
bool IsSafeFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

// Movies that are not (or no longer) titles leave the folder.
void RemoveOthers(const fs::path& folder, const std::set<std::string>& keep) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string file = entry.path().filename().string();
        if (entry.path().extension() == ".swf" && !keep.count(file))
            fs::remove(entry.path());
    }
}

int Run(const fs::path& cataloguePath, const fs::path& listPath, const fs::path& folder,
        const fs::path& placeholderPath, const fs::path& utf8Folder) {
    const auto records = catalogue::ParseSource(ReadAll(cataloguePath));
    const TitleList list = ParseTitleList(ReadAll(listPath));
    const std::set<std::string> missing(list.missing.begin(), list.missing.end());

    std::map<long long, Voice> voiceOfClass;
    for (const auto& record : records)
        if (record.kind == "class")
            voiceOfClass[record.values[0].integer] =
                static_cast<Voice>(std::clamp<long long>(record.values[1].integer, 1, 4));

    fs::create_directories(folder);
    if (!utf8Folder.empty())
        fs::create_directories(utf8Folder);
    std::set<std::string> written, writtenUtf8;  // file names
    std::set<std::string> described;
    std::size_t bytes = 0;
    int left = 0;
    for (const auto& record : records) {
        if (record.kind != "title")
            continue;
        const std::string& gbkName = record.values[2].text;
        const std::string name = platform::GbkToUtf8(gbkName);
        if (!IsSafeFileName(gbkName)) {
            std::cerr << "lalora-demotitles: skipping a title that is no file name: " << name
                      << "\n";
            continue;
        }
        if (missing.count(name)) {
            ++left;
            continue;
        }
        if (written.count(gbkName + ".swf"))
            continue;  // two titles of one name share one file
        const auto plan = list.titles.find(name);
        const std::uint32_t seed = SeedOf(gbkName);
        const ScenePlan scene = plan != list.titles.end() ? plan->second : DefaultScene(seed);
        if (plan != list.titles.end())
            described.insert(name);
        const auto voiceIt = voiceOfClass.find(record.values[1].integer);
        const Voice voice = voiceIt == voiceOfClass.end() ? Voice::Songs : voiceIt->second;
        const swf::Bytes movie =
            MakeTitleMovie(scene, platform::GbkToQString(gbkName), seed, voice);
        if (movie.size() < kShortestTitle)
            throw std::runtime_error(name + " came out shorter than a title may be");
        Save(folder / (gbkName + ".swf"), movie);
        written.insert(gbkName + ".swf");
        if (!utf8Folder.empty()) {
            Save(utf8Folder / (name + ".swf"), movie);
            writtenUtf8.insert(name + ".swf");
        }
        bytes += movie.size();
    }
    for (const auto& [name, scene] : list.titles)
        if (!described.count(name))
            std::cerr << "lalora-demotitles: " << name << " is not in the catalogue\n";

    // Movies of titles that are gone (or now missing on purpose) must go too.
    RemoveOthers(folder, written);
    if (!utf8Folder.empty())
        RemoveOthers(utf8Folder, writtenUtf8);

    const QString caption = QString::fromUtf8(list.placeholderCaption.c_str());
    const swf::Bytes placeholder =
        MakeTitleMovie(list.placeholder, caption, SeedOf(list.placeholderCaption), Voice::Songs);
    fs::create_directories(placeholderPath.parent_path());
    Save(placeholderPath, placeholder);

    std::cout << "lalora-demotitles: " << written.size() << " titles (" << bytes / 1024 << " KiB), "
              << left << " left out on purpose, placeholder " << placeholder.size() / 1024
              << " KiB\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Fonts need a GUI application; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 5 && argc != 6)
        return Usage();
    try {
        return Run(argv[1], argv[2], argv[3], argv[4], argc == 6 ? argv[5] : "");
    } catch (const std::exception& e) {
        std::cerr << "lalora-demotitles: " << e.what() << "\n";
        return 1;
    }
}
