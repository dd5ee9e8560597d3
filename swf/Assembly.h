#pragma once
// Writing movies tag by tag, for movies that Swf.h's writers do not make: the
// demo titles' artwork and the sandbox test's hostile movies. Byte and bit
// writers, a tag stream and the file around it, the usual tag bodies, and small
// assemblers for ActionScript 1/2 (DoAction) and ActionScript 3 (DoABC)
// bytecode.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "swf/Swf.h"

namespace swf::assembly {

// Little-endian byte output, the order of every multi-byte SWF field.
class ByteWriter {
public:
    void U8(std::uint32_t v) { m_bytes.push_back(static_cast<std::uint8_t>(v)); }
    void U16(std::uint32_t v) {
        U8(v);
        U8(v >> 8);
    }
    void U24(std::uint32_t v) {
        U16(v);
        U8(v >> 16);
    }
    void U32(std::uint32_t v) {
        U16(v);
        U16(v >> 16);
    }
    void F64(double v);                // ABC order: plain little-endian IEEE
    void CString(std::string_view s);  // bytes then NUL
    void Append(const Bytes& b) { m_bytes.insert(m_bytes.end(), b.begin(), b.end()); }
    void PatchU16(std::size_t at, std::uint32_t v);
    void PatchU24(std::size_t at, std::uint32_t v);
    std::size_t Size() const { return m_bytes.size(); }
    const Bytes& Data() const { return m_bytes; }
    Bytes Take() { return std::move(m_bytes); }

private:
    Bytes m_bytes;
};

// Bit fields, most significant bit first, as RECT, MATRIX and shape records use.
class BitWriter {
public:
    void Bits(std::uint32_t value, int count);
    void SignedBits(std::int32_t value, int count) {
        Bits(static_cast<std::uint32_t>(value), count);
    }
    void Flush();  // pad to the next byte
    Bytes Take();

private:
    Bytes m_bytes;
    int m_used = 0;  // bits used in the last byte
};

// Bits needed to hold `value` as a signed field (at least 1).
int SignedBitCount(std::int32_t value);
int SignedBitCount(std::initializer_list<std::int32_t> values);

// RECT in twips.
Bytes Rect(std::int32_t xMin, std::int32_t xMax, std::int32_t yMin, std::int32_t yMax);

enum TagCode : std::uint16_t {
    kEnd = 0,
    kShowFrame = 1,
    kDefineShape = 2,
    kSetBackgroundColor = 9,
    kDefineSound = 14,
    kStartSound = 15,
    kDoAction = 12,
    kPlaceObject2 = 26,
    kFileAttributes = 69,
    kSymbolClass = 76,
    kDoAbc = 82,
};

// A movie body under construction: tags after the header.
class TagStream {
public:
    void Tag(TagCode code, const Bytes& body);
    void Tag(TagCode code) { Tag(code, {}); }
    const Bytes& Data() const { return m_out.Data(); }

private:
    ByteWriter m_out;
};

struct Frame {
    int stageWidth = 0;  // pixels
    int stageHeight = 0;
    double frameRate = 0;
    int frameCount = 0;
};

// A complete file: signature, version, length, frame header, tags. `compressed`
// gives CWS (zlib), otherwise FWS.
Bytes AssembleMovie(int version, const Frame& frame, const TagStream& tags, bool compressed);

Bytes FileAttributesBody(bool as3);
Bytes BackgroundBody(std::uint32_t rgb);
// DoABC that the player may run when the class is first needed.
Bytes DoAbcBody(const Bytes& abc);
// SymbolClass naming the document class (character 0).
Bytes SymbolClassBody(std::string_view className);

// ActionScript 1/2 bytecode (DoAction contents).

enum class Action : std::uint8_t {
    Play = 0x06,
    Stop = 0x07,
    Subtract = 0x0B,
    Not = 0x12,
    Pop = 0x17,
    GetVariable = 0x1C,
    SetVariable = 0x1D,
    Return = 0x3E,
    NewObject = 0x40,
    Add2 = 0x47,
    Equals2 = 0x49,
    ToNumber = 0x4A,
    GetMember = 0x4E,
    SetMember = 0x4F,
    CallMethod = 0x52,
};

class Avm1Code {
public:
    using Label = std::size_t;

