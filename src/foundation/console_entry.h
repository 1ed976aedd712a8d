// A named console entry: a typed variable that console lines show and set, or a command they call with one
// typed argument. Declared by static initialisers at the head of a source file:
//
//     static bool s_registered = CConsoleEntry::InitIntVar("Private.InfoType", &g_infoType).SetRange(0, 9).Register();
#pragma once
#include <cstdarg>
#include <cstdint>
#include <string>

class CConsole;

// Value and argument types; bits 0..3 of the type word (bits 4..7 hold a command's result type).
enum ConsoleType : uint32_t {
    kConsoleVoid = 1,
    kConsoleInt = 2,
    kConsoleDword = 3,
    kConsoleFloat = 4,
    kConsoleText = 5,
};
constexpr uint32_t kConsoleHasDefault = 0x200;
constexpr uint32_t kConsoleBitFlag = 0x400;
constexpr uint32_t kConsoleCommand = 0x800;

// A 32-bit box holding an int, unsigned or float bit pattern, read by the entry's type. It remembers whether
// it was made from a floating-point number, so that a range or default written as SetRange(0, 640) for a float
// entry, or SetRange(0.0, 1.0) for an int one, still means those numbers.
class CConsoleValue
{
public:
    CConsoleValue() = default;
    CConsoleValue(int32_t v) : bits_(static_cast<uint32_t>(v)) {}
    CConsoleValue(uint32_t v) : bits_(v), kind_(Kind::Unsigned) {}
    CConsoleValue(float v);
    CConsoleValue(double v) : CConsoleValue(static_cast<float>(v)) {}

    uint32_t bits() const { return bits_; }
    int32_t AsInt() const { return static_cast<int32_t>(bits_); }
    uint32_t AsDword() const { return bits_; }
    float AsFloat() const;
    // The same number as a value of `type` (kConsoleInt, kConsoleDword or kConsoleFloat).
    CConsoleValue ConvertedTo(uint32_t type) const;

private:
    enum class Kind : uint8_t { Signed, Unsigned, Float };
    uint32_t bits_ = 0;
    Kind kind_ = Kind::Signed;
};

class CConsoleEntry
{
public:
    using Command = void (*)();
    using CommandVoidInt = void (*)(int32_t);
    using CommandVoidDword = void (*)(uint32_t);
    using CommandVoidString = void (*)(const char*);
    using CommandInt = int32_t (*)();
    using CommandIntInt = int32_t (*)(int32_t);
    using CommandIntString = int32_t (*)(const char*);
    using CommandIntString2 = int32_t (*)(void* object, const char*);
    using CommandVoidString2 = void (*)(void* object, const char*);

    // Each takes the name format, the target, then the format's arguments. A name that comes out empty or
    // longer than kMaxNameLength leaves the entry invalid, and registering it is refused.
    static CConsoleEntry InitIntVar(const char* format, int32_t* target, ...) __attribute__((format(printf, 1, 3)));
    static CConsoleEntry InitDwordVar(const char* format, uint32_t* target, ...) __attribute__((format(printf, 1, 3)));
    static CConsoleEntry InitFloatVar(const char* format, float* target, ...) __attribute__((format(printf, 1, 3)));
    static CConsoleEntry InitCommand(const char* format, Command target, ...) __attribute__((format(printf, 1, 3)));
    static CConsoleEntry InitCommandVoidInt(const char* format, CommandVoidInt target, ...)
        __attribute__((format(printf, 1, 3)));
    static CConsoleEntry InitCommandVoidDword(const char* format, CommandVoidDword target, ...)
        __attribute__((format(printf, 1, 3)));
    static CConsoleEntry InitCommandVoidString(const char* format, CommandVoidString target, ...)
        __attribute__((format(printf, 1, 3)));
    static CConsoleEntry InitCommandInt(const char* format, CommandInt target, ...)
        __attribute__((format(printf, 1, 3)));
    static CConsoleEntry InitCommandIntInt(const char* format, CommandIntInt target, ...)
        __attribute__((format(printf, 1, 3)));
    static CConsoleEntry InitCommandIntString(const char* format, CommandIntString target, ...)
        __attribute__((format(printf, 1, 3)));
    // Called on an object: the first format argument is the object (a pointer); it is stored as the entry's
    // object and the name format may use it as well.
    static CConsoleEntry InitCommandIntString2(const char* format, CommandIntString2 target, ...);
    // The same for a text command without result (the console's own built-ins).
    static CConsoleEntry InitCommandVoidString2(const char* format, CommandVoidString2 target, ...);

    CConsoleEntry& SetRange(CConsoleValue minimum, CConsoleValue maximum);
    CConsoleEntry& SetBitMask(uint32_t mask);
    CConsoleEntry& SetDefault(CConsoleValue value);
    // The default of a text argument.
    CConsoleEntry& SetDefault(const char* text);

    // Registers a copy with the global console; false when the name is taken (ignoring case) or the
    // entry is invalid.
    bool Register() const;

    // Parses the argument text, sets or calls, and prints the result line through `console`. Answers what
    // printing answered; false after printing the reason when the argument is rejected.
    bool Execute(CConsole& console, const char* argument) const;
    // Prints the entry's description line.
    bool PrintHelp(CConsole& console) const;

    const std::string& name() const { return name_; }
    const std::string& help() const { return help_; }
    uint32_t type() const { return type_; }
    bool IsValid() const { return type_ != 0; }
    bool IsCommand() const { return (type_ & kConsoleCommand) != 0; }
    CConsoleValue minimum() const { return minimum_; }
    CConsoleValue maximum() const { return maximum_; }
    CConsoleValue defaultValue() const { return default_; }
    uint32_t bitMask() const { return bitMask_; }

    static constexpr size_t kMaxNameLength = 259;

private:
    CConsoleEntry() = default;
    static CConsoleEntry Make(uint32_t type, const char* format, va_list args);

    uint32_t ArgumentType() const { return type_ & 0xF; }
    uint32_t ResultType() const { return IsCommand() ? (type_ >> 4) & 0xF : type_ & 0xF; }

    std::string name_;
    std::string help_;
    uint32_t type_ = 0;
    CConsoleValue minimum_;
    CConsoleValue maximum_;
    CConsoleValue default_;
    std::string defaultText_;
    uint32_t bitMask_ = 0;
    void* variable_ = nullptr;
    void (*function_)() = nullptr;
    void* object_ = nullptr;
};

// Full-range limits of a value type, as bit patterns.
CConsoleValue ConsoleTypeMinimum(uint32_t type);
CConsoleValue ConsoleTypeMaximum(uint32_t type);
// "void", "int", "DWORD", "float", "LPCTSTR".
const char* ConsoleTypeName(uint32_t type);
