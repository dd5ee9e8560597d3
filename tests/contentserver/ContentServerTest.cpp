// The demo content server as the program meets it: the link list through the
// program's own page fetch and XML walker, the pages, the feedback form, and
// the demo titles at the addresses the program's encoding makes, each a real
// movie; plus the title list the titles are made from.
#include "tools/contentserver/ContentServer.h"
#include "tools/demotitles/Scene.h"

#include "external/qocode/QocodeApp.h"
#include "external/qospider/QospiderApp.h"
#include "external/qoxml/Markup.h"
#include "platform/Gbk.h"
#include "swf/Swf.h"
#include "tests/support/TestSupport.h"
#include "tools/catalogue/CatalogueSource.h"

#include <httplib.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::ScratchDir;

// Title folder that SetUp starts the server with; the movie test also looks up each served title
// directly in this folder on disk.
const fs::path kTitles = LALORA_DEMO_WWW "/zarave/fla";

// gbkName is the catalogue's third value, kept as stored and used unchanged in addresses and file
// names; missing is true when its UTF-8 form is on the title list's missing line.
struct DemoTitle {
    std::string gbkName;
    bool missing;
};

// The catalogue's titles, each marked when the demo leaves it out on purpose.
std::vector<DemoTitle> DemoTitles() {
    // The missing names are compared with the catalogue text only after converting it from GBK to
    // UTF-8, so the title list must give them in UTF-8.
    const auto list = demotitles::ParseTitleList(ReadFile(LALORA_SOURCE_DIR "/demo/titles.txt"));
    const std::set<std::string> missing(list.missing.begin(), list.missing.end());
    std::vector<DemoTitle> titles;
    for (const auto& record :
         catalogue::ParseSource(ReadFile(LALORA_SOURCE_DIR "/demo/catalogue.txt")))
        if (record.kind == "title")
            titles.push_back({record.values[2].text,
                              missing.count(platform::GbkToUtf8(record.values[2].text)) > 0});
    return titles;
}

// The path part of an absolute address.
std::string PathOf(const std::string& url) {
    const auto scheme = url.find("://");
    const auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    return slash == std::string::npos ? "/" : url.substr(slash);
}

// Each test gets a server on a free loopback port, run on a thread of its own. Start can be called
// again after TearDown to serve other options, and gtest's own TearDown then stops that second
// server.
class ContentServerTest : public ::testing::Test {
protected:
    void Start(contentserver::Options options) {
        m_server = std::make_unique<contentserver::ContentServer>(std::move(options));
        // Port 0 lets the system pick a free port; Bind returns the chosen one, and a result of 0
        // or less stops Start before any thread runs.
        m_port = m_server->Bind("127.0.0.1", 0);
        ASSERT_GT(m_port, 0);
        // Run serves until Stop; the lambda holds this, so TearDown must join the thread before
        // the fixture goes away.
        m_thread = std::thread([this] { m_server->Run(); });
    }
    // Nothing in the fixture creates the "feedback" subfolder, so the feedback file only appears
    // there if the server writes it.
    void SetUp() override { Start({kTitles, m_dir.Path() / "feedback" / "feedback.txt"}); }
    void TearDown() override {
        // Stop comes before the join so that Run can return; otherwise the join would not end.
        m_server->Stop();
        m_thread.join();
    }

    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    // A fresh client per request, so each request stands on its own.
    httplib::Result Get(const std::string& path) {
        httplib::Client client("127.0.0.1", m_port);
        return client.Get(path);
    }
    httplib::Result Post(const httplib::Params& form) {
        httplib::Client client("127.0.0.1", m_port);
        return client.Post("/feedback.htm", form);
    }

    ScratchDir m_dir;
    std::unique_ptr<contentserver::ContentServer> m_server;
    std::thread m_thread;
    int m_port = 0;
};

