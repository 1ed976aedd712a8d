/*
 * Turns the text of a resource script into the maps and version fields of a ResourceScript. A
 * lexer cuts the text into tokens on demand, and a recursive descent parser holds one current
 * token, picks a branch from it and asks for the next. A method that returns false leaves a
 * message, which is joined to the file name and the current token's line. Results go straight into
 * the caller's ResourceScript, so several scripts can fill the same one, and what was stored
 * before a failure stays there.
 */
#include "rc_parser.h"

#include <cctype>
#include <cstdlib>
#include <vector>

namespace rescomp {

namespace {

// Word is a bare name other than BEGIN and END; the parser tells keywords from resource names by
// the text. Open and Close stand for the braces as well as for BEGIN and END, so either spelling
// fits where a block starts or ends.
enum class TokenKind { Word, Number, Text, Comma, Pipe, Open, Close, End };

struct Token
{
    TokenKind kind = TokenKind::End;
    // A Word in upper case, or a quoted text with its escapes already decoded. Empty for the other
    // kinds.
    std::string text;
    // Wider than the 32 bits that ReadNumber lets through, so callers compare it with their own
    // limit before they narrow it.
    uint64_t number = 0;
    int line = 0;
};

class Lexer
{
public:
    Lexer(const std::string& text) : text_(text) {}

    // False with a message on a malformed token.
    bool Next(Token& token, std::string& error)
    {
        SkipBlanksAndComments();
        // Starts from an empty token because ReadText appends to token.text; without the reset a
        // text would grow onto the previous one. The line is stored before the token is read, so
        // an error names the line where the token begins.
        token = Token{};
        token.line = line_;
        // The kind is still End from the reset. The end of the text is no error, and further calls
        // give End again.
        if (pos_ >= text_.size())
            return true;
        char c = text_[pos_];
        if (c == ',') {
            ++pos_;
            token.kind = TokenKind::Comma;
            return true;
        }
        if (c == '|') {
            ++pos_;
            token.kind = TokenKind::Pipe;
            return true;
        }
        if (c == '{' || c == '}') {
            ++pos_;
            token.kind = c == '{' ? TokenKind::Open : TokenKind::Close;
            return true;
        }
        if (c == '"')
            return ReadText(token, error);
        if (std::isdigit(static_cast<unsigned char>(c)))
            return ReadNumber(token, error);
        // The cast to unsigned char matters for bytes above 127: where char is signed they would
        // be negative, which the ctype functions don't allow.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t start = pos_;
            while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
                ++pos_;
            token.kind = TokenKind::Word;
            token.text = text_.substr(start, pos_ - start);
            // Folding to upper case here lets the parser compare keywords with plain ==, so
            // "dialog" and "Dialog" both match DIALOG. Quoted texts keep their case.
            for (char& ch : token.text)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            if (token.text == "BEGIN")
                token.kind = TokenKind::Open;
            else if (token.text == "END")
                token.kind = TokenKind::Close;
            return true;
        }
        error = std::string("unexpected character '") + c + "'";
        return false;
    }

