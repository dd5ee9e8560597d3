/*
 * Serves the demo web site over HTTP with httplib. Fixed routes map request paths to pages built
 * into the program through SiteFile, and Expand fills their {{...}} placeholders with the base
 * address the client used. Feedback posts are cleaned, formatted and appended to the configured
 * file under a mutex. Title requests read a .swf from the titles folder and stream it through a
 * content provider at an optional byte rate. Construction registers the routes and Bind must
 * succeed before Run; Stop may come from any thread and sets the shared m_stopping flag, which Run
 * and every running transfer check.
 */
#include "ContentServer.h"

#include <httplib.h>
#include <iconv.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "SiteFiles.h"

namespace contentserver {
namespace {

namespace fs = std::filesystem;

// Pages carry everything they show; nothing may come from anywhere else.
constexpr const char* kPagePolicy =
    "default-src 'none'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
    "script-src 'unsafe-inline'; form-action 'self'; base-uri 'none'; frame-ancestors 'none'";

// Text between encodings (the program speaks GB18030/GBK); nothing on failure.
std::string Convert(const std::string& text, const char* to, const char* from) {
    // iconv_open gives (iconv_t)-1 for an unknown pair; the empty string is the failure answer,
    // which is indistinguishable from converting empty text.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    // Output room is four bytes per input byte plus 16; the conversion is one iconv call, and too
    // little room makes it fail and return empty.
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1))
        return {};
    // Drops the unused tail, leaving exactly the bytes iconv wrote.
    out.resize(out.size() - outLeft);
    return out;
}

std::string Utf8ToGbk(const std::string& text) {
    return Convert(text, "GB18030", "UTF-8");
}

// For the log: a GBK path readable on a UTF-8 terminal.
std::string Printable(const std::string& gbk) {
    std::string utf8 = Convert(gbk, "UTF-8", "GB18030");
    // If the bytes are not valid GB18030 the conversion comes back empty, and the raw bytes are
    // logged instead.
    return utf8.empty() && !gbk.empty() ? gbk : utf8;
}

// Replaces "{{art:NAME}}" by the site's picture art/NAME.svg and "{{key}}" by
// the value given for it; unknown keys become empty.
std::string Expand(std::string text, const std::map<std::string, std::string>& values) {
    std::size_t from = 0;
    // At most 1000 placeholders are replaced, so very long templates stop expanding there.
    for (int guard = 0; guard < 1000; ++guard) {
        const auto open = text.find("{{", from);
        if (open == std::string::npos)
            break;
        const auto close = text.find("}}", open + 2);
        if (close == std::string::npos)
            break;
        const std::string key = text.substr(open + 2, close - open - 2);
        std::string value;
        // rfind with position 0 is a prefix test: "art:sun" looks up art/sun.svg; a missing
        // picture leaves an empty value.
        if (key.rfind("art:", 0) == 0) {
            if (const auto art = SiteFile("art/" + key.substr(4) + ".svg"))
                value = std::string(*art);
        } else if (const auto it = values.find(key); it != values.end()) {
            value = it->second;
        }
        text.replace(open, close + 2 - open, value);
        // Values are not expanded again; pictures may hold no keys.
        from = open + value.size();
    }
    return text;
}

// Keeps a submitted text printable and bounded: no control characters but line
// breaks and tabs, cut on a character boundary.
std::string CleanField(std::string text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // CRLF collapses to LF and a lone CR becomes LF: "a\r\nb\rc" gives "a\nb\nc".
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n')
                continue;
            out += '\n';
        } else if (c < 0x20 && c != '\n' && c != '\t') {
            out += ' ';
        } else if (c == 0x7F) {
            out += ' ';
        } else {
            out += static_cast<char>(c);
        }
    }
    if (out.size() > kMaxFeedbackField) {
        std::size_t cut = kMaxFeedbackField;
        // Walks back over continuation bytes (10xxxxxx) to the lead byte of the character at the
        // limit; resizing to that index drops the whole character, so nothing is left half cut.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
    }
    return out;
}

