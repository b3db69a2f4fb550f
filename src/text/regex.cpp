/*
 * Compiles a pattern into a CompiledPattern, a flat vector of nodes linked by index, and matches
 * subjects against it by recursive descent. Node 0 is always group 0, which wraps the whole
 * pattern, and group numbers follow the order of opening parentheses. Sequences are chained
 * through next, alternatives through right, and set members hang off their set's left. Matching is
 * greedy and never backtracks: a repeat takes as many rounds as it can, and the first alternative
 * that matches is kept. Match succeeds only when the whole subject is consumed.
 */
#include "text/regex.h"

#include <cstring>

namespace vorlax {

namespace {

bool IsAsciiUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool IsAsciiLower(unsigned char c) { return c >= 'a' && c <= 'z'; }
bool IsAsciiLetter(unsigned char c) { return IsAsciiUpper(c) || IsAsciiLower(c); }
bool IsAsciiDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsAsciiControl(unsigned char c) { return c < 32 || c == 127; }
bool IsAsciiSpace(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }
bool IsAsciiPunct(unsigned char c) { return c > 32 && c < 127 && !IsAsciiLetter(c) && !IsAsciiDigit(c); }
bool IsAsciiHex(unsigned char c) {
  return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The c != '\0' test is needed because strchr finds the terminating NUL when it is asked for it.
bool IsClassLetter(char c) { return c != '\0' && std::strchr("aAcCdDlpPsSuwWxX", c) != nullptr; }

// The control characters that \f, \n, \r and \t stand for; any other escaped
// character stands for itself.
char EscapedCharacter(char c) {
  switch (c) {
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return c;
  }
}

// Characters compare as signed 8-bit values, so bytes 128 to 255 sort below
// all others in ranges. Scripts were written against that order.
int32_t SignedCharacter(char c) { return static_cast<int32_t>(static_cast<signed char>(c)); }

}  // namespace

// Unknown letters never hold, and 'l' and 'u' have no negated forms.
bool RegexClassHolds(char letter, unsigned char c) {
  switch (letter) {
    case 'a': return IsAsciiLetter(c);
    case 'A': return !IsAsciiLetter(c);
    case 'c': return IsAsciiControl(c);
    case 'C': return !IsAsciiControl(c);
    case 'd': return IsAsciiDigit(c);
    case 'D': return !IsAsciiDigit(c);
    case 'l': return IsAsciiLower(c);
    case 'u': return IsAsciiUpper(c);
    case 'p': return IsAsciiPunct(c);
    case 'P': return !IsAsciiPunct(c);
    case 's': return IsAsciiSpace(c);
    case 'S': return !IsAsciiSpace(c);
    case 'w': return IsAsciiLetter(c) || IsAsciiDigit(c);
    case 'W': return !(IsAsciiLetter(c) || IsAsciiDigit(c));
    case 'x': return IsAsciiHex(c);
    case 'X': return !IsAsciiHex(c);
    default: return false;
  }
}

// Recursive descent over the pattern text. Every read goes through Peek(),
// which yields NUL at the end, so nothing is read past the pattern.
class RegexCompiler {
 public:
  explicit RegexCompiler(std::string_view text) : text_(text) {}

  std::unique_ptr<CompiledPattern> Compile(std::string* error) {
    pattern_ = std::make_unique<CompiledPattern>();
    pattern_->text_ = std::string(text_);
    // Match starts from this node, and its content is filled in once the pattern has been parsed.
    int32_t group0 = NewNode(RegexNodeKind::kGroup, kNoRegexNode, 0);
    pattern_->group_count_ = 1;
    int32_t content = kNoRegexNode;
    bool ok = ParseList(0, &content);
    if (ok) {
      pattern_->nodes_[static_cast<size_t>(group0)].left = content;
      // The top-level list stops before a stray ')' or before a repeat sign it cannot attach, as
      // in "a**", and that leftover fails here.
      if (!AtEnd()) ok = Fail("unexpected character");
    }
    if (!ok) {
      if (error) *error = error_;
      return nullptr;
    }
    // There is one empty record for each parenthesized group, plus one for group 0.
    pattern_->groups_.assign(static_cast<size_t>(pattern_->group_count_), RegexGroup{});
    if (error) error->clear();
    return std::move(pattern_);
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  char PeekAt(size_t ahead) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
  }