    int line() const { return line_; }

private:
    void SkipBlanksAndComments()
    {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++pos_;
            } else if (text_.compare(pos_, 2, "//") == 0) {
                while (pos_ < text_.size() && text_[pos_] != '\n')
                    ++pos_;
            } else if (text_.compare(pos_, 2, "/*") == 0) {
                pos_ += 2;
                while (pos_ < text_.size() && text_.compare(pos_, 2, "*/") != 0) {
                    if (text_[pos_] == '\n')
                        ++line_;
                    ++pos_;
                }
                // The loop stops on the closing mark or at the end of the text. In a text of 10
                // characters, a mark found at 8 moves pos_ to 10, and an unclosed comment stops at
                // 10 and stays there instead of going to 12.
                pos_ = pos_ + 2 > text_.size() ? text_.size() : pos_ + 2;
            } else {
                return;
            }
        }
    }

    bool ReadNumber(Token& token, std::string& error)
    {
        size_t start = pos_;
        // Takes letters along with digits, so "12abc" is refused as one bad number rather than
        // split into 12 and a word.
        while (pos_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
        std::string digits = text_.substr(start, pos_ - start);
        char* end = nullptr;
        // The base is always given, so a leading zero doesn't mean octal: "010" is 10. "0x"
        // without digits is too short for base 16; it is read as decimal, stops at the x and is
        // refused below.
        int base = digits.size() > 2 && (digits[1] == 'x' || digits[1] == 'X') ? 16 : 10;
        token.number = std::strtoull(digits.c_str(), &end, base);
        // strtoull returns its largest value on overflow, which is above the limit too, so a
        // number too long for 64 bits also ends here.
        if (*end != '\0' || token.number > 0xFFFFFFFFull) {
            error = "bad number '" + digits + "'";
            return false;
        }
        token.kind = TokenKind::Number;
        return true;
    }

    // C escapes plus the doubled quote of classic resource scripts.
    bool ReadText(Token& token, std::string& error)
    {
        ++pos_;
        token.kind = TokenKind::Text;
        while (true) {
            // A text must close on the line it starts on. Stopping at the line end keeps a
            // forgotten quote from swallowing the statements that follow.
            if (pos_ >= text_.size() || text_[pos_] == '\n') {
                error = "text without closing quote";
                return false;
            }
            char c = text_[pos_++];
            if (c == '"') {
                // Two quotes in a row stand for one, so "a""b" is the single text a"b. With a
                // blank between them, "a" "b" gives two tokens.
                if (pos_ < text_.size() && text_[pos_] == '"') {
                    token.text += '"';
                    ++pos_;
                    continue;
                }
                return true;
            }
            if (c != '\\') {
                token.text += c;
                continue;
            }
            if (pos_ >= text_.size()) {
                error = "text ends in a backslash";
                return false;
            }
            char e = text_[pos_++];
            switch (e) {
            case 'n':
                token.text += '\n';
                break;
            case 'r':
                token.text += '\r';
                break;
            case 't':
                token.text += '\t';
                break;
            case '\\':
                token.text += '\\';
                break;
            case '"':
                token.text += '"';
                break;
            default:
                error = std::string("unknown escape '\\") + e + "'";
                return false;
            }
        }
    }

    // Only a reference: the string must outlive the lexer. ParseScript keeps to this, as its
    // parser ends before the call returns.
    const std::string& text_;
    size_t pos_ = 0;
    int line_ = 1;
};

// Methods share one convention: token_ is the first token not yet used up. A method that succeeds
// leaves it on the token after its own statement, so the caller can test it at once. Advance
// overwrites token_, so a text or number needed later has to be copied first.
class Parser
{
public:
    Parser(const std::string& fileName, const std::string& text, ResourceScript& out)
        : fileName_(fileName), lexer_(text), out_(out)
    {
    }

    bool Run(std::string& error)
    {
        // Loads the first token, since the loop and the methods it calls look at token_ before
        // they advance.
        if (!Advance())
            return Fail(error);
        while (token_.kind != TokenKind::End) {
            // These two keywords have to be tested before the general Word case below, which would
            // take them for the name of a dialog.
            if (token_.kind == TokenKind::Word && token_.text == "STRINGTABLE") {
                if (!ParseStringTable())
                    return Fail(error);
            } else if (token_.kind == TokenKind::Word && token_.text == "VERSIONINFO") {
                if (!ParseVersionInfo())
                    return Fail(error);
            } else if (token_.kind == TokenKind::Number) {
                if (!ParseNumberedResource())
                    return Fail(error);
            } else if (token_.kind == TokenKind::Word) {
                if (!ParseNamedResource())
                    return Fail(error);
            } else {
                message_ = "expected STRINGTABLE, VERSIONINFO, or a numbered or named resource";
                return Fail(error);
            }
        }
        return true;
    }

private:
    bool Fail(std::string& error)
    {
        // Gives for example "menu.rc:12: expected a comma". The line is that of the current token,
        // where parsing stopped.
        error = fileName_ + ":" + std::to_string(token_.line) + ": " + message_;
        return false;
    }

    // The lexer writes its message into message_ as well, so bad tokens and bad statements are
    // reported the same way.
    bool Advance() { return lexer_.Next(token_, message_); }

