#include "scripts/script_compaction.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace lumera::scripts {
namespace {

enum class TokenKind { Word, Number, String, Template, Regex, Punctuator };

struct Token {
  TokenKind kind = TokenKind::Punctuator;
  std::string_view text;
  // White space or a comment stood between this token and the one before it.
  bool space_before = false;
  // That gap held a line terminator (a block comment spanning lines counts).
  bool line_break_before = false;
};

// Longest first, so the first match at a position is the one the language reads.
constexpr std::array<std::string_view, 58> kPunctuators = {
    ">>>=", "...", "===", "!==", "**=", "<<=", ">>=", ">>>", "&&=", "||=", "?\?=", "=>",
    "==",   "!=",  "<=",  ">=",  "&&",  "||",  "??",  "?.",  "++",  "--",  "+=",   "-=",
    "*=",   "/=",  "%=",  "&=",  "|=",  "^=",  "**",  "<<",  ">>",  "{",   "}",    "(",
    ")",    "[",   "]",   ";",   ",",   "<",   ">",   "+",   "-",   "*",   "/",    "%",
    "&",    "|",   "^",   "!",   "~",   "?",   ":",   "=",   ".",   "@"};

// Words after which a slash starts a regular expression rather than a division.
constexpr std::array<std::string_view, 14> kWordsBeforeExpressions = {
    "return", "typeof", "instanceof", "in",   "of", "new",   "delete",
    "void",   "throw",  "case",       "else", "do", "yield", "await"};

// Words after which a line break ends the statement (or changes what the next line means).
constexpr std::array<std::string_view, 6> kWordsBreakingAtLineEnd = {"return", "break", "continue",
                                                                     "throw",  "yield", "async"};

template <std::size_t N>
bool is_one_of(std::string_view text, const std::array<std::string_view, N>& words) {
  return std::find(words.begin(), words.end(), text) != words.end();
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_word_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c) || c == '_' || c == '$' ||
         c == '\\';
}

// The length of the punctuator at the start of `text`, 0 when none starts there. "?." followed
// by a digit is a conditional operator before a number, as the language reads it.
std::size_t punctuator_length(std::string_view text) {
  for (const std::string_view punctuator : kPunctuators) {
    if (!text.starts_with(punctuator)) continue;
    if (punctuator == "?." && text.size() > 2 && is_digit(text[2])) continue;
    return punctuator.size();
  }
  return 0;
}

bool is_punctuator(const Token& token, std::string_view text) {
  return token.kind == TokenKind::Punctuator && token.text == text;
}

class Tokenizer {
 public:
  explicit Tokenizer(std::string_view source) : source_(source) {}

  // Every token of the script, or the first error.
  std::vector<Token> read_all() {
    std::vector<Token> tokens;
    read_code(false, &tokens);
    return tokens;
  }

  const std::optional<ScriptCompactionError>& error() const { return error_; }

 private:
  struct Gap {
    bool space = false;
    bool line_break = false;
  };

  bool at_end() const { return position_ >= source_.size(); }
  std::string_view rest() const { return source_.substr(position_); }

  void fail(std::size_t line, std::string message) {
    if (!error_) error_ = ScriptCompactionError{line, std::move(message)};
  }

  // The length of the line terminator at the position: a line feed, a carriage return (with the
  // line feed after it), or U+2028 / U+2029 in UTF-8.
  std::size_t line_terminator_length() const {
    const std::string_view text = rest();
    if (text.starts_with("\r\n")) return 2;
    if (text.starts_with("\n") || text.starts_with("\r")) return 1;
    if (text.starts_with("\xE2\x80\xA8") || text.starts_with("\xE2\x80\xA9")) return 3;
    return 0;
  }

  // Steps over the line terminator at the position, if there is one.
  bool skip_line_terminator() {
    const std::size_t length = line_terminator_length();
    if (length == 0) return false;
    position_ += length;
    ++line_;
    return true;
  }

  // Moves past white space and comments.
  Gap skip_gap() {
    Gap gap;
    while (!at_end() && !error_) {
      if (skip_line_terminator()) {
        gap.space = gap.line_break = true;
        continue;
      }
      const char c = source_[position_];
      if (c == ' ' || c == '\t' || c == '\v' || c == '\f') {
        gap.space = true;
        ++position_;
      } else if (rest().starts_with("//")) {
        gap.space = true;
        while (!at_end() && line_terminator_length() == 0) ++position_;
      } else if (rest().starts_with("/*")) {
        gap.space = true;
        const std::size_t start_line = line_;
        position_ += 2;
        while (!at_end() && !rest().starts_with("*/")) {
          if (skip_line_terminator()) {
            gap.line_break = true;
          } else {
            ++position_;
          }
        }
        if (at_end()) {
          fail(start_line, "unterminated comment");
        } else {
          position_ += 2;
        }
      } else {
        break;
      }
    }
    return gap;
  }