std::string Indented(const std::string& text) {
    // Every line of the message gets two leading spaces, so a message line can never look like a
    // record's "----" or "name:" line.
    std::string out = "  ";
    for (const char c : text) {
        out += c;
        if (c == '\n')
            out += "  ";
    }
    return out;
}

std::string Now() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    // localtime_r is used because handlers can run on several threads at once.
    localtime_r(&t, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return buffer;
}

// A title's file name as it arrives: one name in the folder, nothing more.
bool IsTitleFileName(const std::string& name) {
    // Needs ".swf" after at least one character, no leading dot, and no slash, backslash or NUL;
    // the string is built with an explicit length so that NUL is in the set.
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".swf") == 0 &&
           name.front() != '.' && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

void SetPage(httplib::Response& res, const std::string& html) {
    // Every HTML answer goes through here and gets the same policy and no-cache header.
    res.set_header("Content-Security-Policy", kPagePolicy);
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Cache-Control", "no-cache");
    res.set_content(html, "text/html; charset=utf-8");
}

}  // namespace

ContentServer::ContentServer(Options options)
    : m_options(std::move(options)), m_server(std::make_unique<httplib::Server>()) {
    // Bodies over kMaxRequestBody are refused by httplib before any handler sees them.
    m_server->set_payload_max_length(kMaxRequestBody);
    m_server->set_read_timeout(10, 0);
    m_server->set_write_timeout(10, 0);
    // Routes are registered once, before Bind and Run can be called.
    Routes();
}

ContentServer::~ContentServer() {
    // Running Stop here ends any Run and transfers before m_server is destroyed.
    Stop();
}

int ContentServer::Bind(const std::string& host, int port) {
    // With port 0, httplib picks the port and returns it; otherwise bind_to_port reports success
    // and the requested port is kept. Failure leaves -1 and no bound address.
    int bound = -1;
    if (port == 0)
        bound = m_server->bind_to_any_port(host);
    else if (m_server->bind_to_port(host, port))
        bound = port;
    if (bound > 0)
        m_boundAddress = (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" +
                         std::to_string(bound);
    return bound;
}

bool ContentServer::Run() {
    // Without a successful Bind there is nothing to listen on.
    if (m_boundAddress.empty())
        return false;
    // Entering first, then looking at the stop mark: a Stop that comes at any
    // moment either finds Run inside or is seen here.
    m_inRun = true;
    // If Stop came first, listening is skipped and Run reports success.
    const bool ok = *m_stopping || m_server->listen_after_bind();
    m_inRun = false;
    return ok;
}

void ContentServer::Stop() {
    *m_stopping = true;
    // The server only stops once it listens; Run may be just about to.
    for (int attempt = 0; attempt < 500 && m_inRun; ++attempt) {
        m_server->stop();
        if (!m_inRun)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string ContentServer::BaseAddress(const httplib::Request& req) const {
    // The Host header is used only if it is non-empty, under 256 bytes and made of letters, digits
    // and ".-:[]"; "a b" or a header with '/' falls back to the bound address.
    const std::string host = req.get_header_value("Host");
    const bool usable =
        !host.empty() && host.size() < 256 && std::all_of(host.begin(), host.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) ||
                   std::string_view(".-:[]").find(c) != std::string_view::npos;
        });
    return "http://" + (usable ? host : m_boundAddress);
}

void ContentServer::Routes() {
    auto& s = *m_server;
    // The .asp paths answer with fixed pages chosen by the from parameter; /bbt.asp exists only
    // for from=shop.
    s.Get("/ada.html", [this](const auto& req, auto& res) { LinkList(req, res); });
    s.Get("/", [this](const auto& req, auto& res) { Page("index.htm", req, res); });
    s.Get("/index.htm", [this](const auto& req, auto& res) { Page("index.htm", req, res); });
    s.Get("/bbad.asp", [this](const auto& req, auto& res) { AdPage(req, res); });
    s.Get("/bbt.asp", [this](const auto& req, auto& res) {
        if (req.get_param_value("from") == "shop")
            Page("club.htm", req, res);
        else
            NotFound(req, res);
    });
    s.Get("/feedback.htm", [this](const auto& req, auto& res) { Page("feedback.htm", req, res); });
    s.Post("/feedback.htm", [this](const auto& req, auto& res) { Feedback(req, res); });
    s.Get("/site.css", [](const auto&, auto& res) {
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_content(std::string(SiteFile("site.css").value_or("")), "text/css; charset=utf-8");
    });
    // The pattern admits only lowercase letters and digits, so the name cannot leave the cartoon
    // folder of the built-in site.
    s.Get(R"(/cartoon/([a-z0-9]+)\.htm)", [this](const auto& req, auto& res) {
        const std::string file = "cartoon/" + std::string(req.matches[1]) + ".htm";
        if (SiteFile(file))
            Page(file, req, res);
        else
            NotFound(req, res);
    });
    // Everything after /zarave/fla/ is captured; Title decides whether it is an acceptable file
    // name.
    s.Get(R"(/zarave/fla/(.+))", [this](const auto& req, auto& res) { Title(req, res); });
    // Browsers ask for it on every page; the pages have no icon of their own.
    s.Get("/favicon.ico", [](const auto&, auto& res) { res.status = 204; });

    s.set_error_handler(httplib::Server::HandlerWithResponse(
        [this](const httplib::Request& req, httplib::Response& res) {
            // Answers that say why themselves keep their own text.
            if (!res.body.empty() || res.content_length_ > 0)
                return httplib::Server::HandlerResponse::Unhandled;
            NotFound(req, res);
            return httplib::Server::HandlerResponse::Handled;
        }));
    s.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        if (!m_options.logRequests)
            return;
        std::string query;
        // POST parameters are left out of the log, so submitted feedback never reaches stderr.
        if (req.method != "POST")
            for (const auto& [key, value] : req.params)
                query += (query.empty() ? "?" : "&") + key + "=" + value;
        // Title paths can hold GBK bytes, so the path goes through Printable.
        std::cerr << "lalora-contentserver: " << req.method << " " << Printable(req.path) << query
                  << " -> " << res.status << "\n";
    });
}

