// Fuzz target: the link list as a misbehaving server may send it, through
// ParseAdLinks and the CMarkup walker under it.
#include "FuzzCheck.h"
#include "external/qoxml/Markup.h"
#include "mainwnd/AdLinks.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Every main element and each of its children, the way a caller walks them;
// bounded, since every step must move forward.
void WalkEverything(const std::string& document) {
    CMarkup markup;
    if (!markup.LoadXML(document)) {
        // A refused document is empty.
        FUZZ_REQUIRE(!markup.FindElem() && !markup.FindChildElem());
        FUZZ_REQUIRE(markup.GetChildAttrib("Text").empty());
        return;
    }
    std::size_t steps = 0;
    markup.ResetMainPos();
    while (markup.FindElem() && steps < document.size() + 1) {
        ++steps;
        while (markup.FindChildElem() && steps < document.size() + 1) {
            ++steps;
            markup.GetChildAttrib("Text");
            markup.GetChildAttrib("");
            markup.GetChildAttrib(nullptr);
        }
    }
    // Each element needs at least "<a/>": more steps than bytes means a loop.
    FUZZ_REQUIRE(steps <= document.size() / 4 + 1);
    markup.ResetPos();
    markup.FindElem("File");
    markup.FindChildElem("File");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string document(reinterpret_cast<const char*>(data), size);
    const auto links = ParseAdLinks(document);
    FUZZ_REQUIRE(links.size() <= kMaxAdLinks);
    for (const auto& link : links)
        FUZZ_REQUIRE(link.strText.size() <= kMaxAdAttribute &&
                     link.strUrl.size() <= kMaxAdAttribute);
    // The same bytes give the same list.
    const auto again = ParseAdLinks(document);
    FUZZ_REQUIRE(again.size() == links.size());
    for (std::size_t i = 0; i < links.size(); ++i)
        FUZZ_REQUIRE(again[i].strText == links[i].strText && again[i].strUrl == links[i].strUrl);
    WalkEverything(document);
    return 0;
}