  // Reads tokens up to the end of the text or, in a template substitution, up to and including
  // the brace that closes it. The tokens of a substitution are not kept: the template that holds
  // them is copied as it stands.
  void read_code(bool in_substitution, std::vector<Token>* tokens) {
    std::optional<Token> previous;
    std::optional<Token> before_previous;
    int brace_depth = 0;
    while (!error_) {
      const Gap gap = skip_gap();
      if (error_ || at_end()) return;
      const std::size_t start = position_;
      Token token;
      token.space_before = gap.space;
      token.line_break_before = gap.line_break;
      token.kind = read_token(previous, before_previous);
      if (error_) return;
      token.text = source_.substr(start, position_ - start);
      if (in_substitution && token.kind == TokenKind::Punctuator) {
        if (token.text == "{") ++brace_depth;
        if (token.text == "}" && brace_depth-- == 0) return;
      }
      if (tokens) tokens->push_back(token);
      before_previous = previous;
      previous = token;
    }
  }

  TokenKind read_token(const std::optional<Token>& previous,
                       const std::optional<Token>& before_previous) {
    const char c = source_[position_];
    const char next = position_ + 1 < source_.size() ? source_[position_ + 1] : '\0';
    if (c == '"' || c == '\'') {
      read_string();
      return TokenKind::String;
    }
    if (c == '`') {
      read_template();
      return TokenKind::Template;
    }
    if (is_digit(c) || (c == '.' && is_digit(next))) {
      read_number();
      return TokenKind::Number;
    }
    if (is_word_character(c) || (c == '#' && is_word_character(next))) {
      ++position_;
      while (!at_end() && is_word_character(source_[position_])) ++position_;
      return TokenKind::Word;
    }
    if (c == '/' && slash_starts_regex(previous, before_previous)) {
      read_regex();
      return TokenKind::Regex;
    }
    if (const std::size_t length = punctuator_length(rest())) {
      position_ += length;
      return TokenKind::Punctuator;
    }
    if (static_cast<unsigned char>(c) >= 0x80) {
      fail(line_,
           "a character outside ASCII stands outside any string, template, regular "
           "expression or comment");
    } else {
      fail(line_, std::string("unexpected character '") + c + "'");
    }
    return TokenKind::Punctuator;
  }

  // A slash is a division after anything that can end an operand (a name, a literal, a closing
  // parenthesis or bracket, a postfix increment), and starts a regular expression elsewhere.
  // After a closing brace it starts one: there a slash begins a new statement, as a division
  // would need a block or function expression on its left.
  static bool slash_starts_regex(const std::optional<Token>& previous,
                                 const std::optional<Token>& before_previous) {
    if (!previous) return true;
    switch (previous->kind) {
      case TokenKind::Number:
      case TokenKind::String:
      case TokenKind::Template:
      case TokenKind::Regex:
        return false;
      case TokenKind::Word: {
        const bool is_property_name = before_previous && (is_punctuator(*before_previous, ".") ||
                                                          is_punctuator(*before_previous, "?."));
        return !is_property_name && is_one_of(previous->text, kWordsBeforeExpressions);
      }
      case TokenKind::Punctuator:
        return previous->text != ")" && previous->text != "]" && previous->text != "++" &&
               previous->text != "--";
    }
    return true;
  }

  void read_string() {
    const std::size_t start_line = line_;
    const char quote = source_[position_++];
    while (!at_end()) {
      const char c = source_[position_];
      if (c == quote) {
        ++position_;
        return;
      }
      if (c == '\n' || c == '\r') break;
      ++position_;
      if (c == '\\' && !at_end() && !skip_line_terminator()) ++position_;
    }
    fail(start_line, "unterminated string");
  }

  void read_template() {
    const std::size_t start_line = line_;
    ++position_;
    while (!at_end() && !error_) {
      if (skip_line_terminator()) continue;
      const char c = source_[position_];
      if (c == '`') {
        ++position_;
        return;
      }
      if (rest().starts_with("${")) {
        position_ += 2;
        read_code(true, nullptr);
        continue;
      }
      ++position_;
      if (c == '\\' && !at_end() && !skip_line_terminator()) ++position_;
    }
    fail(start_line, "unterminated template literal");
  }

  void read_number() {
    auto skip_digits = [this] {
      while (!at_end() && (is_digit(source_[position_]) || source_[position_] == '_')) {
        ++position_;
      }
    };
    const std::string_view text = rest();
    if (text.size() > 1 && text[0] == '0' &&
        std::string_view("xXoObB").find(text[1]) != std::string_view::npos) {
      position_ += 2;
      while (!at_end() && is_word_character(source_[position_])) ++position_;
      return;
    }
    skip_digits();
    if (!at_end() && source_[position_] == '.') {
      ++position_;
      skip_digits();
    }
    if (!at_end() && (source_[position_] == 'e' || source_[position_] == 'E')) {
      ++position_;
      if (!at_end() && (source_[position_] == '+' || source_[position_] == '-')) ++position_;
      skip_digits();
    }
    if (!at_end() && source_[position_] == 'n') ++position_;
  }