    // Checks the current token, then steps past it. The text in what completes the message
    // "expected ...". False can also mean that the token after it was malformed.
    bool Expect(TokenKind kind, const char* what)
    {
        if (token_.kind != kind) {
            message_ = std::string("expected ") + what;
            return false;
        }
        return Advance();
    }

    bool ParseStringTable()
    {
        if (!Advance() || !Expect(TokenKind::Open, "BEGIN"))
            return false;
        while (token_.kind == TokenKind::Number) {
            uint32_t id = static_cast<uint32_t>(token_.number);
            // String ids may be 0, unlike the ids of menus and dialogs, which start at 1.
            if (id > 0xFFFF) {
                message_ = "string id " + std::to_string(id) + " is above 65535";
                return false;
            }
            if (!Advance())
                return false;
            // The comma between id and text is optional: both 5 "Hello" and 5, "Hello" are
            // accepted.
            if (token_.kind == TokenKind::Comma && !Advance())
                return false;
            if (token_.kind != TokenKind::Text) {
                message_ = "expected the text of string " + std::to_string(id);
                return false;
            }
            // emplace leaves an existing entry alone and reports it through second. The map
            // outlives this parser, so an id repeated in another script is caught too.
            if (!out_.strings.emplace(id, token_.text).second) {
                message_ = "string " + std::to_string(id) + " is defined twice";
                return false;
            }
            if (!Advance())
                return false;
        }
        return Expect(TokenKind::Close, "END or a string id");
    }

    bool ParseFourNumbers(std::array<uint16_t, 4>& out)
    {
        // Starts on the keyword, so the first Advance steps over it and the later ones over a
        // comma. After FILEVERSION 1, 2, 0, 5 the array holds 1, 2, 0, 5 and the current token is
        // the one behind the 5. Fewer than four numbers is an error.
        for (size_t i = 0; i < 4; ++i) {
            if (!Advance())
                return false;
            if (token_.kind != TokenKind::Number || token_.number > 0xFFFF) {
                message_ = "expected four numbers from 0 to 65535";
                return false;
            }
            out[i] = static_cast<uint16_t>(token_.number);
            if (!Advance())
                return false;
            if (i < 3 && token_.kind != TokenKind::Comma) {
                message_ = "expected a comma";
                return false;
            }
        }
        return true;
    }

    bool ParseVersionInfo()
    {
        if (out_.version.present) {
            message_ = "VERSIONINFO is defined twice";
            return false;
        }
        // Set before the values are read, so a second block is refused even if this one names no
        // version. A statement that is left out keeps its four zeros, and a repeated one replaces
        // the earlier values.
        out_.version.present = true;
        if (!Advance())
            return false;
        while (token_.kind == TokenKind::Word) {
            if (token_.text == "FILEVERSION") {
                if (!ParseFourNumbers(out_.version.fileVersion))
                    return false;
            } else if (token_.text == "PRODUCTVERSION") {
                if (!ParseFourNumbers(out_.version.productVersion))
                    return false;
            } else {
                message_ = "unknown version statement " + token_.text;
                return false;
            }
        }
        // Version string tables are not needed yet: the block must be empty.
        if (!Expect(TokenKind::Open, "BEGIN"))
            return false;
        return Expect(TokenKind::Close, "END (version string tables are not supported)");
    }

    bool ParseNumberedResource()
    {
        // Copied because Advance replaces the token; the id is needed again once the whole
        // resource has been read.
        const uint64_t id = token_.number;
        if (id == 0 || id > 0xFFFF) {
            message_ = "resource id " + std::to_string(id) + " is outside 1 to 65535";
            return false;
        }
        if (!Advance())
            return false;
        if (token_.kind == TokenKind::Word && token_.text == "MENU") {
            std::vector<MenuEntry> entries;
            if (!Advance() || !ParseMenuBlock(entries, 0))
                return false;
            // Menus and dialogs live in separate maps, so a menu and a dialog may share an id.
            if (!out_.menus.emplace(static_cast<uint32_t>(id), std::move(entries)).second) {
                message_ = "menu " + std::to_string(id) + " is defined twice";
                return false;
            }
            return true;
        }
        if (token_.kind != TokenKind::Word || (token_.text != "DIALOG" && token_.text != "DIALOGEX")) {
            message_ = "expected DIALOG, DIALOGEX or MENU after a resource id";
            return false;
        }
        Dialog dialog;
        // Has to be read before the Advance below, which replaces the keyword.
        dialog.extended = token_.text == "DIALOGEX";
        if (!Advance() || !ParseDialog(dialog))
            return false;
        if (!out_.dialogs.emplace(static_cast<uint32_t>(id), std::move(dialog)).second) {
            message_ = "dialog " + std::to_string(id) + " is defined twice";
            return false;
        }
        return true;
    }

