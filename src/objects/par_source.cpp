/*
 * Compiles the line-based text form of a parameter database into a CParDatabase. CompileParSource
 * cuts the text into lines and hands them to one SourceCompiler, whose Line method adds to the
 * class, record or research record opened last, so statement order matters. References to research
 * wait in lists until Finish, which settles them once the whole text is read, then indexes the
 * type names and checks the records. Errors are collected with their line numbers, and reading
 * goes on after a bad line. ParTypeWords works the other way and writes a word line in the same
 * text form.
 */
#include "objects/par_source.h"
#include "platform/text.h"

#include "objects/par_database.h"
#include "objects/record_types.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>

namespace {

struct Token
{
    enum Kind { Word, Text } kind;
    std::string value;
};

// At most one of m_record and m_research is set at a time, and that decides which keywords a line
// may use.
class SourceCompiler
{
public:
    SourceCompiler(const std::string& fileName, CParDatabase& out, ParSourceResult& result)
        : m_file(fileName), m_db(out), m_result(result)
    {
    }

    void Line(int line, std::string_view text);
    void Finish();

private:
    bool Tokenize(std::string_view text, std::vector<Token>& tokens);
    void Error(const std::string& message) { Error(m_line, message); }
    void Error(int line, const std::string& message)
    {
        m_result.errors.push_back(m_file + ":" + std::to_string(line) + ": " + message);
    }
    bool Number(const Token& token, int32_t& out);
    bool Count(const std::vector<Token>& tokens, size_t want);
    void ResearchRefs(const std::vector<Token>& tokens, std::vector<int32_t>& out);
    std::string RecordLabel(int c, int r) const;

    std::string m_file;
    CParDatabase& m_db;
    ParSourceResult& m_result;
    // Line of the statement being read. Finish reports on earlier lines, so it passes their
    // numbers to Error itself.
    int m_line = 0;
    // Points into the records array of the last class, so it must be set again after each
    // push_back there and dropped when a new class is added: growth of either array may move the
    // record.
    CTypeRecord* m_record = nullptr;
    CTechRecord* m_research = nullptr;
    // Source line of each record by (class index, record index), for messages written after the
    // reading is over.
    std::map<std::pair<int, int>, int> m_recordLines;
    std::vector<int> m_researchLines;
    // Research names are resolved once every research record is known; fixups name their slots by index
    // since the arrays still grow while the source is read.
    struct PendingRef
    {
        int line;
        std::string name;
        bool inResearch;
        size_t owner;
        // For a record's reference, owner is the class index and this is the record's index in
        // that class. For a research record's reference, owner is the research index and this
        // stays 0.
        size_t classIndex;
        size_t slot;
    };
    std::vector<PendingRef> m_pending;
    // Research indexes given as numbers, checked once the number of research records is known.
    std::vector<std::pair<int, int32_t>> m_numericResearch;
};

// Splits a line into quoted texts and bare words. A quote also ends a word, so abc"d e" gives the
// word abc and the text d e. On false the caller drops the whole line.
bool SourceCompiler::Tokenize(std::string_view text, std::vector<Token>& tokens)
{
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '#')
            break;
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // The text is taken up to its closing quote in one step, so a '#' or blank inside it is
        // kept and starts no comment.
        if (c == '"') {
            size_t end = text.find('"', i + 1);
            if (end == std::string_view::npos) {
                Error("a text is not closed with a double quote");
                return false;
            }
            tokens.push_back({Token::Text, std::string(text.substr(i + 1, end - i - 1))});
            i = end + 1;
            continue;
        }
        size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\r' && text[end] != '#' &&
               text[end] != '"')
            ++end;
        tokens.push_back({Token::Word, std::string(text.substr(i, end - i))});
        i = end;
    }
    return true;
}

