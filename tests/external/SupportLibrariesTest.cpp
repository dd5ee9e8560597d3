// The support libraries: address encoding, the page fetch and the XML walker.
#include "external/qocode/QocodeApp.h"
#include "external/qospider/QospiderApp.h"
#include "external/qoxml/Markup.h"

#include <httplib.h>
#include <gtest/gtest.h>

#include <thread>

namespace {

// Each case pairs an address with its expected encoding. Non-ASCII title characters become percent
// escapes of their GBK bytes, while spaces, '%', '?' and '#' in the file name are escaped. The
// dots of a "../" segment are escaped too, so it no longer reads as a parent step. An apostrophe,
// a port and an address with no path pass through unchanged.
TEST(QocodeApp, DownloadAddressesCarryTheTitlesGbkBytesPercentEncoded) {
    const CQocodeApp code;
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"http://down.example/zarave/fla/小星星.swf",
         "http://down.example/zarave/fla/%D0%A1%D0%C7%D0%C7.swf"},
        {"http://down.example/zarave/fla/ABC Song.swf",
         "http://down.example/zarave/fla/ABC%20Song.swf"},
        {"http://down.example/zarave/fla/100%?#.swf",
         "http://down.example/zarave/fla/100%25%3F%23.swf"},
        {"http://down.example/zarave/fla/../etc/passwd.swf",
         "http://down.example/zarave/fla/%2E%2E/etc/passwd.swf"},
        {"http://down.example:8080/zarave/fla/Tom's.swf",
         "http://down.example:8080/zarave/fla/Tom's.swf"},
        {"http://down.example", "http://down.example"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(code.EncodeAddress(c.in), c.out);
    // PathEncode keeps the ASCII separators and file name as they are and writes the other
    // characters as raw bytes, not as percent escapes.
    EXPECT_EQ(code.PathEncode("/缓存/VantriBB.dat"), "/\xE7\xBC\x93\xE5\xAD\x98/VantriBB.dat");
}

// Runs a real local HTTP server on a free loopback port, so FetchPage is tested against success,
// error statuses, an oversized body, a stalled reply and a redirect.
class QospiderAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.Get("/ada.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<List><File Text=\"a\" Url=\"http://x/\"/></List>", "text/xml");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        server.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("oops", "text/plain");
        });
        server.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
            // One byte over kMaxBodyBytes, so the fetcher's size limit must turn this 200 reply
            // into an empty result.
            res.set_content(std::string(CQospiderApp::kMaxBodyBytes + 1, 'x'), "text/plain");
        });
        // Holds the reply until TearDown sets release, or for at most 5 seconds, so a
        // short-timeout fetcher gives up before any body arrives.
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex);
            released.wait_for(lock, std::chrono::seconds(5), [this] { return release; });
            res.set_content("late", "text/plain");
        });
        server.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/ada.html");
        });
        port = server.bind_to_any_port("127.0.0.1");
        // Bound already: connections wait in the backlog until the loop runs.
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    // release is set under the lock and then notified before stop(), so a /slow handler still
    // waiting returns at once. Without this, join() could wait out the handler's full 5 seconds.
    void TearDown() override {
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
        server.stop();
        thread.join();
    }
    std::string Url(const char* path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
};

TEST_F(QospiderAppTest, BodyOnSuccessEmptyOnEveryFailure) {
    EXPECT_EQ(CQospiderApp().FetchPage(Url("/ada.html")),
              "<List><File Text=\"a\" Url=\"http://x/\"/></List>");
    // The redirect is followed, so the body is that of /ada.html.
    EXPECT_EQ(CQospiderApp().FetchPage(Url("/redirect")).substr(0, 6), "<List>");
    for (const char* path : {"/missing", "/broken", "/huge"})
        EXPECT_EQ(CQospiderApp().FetchPage(Url(path)), "") << path;
    // Only the fetcher built with 1 is expected to give up on /slow; the default one would wait
    // for the reply.
    EXPECT_EQ(CQospiderApp(1).FetchPage(Url("/slow")), "");
    // Nothing listens on port 1, so the connection is refused and the result is empty rather than
    // an error.
    EXPECT_EQ(CQospiderApp().FetchPage("http://127.0.0.1:1/refused"), "");
    // A non-HTTP scheme and an empty address both give an empty body, like a failed fetch.
    EXPECT_EQ(CQospiderApp().FetchPage("file:///etc/passwd"), "");
    EXPECT_EQ(CQospiderApp().FetchPage(""), "");
}

TEST(Markup, WalksTheLinkList) {
    CMarkup xml;
    ASSERT_TRUE(
        xml.LoadXML("<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<!-- links -->\n"
                    "<Links><File Text=\"儿歌大全\" Url=\"http://a/\"/>"
                    "<Other Text=\"skip\"/><File Url=\"http://b/\"/>"
                    "<File Text=\"c\"><File Text=\"nested\"/></File></Links>"));
    // ResetMainPos and FindElem put the walker on the root Links element, and FindChildElem then
    // steps through its children.
    xml.ResetMainPos();
    ASSERT_TRUE(xml.FindElem());
    std::vector<std::pair<std::string, std::string>> links;
    // FindChildElem("File") skips the Other child and does not enter the File nested inside "c",
    // so three links are expected. The size cap stops the loop if the walker ever fails to
    // advance.
    while (xml.FindChildElem("File") && links.size() < 10)
        links.emplace_back(xml.GetChildAttrib("Text"), xml.GetChildAttrib("Url"));
    EXPECT_EQ(links, (std::vector<std::pair<std::string, std::string>>{
                         {"儿歌大全", "http://a/"}, {"", "http://b/"}, {"c", ""}}));
    // Links is the only top-level element, so no second one is found.
    EXPECT_FALSE(xml.FindElem());
}

TEST(Markup, BrokenOrEmptyDocumentsYieldNothing) {
    for (const char* text : {"", "not xml at all", "<a><File Text=\"x\"></a>", "<html><body>",
                             "<?xml version=\"1.0\"?>"}) {
        CMarkup xml;
        // The && short-circuits, so each text must fail at load, at the root or at the first File
        // child. Either way the walk yields nothing.
        EXPECT_FALSE(xml.LoadXML(text) && xml.FindElem() && xml.FindChildElem("File")) << text;
        // With no current child, GetChildAttrib gives an empty string rather than failing.
        EXPECT_EQ(xml.GetChildAttrib("Text"), "");
    }
}

}  // namespace