  bool Fail(const char* message) {
    error_ = message;
    return false;
  }

  int32_t NewNode(RegexNodeKind kind, int32_t left = kNoRegexNode, int32_t right = kNoRegexNode) {
    RegexNode node;
    node.kind = kind;
    node.left = left;
    node.right = right;
    pattern_->nodes_.push_back(node);
    return static_cast<int32_t>(pattern_->nodes_.size() - 1);
  }

  RegexNode& Node(int32_t index) { return pattern_->nodes_[static_cast<size_t>(index)]; }

  // list: ["^"] sequence ["|" list]. The chain of alternatives is built in a
  // loop, each alternative's second branch being the next list, so a long
  // run of bars costs no stack.
  bool ParseList(int depth, int32_t* first) {
    *first = kNoRegexNode;
    int32_t hole_owner = kNoRegexNode;  // alternative whose right branch is open
    for (;;) {
      int32_t sequence = kNoRegexNode;
      if (!ParseSequence(depth, &sequence)) return false;
      int32_t part = sequence;
      bool more = Peek() == '|';
      if (more) {
        ++pos_;
        // Each bar turns the branch before it into an alternative whose right is the rest of the
        // chain: "a|b|c" gives Alt(a, Alt(b, c)). A trailing bar leaves right empty, which matches
        // the empty text.
        part = NewNode(RegexNodeKind::kAlternative, sequence);
      }
      if (hole_owner == kNoRegexNode) {
        *first = part;
      } else {
        Node(hole_owner).right = part;
      }
      if (!more) return true;
      hole_owner = part;
    }
  }

  // The elements of one branch. An element always begins at the start of a
  // sequence, whatever the character; after an element (and its repeat) the
  // sequence ends at the end of the pattern or at ")", "|", "*" or "+". A
  // sequence with nothing left to read is empty and matches the empty text.
  bool ParseSequence(int depth, int32_t* first) {
    *first = kNoRegexNode;
    int32_t last = kNoRegexNode;
    bool at_start = true;
    for (;;) {
      if (AtEnd()) return true;
      if (!at_start) {
        char c = Peek();
        // This is reached only after an element and its repeat, so a second sign such as the + in
        // "a*+" ends the sequence. The same sign at the start of a sequence is a literal, so "(*)"
        // matches "*".
        if (c == ')' || c == '|' || c == '*' || c == '+') return true;
      }
      int32_t element = kNoRegexNode;
      // A caret is an anchor only as the first element of a sequence; anywhere else it is a
      // literal character.
      if (at_start && Peek() == '^') {
        ++pos_;
        element = NewNode(RegexNodeKind::kStartAnchor);
      } else if (!ParseElement(depth, &element)) {
        return false;
      }
      if (!ParseRepeat(&element)) return false;
      if (last == kNoRegexNode) {
        *first = element;
      } else {
        Node(last).next = element;
      }
      last = element;
      at_start = false;
    }
  }

  bool ParseElement(int depth, int32_t* element) {
    char c = Peek();
    ++pos_;
    switch (c) {
      case '$':
        *element = NewNode(RegexNodeKind::kEndAnchor);
        return true;
      case '.':
        *element = NewNode(RegexNodeKind::kAny);
        return true;
      case '(':
        return ParseGroup(depth, element);
      case '[':
        return ParseSet(element);
      case '\\': {
        if (AtEnd()) return Fail("trailing backslash");
        char letter = Peek();
        ++pos_;
        // Class letters become class escapes. Every other escaped character, metacharacters
        // included, is a literal.
        if (IsClassLetter(letter)) {
          *element = NewNode(RegexNodeKind::kClassEscape, letter);
        } else {
          *element = NewNode(RegexNodeKind::kCharacter, SignedCharacter(EscapedCharacter(letter)));
        }
        return true;
      }
      default:
        *element = NewNode(RegexNodeKind::kCharacter, SignedCharacter(c));
        return true;
    }
  }

