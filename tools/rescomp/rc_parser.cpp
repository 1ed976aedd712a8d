#include "rc_parser.h"

#include <cctype>
#include <cstdlib>
#include <vector>

namespace rescomp {

namespace {

enum class TokenKind { Word, Number, Text, Comma, Open, Close, End };

struct Token
{
    TokenKind kind = TokenKind::End;
    std::string text;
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
        token = Token{};
        token.line = line_;
        if (pos_ >= text_.size())
            return true;
        char c = text_[pos_];
        if (c == ',') {
            ++pos_;
            token.kind = TokenKind::Comma;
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
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t start = pos_;
            while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
                ++pos_;
            token.kind = TokenKind::Word;
            token.text = text_.substr(start, pos_ - start);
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
                pos_ = pos_ + 2 > text_.size() ? text_.size() : pos_ + 2;
            } else {
                return;
            }
        }
    }

    bool ReadNumber(Token& token, std::string& error)
    {
        size_t start = pos_;
        while (pos_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
        std::string digits = text_.substr(start, pos_ - start);
        char* end = nullptr;
        int base = digits.size() > 2 && (digits[1] == 'x' || digits[1] == 'X') ? 16 : 10;
        token.number = std::strtoull(digits.c_str(), &end, base);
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
            if (pos_ >= text_.size() || text_[pos_] == '\n') {
                error = "text without closing quote";
                return false;
            }
            char c = text_[pos_++];
            if (c == '"') {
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

    const std::string& text_;
    size_t pos_ = 0;
    int line_ = 1;
};

class Parser
{
public:
    Parser(const std::string& fileName, const std::string& text, ResourceScript& out)
        : fileName_(fileName), lexer_(text), out_(out)
    {
    }

    bool Run(std::string& error)
    {
        if (!Advance())
            return Fail(error);
        while (token_.kind != TokenKind::End) {
            if (token_.kind == TokenKind::Word && token_.text == "STRINGTABLE") {
                if (!ParseStringTable())
                    return Fail(error);
            } else if (token_.kind == TokenKind::Word && token_.text == "VERSIONINFO") {
                if (!ParseVersionInfo())
                    return Fail(error);
            } else {
                message_ = "expected STRINGTABLE or VERSIONINFO";
                return Fail(error);
            }
        }
        return true;
    }

private:
    bool Fail(std::string& error)
    {
        error = fileName_ + ":" + std::to_string(token_.line) + ": " + message_;
        return false;
    }

    bool Advance() { return lexer_.Next(token_, message_); }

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
            if (id > 0xFFFF) {
                message_ = "string id " + std::to_string(id) + " is above 65535";
                return false;
            }
            if (!Advance())
                return false;
            if (token_.kind == TokenKind::Comma && !Advance())
                return false;
            if (token_.kind != TokenKind::Text) {
                message_ = "expected the text of string " + std::to_string(id);
                return false;
            }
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

    std::string fileName_;
    Lexer lexer_;
    ResourceScript& out_;
    Token token_;
    std::string message_;
};

} // namespace

bool ParseScript(const std::string& fileName, const std::string& text, ResourceScript& out, std::string& error)
{
    Parser parser(fileName, text, out);
    return parser.Run(error);
}

} // namespace rescomp
