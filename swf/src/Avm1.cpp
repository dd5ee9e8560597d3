// The ActionScript 1/2 assembler: action records, labels and branches.
#include "swf/Assembly.h"

#include <stdexcept>

namespace swf::assembly {
namespace {

// These actions carry a length-prefixed payload, so they go through Record; the one-byte actions
// go through Do.
constexpr std::uint8_t kPush = 0x96, kIf = 0x9D, kDefineFunction = 0x9B, kGetUrl2 = 0x9A;
constexpr std::size_t kUnbound = SIZE_MAX;
enum PushType : std::uint8_t { kString = 0, kNull = 2, kBool = 5, kInt = 7 };

}  // namespace

// Layout is the code, a U16 payload length and the payload. Payloads over 65535 bytes throw
// std::length_error.
void Avm1Code::Record(std::uint8_t code, const Bytes& payload) {
    if (payload.size() > 0xFFFF)
        throw std::length_error("action record too long");
    m_out.U8(code);
    m_out.U16(static_cast<std::uint32_t>(payload.size()));
    m_out.Append(payload);
}

void Avm1Code::PushString(std::string_view s) {
    ByteWriter p;
    p.U8(kString);
    p.CString(s);
    Record(kPush, p.Data());
}

// Type 7 followed by four little-endian bytes; -1 gives FF FF FF FF.
void Avm1Code::PushInt(std::int32_t v) {
    ByteWriter p;
    p.U8(kInt);
    p.U32(static_cast<std::uint32_t>(v));
    Record(kPush, p.Data());
}

void Avm1Code::PushNull() {
    Record(kPush, {kNull});
}

void Avm1Code::PushBool(bool v) {
    Record(kPush, {kBool, static_cast<std::uint8_t>(v)});
}

void Avm1Code::GetUrl2(std::uint8_t flags) {
    Record(kGetUrl2, {flags});
}

// The body is finished without an end flag and written after the record, outside the record's
// length, which holds only the body's size. Its branch offsets are relative, so they stay right
// after the move.
void Avm1Code::DefineFunction(const std::vector<std::string>& params, const Avm1Code& body) {
    const Bytes code = body.Finish(false);
    if (code.size() > 0xFFFF)
        throw std::length_error("function body too long");
    ByteWriter p;
    p.CString("");
    p.U16(static_cast<std::uint32_t>(params.size()));
    for (const auto& param : params)
        p.CString(param);
    p.U16(static_cast<std::uint32_t>(code.size()));
    Record(kDefineFunction, p.Data());
    m_out.Append(code);  // the body follows the record
}

// The name is pushed last, above the receiver, argument count and arguments already there.
void Avm1Code::CallMethod(std::string_view name) {
    PushString(name);
    Do(Action::CallMethod);
}

Avm1Code::Label Avm1Code::NewLabel() {
    m_labels.push_back(kUnbound);
    return m_labels.size() - 1;
}

void Avm1Code::Bind(Label label) {
    m_labels.at(label) = m_out.Size();
}

void Avm1Code::If(Label target) {
    // A zero placeholder offset; the fixup points at these two bytes, the last written.
    Record(kIf, {0, 0});
    m_fixups.emplace_back(m_out.Size() - 2, target);
}

Bytes Avm1Code::Finish(bool withEnd) const {
    ByteWriter out = m_out;
    for (const auto& [at, label] : m_fixups) {
        const std::size_t target = m_labels.at(label);
        if (target == kUnbound)
            throw std::logic_error("unbound label");
        // Offsets count from the end of the If record. A field at 8 with a target of 4 gives -6,
        // patched as 0xFFFA; anything beyond signed 16 bits throws.
        const auto offset = static_cast<std::int64_t>(target) - static_cast<std::int64_t>(at + 2);
        if (offset < INT16_MIN || offset > INT16_MAX)
            throw std::length_error("branch too far");
        out.PatchU16(at, static_cast<std::uint32_t>(offset));
    }
    // The single zero byte is the ActionEndFlag.
    if (withEnd)
        out.U8(0);
    return out.Take();
}

}  // namespace swf::assembly