  bool ParseGroup(int depth, int32_t* element) {
    if (depth + 1 > kRegexMaxNesting) return Fail("groups nested too deeply");
    // The group is numbered before its content is parsed, so in "(a(b))" the outer group is 1 and
    // the inner group is 2.
    int32_t number = pattern_->group_count_++;
    int32_t group = NewNode(RegexNodeKind::kGroup, kNoRegexNode, number);
    int32_t content = kNoRegexNode;
    if (!ParseList(depth + 1, &content)) return false;
    Node(group).left = content;
    if (Peek() != ')') return Fail("expected paren");
    ++pos_;
    *element = group;
    return true;
  }

  // Reads a decimal count of at most 9 digits, kept in its low 16 bits.
  bool ParseCount(uint32_t* value) {
    uint32_t number = 0;
    int digits = 0;
    while (IsAsciiDigit(static_cast<unsigned char>(Peek()))) {
      // Nine digits stay below 2^32, so the number cannot overflow. Only the low 16 bits are kept,
      // so 70000 becomes 4464.
      if (++digits > 9) return Fail("overflow in numeric constant");
      number = number * 10 + static_cast<uint32_t>(Peek() - '0');
      ++pos_;
    }
    *value = number & 0xFFFFu;
    return true;
  }

  bool ParseRepeat(int32_t* element) {
    // The bounds end up packed into the repeat node's right, with low in the top 16 bits and high
    // in the bottom 16; MatchRepeat unpacks them.
    uint32_t low = 0;
    uint32_t high = kRegexNoMaximum;
    switch (Peek()) {
      case '*':
        ++pos_;
        break;
      case '+':
        ++pos_;
        low = 1;
        break;
      case '?':
        ++pos_;
        high = 1;
        break;
      case '{': {
        ++pos_;
        if (!IsAsciiDigit(static_cast<unsigned char>(Peek()))) return Fail("number expected");
        if (!ParseCount(&low)) return false;
        if (Peek() == '}') {
          // {n} means exactly n. In {n,} high stays kRegexNoMaximum, and in {n,m} the m is read
          // the same way as n.
          high = low;
        } else if (Peek() == ',') {
          ++pos_;
          if (IsAsciiDigit(static_cast<unsigned char>(Peek()))) {
            if (!ParseCount(&high)) return false;
          }
          if (Peek() != '}') return Fail("expected paren");
        } else {
          return Fail(", or } expected");
        }
        ++pos_;
        break;
      }
      default:
        return true;
    }
    *element = NewNode(RegexNodeKind::kRepeat, *element, static_cast<int32_t>((low << 16) | high));
    return true;
  }

  // One member read like an element character: a class escape, a backslash
  // escape or any other character.
  bool ParseMember(int32_t* member, bool* is_class, int32_t* character) {
    char c = Peek();
    if (c == '\\') {
      ++pos_;
      if (AtEnd()) return Fail("expected paren");
      c = Peek();
      ++pos_;
      if (IsClassLetter(c)) {
        *is_class = true;
        *character = c;
        *member = NewNode(RegexNodeKind::kClassEscape, c);
        return true;
      }
      c = EscapedCharacter(c);
    } else {
      ++pos_;
    }
    *is_class = false;
    *character = SignedCharacter(c);
    *member = NewNode(RegexNodeKind::kCharacter, *character);
    return true;
  }

  // The last character of a range, after its "-".
  bool ParseRangeEnd(int32_t* character) {
    if (AtEnd()) return Fail("expected paren");
    char c = Peek();
    ++pos_;
    if (c == '\\') {
      if (AtEnd()) return Fail("expected paren");
      // An escaped end is taken as a plain character even when it is a class letter, so "[a-\d]"
      // is the range a to d.
      c = EscapedCharacter(Peek());
      ++pos_;
    } else if (std::strchr("$()*+.?[^{|}", c) != nullptr) {
      return Fail("letter expected");
    }
    *character = SignedCharacter(c);
    return true;
  }

