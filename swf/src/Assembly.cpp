// Byte and bit writers, the tag stream, the movie file around it and the usual
// tag bodies.
#include "swf/Assembly.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

namespace swf::assembly {

// Low 32 bits first, then high, so the eight IEEE bytes come out little-endian.
void ByteWriter::F64(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    U32(static_cast<std::uint32_t>(bits));
    U32(static_cast<std::uint32_t>(bits >> 32));
}

void ByteWriter::CString(std::string_view s) {
    m_bytes.insert(m_bytes.end(), s.begin(), s.end());
    U8(0);
}

// Overwrites bytes already written; at() throws std::out_of_range when the field lies past the
// end.
void ByteWriter::PatchU16(std::size_t at, std::uint32_t v) {
    m_bytes.at(at) = static_cast<std::uint8_t>(v);
    m_bytes.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
}

void ByteWriter::PatchU24(std::size_t at, std::uint32_t v) {
    PatchU16(at, v);
    m_bytes.at(at + 2) = static_cast<std::uint8_t>(v >> 16);
}

// Writes the low `count` bits of the value, high bit first. A fresh zero byte starts whenever
// m_used is 0, so Bits(5, 3) on an empty writer gives 0xA0 with m_used 3.
void BitWriter::Bits(std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        if (m_used == 0)
            m_bytes.push_back(0);
        if ((value >> i) & 1u)
            m_bytes.back() |= static_cast<std::uint8_t>(0x80u >> m_used);
        m_used = (m_used + 1) % 8;
    }
}

// Unused low bits of the last byte are already zero, so restarting at bit 0 is all the padding
// needed.
void BitWriter::Flush() {
    m_used = 0;
}

Bytes BitWriter::Take() {
    Flush();
    return std::move(m_bytes);
}

// Negative values are measured through their complement: -1 needs 1 bit, -5 needs 4, and 6400
// needs 13 + 1 = 14.
int SignedBitCount(std::int32_t value) {
    const std::uint32_t magnitude =
        value < 0 ? ~static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    return static_cast<int>(std::bit_width(magnitude)) + 1;
}

int SignedBitCount(std::initializer_list<std::int32_t> values) {
    // Starting at 1 makes an empty list, or all zeros, still give one bit.
    int bits = 1;
    for (const auto v : values)
        bits = std::max(bits, SignedBitCount(v));
    return bits;
}

// A 320 by 240 stage in twips (6400, 4800) gives 14-bit fields: 5 + 4 × 14 = 61 bits, padded to 8
// bytes.
Bytes Rect(std::int32_t xMin, std::int32_t xMax, std::int32_t yMin, std::int32_t yMax) {
    const int n = SignedBitCount({xMin, xMax, yMin, yMax});
    BitWriter bits;
    bits.Bits(static_cast<std::uint32_t>(n), 5);
    for (const auto v : {xMin, xMax, yMin, yMax})
        bits.SignedBits(v, n);
    return bits.Take();
}

void TagStream::Tag(TagCode code, const Bytes& body) {
    // The short form holds lengths up to 62; 63 marks the long form.
    if (body.size() < 63) {
        // The code sits above the six-bit length, so ShowFrame with no body becomes 0x0040,
        // written as 40 00.
        m_out.U16((static_cast<std::uint32_t>(code) << 6) |
                  static_cast<std::uint32_t>(body.size()));
    } else {
        m_out.U16((static_cast<std::uint32_t>(code) << 6) | 0x3Fu);
        m_out.U32(static_cast<std::uint32_t>(body.size()));
    }
    m_out.Append(body);
}

namespace {

Bytes Deflate(const Bytes& data) {
    // compressBound gives the worst-case size, compress2 sets `size` to what it wrote, and resize
    // trims to that.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    out.resize(size);
    return out;
}

}  // namespace

Bytes AssembleMovie(int version, const Frame& frame, const TagStream& tags, bool compressed) {
    ByteWriter body;
    // Pixels become twips at 20 each, after clamping to 1..8191.
    body.Append(Rect(0, std::clamp(frame.stageWidth, 1, 8191) * 20, 0,
                     std::clamp(frame.stageHeight, 1, 8191) * 20));
    // 8.8 fixed point; anything outside it (or not a number) is clamped.
    const double rate =
        std::isfinite(frame.frameRate) ? std::clamp(frame.frameRate, 0.0, 255.99) : 0.0;
    // 12 fps gives 3072 (0x0C00); the 255.99 ceiling gives 65533, which still fits in 16 bits.
    body.U16(static_cast<std::uint32_t>(std::lround(rate * 256)));
    body.U16(static_cast<std::uint32_t>(std::clamp(frame.frameCount, 0, 65535)));
    body.Append(tags.Data());

    ByteWriter file;
    file.U8(compressed ? 'C' : 'F');
    file.U8('W');
    file.U8('S');
    file.U8(static_cast<std::uint32_t>(std::clamp(version, 1, 255)));
    // The length counts the 8 header bytes plus the uncompressed body. With CWS only what follows
    // this field is compressed.
    file.U32(static_cast<std::uint32_t>(8 + body.Size()));
    file.Append(compressed ? Deflate(body.Data()) : body.Data());
    return file.Take();
}

Bytes FileAttributesBody(bool as3) {
    // UseNetwork (0x01) lets a local movie load from the network as well; AS3 is 0x08.
    return {static_cast<std::uint8_t>(0x01u | (as3 ? 0x08u : 0u)), 0, 0, 0};
}

// Red, green, then blue, each taken from its byte of 0xRRGGBB.
Bytes BackgroundBody(std::uint32_t rgb) {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
            static_cast<std::uint8_t>(rgb)};
}

Bytes DoAbcBody(const Bytes& abc) {
    ByteWriter out;
    out.U32(1);  // lazy initialisation
    out.CString("");
    out.Append(abc);
    return out.Take();
}

Bytes SymbolClassBody(std::string_view className) {
    ByteWriter out;
    // One entry: character tag 0, then the NUL-terminated class name.
    out.U16(1);
    out.U16(0);
    out.CString(className);
    return out.Take();
}

}  // namespace swf::assembly