// The list is fetched through the program's own FetchPage and parsed with its XML walker, not with
// the test's HTTP client, so it is read the way the program reads it.
TEST_F(ContentServerTest, LinkListIsGbkXmlWhoseLinksLeadToItsOwnPages) {
    CQospiderApp spider;
    const std::string list = spider.FetchPage(Base() + "/ada.html");
    CMarkup markup;
    ASSERT_TRUE(markup.LoadXML(list));
    // FindElem enters the root element; each FindChildElem call then moves to the root's next File
    // child until none is left.
    markup.ResetMainPos();
    ASSERT_TRUE(markup.FindElem());
    int links = 0;
    while (markup.FindChildElem("File")) {
        ++links;
        const std::string text = markup.GetChildAttrib("Text");
        const std::string url = markup.GetChildAttrib("Url");
        EXPECT_FALSE(text.empty());
        // GBK, as the program reads it: converts without a replacement character.
        EXPECT_EQ(platform::GbkToUtf8(text).find("\xEF\xBF\xBD"), std::string::npos) << url;
        // rfind(prefix, 0) == 0 checks for a prefix, so every link must be an absolute address on
        // this same server.
        ASSERT_EQ(url.rfind(Base() + "/", 0), 0u) << url;
        // The fragment is cut off before the path is taken, e.g. Base() + "/a.htm#top" is
        // requested as "/a.htm".
        const auto page = Get(PathOf(url.substr(0, url.find('#'))));
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200) << url;
    }
    EXPECT_GE(links, 3);
}

TEST_F(ContentServerTest, PagesOfTheMakersServerAreSelfContained) {
    std::vector<std::string> paths = {"/",
                                      "/bbad.asp?from=showad",
                                      "/bbad.asp?from=shop",
                                      "/bbad.asp?from=movie",
                                      "/bbt.asp?from=shop",
                                      "/feedback.htm"};
    // Every cartoon page the demo catalogue names.
    for (const auto& record :
         catalogue::ParseSource(ReadFile(LALORA_SOURCE_DIR "/demo/catalogue.txt")))
        if (record.kind == "cartoon")
            paths.push_back(PathOf(record.values[2].text));
    // More than the six fixed paths, so the catalogue added at least one cartoon page.
    ASSERT_GT(paths.size(), 6u);
    const std::regex outside(
        R"((src|href|action)\s*=\s*["']?\s*(https?:)?//|url\(\s*["']?(https?:)?//|@import)",
        std::regex::icase);
    for (const auto& path : paths) {
        const auto page = Get(path);
        ASSERT_TRUE(page) << path;
        EXPECT_EQ(page->status, 200) << path;
        // Only the start of the value is checked, so a charset parameter after "text/html" is
        // allowed.
        EXPECT_EQ(page->get_header_value("Content-Type").rfind("text/html", 0), 0u) << path;
        EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'none'"),
                  std::string::npos)
            << path;
        EXPECT_FALSE(std::regex_search(page->body, outside)) << path;
        // Any "{{" left in a page counts as a template key the server did not fill.
        EXPECT_EQ(page->body.find("{{"), std::string::npos) << path << ": a key left unfilled";
    }
    // The stylesheet is checked on its own because it is not on the page list and is not HTML.
    const auto style = Get("/site.css");
    ASSERT_TRUE(style);
    EXPECT_EQ(style->status, 200);
    EXPECT_FALSE(std::regex_search(style->body, outside));
}

TEST_F(ContentServerTest, UnknownAddressesAreNotFound) {
    // This list includes the two pages without a from value or with an unknown one, and a cartoon
    // path whose ".." leads to a real page. All of them must be 404.
    for (const char* path : {"/nothing-here", "/bbad.asp?from=nope", "/bbad.asp", "/bbt.asp",
                             "/cartoon/nothing.htm", "/cartoon/../feedback.htm"}) {
        const auto page = Get(path);
        ASSERT_TRUE(page) << path;
        EXPECT_EQ(page->status, 404) << path;
    }
}

