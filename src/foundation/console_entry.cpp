/*
 * Turns a variable or function into something a console line can show, set or call. An Init method
 * formats the name through Make, records a type word and keeps the target as an untyped pointer;
 * SetRange, SetBitMask and SetDefault then adjust the entry before it is registered. Execute
 * parses the argument by type, checks it against the limits, calls the function through a cast
 * chosen from the type word or writes the variable, and prints the outcome. Values travel as
 * CConsoleValue, a word with a kind, so limits and defaults are converted to the argument type
 * first.
 */
#include "foundation/console_entry.h"

#include "foundation/console.h"
#include "foundation/console_line.h"
#include "platform/log.h"

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>

CConsoleValue::CConsoleValue(float v) : kind_(Kind::Float)
{
    std::memcpy(&bits_, &v, sizeof v);
}

// Brings a limit or default to the type that Execute reads it as. Signed and unsigned integers
// pass to each other unchanged, kind included.
CConsoleValue CConsoleValue::ConvertedTo(uint32_t type) const
{
    if (type == kConsoleFloat && kind_ != Kind::Float)
        return CConsoleValue(kind_ == Kind::Unsigned ? static_cast<float>(AsDword()) : static_cast<float>(AsInt()));
    if ((type == kConsoleInt || type == kConsoleDword) && kind_ == Kind::Float) {
        // Saturating, so that a float limit beyond the integer range stays a limit.
        const double v = static_cast<double>(AsFloat());
        if (v != v)
            return CConsoleValue(0);
        // The cast drops the fraction, so 2.9 gives 2, while 3e9 stops at INT32_MAX. The ends are
        // tested first because an out-of-range cast is undefined.
        if (type == kConsoleInt)
            return CConsoleValue(v <= INT32_MIN ? INT32_MIN : v >= INT32_MAX ? INT32_MAX : static_cast<int32_t>(v));
        return CConsoleValue(v <= 0 ? 0u : v >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(v));
    }
    return *this;
}

// Reads the stored bits as a float without looking at kind_, so an integer must go through
// ConvertedTo first.
float CConsoleValue::AsFloat() const
{
    float v;
    std::memcpy(&v, &bits_, sizeof v);
    return v;
}

// Make uses this as the starting limit, and PrintHelp compares with it to tell whether a limit was
// narrowed.
CConsoleValue ConsoleTypeMinimum(uint32_t type)
{
    switch (type) {
    case kConsoleInt:
        return CConsoleValue(INT32_MIN);
    case kConsoleFloat:
        return CConsoleValue(-FLT_MAX); // bit pattern 0xFF7FFFFF
    default:
        return CConsoleValue(0u);
    }
}

CConsoleValue ConsoleTypeMaximum(uint32_t type)
{
    switch (type) {
    case kConsoleInt:
        return CConsoleValue(INT32_MAX);
    case kConsoleDword:
        return CConsoleValue(0xFFFFFFFFu);
    case kConsoleFloat:
        return CConsoleValue(FLT_MAX); // bit pattern 0x7F7FFFFF
    default:
        return CConsoleValue(0u);
    }
}

const char* ConsoleTypeName(uint32_t type)
{
    switch (type) {
    case kConsoleVoid:
        return "void";
    case kConsoleInt:
        return "int";
    case kConsoleDword:
        return "DWORD";
    case kConsoleFloat:
        return "float";
    case kConsoleText:
        return "LPCTSTR";
    default:
        return "";
    }
}

namespace {

// A value in its type's printed form: void prints nothing, text is quoted.
std::string FormatValue(uint32_t type, CConsoleValue value, const char* text)
{
    char buf[64];
    switch (type) {
    case kConsoleInt:
        std::snprintf(buf, sizeof buf, "%i", value.AsInt());
        return buf;
    case kConsoleDword:
        std::snprintf(buf, sizeof buf, "%u", value.AsDword());
        return buf;
    case kConsoleFloat:
        std::snprintf(buf, sizeof buf, "%f", static_cast<double>(value.AsFloat()));
        break;
    case kConsoleText:
        return std::string("\"") + (text ? text : "") + "\"";
    default:
        return std::string();
    }
    // "%f" of the largest float needs 46 characters; nothing larger can be stored.
    return buf;
}

// An optional sign, digits with an optional point (at least one digit), then an optional exponent of e or E,
// an optional sign and digits; nothing after it.
bool IsDecimalNumber(const char* p)
{
    auto digits = [&p] {
        const char* start = p;
        while (*p >= '0' && *p <= '9')
            ++p;
        return p != start;
    };
    if (*p == '+' || *p == '-')
        ++p;
    bool mantissa = digits();
    if (*p == '.') {
        ++p;
        // digits() comes first so that it runs even when the whole part had digits; otherwise 1.5
        // would stop at the 5 and be refused. Both 5. and .5 pass, a lone point does not.
        mantissa = digits() || mantissa;
    }
    if (!mantissa)
        return false;
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (!digits())
            return false;
    }
    return *p == '\0';
}

} // namespace