  bool ParseSet(int32_t* element) {
    RegexNodeKind kind = RegexNodeKind::kSet;
    if (Peek() == '^') {
      ++pos_;
      kind = RegexNodeKind::kNegatedSet;
    }
    int32_t set = NewNode(kind);
    int32_t last = kNoRegexNode;
    bool first_member = true;
    bool pending = false;  // the previous member can start a range
    bool pending_is_class = false;
    int32_t pending_character = 0;
    for (;;) {
      if (AtEnd()) return Fail("expected paren");
      char c = Peek();
      if (c == ']' && !first_member) break;
      int32_t member = kNoRegexNode;
      if (c == '-' && pending) {
        ++pos_;
        int32_t end_character = 0;
        if (!ParseRangeEnd(&end_character)) return false;
        // A class escape such as \d cannot start a range.
        if (pending_is_class) return Fail("cannot use character classes in ranges");
        // Ranges compare signed values, so a range from 'a' to a byte of 128 or more is refused as
        // invalid, because its end is negative.
        if (end_character < pending_character) return Fail("invalid range");
        // The pending member becomes the range.
        RegexNode& range = Node(last);
        // The node is already linked into the member chain, so rewriting it keeps the order
        // without adding a node.
        range.kind = RegexNodeKind::kRange;
        range.left = pending_character;
        range.right = end_character;
        // A range cannot start another range: in "[a-c-e]" the second '-' is a literal member,
        // followed by e.
        pending = false;
        first_member = false;
        continue;
      }
      // A ']' or '-' that comes first in the set, after any '^', is a literal, so "[^]]" matches
      // any character except ']'.
      if (first_member && (c == ']' || c == '-')) {
        ++pos_;
        member = NewNode(RegexNodeKind::kCharacter, SignedCharacter(c));
        pending_is_class = false;
        pending_character = SignedCharacter(c);
      } else if (!ParseMember(&member, &pending_is_class, &pending_character)) {
        return false;
      }
      pending = true;
      if (last == kNoRegexNode) {
        Node(set).left = member;
      } else {
        Node(last).next = member;
      }
      last = member;
      first_member = false;
    }
    ++pos_;  // the closing "]"
    *element = set;
    return true;
  }