    // NAME DIALOG ... or NAME DIALOGEX ...: names are kept upper-case, as they are looked up without regard to case.
    bool ParseNamedResource()
    {
        const std::string name = token_.text;
        if (!Advance())
            return false;
        if (token_.kind != TokenKind::Word || (token_.text != "DIALOG" && token_.text != "DIALOGEX")) {
            message_ = "expected DIALOG or DIALOGEX after the resource name " + name;
            return false;
        }
        Dialog dialog;
        dialog.extended = token_.text == "DIALOGEX";
        if (!Advance() || !ParseDialog(dialog))
            return false;
        if (!out_.namedDialogs.emplace(name, std::move(dialog)).second) {
            message_ = "dialog " + name + " is defined twice";
            return false;
        }
        return true;
    }

    // BEGIN { MENUITEM "text", id [, flags] | MENUITEM SEPARATOR | POPUP "text" [, flags] BEGIN ... END } END
    bool ParseMenuBlock(std::vector<MenuEntry>& entries, int depth)
    {
        // The menu itself is depth 0, so nine blocks may lie inside one another, depths 0 to 8.
        // The limit also bounds the recursion.
        if (depth > 8) {
            message_ = "menus nest too deep";
            return false;
        }
        if (!Expect(TokenKind::Open, "BEGIN"))
            return false;
        while (token_.kind == TokenKind::Word) {
            MenuEntry entry;
            const std::string statement = token_.text;
            if (!Advance())
                return false;
            // SEPARATOR is a bare word, while an ordinary item has a quoted text here, so the
            // token after MENUITEM decides. A separator takes no id and no options.
            if (statement == "MENUITEM" && token_.kind == TokenKind::Word && token_.text == "SEPARATOR") {
                entry.separator = true;
                if (!Advance())
                    return false;
                entries.push_back(std::move(entry));
                continue;
            }
            if (statement != "MENUITEM" && statement != "POPUP") {
                message_ = "expected MENUITEM or POPUP";
                return false;
            }
            if (token_.kind != TokenKind::Text) {
                message_ = "expected the menu item's text";
                return false;
            }
            entry.text = token_.text;
            if (!Advance())
                return false;
            entry.popup = statement == "POPUP";
            // A pop-up has no id in the script, so its entry keeps id 0.
            if (!entry.popup) {
                int32_t id = 0;
                if (!Comma() || !ParseMenuId(id))
                    return false;
                entry.id = static_cast<uint32_t>(id);
            }
            // Options are joined by OR, so their order and repeats make no difference: GRAYED,
            // CHECKED gives 0x1 | 0x8 = 0x9.
            while (token_.kind == TokenKind::Comma) {
                if (!Advance())
                    return false;
                static const std::pair<const char*, uint16_t> kFlags[] = {
                    {"GRAYED", 0x1}, {"INACTIVE", 0x2}, {"CHECKED", 0x8}, {"MENUBARBREAK", 0x20}, {"MENUBREAK", 0x40}};
                bool known = false;
                for (const auto& [name, value] : kFlags)
                    if (token_.kind == TokenKind::Word && token_.text == name) {
                        entry.flags |= value;
                        known = true;
                    }
                if (!known) {
                    message_ = "unknown menu item option";
                    return false;
                }
                if (!Advance())
                    return false;
            }
            // The options come before the nested BEGIN, so the pop-up's own block is read last. It
            // must be filled before the entry is moved into the list.
            if (entry.popup && !ParseMenuBlock(entry.entries, depth + 1))
                return false;
            entries.push_back(std::move(entry));
        }
        return Expect(TokenKind::Close, "END or a menu item");
    }