TEST_F(ContentServerTest, EveryDemoTitleIsARealMovieWhereTheProgramAsksForIt) {
    const CQocodeApp code;
    std::set<std::string> movies;
    int missing = 0;
    for (const auto& title : DemoTitles()) {
        // The GBK name bytes go into EncodeAddress as they stand, as the program would send them.
        const std::string url =
            code.EncodeAddress(Base() + "/zarave/fla/" + title.gbkName + ".swf");
        const auto answer = Get(PathOf(url));
        ASSERT_TRUE(answer) << url;
        // A missing title must be a short 404; exactly one title is expected to be missing (see
        // the count after the loop).
        if (title.missing) {
            ++missing;
            EXPECT_EQ(answer->status, 404) << url;
            // Short, so that the program keeps its placeholder in the title's place.
            EXPECT_LT(answer->body.size(), 5120u) << url;
            continue;
        }
        EXPECT_EQ(answer->status, 200) << url;
        const swf::Bytes bytes(answer->body.begin(), answer->body.end());
        const auto info = swf::ReadInfo(bytes);
        ASSERT_TRUE(info) << url;
        // A served title must be at least 5120 bytes, the same limit that the missing title's body
        // must stay under.
        EXPECT_GE(answer->body.size(), 5120u) << url;
        EXPECT_EQ(info->stageWidth, 550);
        EXPECT_EQ(info->stageHeight, 400);
        EXPECT_GT(info->frameCount, 100) << url;
        EXPECT_FALSE(info->isAs3);
        // The set is keyed by the whole body, so titles with identical bytes count only once in
        // the size check below.
        movies.insert(answer->body);
        // What a static server would open for the decoded path.
        EXPECT_TRUE(fs::exists(kTitles / (title.gbkName + ".swf"))) << url;
    }
    EXPECT_EQ(missing, 1);
    EXPECT_GT(movies.size(), 40u);  // a movie of its own per title (two of one name share)

    // The placeholder is read straight from the program folder, not served, and must also be a
    // movie of more than 100 frames.
    const auto placeholder = swf::ReadInfoFromFile(LALORA_PROGRAM_DIR "/Rerad.dll");
    ASSERT_TRUE(placeholder);
    EXPECT_GT(placeholder->frameCount, 100);
}

TEST_F(ContentServerTest, TitleNamesThatWouldLeaveTheFolderAreNotFound) {
    // A movie beside the title folder and one in a folder inside it.
    ScratchDir root;
    const swf::Bytes movie = swf::WriteMovie({});
    const std::string bytes(movie.begin(), movie.end());
    fs::create_directories(root.Path() / "titles" / "sub");
    testsupport::WriteFile(root.Path() / "secret.swf", bytes);
    testsupport::WriteFile(root.Path() / "titles" / "sub" / "inner.swf", bytes);
    testsupport::WriteFile(root.Path() / "titles" / ".hidden.swf", bytes);
    testsupport::WriteFile(root.Path() / "titles" / "ok.swf", bytes);
    // Stops the fixture's server so that a new one can serve this test's own folder.
    TearDown();
    Start({root.Path() / "titles", m_dir.Path() / "feedback.txt"});

    // ok.swf being served shows that the folder is read, so the 404s below come from the name
    // checks and not from an empty folder.
    EXPECT_EQ(Get("/zarave/fla/ok.swf")->status, 200);
    // Covers ".." plain and percent-encoded, a subfolder reached by a slash or by %2F, a hidden
    // dot name, an encoded NUL, a missing extension and an empty name.
    for (const char* path : {"/zarave/fla/..%2Fsecret.swf", "/zarave/fla/%2E%2E%2Fsecret.swf",
                             "/zarave/fla/../secret.swf", "/zarave/fla/sub/inner.swf",
                             "/zarave/fla/sub%2Finner.swf", "/zarave/fla/.hidden.swf",
                             "/zarave/fla/ok.swf%00.swf", "/zarave/fla/ok", "/zarave/fla/"}) {
        const auto answer = Get(path);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->status, 404) << path;
        // The body must differ from the movie too, so a 404 that still carried the file would not
        // pass.
        EXPECT_NE(answer->body, bytes) << path;
    }
}