  std::string_view text_;
  size_t pos_ = 0;
  std::unique_ptr<CompiledPattern> pattern_;
  std::string error_;
};

std::unique_ptr<CompiledPattern> CompilePattern(std::string_view pattern, std::string* error) {
  size_t nul = pattern.find('\0');
  // Everything from the first NUL onward is dropped, both for the pattern here and for the subject
  // in Match.
  if (nul != std::string_view::npos) pattern = pattern.substr(0, nul);
  return RegexCompiler(pattern).Compile(error);
}

bool CompiledPattern::Match(std::string_view subject) {
  size_t nul = subject.find('\0');
  if (nul != std::string_view::npos) subject = subject.substr(0, nul);
  // subject_ is set only for this call; group texts are copied out, so they outlive it.
  subject_ = subject;
  // Resetting the count lets groups record again, in order, starting from group 0.
  recorded_ = 0;
  std::optional<size_t> end = MatchNode(0, 0);
  subject_ = {};
  // The whole subject must be used: "a|ab" fails on "ab" because the first branch matches "a" and
  // is kept.
  return end && *end == subject.size();
}

std::optional<size_t> CompiledPattern::MatchSequence(int32_t first, size_t position) {
  // An empty sequence, where first is kNoRegexNode, matches at position without consuming
  // anything.
  for (int32_t index = first; index != kNoRegexNode; index = nodes_[static_cast<size_t>(index)].next) {
    std::optional<size_t> end = MatchNode(index, position);
    if (!end) return std::nullopt;
    position = *end;
  }
  return position;
}

bool CompiledPattern::SetHolds(int32_t first_member, unsigned char c) const {
  // Characters and ranges compare signed values, while class escapes test the unsigned byte.
  int32_t value = SignedCharacter(static_cast<char>(c));
  for (int32_t index = first_member; index != kNoRegexNode; index = nodes_[static_cast<size_t>(index)].next) {
    const RegexNode& member = nodes_[static_cast<size_t>(index)];
    switch (member.kind) {
      case RegexNodeKind::kCharacter:
        if (member.left == value) return true;
        break;
      case RegexNodeKind::kRange:
        if (member.left <= value && value <= member.right) return true;
        break;
      case RegexNodeKind::kClassEscape:
        if (RegexClassHolds(static_cast<char>(member.left), c)) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

std::optional<size_t> CompiledPattern::MatchRepeat(const RegexNode& node, size_t position) {
  uint32_t bounds = static_cast<uint32_t>(node.right);
  uint32_t low = bounds >> 16;
  uint32_t high = bounds & 0xFFFFu;
  // An unbounded repeat stops after 65536 rounds.
  uint32_t limit = high == kRegexNoMaximum ? 65536u : high;
  uint32_t count = 0;
  // Rounds are taken greedily, and none is given back: "a*a" never matches "aa", because the star
  // takes both characters and the last 'a' then meets the end.
  while (count < limit) {
    int recorded_before = recorded_;
    std::optional<size_t> end = MatchNode(node.left, position);
    if (!end) break;
    ++count;
    bool advanced = *end != position;
    position = *end;
    // Rounds stop at the end of the subject even when more could match empty, so ".{2}" fails on
    // "a": one round consumes it, and count 1 is below 2.
    if (position >= subject_.size()) break;
    // A round that neither advanced nor recorded a group leaves the state
    // exactly as it found it, so every further round up to the limit would
    // repeat it: take them all at once instead of spinning.
    if (!advanced && recorded_ == recorded_before) {
      count = limit;
      break;
    }
  }
  // Only the lower bound can fail here; the upper bound just stops the rounds.
  if (count < low) return std::nullopt;
  return position;
}

std::optional<size_t> CompiledPattern::MatchNode(int32_t index, size_t position) {
  const RegexNode& node = nodes_[static_cast<size_t>(index)];
  bool at_end = position >= subject_.size();
  // At the end of the subject c is 0, but each consuming case checks at_end first.
  unsigned char c = at_end ? 0 : static_cast<unsigned char>(subject_[position]);
  switch (node.kind) {
    case RegexNodeKind::kCharacter:
      if (!at_end && SignedCharacter(static_cast<char>(c)) == node.left) return position + 1;
      return std::nullopt;
    case RegexNodeKind::kAny:
      // At the end of the subject, '.' succeeds without consuming anything.
      return at_end ? position : position + 1;
    case RegexNodeKind::kSet:
      if (!at_end && SetHolds(node.left, c)) return position + 1;
      return std::nullopt;
    case RegexNodeKind::kNegatedSet:
      if (!at_end && !SetHolds(node.left, c)) return position + 1;
      return std::nullopt;
    case RegexNodeKind::kClassEscape:
      if (!at_end && RegexClassHolds(static_cast<char>(node.left), c)) return position + 1;
      return std::nullopt;
    case RegexNodeKind::kStartAnchor:
      if (position == 0) return position;
      return std::nullopt;
    case RegexNodeKind::kEndAnchor:
      if (at_end) return position;
      return std::nullopt;
    case RegexNodeKind::kRepeat:
      return MatchRepeat(node, position);
    case RegexNodeKind::kAlternative: {
      // The first branch that matches is final. Later branches of a chain of
      // bars are alternatives themselves; walk them in a loop.
      const RegexNode* alternative = &node;
      for (;;) {
        std::optional<size_t> end = MatchSequence(alternative->left, position);
        if (end) return end;
        int32_t second = alternative->right;
        if (second == kNoRegexNode) return position;  // an empty branch
        const RegexNode& next = nodes_[static_cast<size_t>(second)];
        // The right branch continues the chain only when it is a bare alternative; anything else
        // is the last branch and is matched as a sequence.
        if (next.kind != RegexNodeKind::kAlternative || next.next != kNoRegexNode) {
          return MatchSequence(second, position);
        }
        alternative = &next;
      }
    }
    case RegexNodeKind::kGroup: {
      int32_t number = node.right;
      // A group records only when its number is the next one due, so only its first entry in a
      // match records: in "(a)*" on "aaa", group 1 holds the first "a" at 0.
      bool records = number == recorded_;
      RegexGroup* group = nullptr;
      if (records) {
        group = &groups_[static_cast<size_t>(number)];
        group->start = position;
        ++recorded_;
      }
      std::optional<size_t> end = MatchSequence(node.left, position);
      if (!end) {
        // A failed group clears its record, but recorded_ stays advanced, so that group does not
        // record again during this match.
        if (group) *group = RegexGroup{};
        return std::nullopt;
      }
      if (group) {
        group->length = *end - group->start;
        group->text.assign(subject_.substr(group->start, group->length));
      }
      return end;
    }
    case RegexNodeKind::kRange:
      // Ranges occur only as set members, where SetHolds tests them; reached here, they match
      // nothing.
      break;
  }
  return std::nullopt;
}

}  // namespace vorlax
