# Writes OUT, a C++ source that holds every file under SITE as bytes behind
# contentserver::SiteFile(path). Run with cmake -DSITE=... -DOUT=... -P.
file(GLOB_RECURSE files RELATIVE ${SITE} ${SITE}/*)
list(SORT files)
set(arrays "")
set(table "")
set(index 0)
foreach(name ${files})
  file(READ ${SITE}/${name} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(APPEND arrays "const unsigned char kFile${index}[] = {${bytes}0};\n")
  string(APPEND table
         "    {\"${name}\", {reinterpret_cast<const char*>(kFile${index}), ${size}}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUT}.part
  "// Generated from demo/site by EmbedSite.cmake; do not edit.\n"
  "#include \"tools/contentserver/SiteFiles.h\"\n\n"
  "#include <map>\n#include <string>\n\n"
  "namespace contentserver {\nnamespace {\n\n${arrays}\n}  // namespace\n\n"
  "std::optional<std::string_view> SiteFile(std::string_view path) {\n"
  "    static const std::map<std::string, std::string_view, std::less<>> files = {\n"
  "${table}    };\n"
  "    const auto it = files.find(path);\n"
  "    if (it == files.end())\n        return std::nullopt;\n"
  "    return it->second;\n}\n\n}  // namespace contentserver\n")
file(COPY_FILE ${OUT}.part ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.part)