    bool ParseMenuId(int32_t& out)
    {
        if (token_.kind != TokenKind::Number || token_.number > 0xFFFF) {
            message_ = "expected a menu item id from 0 to 65535";
            return false;
        }
        out = static_cast<int32_t>(token_.number);
        return Advance();
    }

    // Defined further down, after the tables of names they search.
    bool ParseDialog(Dialog& dialog);
    bool ParseControl(Dialog& dialog);
    bool ParseInt(int32_t& out);
    bool ParseId(int32_t& out);
    bool ParseStyle(uint32_t& out);
    bool Comma();

    std::string fileName_;
    Lexer lexer_;
    ResourceScript& out_;
    Token token_;
    std::string message_;
};

// Style names the dialog statements may use.
struct StyleName
{
    const char* name;
    uint32_t value;
};
// In Win32 the low style bits mean something different for each window class, so several names
// share a value, such as BS_DEFPUSHBUTTON and SS_CENTER. The parser doesn't check that a name
// suits the control. Names worth 0 add no bits but still have to be listed, or they would be
// refused as unknown.
constexpr StyleName kStyleNames[] = {
    {"WS_POPUP", 0x80000000},     {"WS_CHILD", 0x40000000},
    {"WS_VISIBLE", 0x10000000},   {"WS_DISABLED", 0x08000000},
    {"WS_CAPTION", 0x00C00000},   {"WS_BORDER", 0x00800000},
    {"WS_VSCROLL", 0x00200000},   {"WS_HSCROLL", 0x00100000},
    {"WS_SYSMENU", 0x00080000},   {"WS_GROUP", 0x00020000},
    {"WS_TABSTOP", 0x00010000},   {"DS_MODALFRAME", 0x80},
    {"DS_SETFONT", 0x40},         {"DS_CENTER", 0x800},
    {"BS_PUSHBUTTON", 0x0},       {"BS_DEFPUSHBUTTON", 0x1},
    {"BS_CHECKBOX", 0x2},         {"BS_AUTOCHECKBOX", 0x3},
    {"BS_RADIOBUTTON", 0x4},      {"BS_GROUPBOX", 0x7},
    {"BS_AUTORADIOBUTTON", 0x9},  {"SS_LEFT", 0x0},
    {"SS_CENTER", 0x1},           {"SS_RIGHT", 0x2},
    {"WS_EX_SLIDEEDGE", 0x2000},  {"WS_EX_SLIDEBOTTOM", 0x10},
    {"WS_EX_SLIDESIDE", 0x10000}, {"DS_SLIDE", 0x100},
    {"DS_PIXELS", 0x1},           {"BS_LEFTTEXT", 0x20},
    {"LBS_NOTIFY", 0x1},          {"LBS_SORT", 0x2},
    {"LBS_USETABSTOPS", 0x80},    {"LBS_NOINTEGRALHEIGHT", 0x100},
};

// Statements that make one control: the class, its default style and whether a text comes first.
struct ControlStatement
{
    const char* name;
    uint16_t classAtom;
    uint32_t style;
    bool hasText;
};
// The same bits as WS_TABSTOP and WS_GROUP in the table above.
constexpr uint32_t kTab = 0x00010000, kGroup = 0x00020000;
// The two entries without a text go from the keyword straight to the id. The class numbers agree
// with kClassNames below.
constexpr ControlStatement kControlStatements[] = {
    {"DEFPUSHBUTTON", 0x80, 0x1 | kTab, true},
    {"PUSHBUTTON", 0x80, 0x0 | kTab, true},
    {"AUTOCHECKBOX", 0x80, 0x3 | kTab, true},
    {"CHECKBOX", 0x80, 0x2 | kTab, true},
    {"AUTORADIOBUTTON", 0x80, 0x9, true},
    {"RADIOBUTTON", 0x80, 0x4, true},
    {"GROUPBOX", 0x80, 0x7, true},
    {"LTEXT", 0x82, 0x0 | kGroup, true},
    {"CTEXT", 0x82, 0x1 | kGroup, true},
    {"RTEXT", 0x82, 0x2 | kGroup, true},
    {"LISTBOX", 0x83, 0x1 | 0x00800000, false},
    {"EDITTEXT", 0x81, 0x00800000 | kTab, false},
};
// WS_CHILD | WS_VISIBLE, 0x50000000. ParseControl adds it to each control, so scripts needn't
// write it.
constexpr uint32_t kChildVisible = 0x40000000 | 0x10000000;

