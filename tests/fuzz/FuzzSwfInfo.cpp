// Fuzz target: the movie header reader on whatever a download server or a
// cache folder holds. Besides not failing, a plain movie must read the same
// once its body is compressed with zlib (CWS) or LZMA (ZWS), and the bridge
// movie the player writes from the facts must carry them (within what the
// format holds).
#include "FuzzCheck.h"
#include "swf/Swf.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

using swf::Bytes;
using swf::SwfInfo;

// Small bodies only: compressing every big input would slow the search down.
constexpr std::size_t kCompressUpTo = 16u << 10;

void SetLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

bool SameFacts(const SwfInfo& a, const SwfInfo& b) {
    return a.version == b.version && a.stageWidth == b.stageWidth &&
           a.stageHeight == b.stageHeight && a.frameRate == b.frameRate &&
           a.frameCount == b.frameCount && a.isAs3 == b.isAs3 && a.backgroundRgb == b.backgroundRgb;
}

void CheckPlausible(const Bytes& movie, const SwfInfo& info) {
    FUZZ_REQUIRE(info.version == movie[3]);
    FUZZ_REQUIRE(info.fileLength == (movie[4] | movie[5] << 8 | movie[6] << 16 |
                                     static_cast<std::uint32_t>(movie[7]) << 24));
    FUZZ_REQUIRE(info.frameCount >= 0 && info.frameCount <= 0xFFFF);
    FUZZ_REQUIRE(info.frameRate >= 0 && info.frameRate < 256);
    FUZZ_REQUIRE(info.backgroundRgb <= 0xFFFFFF);
}

Bytes ToCws(const Bytes& fws) {
    uLongf length = compressBound(static_cast<uLong>(fws.size() - 8));
    Bytes cws(8 + length);
    std::copy(fws.begin(), fws.begin() + 8, cws.begin());
    cws[0] = 'C';
    FUZZ_REQUIRE(compress2(cws.data() + 8, &length, fws.data() + 8,
                           static_cast<uLong>(fws.size() - 8), 1) == Z_OK);
    cws.resize(8 + length);
    return cws;
}

// "ZWS", version, length, compressed length, LZMA properties, raw LZMA data
// without an end marker, the way authoring tools write it.
std::optional<Bytes> ToZws(const Bytes& fws) {
    const std::size_t bodySize = fws.size() - 8;
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, 0))
        return std::nullopt;
    options.ext_flags = 0;
    options.ext_size_low = static_cast<std::uint32_t>(bodySize);
    options.ext_size_high = 0;
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    Bytes zws(17 + bodySize + bodySize / 2 + 1024);
    std::size_t written = 0;
    if (lzma_raw_buffer_encode(filters, nullptr, fws.data() + 8, bodySize, zws.data() + 17,
                               &written, zws.size() - 17) != LZMA_OK)
        return std::nullopt;
    const lzma_filter plain{LZMA_FILTER_LZMA1, &options};
    FUZZ_REQUIRE(lzma_properties_encode(&plain, zws.data() + 12) == LZMA_OK);
    zws[0] = 'Z';
    zws[1] = 'W';
    zws[2] = 'S';
    zws[3] = fws[3];
    // The reader takes the decoded size from the header, so it must be true here.
    SetLe32(zws.data() + 4, static_cast<std::uint32_t>(fws.size()));
    SetLe32(zws.data() + 8, static_cast<std::uint32_t>(written));
    zws.resize(17 + written);
    return zws;
}

// The player's next step with the facts: a bridge movie for the title.
void CheckBridge(const SwfInfo& title) {
    const Bytes bridge = swf::WriteBridge(title, "http://127.0.0.1:8080/zarave/fla/title.swf");
    const auto read = swf::ReadInfo(bridge);
    FUZZ_REQUIRE(read);
    FUZZ_REQUIRE(read->isAs3 == title.isAs3 && read->backgroundRgb == title.backgroundRgb);
    FUZZ_REQUIRE(read->version >= std::min(title.version, 255) && read->version >= 8);
    FUZZ_REQUIRE(read->stageWidth == std::clamp(title.stageWidth, 1, 8191));
    FUZZ_REQUIRE(read->stageHeight == std::clamp(title.stageHeight, 1, 8191));
    FUZZ_REQUIRE(std::abs(read->frameRate - title.frameRate) < 1.0 / 64);
    FUZZ_REQUIRE(read->frameCount == 1 && read->fileLength == bridge.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes movie(data, data + size);
    const auto info = swf::ReadInfo(movie);
    if (!info)
        return 0;
    FUZZ_REQUIRE(size >= 8 && swf::HasMovieSignature(data, size));
    CheckPlausible(movie, *info);
    CheckBridge(*info);

    if (movie[0] != 'F' || size - 8 > kCompressUpTo)
        return 0;
    const auto fromCws = swf::ReadInfo(ToCws(movie));
    FUZZ_REQUIRE(fromCws && SameFacts(*fromCws, *info) && fromCws->fileLength == info->fileLength);
    if (const auto zws = ToZws(movie)) {
        const auto fromZws = swf::ReadInfo(*zws);
        FUZZ_REQUIRE(fromZws && SameFacts(*fromZws, *info));
    }
    return 0;
}