CConsoleEntry CConsoleEntry::Make(uint32_t type, const char* format, va_list args)
{
    CConsoleEntry entry;
    char name[kMaxNameLength + 2];
    // vsnprintf answers the length the full name would need, so a name that was cut off still
    // shows up as too long; a negative answer is a formatting error.
    int length = std::vsnprintf(name, sizeof name, format, args);
    if (length <= 0 || static_cast<size_t>(length) > kMaxNameLength) {
        plat::Log("Console entry with an empty or too long name (format \"%s\") is not valid\n", format);
        return entry;
    }
    entry.name_ = name;
    entry.type_ = type;
    // The low four bits select the type that the limits apply to; 0x822 gives 2. Starting from
    // that type's full range lets an entry without SetRange accept what its type can hold.
    uint32_t valueType = type & 0xF;
    entry.minimum_ = ConsoleTypeMinimum(valueType);
    entry.maximum_ = ConsoleTypeMaximum(valueType);
    return entry;
}

// Arguments after target fill the name format, and target is stored only when Make accepted the
// name.
#define CONSOLE_INIT(method, targetType, typeWord, field, cast)                                                        \
    CConsoleEntry CConsoleEntry::method(const char* format, targetType target, ...)                                    \
    {                                                                                                                  \
        va_list args;                                                                                                  \
        va_start(args, target);                                                                                        \
        CConsoleEntry entry = Make(typeWord, format, args);                                                            \
        va_end(args);                                                                                                  \
        if (entry.IsValid())                                                                                           \
            entry.field = cast(target);                                                                                \
        return entry;                                                                                                  \
    }

#define AS_VARIABLE(t) static_cast<void*>(t)
// A function pointer may be cast to another function pointer type and back, but must be called
// through its own type; Execute does the cast back.
#define AS_FUNCTION(t) reinterpret_cast<void (*)()>(t)

// The type word must agree with the signature, since Execute picks the cast from it. For commands
// the last hex digit follows the argument and the one before it the result: 0x815 and 0x825 both
// take text, and the second answers an int.
CONSOLE_INIT(InitIntVar, int32_t*, kConsoleInt, variable_, AS_VARIABLE)
CONSOLE_INIT(InitDwordVar, uint32_t*, kConsoleDword, variable_, AS_VARIABLE)
CONSOLE_INIT(InitFloatVar, float*, kConsoleFloat, variable_, AS_VARIABLE)
CONSOLE_INIT(InitCommand, Command, 0x811, function_, AS_FUNCTION)
CONSOLE_INIT(InitCommandVoidInt, CommandVoidInt, 0x812, function_, AS_FUNCTION)
CONSOLE_INIT(InitCommandVoidDword, CommandVoidDword, 0x813, function_, AS_FUNCTION)
CONSOLE_INIT(InitCommandVoidString, CommandVoidString, 0x815, function_, AS_FUNCTION)
CONSOLE_INIT(InitCommandInt, CommandInt, 0x821, function_, AS_FUNCTION)
CONSOLE_INIT(InitCommandIntInt, CommandIntInt, 0x822, function_, AS_FUNCTION)
CONSOLE_INIT(InitCommandIntString, CommandIntString, 0x825, function_, AS_FUNCTION)

#undef CONSOLE_INIT

// The object is the first format argument: read it from a copy of the list, then format with the whole list.
#define CONSOLE_INIT_OBJECT(method, targetType, typeWord)                                                              \
    CConsoleEntry CConsoleEntry::method(const char* format, targetType target, ...)                                    \
    {                                                                                                                  \
        va_list args;                                                                                                  \
        va_start(args, target);                                                                                        \
        va_list copy;                                                                                                  \
        va_copy(copy, args);                                                                                           \
        void* object = va_arg(copy, void*);                                                                            \
        va_end(copy);                                                                                                  \
        CConsoleEntry entry = Make(typeWord, format, args);                                                            \
        va_end(args);                                                                                                  \
        if (entry.IsValid()) {                                                                                         \
            entry.function_ = AS_FUNCTION(target);                                                                     \
            entry.object_ = object;                                                                                    \
        }                                                                                                              \
        return entry;                                                                                                  \
    }