struct ClassName
{
    const char* name;
    uint16_t atom;
};
// Searched for the general CONTROL statement only. The numbers are the ones Win32 dialog templates
// use for the predefined classes, and none is 0, which leaves 0 free to mean a class given by
// name.
constexpr ClassName kClassNames[] = {{"BUTTON", 0x80},  {"EDIT", 0x81},      {"STATIC", 0x82},
                                     {"LISTBOX", 0x83}, {"SCROLLBAR", 0x84}, {"COMBOBOX", 0x85}};

bool Parser::Comma()
{
    if (token_.kind != TokenKind::Comma) {
        message_ = "expected a comma";
        return false;
    }
    return Advance();
}

bool Parser::ParseInt(int32_t& out)
{
    // The limit keeps a value within a signed 16-bit word, and the font size within pointSize. A
    // negative number never gets this far, as the lexer refuses the minus sign.
    if (token_.kind != TokenKind::Number || token_.number > 0x7FFF) {
        message_ = "expected a number from 0 to 32767";
        return false;
    }
    out = static_cast<int32_t>(token_.number);
    return Advance();
}

// name | name | number ...
// A control id is a 16-bit word: the numbers up to 65535 are ids of their own.
bool Parser::ParseId(int32_t& out)
{
    if (token_.kind != TokenKind::Number || token_.number > 0xFFFF) {
        message_ = "expected a control id from 0 to 65535";
        return false;
    }
    out = static_cast<int32_t>(token_.number);
    return Advance();
}

bool Parser::ParseStyle(uint32_t& out)
{
    // Clears the target first, so a second STYLE line in a dialog replaces the first instead of
    // adding to it. WS_CHILD | WS_VISIBLE | 0x3 gives 0x50000003.
    out = 0;
    for (;;) {
        if (token_.kind == TokenKind::Number) {
            out |= static_cast<uint32_t>(token_.number);
        } else if (token_.kind == TokenKind::Word) {
            bool known = false;
            for (const StyleName& s : kStyleNames)
                if (token_.text == s.name) {
                    out |= s.value;
                    known = true;
                }
            if (!known) {
                message_ = "unknown style " + token_.text;
                return false;
            }
        } else {
            message_ = "expected a style";
            return false;
        }
        if (!Advance())
            return false;
        // Whatever follows the last style stays current for the caller: a comma in a control, the
        // next statement or BEGIN in a dialog.
        if (token_.kind != TokenKind::Pipe)
            return true;
        if (!Advance())
            return false;
    }
}

bool Parser::ParseDialog(Dialog& dialog)
{
    if (!ParseInt(dialog.x) || !Comma() || !ParseInt(dialog.y) || !Comma() || !ParseInt(dialog.cx) || !Comma() ||
        !ParseInt(dialog.cy))
        return false;
    // The statements may come in any order, and the loop ends by itself at BEGIN, which the lexer
    // turns into Open rather than a Word.
    while (token_.kind == TokenKind::Word) {
        const std::string statement = token_.text;
        if (!Advance())
            return false;
        if (statement == "STYLE") {
            if (!ParseStyle(dialog.style))
                return false;
        } else if (statement == "EXSTYLE") {
            if (!ParseStyle(dialog.exStyle))
                return false;
        } else if (statement == "CAPTION") {
            if (token_.kind != TokenKind::Text) {
                message_ = "expected the caption's text";
                return false;
            }
            dialog.caption = token_.text;
            if (!Advance())
                return false;
        } else if (statement == "FONT") {
            int32_t size = 0;
            if (!ParseInt(size) || !Comma())
                return false;
            if (token_.kind != TokenKind::Text) {
                message_ = "expected the font's name";
                return false;
            }
            dialog.hasFont = true;
            dialog.pointSize = static_cast<uint16_t>(size);
            dialog.faceName = token_.text;
            if (!Advance())
                return false;
        } else {
            message_ = "unknown dialog statement " + statement;
            return false;
        }
    }
    // 0x40 is DS_SETFONT, which tells Windows that the template carries a font. It is added after
    // the loop because a STYLE line below FONT would otherwise wipe it out.
    if (dialog.hasFont)
        dialog.style |= 0x40;
    if (!Expect(TokenKind::Open, "BEGIN"))
        return false;
    while (token_.kind == TokenKind::Word)
        if (!ParseControl(dialog))
            return false;
    return Expect(TokenKind::Close, "END or a control");
}

