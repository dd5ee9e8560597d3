#pragma once
// Where a title's file lives in the cache folder. Names come from the
// catalogue, so a name must never reach outside the folder nor onto another
// title's file.
#include <string>

// "folder/name.swf" (GBK program path) for every ordinary name, byte for byte.
// A name that is empty, starts with '.', holds '/' or NUL, or does not survive
// the conversion to a file-system name unchanged is stored under an escaped
// name instead: '.' followed by the name with '%', '/', '.', NUL and control
// bytes (and, for a name that is not valid GBK, every byte of 0x80 and above)
// written as %XX. Escaped names are the only ones that start with '.', and the
// escape can be undone, so no two titles share a file and every file stays in
// the folder.
std::string CacheFilePath(const std::string& cacheFolder, const std::string& titleName);

// The name CacheFilePath puts between "folder/" and ".swf".
std::string CacheFileName(const std::string& titleName);

// The title a cache file name stands for: CacheFileName undone. A name that
// is not an escaped one is the title itself.
std::string TitleOfCacheFileName(const std::string& fileName);

// Whether a title's file stands in the cache folder. A file that holds the
// placeholder movie byte for byte counts as none: the placeholder stands in
// for a title the server did not have, and the server may have it by now.
// Both are GBK program paths.
bool IsCachedTitle(const std::string& titlePath, const std::string& placeholderPath);

// The file a title is written into while it arrives, beside its final place:
// `titlePath` with its ".swf" replaced by ".tmp".
std::string CacheTempPath(const std::string& titlePath);