void ContentServer::LinkList(const httplib::Request& req, httplib::Response& res) const {
    // Expanded first, then converted to GBK to match the declared charset; a failed conversion
    // gives an empty body.
    const std::string xml = Utf8ToGbk(
        Expand(std::string(SiteFile("ada.xml").value_or("")), {{"base", BaseAddress(req)}}));
    res.set_header("Cache-Control", "no-cache");
    res.set_content(xml, "text/xml; charset=GBK");
}

void ContentServer::Page(const std::string& file, const httplib::Request& req,
                         httplib::Response& res) const {
    const auto page = SiteFile(file);
    if (!page) {
        NotFound(req, res);
        return;
    }
    // Only base is supplied, so any other placeholder in the page, such as note, expands to
    // nothing.
    SetPage(res, Expand(std::string(*page), {{"base", BaseAddress(req)}}));
}

void ContentServer::AdPage(const httplib::Request& req, httplib::Response& res) const {
    static const std::map<std::string, std::string> kPages = {
        {"showad", "showad.htm"}, {"shop", "shop.htm"}, {"movie", "movie.htm"}};
    // A missing or unknown from value answers 404.
    const auto it = kPages.find(req.get_param_value("from"));
    if (it == kPages.end())
        NotFound(req, res);
    else
        Page(it->second, req, res);
}