// Reads a class layout name or a 32-bit number. On failure the error is already reported and out
// keeps its old value, so callers only need to stop.
bool SourceCompiler::Number(const Token& token, int32_t& out)
{
    if (token.kind != Token::Word) {
        Error("expected a number, found \"" + token.value + "\"");
        return false;
    }
    const std::string& s = token.value;
    for (const RecordLayout& layout : BuiltInRecordLayouts()) {
        if (!layout.named && s == layout.name) {
            out = static_cast<int32_t>(layout.key);
            return true;
        }
    }
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good number fail below.
    errno = 0;
    char* end = nullptr;
    // The sign is taken off first so that the 0x test sees the digits: -0x10 is read as 16 in base
    // 16, then negated to -16.
    bool negative = !s.empty() && s[0] == '-';
    const char* digits = s.c_str() + (negative ? 1 : 0);
    // Decimal unless written 0x...: a leading zero is not an octal prefix here.
    bool hex = digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    long long value = std::strtoll(hex ? digits + 2 : digits, &end, hex ? 16 : 10);
    // strtoll itself would accept a second sign. Asking for a digit first refuses "--5", and also
    // a bare "0x", whose next character is the closing null.
    bool digitFirst = std::isxdigit(static_cast<unsigned char>(hex ? digits[2] : digits[0])) &&
                      (hex || std::isdigit(static_cast<unsigned char>(digits[0])));
    if (!digitFirst || *end != 0 || errno == ERANGE) {
        Error("\"" + s + "\" is neither a number nor a class layout name");
        return false;
    }
    if (negative)
        value = -value;
    // Both the signed and the unsigned range are allowed, since a word is only 32 bits: -1,
    // 4294967295 and 0xFFFFFFFF end up as the same stored value.
    if (value < INT32_MIN || value > UINT32_MAX) {
        Error("\"" + s + "\" does not fit in 32 bits");
        return false;
    }
    out = static_cast<int32_t>(static_cast<uint32_t>(value));
    return true;
}

// The keyword in tokens[0] is not counted: "cost 5" has two tokens, so a want of 2 fails with
// "takes 2 values, found 1".
bool SourceCompiler::Count(const std::vector<Token>& tokens, size_t want)
{
    if (tokens.size() == want + 1)
        return true;
    Error("\"" + tokens[0].value + "\" takes " + std::to_string(want) + (want == 1 ? " value" : " values") +
          ", found " + std::to_string(tokens.size() - 1));
    return false;
}