CONSOLE_INIT_OBJECT(InitCommandIntString2, CommandIntString2, 0x825)
CONSOLE_INIT_OBJECT(InitCommandVoidString2, CommandVoidString2, 0x815)

#undef CONSOLE_INIT_OBJECT
#undef AS_VARIABLE
#undef AS_FUNCTION

CConsoleEntry& CConsoleEntry::SetRange(CConsoleValue minimum, CConsoleValue maximum)
{
    // Execute and PrintHelp read limits straight from their bits, so an int 10 given for a float
    // entry has to become 10.0f here; its own bits would read as a float close to zero.
    minimum_ = minimum.ConvertedTo(ArgumentType());
    maximum_ = maximum.ConvertedTo(ArgumentType());
    return *this;
}

// Turns an integer variable into a switch over the bits of mask. The limits become 0 and 1, so
// Execute refuses 2; a later SetRange would replace them.
CConsoleEntry& CConsoleEntry::SetBitMask(uint32_t mask)
{
    type_ |= kConsoleBitFlag;
    minimum_ = CConsoleValue(0);
    maximum_ = CConsoleValue(1);
    bitMask_ = mask;
    return *this;
}

// The default is not compared with the limits, here or in Execute, so the caller has to choose it
// within them.
CConsoleEntry& CConsoleEntry::SetDefault(CConsoleValue value)
{
    type_ |= kConsoleHasDefault;
    default_ = value.ConvertedTo(ArgumentType());
    return *this;
}

CConsoleEntry& CConsoleEntry::SetDefault(const char* text)
{
    type_ |= kConsoleHasDefault;
    defaultText_ = text ? text : "";
    return *this;
}

// Stores a copy in the global console, so settings made on this object afterwards do not reach the
// registered one. Answers false when the name is taken or the entry is invalid.
bool CConsoleEntry::Register() const
{
    return TheConsole().Register(*this);
}