void ContentServer::Feedback(const httplib::Request& req, httplib::Response& res) {
    const std::string message = CleanField(req.get_param_value("message"));
    // A message left blank after cleaning re-shows the form with note set to "shown" and records
    // nothing.
    const bool empty = message.find_first_not_of(" \t\n") == std::string::npos;
    if (empty) {
        SetPage(res, Expand(std::string(SiteFile("feedback.htm").value_or("")),
                            {{"base", BaseAddress(req)}, {"note", "shown"}}));
        return;
    }
    std::ostringstream record;
    // Each record starts with a "----" line giving time and client address; name and contact are
    // cleaned and bounded like the message.
    record << "---- " << Now() << " from " << req.remote_addr << "\n"
           << "name: " << CleanField(req.get_param_value("name")) << "\n"
           << "contact: " << CleanField(req.get_param_value("contact")) << "\n"
           << "message:\n"
           << Indented(message) << "\n\n";
    bool kept = false;
    {
        // The lock serializes appends from concurrent handlers. A failure to create the directory
        // is ignored and shows up instead as a failed stream.
        std::lock_guard lock(m_feedbackMutex);
        std::error_code ignored;
        if (m_options.feedbackFile.has_parent_path())
            fs::create_directories(m_options.feedbackFile.parent_path(), ignored);
        std::ofstream out(m_options.feedbackFile, std::ios::binary | std::ios::app);
        out << record.str();
        out.flush();
        // False if the file could not be opened or the write or flush failed.
        kept = static_cast<bool>(out);
    }
    if (!kept) {
        std::cerr << "lalora-contentserver: cannot keep feedback in "
                  << m_options.feedbackFile.string() << "\n";
        res.status = 500;
        // Status 500 stays set because Page only sets content, unless sorry.htm is missing and
        // NotFound changes it to 404.
        Page("sorry.htm", req, res);
        return;
    }
    Page("thanks.htm", req, res);
}

void ContentServer::Title(const httplib::Request& req, httplib::Response& res) const {
    const std::string name = req.matches[1];
    std::vector<fs::path> candidates;
    // With no titles folder or a name that fails the check, there are no candidates and the answer
    // is 404.
    if (!m_options.titles.empty() && IsTitleFileName(name)) {
        candidates.push_back(m_options.titles / name);
        const std::string utf8 = Convert(name, "UTF-8", "GB18030");
        // The UTF-8 form is tried only if the name converts, differs and still passes the file
        // name check.
        if (!utf8.empty() && utf8 != name && IsTitleFileName(utf8))
            candidates.push_back(m_options.titles / utf8);
    }
    std::shared_ptr<std::string> data;
    for (const auto& file : candidates) {
        std::error_code error;
        // Missing files, folders and stat errors all just move on to the next candidate.
        if (!fs::is_regular_file(file, error))
            continue;
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // A candidate counts only if the read left its stream good; otherwise the next one is
        // tried.
        if (in) {
            // Held by shared_ptr so the content provider, which runs after this handler returns,
            // keeps the bytes alive.
            data = std::make_shared<std::string>(bytes.str());
            break;
        }
    }
    if (!data) {
        // Short on purpose: the program keeps its placeholder for such an answer.
        res.status = 404;
        res.set_content(std::string(SiteFile("notitle.htm").value_or("")),
                        "text/html; charset=utf-8");
        return;
    }
    const std::size_t rate = m_options.bytesPerSecond;
    // The lambda copies the shared flag, so a later Stop still reaches transfers in progress.
    const auto stopping = m_stopping;
    res.set_header("Cache-Control", "no-cache");
    res.set_content_provider(
        data->size(), "application/x-shockwave-flash",
        [data, rate, stopping](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            // Returning false ends the transfer early.
            if (*stopping)
                return false;
            // A twentieth of a second's worth at a time, so the rate holds smoothly.
            const std::size_t chunk =
                std::min(length, rate ? std::max<std::size_t>(512, rate / 20) : 64 * 1024);
            if (!sink.write(data->data() + offset, chunk))
                return false;
            if (rate)
                std::this_thread::sleep_for(
                    std::chrono::duration<double>(static_cast<double>(chunk) / rate));
            return true;
        });
}

// Serves the built-in not-found page with status 404; if that page is missing, the body is empty.
void ContentServer::NotFound(const httplib::Request& req, httplib::Response& res) const {
    res.status = 404;
    SetPage(res, Expand(std::string(SiteFile("notfound.htm").value_or("")),
                        {{"base", BaseAddress(req)}}));
}

}  // namespace contentserver