void SourceCompiler::Line(int line, std::string_view text)
{
    m_line = line;
    std::vector<Token> tokens;
    if (!Tokenize(text, tokens) || tokens.empty())
        return;
    if (tokens[0].kind != Token::Word) {
        Error("a line must start with a keyword");
        return;
    }
    const std::string& key = tokens[0].value;
    auto& classes = m_db.RecordClasses();

    if (key == "class") {
        int32_t side = 0;
        int32_t category = 0;
        if (!Count(tokens, 2) || !Number(tokens[1], side) || !Number(tokens[2], category))
            return;
        if (classes.size() >= 0x8000) {
            Error("too many record classes (a type id holds at most 32768)");
            return;
        }
        classes.push_back(CRecordClass());
        classes.back().side = side;
        classes.back().category = category;
        // With no record open, a word line that follows directly is an error instead of landing in
        // a record of the class before.
        m_record = nullptr;
        m_research = nullptr;
        return;
    }
    if (key == "record") {
        if (classes.empty()) {
            Error("a record needs a class line before it");
            return;
        }
        if (!Count(tokens, 1))
            return;
        auto& records = classes.back().records;
        if (records.size() >= 0x10000) {
            Error("too many records in one class (a type id holds at most 65536)");
            return;
        }
        records.push_back(CTypeRecord());
        m_record = &records.back();
        m_research = nullptr;
        // The record exists by now even if its name is refused, so the lines after it still have a
        // record to go to and bring no follow-up errors.
        if (tokens[1].kind == Token::Text)
            m_record->SetName(tokens[1].value);
        else if (tokens[1].value != "-")
            Error("a record's name must be a \"text\" or -");
        m_recordLines[{int(classes.size() - 1), int(records.size() - 1)}] = line;
        return;
    }
    if (key == "research_record") {
        if (!Count(tokens, 1))
            return;
        if (tokens[1].kind != Token::Text) {
            Error("a research record's name must be a \"text\"");
            return;
        }
        m_db.ResearchRecords().push_back(CTechRecord());
        m_research = &m_db.ResearchRecords().back();
        m_research->name = tokens[1].value;
        m_research->hasName = !tokens[1].value.empty();
        m_researchLines.push_back(line);
        m_record = nullptr;
        return;
    }
    if (key == "word" || key == "research") {
        if (!m_record) {
            Error("\"" + key + "\" belongs inside a record");
            return;
        }
        if (key == "research") {
            for (size_t i = 1; i < tokens.size(); ++i) {
                // Stays in the slot as a placeholder for a named reference until Finish puts the
                // real index there. The slot number is the array's size before the push_back
                // below, so several research lines in one record simply add up.
                int32_t index = -1;
                if (tokens[i].kind == Token::Text)
                    m_pending.push_back({line, tokens[i].value, false, size_t(classes.size() - 1),
                                         classes.back().records.size() - 1, m_record->research.size()});
                else if (!Number(tokens[i], index))
                    return;
                else
                    m_numericResearch.push_back({line, index});
                m_record->research.push_back(index);
            }
            return;
        }
        if (tokens.size() < 2)
            Error("\"word\" needs at least one value");
        for (size_t i = 1; i < tokens.size(); ++i) {
            // Only the bare word none means no text; "none" in quotes is a text of four letters.
            if (tokens[i].kind == Token::Text) {
                if (tokens[i].value.empty())
                    Error("an empty text is stored as no text; write none");
                m_record->AddText(tokens[i].value);
            } else if (tokens[i].value == "none") {
                m_record->AddText(std::string());
            } else {
                // Layout names are accepted in every word, not just word 0. A bad value ends the
                // line, leaving the words before it in the record.
                int32_t value = 0;
                if (!Number(tokens[i], value))
                    return;
                m_record->AddNumber(value);
            }
        }
        return;
    }
    // The keywords from here on belong to a research record. After a class or record line they are
    // reported as unknown, because those lines close the research record.
    if (!m_research) {
        Error("unknown keyword \"" + key + "\"");
        return;
    }
    CTechRecord& r = *m_research;
    // Sets the text and its presence flag together. A wrong value leaves both as they were.
    auto readText = [&](std::string& field, bool& present) {
        if (!Count(tokens, 1))
            return;
        if (tokens[1].kind == Token::Word && tokens[1].value == "none") {
            field.clear(), present = false;
        } else if (tokens[1].kind == Token::Text && !tokens[1].value.empty()) {
            field = tokens[1].value, present = true;
        } else {
            Error("\"" + key + "\" takes a \"text\" or none");
        }
    };
    if (key == "word1") {
        if (Count(tokens, 1))
            Number(tokens[1], r.Word1);
    } else if (key == "side") {
        if (Count(tokens, 1))
            Number(tokens[1], r.Side);
    } else if (key == "cost") {
        if (Count(tokens, 2) && Number(tokens[1], r.CostMultiWorld))
            Number(tokens[2], r.CostSingleWorld);
    } else if (key == "time") {
        if (Count(tokens, 2) && Number(tokens[1], r.TimeMultiWorld))
            Number(tokens[2], r.TimeSingleWorld);
    } else if (key == "video") {
        readText(r.video, r.hasVideo);
    } else if (key == "tab") {
        if (Count(tokens, 1))
            Number(tokens[1], r.Tab);
    } else if (key == "tree_mesh") {
        readText(r.treeMesh, r.hasTreeMesh);
    } else if (key == "tree_mesh_view") {
        if (Count(tokens, 1))
            Number(tokens[1], r.TreeMeshView);
    } else if (key == "requires") {
        for (size_t i = 1; i < tokens.size(); ++i) {
            int32_t index = -1;
            if (tokens[i].kind == Token::Text)
                m_pending.push_back(
                    {line, tokens[i].value, true, m_db.ResearchRecords().size() - 1, 0, r.Required.size()});
            else if (!Number(tokens[i], index))
                return;
            else
                m_numericResearch.push_back({line, index});
            r.Required.push_back(index);
        }
        // Taken from the array and not from this line, so a second requires line adds to the
        // first.
        r.RequiredCount = static_cast<int32_t>(r.Required.size());
    } else {
        Error("unknown keyword \"" + key + "\"");
    }
}

// Builds the "file:line: " prefix for a problem found in a finished record; the line is 0 if the
// record is not in the map.
std::string SourceCompiler::RecordLabel(int c, int r) const
{
    auto it = m_recordLines.find({c, r});
    return m_file + ":" + std::to_string(it == m_recordLines.end() ? 0 : it->second) + ": ";
}