  void read_regex() {
    const std::size_t start_line = line_;
    ++position_;
    bool in_class = false;
    while (!at_end() && line_terminator_length() == 0) {
      const char c = source_[position_++];
      if (c == '\\') {
        if (at_end() || line_terminator_length() != 0) break;
        ++position_;
      } else if (c == '[') {
        in_class = true;
      } else if (c == ']') {
        in_class = false;
      } else if (c == '/' && !in_class) {
        while (!at_end() && is_word_character(source_[position_])) ++position_;
        return;
      }
    }
    fail(start_line, "unterminated regular expression");
  }

  std::string_view source_;
  std::size_t position_ = 0;
  std::size_t line_ = 1;
  std::optional<ScriptCompactionError> error_;
};

// Whether `before` and `after`, written with nothing between them, would be read as other
// tokens (or as a comment) than with white space between them.
bool tokens_need_space(const Token& before, const Token& after) {
  const char last = before.text.back();
  const char first = after.text.front();
  // Names, keywords and numbers run together, as do a number and a following dot; a name
  // right after a regular expression would be read as its flags.
  if (is_word_character(last) && (is_word_character(first) || first == '#')) return true;
  if (before.kind == TokenKind::Number && first == '.') return true;
  if (before.kind == TokenKind::Regex && (is_word_character(first) || first == '#')) return true;
  // "/ /" and "/ *" would open a comment; "< !" could open an HTML-like comment ("<!--") and
  // "- >" could close one ("-->").
  if (last == '/' && (first == '/' || first == '*')) return true;
  if (last == '<' && first == '!') return true;
  if (last == '-' && first == '>') return true;
  // A punctuator that a longer one would swallow: "+ +", "- --", "+ ++" and the like.
  if (before.kind == TokenKind::Punctuator && punctuator_length(after.text) != 0) {
    std::string joined(before.text);
    joined.append(after.text.substr(0, 3));
    if (punctuator_length(joined) > before.text.size()) return true;
  }
  return false;
}

// Whether the line break in the source between `before` and `after` must stay. Automatic
// semicolon insertion and the "no line break here" rules only ever look at a line break that
// follows a token able to end a statement, or that precedes "++", "--" or an arrow. So a line
// break can go when the token before it cannot end a statement (an opening bracket, a comma, a
// semicolon, an operator other than a postfix one), or when the token after it can neither
// begin a statement nor continue one differently across the break (a closing bracket, a comma,
// a semicolon, a colon, a dot, a binary operator). It always stays after the words that end a
// statement at a line break, before an arrow, and before a parenthesis, a bracket, "++", "--",
// a template or a regular expression, where the next line can be read as going on with this one.
bool line_break_must_stay(const Token& before, const Token& after) {
  if (before.kind == TokenKind::Word && is_one_of(before.text, kWordsBreakingAtLineEnd)) {
    return true;
  }
  if (after.kind == TokenKind::Template || after.kind == TokenKind::Regex) return true;
  if (after.kind == TokenKind::Punctuator) {
    static constexpr std::array<std::string_view, 5> kBreakMattersBefore = {"(", "[", "++", "--",
                                                                            "=>"};
    if (is_one_of(after.text, kBreakMattersBefore)) return true;
  }
  if (before.kind == TokenKind::Punctuator) {
    static constexpr std::array<std::string_view, 5> kMayEndStatement = {")", "]", "}", "++", "--"};
    if (!is_one_of(before.text, kMayEndStatement)) return false;
  }
  if (after.kind == TokenKind::Punctuator) {
    static constexpr std::array<std::string_view, 7> kMayBeginStatement = {"{", "+",   "-", "!",
                                                                           "~", "...", "@"};
    return is_one_of(after.text, kMayBeginStatement);
  }
  return true;
}

}  // namespace

CompactedScript compact_script(std::string_view source) {
  Tokenizer tokenizer(source);
  const std::vector<Token> tokens = tokenizer.read_all();
  if (tokenizer.error()) return CompactedScript{{}, tokenizer.error()};

  std::string text;
  text.reserve(source.size());
  const Token* previous = nullptr;
  for (const Token& token : tokens) {
    if (previous && token.space_before) {
      if (token.line_break_before && line_break_must_stay(*previous, token)) {
        text.push_back('\n');
      } else if (tokens_need_space(*previous, token)) {
        text.push_back(' ');
      }
    }
    text.append(token.text);
    previous = &token;
  }
  return CompactedScript{std::move(text), std::nullopt};
}

}  // namespace lumera::scripts