TEST_F(ContentServerTest, TitlesUnderUtf8NamesAreFoundAsWellAndARateStillDeliversAll) {
    ScratchDir folder;
    const swf::Bytes movie = swf::WriteMovie({});
    const std::string bytes(movie.begin(), movie.end());
    // 小星星 in UTF-8, as a package installs the name.
    testsupport::WriteFile(folder.Path() / "\xE5\xB0\x8F\xE6\x98\x9F\xE6\x98\x9F.swf", bytes);
    TearDown();
    contentserver::Options options{folder.Path(), m_dir.Path() / "feedback.txt"};
    // 256 * 1024 = 262144 bytes per second; the whole body must still arrive byte for byte under
    // this rate.
    options.bytesPerSecond = 256 * 1024;
    Start(options);

    // The program asks with the GBK bytes (this source's literals are GBK).
    const std::string url = CQocodeApp().EncodeAddress(Base() + "/zarave/fla/小星星.swf");
    const auto answer = Get(PathOf(url));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, bytes);
}

TEST_F(ContentServerTest, FeedbackIsAppendedToItsFileInOrderAndKeptPrintable) {
    const fs::path file = m_dir.Path() / "feedback" / "feedback.txt";
    // Fields arrive as the page's form sends them; kept byte for byte, but for
    // control characters and line ends.
    auto first = Post({{"message", "宝宝很喜欢\r\n小星星\x01"}, {"name", "妈妈"}, {"contact", ""}});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    // A message 500 bytes over kMaxFeedbackField; the checks below require exactly
    // kMaxFeedbackField x's kept and no run longer than that, so the field is cut to the limit.
    auto second = Post({{"message", std::string(contentserver::kMaxFeedbackField + 500, 'x')}});
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 200);
    // An empty message keeps nothing and asks again.
    auto empty = Post({{"message", "  \n "}, {"name", "nobody"}});
    ASSERT_TRUE(empty);
    EXPECT_NE(empty->body.find("note shown"), std::string::npos);

    const std::string kept = ReadFile(file);
    EXPECT_NE(kept.find("name: 妈妈\n"), std::string::npos) << kept;
    // Traced: "宝宝很喜欢\r\n小星星\x01" is kept as "  宝宝很喜欢\n  小星星 \n", each message line indented by two
    // spaces, the CRLF turned into one line end and \x01 into a space.
    EXPECT_NE(kept.find("message:\n  宝宝很喜欢\n  小星星 \n"), std::string::npos) << kept;
    EXPECT_EQ(kept.find('\x01'), std::string::npos);
    EXPECT_NE(kept.find(std::string(contentserver::kMaxFeedbackField, 'x')), std::string::npos);
    EXPECT_EQ(kept.find(std::string(contentserver::kMaxFeedbackField + 1, 'x')), std::string::npos);
    EXPECT_EQ(kept.find("nobody"), std::string::npos);
    // The first post comes before the second in the file, so each post is appended in the order it
    // arrived.
    EXPECT_LT(kept.find("宝宝很喜欢"), kept.find(std::string(10, 'x')));
}

TEST(TitleList, BadLinesNameTheirLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"title: a | night | twinkle | star twinkle\n", "line 1: no placeholder"},
        {"placeholder: p | night | gen | star twinkle\ntitle: a | mars | gen | star twinkle\n",
         "line 2: unknown backdrop"},
        {"title: a | night | gen | unicorn twinkle\n", "line 1: unknown prop"},
        {"title: a | night | gen | star wobble\n", "line 1: unknown motion"},
        {"title: a | night | gen | star*0 twinkle\n", "line 1: count out of range"},
        {"title: a | night | gen | star twinkle #12345\n", "line 1: bad colour"},
        {"# c\ntitle: a | night\n", "line 2: wrong number of fields"},
        {"shelf: a\n", "line 1: unknown kind"},
    };
    for (const auto& c : cases) {
        try {
            demotitles::ParseTitleList(c.text);
            // Reached only when the text parsed without an error, which this test counts as a
            // failure.
            ADD_FAILURE() << c.text;
        } catch (const demotitles::TitleListError& e) {
            // The message is matched as a substring, so it may carry more text around the expected
            // words.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
