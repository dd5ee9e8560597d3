#pragma once
// The demo web site (demo/site), built into the server so that it runs from
// any folder: pages, the style sheet, pictures and the link list template.
#include <optional>
#include <string_view>

namespace contentserver {

// The bytes of the site file at `path` ("index.htm", "cartoon/yueliangchuan.htm",
// "art/sun.svg"), or nothing.
std::optional<std::string_view> SiteFile(std::string_view path);

}  // namespace contentserver