    void Do(Action action) { m_out.U8(static_cast<std::uint8_t>(action)); }
    void PushString(std::string_view s);
    void PushInt(std::int32_t v);
    void PushNull();
    void PushBool(bool v);
    // getURL and its kin: the URL and the target must be on the stack.
    enum GetUrlFlags : std::uint8_t { kLoadTarget = 0x40, kLoadVariables = 0x80 };
    void GetUrl2(std::uint8_t flags);
    // Pushes an anonymous function with named parameters.
    void DefineFunction(const std::vector<std::string>& params, const Avm1Code& body);

    // Conveniences over the stack machine.
    void GetVariable(std::string_view name) {
        PushString(name);
        Do(Action::GetVariable);
    }
    void GetMember(std::string_view name) {
        PushString(name);
        Do(Action::GetMember);
    }
    // The arguments (last first), their count and the receiver must be on the
    // stack; the result is left there.
    void CallMethod(std::string_view name);

    Label NewLabel();
    void Bind(Label label);
    void If(Label target);  // jumps when the popped value is true

    // The finished bytes; `withEnd` appends the ActionEndFlag a DoAction needs.
    Bytes Finish(bool withEnd) const;

private:
    void Record(std::uint8_t code, const Bytes& payload);

    ByteWriter m_out;
    std::vector<std::size_t> m_labels;                    // bound offsets
    std::vector<std::pair<std::size_t, Label>> m_fixups;  // offset field at, target
};

// ActionScript 3 bytecode (the ABC inside a DoABC tag), enough for a document
// class with a few methods.

enum class Op : std::uint8_t {
    Throw = 0x03,
    Jump = 0x10,
    IfFalse = 0x12,
    PushByte = 0x24,
    PushTrue = 0x26,
    PushString = 0x2C,
    Pop = 0x29,
    Dup = 0x2A,
    PushScope = 0x30,
    CallProperty = 0x46,
    ReturnVoid = 0x47,
    ReturnValue = 0x48,
    ConstructSuper = 0x49,
    ConstructProp = 0x4A,
    CallPropVoid = 0x4F,
    NewClass = 0x58,
    FindPropStrict = 0x5D,
    GetLex = 0x60,
    SetProperty = 0x61,
    GetScopeObject = 0x65,
    GetProperty = 0x66,
    InitProperty = 0x68,
    ConvertD = 0x75,
    AsTypeLate = 0x87,
    Increment = 0x91,
    Decrement = 0x93,
    Add = 0xA0,
    GetLocal0 = 0xD0,
    GetLocal1 = 0xD1,
};

class AbcCode {
public:
    using Label = std::size_t;

    void Do(Op op) { m_out.U8(static_cast<std::uint8_t>(op)); }
    void Do(Op op, std::uint32_t operand);  // one u30 operand
    void Do(Op op, std::uint32_t operand, std::uint32_t count);
    void PushByte(std::int8_t v);

    Label NewLabel();
    void Bind(Label label);
    void Branch(Op op, Label target);

    Bytes Finish() const;

private:
    ByteWriter m_out;
    std::vector<std::size_t> m_labels;
    std::vector<std::pair<std::size_t, Label>> m_fixups;
};

class AbcFile {
public:
    // Constant pool entries, each added once.
    std::uint32_t String(std::string_view s);
    std::uint32_t PackageNamespace(std::string_view package);
    std::uint32_t QName(std::string_view package, std::string_view name);

    struct Body {
        AbcCode code;
        int paramCount = 0;
        int maxStack = 8;
        int localCount = 1;  // `this` and the parameters at least
    };

    // A public document class `name` deriving from `base` (a QName index) with
    // an untyped slot per `slots` entry and the given instance methods.
    void AddClass(std::string_view name, std::uint32_t base, Body constructor,
                  const std::vector<std::string>& slots,
                  std::vector<std::pair<std::string, Body>> methods);

    Bytes Finish() const;

private:
    struct Trait {
        std::uint32_t name;
        std::uint8_t kind;    // 0 slot, 1 method, 4 class
        std::uint32_t index;  // method or class index
    };
    struct ClassInfo {
        std::uint32_t name, base, iinit, cinit;
        std::vector<Trait> traits;
    };
    std::uint32_t AddMethod(Body body);

    std::vector<std::string> m_strings;
    std::vector<std::uint32_t> m_namespaces;  // package namespaces by name index
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_qnames;
    std::vector<Body> m_methods;
    std::vector<ClassInfo> m_classes;
    std::vector<std::pair<std::uint32_t, std::vector<Trait>>> m_scripts;
};

}  // namespace swf::assembly
