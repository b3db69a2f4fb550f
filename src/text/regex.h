// The scripts' small regular-expression engine: a compiler from pattern text
// to a list of nodes, and a matcher that tests whether a whole subject
// matches. The matcher never backtracks: every element takes what it can and
// never gives it back. Games rely on that, so it must stay this way.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlax {

enum class RegexNodeKind : int32_t {
  kCharacter,     // left: the character (signed 8-bit value)
  kAny,           // "."
  kSet,           // left: first member
  kNegatedSet,    // left: first member
  kClassEscape,   // left: the escape letter
  kRange,         // left: first character, right: last (set members only)
  kRepeat,        // left: element; right: minimum << 16 | maximum
  kAlternative,   // left: first branch, right: second branch
  kGroup,         // left: first element of the content, right: group number
  kStartAnchor,
  kEndAnchor,
};

constexpr int32_t kNoRegexNode = -1;
// A repeat maximum of this value means "no maximum".
constexpr uint32_t kRegexNoMaximum = 65535;
// Deeper group nesting than this is refused, so a hostile pattern cannot
// exhaust the stack of the compiler or the matcher.
constexpr int kRegexMaxNesting = 200;
// Group texts are handed out with at most this many characters.
constexpr size_t kRegexMaxGroupText = 1023;

struct RegexNode {
  RegexNodeKind kind = RegexNodeKind::kCharacter;
  int32_t left = kNoRegexNode;
  int32_t right = kNoRegexNode;
  int32_t next = kNoRegexNode;  // the following element of a sequence
};

// What one group captured. The text is a copy, so it stays readable after
// the subject it came from is gone.
struct RegexGroup {
  size_t start = 0;   // offset in the subject of the match that recorded it
  size_t length = 0;
  std::string text;
};

class CompiledPattern {
 public:
  const std::string& text() const { return text_; }
  const std::vector<RegexNode>& nodes() const { return nodes_; }
  int group_count() const { return group_count_; }
  const std::vector<RegexGroup>& groups() const { return groups_; }

  // True when the whole subject matches (the subject ends at its first NUL).
  // Groups recorded by this match are updated; the others keep what they
  // held before.
  bool Match(std::string_view subject);

 private:
  friend class RegexCompiler;

  std::optional<size_t> MatchSequence(int32_t first, size_t position);
  std::optional<size_t> MatchNode(int32_t index, size_t position);
  std::optional<size_t> MatchRepeat(const RegexNode& node, size_t position);
  bool SetHolds(int32_t first_member, unsigned char c) const;

  std::string text_;
  std::vector<RegexNode> nodes_;
  int group_count_ = 1;
  std::vector<RegexGroup> groups_;
  // The match in progress.
  std::string_view subject_;
  int recorded_ = 0;
};

// Compiles `pattern` (which ends at its first NUL). On a fault returns null
// and, when `error` is given, stores the fault's text there.
std::unique_ptr<CompiledPattern> CompilePattern(std::string_view pattern, std::string* error);

// True when the class escape letter's class holds the byte. Classification
// is plain ASCII: bytes 128 to 255 belong only to the capital letters'
// classes.
bool RegexClassHolds(char letter, unsigned char c);

}  // namespace vorlax