// The steps depend on their order: research references first, then the name index, then the record
// check, which looks names up in that index. Errors in the first two steps end the run before the
// next.
void SourceCompiler::Finish()
{
    for (const PendingRef& ref : m_pending) {
        int32_t index = m_db.FindResearch(ref.name.c_str());
        if (index == -1) {
            Error(ref.line, "no research record is named \"" + ref.name + "\"");
            continue;
        }
        // Indexes still point at the right slots here, since reading only appends to these arrays.
        if (ref.inResearch)
            m_db.ResearchRecords()[ref.owner].Required[ref.slot] = index;
        else
            m_db.RecordClasses()[ref.owner].records[ref.classIndex].research[ref.slot] = index;
    }
    const size_t researchCount = m_db.ResearchRecords().size();
    // Checked this late so that a number may point to a research record further down the text. A
    // written -1 is refused too, although unresolved names use it as their placeholder.
    for (const auto& [line, index] : m_numericResearch)
        if (index < 0 || size_t(index) >= researchCount)
            Error(line, "research index " + std::to_string(index) + " names no research record (there are " +
                            std::to_string(researchCount) + ")");
    if (!m_result.errors.empty())
        return;

    if (!m_db.BuildNameIndex()) {
        const std::string& name = m_db.DuplicateName();
        // 0 means not found yet, which works because source lines count from 1.
        int first = 0;
        int second = 0;
        // m_recordLines is ordered by (class, record), which is the order the index was built in.
        for (const auto& [where, line] : m_recordLines) {
            const CTypeRecord& record = m_db.RecordClasses()[size_t(where.first)].records[size_t(where.second)];
            if (!record.HasName() || !plat::EqualNoCase(record.Name(), name))
                continue;
            if (!first) {
                first = line;
            } else {
                second = line;
                break;
            }
        }
        Error(second, "the type name \"" + name + "\" is used again (first at line " + std::to_string(first) +
                          "); names must differ ignoring case");
        return;
    }
    // Uses the built-in lists because ValidateRecordTypes empties the registered ones after its
    // single run, while sources may be compiled many times. The return value is ignored: it is
    // false for mere warnings too, and these must not fail the compile.
    RecordTypeProblems problems;
    CheckRecordTypes(m_db, BuiltInRecordLayouts(), BuiltInRecordReferences(), true, &problems);
    for (const RecordTypeProblem& p : problems.faults)
        m_result.errors.push_back(RecordLabel(p.classIndex, p.recordIndex) + p.text);
    for (const RecordTypeProblem& p : problems.warnings)
        m_result.warnings.push_back(RecordLabel(p.classIndex, p.recordIndex) + p.text);
    std::string why;
    if (!m_db.FindSpecialLinks(&why))
        m_result.errors.push_back(m_file + ": " + why);
}

} // namespace

// Empties the database first, but not result: errors already in it would stop Finish early and
// make this return false, so pass a fresh one.
bool CompileParSource(std::string_view text, const std::string& fileName, CParDatabase& out, ParSourceResult& result)
{
    out.Clear();
    SourceCompiler compiler(fileName, out, result);
    int line = 1;
    size_t start = 0;
    // The <= lets an empty last line through, where substr at the very end is still valid. Without
    // a final newline, end is the text size and start becomes one more, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        compiler.Line(line, text.substr(start, end - start));
        start = end + 1;
        ++line;
    }
    compiler.Finish();
    return result.errors.empty();
}

// Needs words of at least 2 and override keys from 0 to words - 1, since values is indexed
// unchecked. Override values go in as written, so a text must bring its own quotes.
std::string ParTypeWords(uint32_t classId, int words, const char* mesh, const std::map<int, std::string>& overrides)
{
    std::vector<std::string> values(size_t(words), "0");
    for (const RecordReference& ref : BuiltInRecordReferences()) {
        // References that reach past the requested length are left out. Testing the id word is
        // enough, as it directly follows the text word: a reference at word 24 sets 24 to none and
        // 25 to -1.
        if (ref.named || !IsKindOf(classId, ref.key) || int(ref.idOffset / 4) >= words)
            continue;
        values[ref.textOffset / 4] = "none";
        values[ref.idOffset / 4] = "-1";
    }
    values[0] = std::to_string(classId);
    values[1] = std::string("\"") + mesh + "\"";
    // Applied last, so an override wins over the defaults, even over the class id and the mesh.
    for (const auto& [word, value] : overrides)
        values[size_t(word)] = value;
    std::string line = "word";
    for (const std::string& v : values)
        line += " " + v;
    return line + "\n";
}
