/*
 * Pins down the observable behaviour of a reference-counted, copy-on-write string: its text, and
 * also which buffer it holds, how many owners that buffer has and its exact capacity. Most tests
 * make a copy first, edit one side, then check that the other side kept its text. Buffer pointers
 * are compared for identity to tell an edit in place from a move to a new buffer. Two tests reach
 * process-wide state, the shared empty buffer and the translate hook, and must leave it as they
 * found it. The last test runs random edits against std::string to cover combinations the fixed
 * cases miss.
 */
#include "foundation/string.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <new>
#include <random>
#include <string>

namespace string_test {

TEST(CString, AssigningToACopyGivesAFreshBufferAndLeavesTheSourceAlone)
{
    CString a("abc");
    CString b(a);
    EXPECT_EQ(a.GetBuffer(), b.GetBuffer());
    EXPECT_EQ(a.GetRefCount(), 2);

    b = "defgh";
    EXPECT_EQ(b, "defgh");
    EXPECT_EQ(b.GetCapacity(), 8); // old length 3 + 5: the slack the assignment rule leaves
    EXPECT_EQ(a, "abc");
    EXPECT_EQ(a.GetRefCount(), 1);
    EXPECT_EQ(b.GetRefCount(), 1);
}

TEST(CString, AssignmentReusesAnExclusiveBufferThatFits)
{
    // The literal gives a capacity of 6 and a single owner, so the 2 characters of "xy" fit in
    // place. Capacity stays at 6 because a shorter text does not shrink the buffer.
    CString s("abcdef");
    const CStringBuffer* before = s.GetBuffer();
    s = "xy";
    EXPECT_EQ(s.GetBuffer(), before);
    EXPECT_EQ(s, "xy");
    EXPECT_EQ(s.GetCapacity(), 6);
}

TEST(CString, AppendingInPlaceAndToASharedBuffer)
{
    CString s("ab");
    // Room for 10 characters is made up front, so the 3 appended ones must not move the buffer.
    s.GrowBuffer(10);
    const CStringBuffer* before = s.GetBuffer();
    s += "cd";
    s += 'e';
    EXPECT_EQ(s.GetBuffer(), before);
    EXPECT_EQ(s, "abcde");

    // The copy makes two owners, so the append has to detach: 5 + 2 = 7 characters go to a new
    // buffer while s keeps "abcde".
    CString copy(s);
    copy += "fg";
    EXPECT_NE(copy.GetBuffer(), s.GetBuffer());
    EXPECT_EQ(copy.GetCapacity(), 7); // exactly the combined length, no doubling
    EXPECT_EQ(copy, "abcdefg");
    EXPECT_EQ(s, "abcde");
}

TEST(CString, ConcatenationOfASharedLeftOperandHasExactCapacity)
{
    CString left("abc");
    // Holds a second reference to left's buffer, which makes the left operand shared during the
    // joins below.
    CString keep(left);
    CString joined = ConcatStrings(left, CString("de"));
    EXPECT_EQ(joined, "abcde");
    EXPECT_EQ(joined.GetCapacity(), 5);
    EXPECT_EQ(ConcatStringChars(left, "xy"), "abcxy");
    EXPECT_EQ(ConcatCharsString("xy", left), "xyabc");
    EXPECT_EQ(left + "1" + left, "abc1abc");
    EXPECT_EQ(keep, "abc");
}

TEST(CString, TextsThatComeFromTheStringItself)
{
    CString s("abc");
    s += s;
    EXPECT_EQ(s, "abcabc");
    s += s.c_str() + 3; // the source lies in the buffer the growth replaces
    EXPECT_EQ(s, "abcabcabc");
    // The source is the tail of the string's own 9 characters, so it must still be readable while
    // the assignment stores it.
    s = s.c_str() + 6;
    EXPECT_EQ(s, "abc");
    CString none;
    none = static_cast<const char*>(nullptr); // a null text reads as empty
    EXPECT_EQ(none, "");
    none += static_cast<const char*>(nullptr);
    EXPECT_EQ(CString(static_cast<const char*>(nullptr)), "");
    // Both arguments point into the buffer being replaced, so the old text must outlive the
    // formatting.
    s.Format("%s-%s", s.c_str(), s.c_str());
    EXPECT_EQ(s, "abc-abc");
}

// One call of Mid: pos and count are passed raw and may be negative or beyond the text.
struct MidCase
{
    const char* text;
    int32_t pos;
    int32_t count;
    const char* expected;
};

TEST(CString, PartsAreClampedToTheText)
{
    // A negative pos becomes 0 without shortening count: (-3, 2) gives "ab", not an empty text. A
    // negative count becomes 0, and a count past the end is cut to what remains, so (2, 10) gives
    // "cd".
    const MidCase cases[] = {
        {"abcd", 10, 5, ""}, {"abcd", 2, 10, "cd"}, {"abcd", -3, 2, "ab"}, {"abcd", 1, -1, ""},
        {"abcd", 4, 1, ""},  {"abcd", 1, 2, "bc"},  {"", 0, 3, ""},        {"abcd", 0, 0x7FFFFFFF, "abcd"},
    };
    for (const MidCase& c : cases) {
        CString result = CString(c.text).Mid(c.pos, c.count);
        EXPECT_EQ(result, c.expected) << c.text << " " << c.pos << " " << c.count;
        EXPECT_EQ(result.GetCapacity(), result.GetLength());
    }
    CString s("abcd");
    EXPECT_EQ(s.Left(-3), "");
    EXPECT_EQ(s.Left(2), "ab");
    EXPECT_EQ(s.Left(9), "abcd");
    EXPECT_EQ(s.Right(3), "bcd");
    EXPECT_EQ(s.Right(-1), "");
    EXPECT_EQ(s.Right(7), "abcd");
    EXPECT_EQ(s.MidFrom(1), "bcd");
    EXPECT_EQ(s.MidFrom(-2), "abcd");
    EXPECT_EQ(s.MidFrom(5), "");
}

TEST(CString, FindAndReverseFind)
{
    CString s("a\\b\\c");
    EXPECT_EQ(s.Find('\\'), 1);
    // The search starts after the given index: the text is a\b\c with separators at 1 and 3, so
    // starting from 1 skips that match and finds 3.
    EXPECT_EQ(s.Find('\\', 1), 3);
    EXPECT_EQ(s.Find('\\', 3), -1);
    EXPECT_EQ(s.ReverseFind('\\'), 3);
    // The second argument is a lower limit that is itself excluded. Read as an upper limit, it
    // would have found the separator at 1.
    EXPECT_EQ(s.ReverseFind('\\', 3), -1);
    EXPECT_EQ(s.ReverseFind('a'), 0);
    EXPECT_EQ(s.Find('x'), -1);
    EXPECT_EQ(s.ReverseFind('x'), -1);
    EXPECT_EQ(CString().Find('a'), -1);
    EXPECT_EQ(CString(CString::kNoBuffer).ReverseFind('a'), -1);
}

TEST(CString, TakeSpanExcludingSplitsAtTheFirstSeparator)
{
    CString s("abc def");
    CString before(s);
    // The separator stays at the front of s, and the head gets a buffer of exactly its own length.
    CString head = s.TakeSpanExcluding(" ");
    EXPECT_EQ(head, "abc");
    EXPECT_EQ(head.GetCapacity(), 3);
    EXPECT_EQ(s, " def");
    EXPECT_EQ(before, "abc def");

    CString word("abcdef");
    CString copy(word);
    EXPECT_EQ(word.TakeSpanExcluding(" "), "abcdef");
    EXPECT_EQ(word, "");
    EXPECT_EQ(copy, "abcdef");

    CString lead(" x");
    // A leading separator gives an empty head and leaves the string unchanged, so a loop that
    // splits text must remove the separator itself or it makes no progress.
    EXPECT_EQ(lead.TakeSpanExcluding(" ,"), "");
    EXPECT_EQ(lead, " x");
}

TEST(CString, Trimming)
{
    // With nothing but blanks the backward scan finds no character to stop at and has to end at
    // the start of the text.
    CString blanks("   ");
    blanks.TrimRight();
    EXPECT_EQ(blanks, "");

    CString s(" \t\r\nab c \v\f");
    CString copy(s);
    s.TrimRight();
    EXPECT_EQ(s, " \t\r\nab c");
    s.TrimLeft();
    EXPECT_EQ(s, "ab c");
    EXPECT_EQ(copy, " \t\r\nab c \v\f");

    CString none(CString::kNoBuffer);
    none.TrimLeft();
    none.TrimRight();
    EXPECT_EQ(none, "");
}

struct FormatCase
{
    // A plain function pointer is enough because the lambdas capture nothing; each row can then
    // pass its own number and types of arguments.
    CString (*make)(int32_t& written);
    const char* text;
    int32_t capacity;
};

// Lets the compiler check the arguments against the format, which is parameter 2 with its values
// starting at 3. It sits on a separate declaration because GCC rejects an attribute in this
// position on a definition.
CString Formatted(int32_t& written, const char* format, ...) __attribute__((format(printf, 2, 3)));
CString Formatted(int32_t& written, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    CString s;
    written = s.FormatV(format, args);
    va_end(args);
    return s;
}

TEST(CString, FormatCapacityFollowsTheLengthEstimate)
{
    // The capacities show the estimate, not the text length. An integer counts 32, so "%d.%d"
    // gives 32 + 1 + 32 = 65 and "%s%d" with "ab" gives 2 + 32 = 34. A width raises the estimate
    // (40 for "%*d"), a precision caps a text (2 for "%.2s"), and an empty text still counts 1, so
    // "[%s]" gives 3.
    const FormatCase cases[] = {
        {[](int32_t& n) { return Formatted(n, "%d.%d", 1, 2); }, "1.2", 65},
        {[](int32_t& n) { return Formatted(n, "x%%y"); }, "x%y", 3},
        {[](int32_t& n) { return Formatted(n, "%s!", "hello"); }, "hello!", 6},
        {[](int32_t& n) { return Formatted(n, "%8s", "hi"); }, "      hi", 8},
        {[](int32_t& n) { return Formatted(n, "%.2s", "hello"); }, "he", 2},
        {[](int32_t& n) { return Formatted(n, "[%s]", ""); }, "[]", 3},
        {[](int32_t& n) { return Formatted(n, "%c", 'q'); }, "q", 2},
        {[](int32_t& n) { return Formatted(n, "%#x", 255u); }, "0xff", 34},
        {[](int32_t& n) { return Formatted(n, "%*d", 40, 7); }, "                                       7", 40},
        {[](int32_t& n) { return Formatted(n, "%.1f", 2.5); }, "2.5", 128},
        {[](int32_t& n) { return Formatted(n, "%ld|%lld", 5L, 6LL); }, "5|6", 65},
        {[](int32_t& n) { return Formatted(n, "%s%d", "ab", 3); }, "ab3", 34},
    };
    for (const FormatCase& c : cases) {
        int32_t written = 0;
        CString s = c.make(written);
        EXPECT_EQ(s, c.text);
        EXPECT_EQ(written, s.GetLength());
        EXPECT_EQ(s.GetCapacity(), c.capacity) << c.text;
    }
}

TEST(CString, FormatBeyondTheEstimateStillHoldsTheWholeText)
{
    CString s;
    int32_t n = s.Format("%E", 1e300);
    EXPECT_EQ(s, "1.000000E+300");
    EXPECT_EQ(n, 13);

    CString big("old text that was long enough");
    // Kept for comparison only, since the buffer may be gone after Format. The inequality below
    // relies on the new buffer being allocated before the old one is released; otherwise the
    // allocator could hand back the same address.
    const CStringBuffer* before = big.GetBuffer();
    big.Format("%d", 1);
    EXPECT_EQ(big, "1");
    EXPECT_NE(big.GetBuffer(), before); // always a new buffer, even when the old one was large enough
}

TEST(CString, EmptyStringsShareOneBufferThatIsNeverFreed)
{
    const CStringBuffer* empty = EmptyString.GetBuffer();
    // The count is read rather than assumed, because other strings in the process may also hold
    // the empty buffer.
    int32_t base = EmptyString.GetRefCount();
    {
        // Three routes lead to the same buffer: default construction, an empty literal and a Mid
        // that starts past the end. Each adds one reference, and the end of the scope must give
        // all three back.
        CString a;
        CString b("");
        CString c = CString("abc").Mid(7, 1);
        EXPECT_EQ(a.GetBuffer(), empty);
        EXPECT_EQ(b.GetBuffer(), empty);
        EXPECT_EQ(c.GetBuffer(), empty);
        EXPECT_EQ(EmptyString.GetRefCount(), base + 3);
    }
    EXPECT_EQ(EmptyString.GetRefCount(), base);
    EXPECT_EQ(EmptyString, "");

    CString writer;
    writer += "x"; // a writer never touches the shared empty buffer
    EXPECT_EQ(EmptyString, "");
    EXPECT_EQ(writer, "x");
}

TEST(CString, BufferPrimitives)
{
    CString s("abc");
    CString copy(s);
    char* chars = s.ReserveBuffer(10, true);
    EXPECT_EQ(s.GetCapacity(), 10);
    EXPECT_EQ(copy, "abc");
    // Capacity leaves out the terminator, so the size passed here is 10 + 1.
    std::snprintf(chars, 11, "%s", "0123456789");
    // Writing through the raw pointer does not update the length, so ReleaseBuffer has to set it;
    // 4 cuts the ten digits to "0123".
    EXPECT_EQ(s.ReleaseBuffer(4), 4);
    EXPECT_EQ(s, "0123");

    // Drops the text and gives exactly the requested capacity, even though the present buffer of
    // 10 would have been large enough.
    s.AllocBeforeWrite(2);
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(s.GetCapacity(), 2);

    CString none(CString::kNoBuffer);
    none.GrowBuffer(5);
    EXPECT_EQ(none.GetCapacity(), 5);
    EXPECT_EQ(none, "");
    none.Release();
    EXPECT_EQ(none.GetBuffer(), nullptr);
    EXPECT_EQ(none.GetLength(), 0);
}

TEST(CString, SlotHelpersOnRawStorage)
{
    // Raw memory runs no constructors, so the slots must go through ConstructStrings before use
    // and DestructStrings before the free; std::free alone would leave the references to the
    // source buffers counted.
    void* storage = std::calloc(3, sizeof(CString));
    auto* slots = static_cast<CString*>(storage);
    ConstructStrings(slots, 3);
    EXPECT_EQ(slots[1].GetBuffer(), nullptr);
    CString source[3] = {CString("a"), CString("bb"), CString("ccc")};
    CopyStrings(slots, source, 3);
    EXPECT_EQ(slots[2], "ccc");
    EXPECT_EQ(source[2].GetRefCount(), 2);
    CopyStrings(slots, slots, 3); // copying onto itself keeps the buffers
    EXPECT_EQ(slots[0], "a");
    DestructStrings(slots, 3);
    EXPECT_EQ(source[2].GetRefCount(), 1);
    EXPECT_EQ(slots[2].GetBuffer(), nullptr);
    ConstructStrings(slots, 0);
    std::free(storage);
}

TEST(CString, FormatStringJoinsFolderAndName)
{
    struct Case
    {
        const char* folder;
        const char* format;
        const char* expected;
    };
    // The separator appears only when both the folder and the formatted name have text. An empty
    // format drops the name altogether, so "Levels" stays without a trailing backslash.
    const Case cases[] = {
        {"Levels", "%s.lnd", "Levels\\Map.lnd"}, {"", "%s.lnd", "Map.lnd"}, {"Levels", "", "Levels"}, {"", "", ""},
        {"100%s", "%s", "100%s\\Map"}, // a folder is never read as a format
    };
    for (const Case& c : cases) {
        CString out("stale");
        EXPECT_EQ(&FormatString(out, c.folder, c.format, "Map"), &out);
        EXPECT_EQ(out, c.expected);
    }
}

// Appends a mark to the key so that the result shows whether the hook ran.
void UpperHook(CString& out, const char* key)
{
    out = key;
    out += "!";
}

TEST(CString, TranslateHookDefaultsToTheKeyItself)
{
    CString out;
    TranslateHook(out, "translateExitQuestion");
    EXPECT_EQ(out, "translateExitQuestion");
    SetTranslateHook(UpperHook);
    TranslateHook(out, "k");
    EXPECT_EQ(out, "k!");
    // Null brings back the default. The hook outlives the test, so leaving it set would change
    // later translations in the same process.
    SetTranslateHook(nullptr);
    TranslateHook(out, "k");
    EXPECT_EQ(out, "k");
}

// A random run of edits checked against std::string, with copies kept alive so sharing is exercised.
TEST(CString, RandomEditsMatchStdString)
{
    // The fixed seed lets a failing step be reproduced with the same build.
    std::mt19937 random(1234);
    CString s;
    std::string model;
    std::vector<std::pair<CString, std::string>> kept;
    for (int step = 0; step < 4000; ++step) {
        int op = static_cast<int>(random() % 9);
        // Zero to five copies of one letter from a to c, at times followed by a blank. The letter
        // b feeds the split in case 6 and the blank feeds the trims.
        std::string piece(random() % 6, static_cast<char>('a' + random() % 3));
        if (random() % 4 == 0) {
            piece += ' ';
        }
        switch (op) {
        case 0:
            s = piece.c_str();
            model = piece;
            break;
        case 1:
            s += piece.c_str();
            model += piece;
            break;
        case 2:
            kept.emplace_back(s, model);
            break;
        case 3: {
            int32_t pos = static_cast<int32_t>(random() % 8) - 1, count = static_cast<int32_t>(random() % 8) - 1;
            s = s.Mid(pos, count);
            // Mirrors the clamping of Mid by hand, because substr throws when the start lies past
            // the end and a negative count would turn into a huge size.
            size_t p = static_cast<size_t>(std::max(pos, 0));
            model = p > model.size() ? "" : model.substr(p, static_cast<size_t>(std::max(count, 0)));
            break;
        }
        case 4:
            s.TrimRight();
            // When the model is all blanks or empty the search returns npos, and npos + 1 wraps to
            // 0, so everything is erased.
            model.erase(model.find_last_not_of(" \t\n\v\f\r") + 1);
            break;
        case 5:
            s.TrimLeft();
            model.erase(0, std::min(model.find_first_not_of(" \t\n\v\f\r"), model.size()));
            break;
        case 6: {
            CString head = s.TakeSpanExcluding("b");
            size_t p = std::min(model.find('b'), model.size());
            EXPECT_EQ(head, model.substr(0, p).c_str());
            model.erase(0, p);
            break;
        }
        case 7:
            s = s + s;
            model = model + model;
            // Repeated doubling would grow the text exponentially, so both sides restart from
            // empty above 200 characters.
            if (model.size() > 200) {
                s = "";
                model.clear();
            }
            break;
        case 8:
            if (!kept.empty()) {
                size_t i = random() % kept.size();
                s = kept[i].first;
                model = kept[i].second;
            }
            break;
        }
        ASSERT_EQ(std::string(s.c_str(), static_cast<size_t>(s.GetLength())), model) << "step " << step;
        ASSERT_LE(s.GetLength(), s.GetCapacity());
    }
    // Copies taken along the way must still hold their text; a mismatch means some later edit
    // wrote into a shared buffer.
    for (auto& [copy, text] : kept) {
        EXPECT_EQ(copy, text.c_str());
    }
}

} // namespace