// Bad input ends the method before anything is called or written. The answer at the end is that of
// Print, so without an output it is false although the command has run or the variable has
// changed.
bool CConsoleEntry::Execute(CConsole& console, const char* argument) const
{
    const uint32_t a = ArgumentType();
    bool hasValue = false;
    CConsoleValue value;
    const char* text = nullptr;

    if (*argument != '\0') {
        switch (a) {
        case kConsoleInt:
        case kConsoleDword: {
            ConsoleInteger number;
            const char* end = ParseConsoleInteger(argument, number);
            if (end == argument || *end != '\0') {
                console.Print("Bad arguments\n");
                return false;
            }
            bool inRange;
            if (a == kConsoleInt) {
                int32_t v = ConsoleIntegerToInt(number);
                inRange = v >= minimum_.AsInt() && v <= maximum_.AsInt();
                value = CConsoleValue(v);
            } else {
                uint32_t v = ConsoleIntegerToDword(number);
                inRange = v >= minimum_.AsDword() && v <= maximum_.AsDword();
                value = CConsoleValue(v);
            }
            if (!inRange) {
                console.Print("Value not in range\n");
                return false;
            }
            hasValue = true;
            break;
        }
        case kConsoleFloat: {
            // Only the decimal form: the library reader would also take hexadecimal, "inf" and "nan".
            if (!IsDecimalNumber(argument)) {
                console.Print("Bad arguments\n");
                return false;
            }
            char* end = nullptr;
            // A number beyond the range of double, such as 1e400, comes back as infinity and fails
            // against a maximum of FLT_MAX.
            double v = std::strtod(argument, &end);
            if (end == argument || *end != '\0') {
                console.Print("Bad arguments\n");
                return false;
            }
            // Compared before narrowing so that nothing out of the float range is ever converted.
            if (!(v >= static_cast<double>(minimum_.AsFloat()) && v <= static_cast<double>(maximum_.AsFloat()))) {
                console.Print("Value not in range\n");
                return false;
            }
            value = CConsoleValue(static_cast<float>(v));
            hasValue = true;
            break;
        }
        case kConsoleText:
            text = argument;
            hasValue = true;
            break;
        // A void command ignores an argument and is called all the same.
        default:
            break;
        }
    } else if (a == kConsoleVoid) {
        // nothing to read
    } else if (type_ & kConsoleHasDefault) {
        // The default takes the place of a typed value, so for a variable with a default the bare
        // name writes it. Both forms are loaded; the type decides which one is used.
        value = default_;
        text = defaultText_.c_str();
        hasValue = true;
    } else if (IsCommand()) {
        console.Print("Not enough arguments\n");
        return false;
    }

    CConsoleValue result;
    std::string line;
    if (IsCommand()) {
        const uint32_t r = ResultType();
        int32_t answer = 0;
        // object_ alone tells the two kinds of text signature apart, so an object command has to
        // be made with an object that is not null.
        const bool withObject = object_ != nullptr;
        switch (a) {
        case kConsoleVoid:
            if (r == kConsoleInt)
                answer = reinterpret_cast<CommandInt>(function_)();
            else
                reinterpret_cast<Command>(function_)();
            break;
        case kConsoleInt:
            if (r == kConsoleInt)
                answer = reinterpret_cast<CommandIntInt>(function_)(value.AsInt());
            else
                reinterpret_cast<CommandVoidInt>(function_)(value.AsInt());
            break;
        case kConsoleDword:
            reinterpret_cast<CommandVoidDword>(function_)(value.AsDword());
            break;
        case kConsoleText:
            if (withObject && r == kConsoleInt)
                answer = reinterpret_cast<CommandIntString2>(function_)(object_, text);
            else if (withObject)
                reinterpret_cast<CommandVoidString2>(function_)(object_, text);
            else if (r == kConsoleInt)
                answer = reinterpret_cast<CommandIntString>(function_)(text);
            else
                reinterpret_cast<CommandVoidString>(function_)(text);
            break;
        default:
            break;
        }
        result = CConsoleValue(answer);
        // A command called with 3 that answers 7 prints as Name(3) -> 7; a void result leaves
        // nothing behind the arrow.
        line = name_ + "(" + FormatValue(a, value, text) + ") -> " + FormatValue(r, result, nullptr) + "\n";
    } else {
        // Variables are int, unsigned or float words; copied as bytes so the float case stays well defined.
        uint32_t word;
        std::memcpy(&word, variable_, sizeof word);
        if (type_ & kConsoleBitFlag) {
            // With mask 0x6, a word of 0x9 becomes 0xF for 1 and goes back to 0x9 for 0; bits
            // outside the mask keep their state.
            if (hasValue) {
                if (value.bits() != 0)
                    word |= bitMask_;
                else
                    word &= ~bitMask_;
            }
            result = CConsoleValue((word & bitMask_) != 0 ? 1u : 0u);
        } else {
            if (hasValue)
                word = value.bits();
            // The word may hold float bits here although it is stored as unsigned; FormatValue
            // reads it by the argument type, so the float still prints as a float.
            result = CConsoleValue(word);
        }
        if (hasValue)
            std::memcpy(variable_, &word, sizeof word);
        line = name_ + " = " + FormatValue(a, result, nullptr) + "\n";
    }
    return console.Print("%s", line.c_str());
}

bool CConsoleEntry::PrintHelp(CConsole& console) const
{
    const uint32_t a = ArgumentType();
    const uint32_t r = ResultType();
    // Bits are compared, so a limit is shown only where it differs from the type's own. A bit
    // switch on an unsigned variable has minimum 0 like its type and prints [,1].
    const bool showMinimum = minimum_.bits() != ConsoleTypeMinimum(a).bits();
    const bool showMaximum = maximum_.bits() != ConsoleTypeMaximum(a).bits();
    // Text and void limits are never shown: their limits are the full range by construction.
    const bool limited = a != kConsoleText && a != kConsoleVoid;

    std::string defaultPart;
    if (type_ & kConsoleHasDefault)
        defaultPart = "=" + FormatValue(a, default_, defaultText_.c_str());
    std::string rangePart;
    if (limited && (showMinimum || showMaximum)) {
        rangePart = "[" + (showMinimum ? FormatValue(a, minimum_, nullptr) : std::string()) + "," +
                    (showMaximum ? FormatValue(a, maximum_, nullptr) : std::string()) + "]";
    }

    // For a command taking and answering int, with default 5 and range 0 to 10, the line reads int
    // Name(int=5) [0,10] and then the help text.
    std::string line = std::string(ConsoleTypeName(r)) + " " + name_;
    if (IsCommand())
        line += "(" + std::string(ConsoleTypeName(a)) + defaultPart + ") ";
    else
        line += " " + defaultPart + " ";
    line += rangePart + " " + help_ + "\n";
    return console.Print("%s", line.c_str());
}