bool Parser::ParseControl(Dialog& dialog)
{
    DialogControl control;
    const std::string statement = token_.text;
    if (!Advance())
        return false;
    // A null kind past the check below means the general CONTROL statement, which spells out its
    // class and style itself.
    const ControlStatement* kind = nullptr;
    for (const ControlStatement& s : kControlStatements)
        if (statement == s.name)
            kind = &s;
    int32_t id = 0;
    if (kind == nullptr && statement != "CONTROL") {
        message_ = "unknown control statement " + statement;
        return false;
    }
    if (kind == nullptr || kind->hasText) {
        if (token_.kind != TokenKind::Text) {
            message_ = "expected the control's text";
            return false;
        }
        control.text = token_.text;
        if (!Advance() || !Comma())
            return false;
    }
    if (!ParseId(id))
        return false;
    // ParseId allows 65535 where the coordinates stop at 32767, so a script can give the id 65535
    // that Win32 uses for static texts nobody refers to.
    control.id = static_cast<uint32_t>(id);
    if (kind == nullptr) {
        // CONTROL "text", id, class, style, x, y, cx, cy
        if (!Comma())
            return false;
        std::string name = token_.text;
        if (token_.kind != TokenKind::Text && token_.kind != TokenKind::Word) {
            message_ = "expected the control's class";
            return false;
        }
        // Only this copy is folded, for the search. An unknown class is stored from token_.text,
        // so a quoted name keeps its spelling; a bare word was already put in upper case by the
        // lexer.
        for (char& ch : name)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        for (const ClassName& c : kClassNames)
            if (name == c.name)
                control.classAtom = c.atom;
        if (control.classAtom == 0)
            control.className = token_.text;
        if (!Advance() || !Comma() || !ParseStyle(control.style))
            return false;
        control.style |= kChildVisible;
    } else {
        control.classAtom = kind->classAtom;
        control.style = kind->style | kChildVisible;
    }
    if (!Comma() || !ParseInt(control.x) || !Comma() || !ParseInt(control.y) || !Comma() || !ParseInt(control.cx) ||
        !Comma() || !ParseInt(control.cy))
        return false;
    // After the coordinates a short statement may add a style and then an extended style. CONTROL
    // has already given its style, so its first extra value is the extended one.
    if (kind != nullptr && token_.kind == TokenKind::Comma) {
        uint32_t extra = 0;
        if (!Advance() || !ParseStyle(extra))
            return false;
        // Adds to the defaults and can't remove any. PUSHBUTTON starts at 0x50010000, and with
        // WS_DISABLED it becomes 0x58010000.
        control.style |= extra;
    }
    // An extended style may follow (the window's own, beside the control style).
    if (token_.kind == TokenKind::Comma) {
        if (!Advance() || !ParseStyle(control.exStyle))
            return false;
    }
    // Reached only with a complete control, and the list keeps the order of the script.
    dialog.controls.push_back(std::move(control));
    return true;
}

} // namespace

// Makes a new parser for each script, with its own line count, while out carries over from call to
// call. On false, error holds one message, as parsing stops at the first mistake.
bool ParseScript(const std::string& fileName, const std::string& text, ResourceScript& out, std::string& error)
{
    Parser parser(fileName, text, out);
    return parser.Run(error);
}

} // namespace rescomp
