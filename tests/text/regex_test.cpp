/*
 * Tests a small pattern engine through two entry points. CompilePattern turns a pattern into a
 * CompiledPattern, or returns null and writes an error text, and its Match checks a whole subject.
 * RegexCache compiles into a fixed set of slots reused by pattern text and exposes the group texts
 * of its last match. Table-driven cases pin down the grammar, including its quirks: counts kept to
 * 16 bits, repeats that never give back characters, and groups that are not cleared between
 * matches. Later tests inspect the node list, the nesting cap and the order in which slots are
 * replaced.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "text/regex.h"
#include "text/regex_cache.h"

namespace vorlax::platform {
namespace {

// One compile-and-match check; matches is compared with Match's result mapped to 1 or 0.
struct MatchCase {
  std::string pattern;
  std::string subject;
  int matches;
};

// Compiles each pattern afresh, so no state carries over between cases; a compile failure prints
// the error text and ends the rest of the table, because ASSERT_NE returns from this helper.
void CheckMatches(const std::vector<MatchCase>& cases) {
  for (const MatchCase& c : cases) {
    // Labels any failure inside this iteration with both strings, so a failing row in a long table
    // can be found.
    SCOPED_TRACE("pattern \"" + c.pattern + "\" subject \"" + c.subject + "\"");
    std::string error;
    std::unique_ptr<CompiledPattern> compiled = CompilePattern(c.pattern, &error);
    ASSERT_NE(compiled, nullptr) << error;
    // Match takes the whole subject, so "abc" fails against "abcd" and no anchors are needed for a
    // full match.
    EXPECT_EQ(compiled->Match(c.subject) ? 1 : 0, c.matches);
  }
}

TEST(RegexMatch, ElementsAnchorsAndRepeats) {
  // Only a whole-subject match counts, so "abc" rejects both "ab" and "abcd". A "^" in the middle
  // of a sequence is an ordinary character, so "a^b" matches itself, while "a$b" rejects "ab". A
  // count such as 123456789 keeps only its low 16 bits, 52501, so "y" alone is not enough.
  CheckMatches({
      {"abc", "abc", 1},
      {"abc", "abcd", 0},
      {"abc", "ab", 0},
      {"ab|cd", "ab", 1},
      {"ab|cd", "cd", 1},
      {"ab|cd", "ac", 0},
      {"a|b|c", "c", 1},
      {"a|b|c", "d", 0},
      {"a.", "a", 1},
      {"a.", "ab", 1},
      {"a.b", "a", 0},
      {"a.b", "axb", 1},
      {"^ab$", "ab", 1},
      {"a$b", "ab", 0},
      {"a^b", "a^b", 1},
      {"x|^y", "y", 1},
      {"(^a)", "a", 1},
      {"a+", "", 0},
      {"a+", "aaa", 1},
      {"a?", "", 1},
      {"a?b", "b", 1},
      {"a?b", "ab", 1},
      {"x{2,3}", "xx", 1},
      {"x{2,3}", "xxx", 1},
      {"x{2,3}", "x", 0},
      {"x{2,3}", "xxxx", 0},
      {"x{2}", "xx", 1},
      {"x{2}", "xxx", 0},
      {"x{2,}", "xxxxx", 1},
      {"x{2,}", "x", 0},
      {"x{0}", "", 1},
      // Counts keep their low 16 bits: 65536 is 0, 65537 is 1.
      {"x{65536}", "", 1},
      {"x{65537}", "x", 1},
      {"x{65537}", "xx", 0},
      {"x{123456789}y", "y", 0},
  });
}

// Where an element could start, these characters stand for themselves: a leading ")", "*", "+",
// "|", "{" or "}", or a lone "]".
TEST(RegexMatch, CharactersThatBeginAnElementAreOrdinary) {
  CheckMatches({
      {")", ")", 1},
      {"*a", "*a", 1},
      {"+", "+", 1},
      {"|", "|", 1},
      {"{", "{", 1},
      {"}a", "}a", 1},
      {"]", "]", 1},
      // After an element the sequence goes on at "?" and "{": "a*?" is a
      // repeat of a followed by the character "?".
      {"a*?", "aaa?", 1},
      {"a*?", "aaa", 0},
  });
}

// Escaped n, r, f and t give control characters, and letters with no meaning of their own stand
// for themselves, so "\b" is "b" and "\0" is "0". The class letters select digits, letters, lower
// and upper case, letters and digits, space, punctuation, hex digits and control characters, and
// the capital letter negates each one. "\w" does not take "_", and "\s" takes the vertical tab.
TEST(RegexMatch, Escapes) {
  CheckMatches({
      {"\\t", "\t", 1},
      {"\\n\\r\\f", "\n\r\f", 1},
      {"\\b", "b", 1},
      {"\\v", "v", 1},
      {"\\0", "0", 1},
      {"\\.", ".", 1},
      {"\\.", "x", 0},
      {"\\d+", "123", 1},
      {"\\d+", "12a", 0},
      {"\\D", "a", 1},
      {"\\a\\l\\u", "xyZ", 1},
      {"\\u", "a", 0},
      {"\\w+", "a1B2", 1},
      {"\\W", "_", 1},
      {"\\s", "\v", 1},
      {"\\S", " ", 0},
      {"\\p", "!", 1},
      {"\\p", "a", 0},
      {"\\x+", "09afAF", 1},
      {"\\X", "g", 1},
      {"\\c", "\x7f", 1},
      {"\\C", "a", 1},
  });
}

// A "]" right after "[" or "[^" is a member, and a "-" at the start or after a finished range is
// ordinary. Escapes work inside a set as they do outside. The empty subject fails every set,
// negated or not, because a set must consume one character.
TEST(RegexMatch, Sets) {
  CheckMatches({
      {"[-+]x", "-x", 1},
      {"[-+]x", "+x", 1},
      {"[-+]x", "*x", 0},
      {"[a-z]", "q", 1},
      {"[a-z]", "Q", 0},
      {"[^a-z]", "Q", 1},
      {"[^a-z]", "q", 0},
      {"[]a]", "]", 1},
      {"[]a]", "a", 1},
      {"[^]a]", "b", 1},
      {"[^]a]", "]", 0},
      {"[a\\]]", "]", 1},
      {"[.$(*]", "$", 1},
      {"[.$(*]", "x", 0},
      {"[\\d_]+", "1_2", 1},
      {"[\\n-\\r]", "\r", 1},
      {"[a-\\d]", "c", 1},  // an escaped letter ends a range as itself
      // After a range no member is pending, so its "-" is ordinary.
      {"[a-c-e]", "-", 1},
      {"[a-c-e]", "d", 0},
      {"[a-c-e]", "e", 1},
      // A "-" before the closing "]" makes a range that ends in "]"; the set
      // goes on after it.
      {"[A-]x]", "Z", 1},
      {"[A-]x]", "x", 1},
      {"[A-]x]", "a", 0},
      {"[ab]", "", 0},
      {"[^ab]", "", 0},
  });
}

// Bytes from 0x80 up match themselves and any negated class or negated set, but none of the
// positive classes, even inside a set.
TEST(RegexMatch, BytesAbove127) {
  CheckMatches({
      {"\xe9", "\xe9", 1},
      {"[\xe9]", "\xe9", 1},
      {"[^a]", "\xe9", 1},
      {"\\a", "\xe9", 0},
      {"\\A", "\xe9", 1},
      {"\\w", "\xe9", 0},
      {"\\W", "\xe9", 1},
      {"\\p", "\xff", 0},
      {"\\P", "\xff", 1},
      {"\\s", "\xa0", 0},
      {"\\S", "\xa0", 1},
      {"\\c", "\x80", 0},
      {"\\X", "\x80", 1},
      {"[\\a\\d]", "\xe9", 0},
      {"[\\A]", "\xe9", 1},
      // Ranges compare signed bytes: 0x80 is the smallest character.
      {"[\x80-a]", "A", 1},
      {"[\x80-a]", "\xe9", 1},
      {"[\x80-a]", "z", 0},
      {"[a-z]", "\xe9", 0},
  });
}

// Where this engine differs from the usual backtracking ones: a repeat never
// gives back what it took, and the first branch that matches is final.
TEST(RegexMatch, NeverBacktracks) {
  // Worked case: in "(a|ab)c" against "abc", the branch "a" takes the a and is kept, so "c" then
  // meets "b" and the match fails; with the branches swapped, "ab" is tried first and wins.
  CheckMatches({
      {"a*a", "a", 0},
      {"a*a", "aa", 0},
      {"a*a", "", 0},
      {".*x", "abx", 0},
      {".*", "abx", 1},
      {"(a|ab)c", "abc", 0},
      {"(a|ab)c", "ac", 1},
      {"(ab|a)c", "abc", 1},
      {"\\d*5", "125", 0},
      {"x{1,3}x", "xxx", 0},
      {"a?a", "a", 0},
  });
}

TEST(RegexMatch, EmptyRepeatsEnd) {
  // A repeat whose body takes nothing stops instead of looping: "(a*)*" against "b" ends with the
  // b still left and fails, while "(a*)*b" goes on to take it.
  CheckMatches({
      {"(a*)*", "b", 0},
      {"(a*)*", "aaa", 1},
      {"(a*)*b", "b", 1},
      {"((a*)*)*", "", 1},
      {"(.*)*x", "ab", 0},
      // The repeat stops once it reaches the end of the subject, here after
      // one round.
      {"(a?){3,}", "", 0},
      {"(a?){3,}b", "b", 1},
      {"($)*", "", 1},
  });
}

TEST(RegexMatch, PatternsEndingWhereAnElementMustFollow) {
  // An empty pattern or an empty branch matches only the empty subject, so "a|" accepts both "a"
  // and "".
  CheckMatches({
      {"", "", 1},
      {"", "a", 0},
      {"a|", "a", 1},
      {"a|", "", 1},
      {"^", "", 1},
  });
}

// Pattern and subject are both read up to their first NUL, so "ab\0cd" compiles as "ab", and
// "ab\0zz" is seen as "ab".
TEST(RegexMatch, TextsEndAtTheirFirstNul) {
  // A null error pointer is accepted when the message is not wanted.
  std::unique_ptr<CompiledPattern> compiled = CompilePattern(std::string("ab\0cd", 5), nullptr);
  ASSERT_NE(compiled, nullptr);
  EXPECT_EQ(compiled->text(), "ab");
  EXPECT_TRUE(compiled->Match(std::string("ab\0zz", 5)));
}

// Each malformed pattern must yield null and an exact message. "[+-]" reads "+-]" as a range
// ending in "]", so the set never closes and the message is "expected paren". In "[a-]" that range
// ends below "a" and is invalid. Several unclosed forms, sets and counts alike, share "expected
// paren".
TEST(RegexCompile, Faults) {
  struct Case {
    std::string pattern;
    std::string error;
  };
  const Case cases[] = {
      {"[+-]", "expected paren"},
      {"(a", "expected paren"},
      {"()", "expected paren"},
      {"(", "expected paren"},
      {"[", "expected paren"},
      {"[a", "expected paren"},
      {"[a-", "expected paren"},
      {"[a-\\", "expected paren"},
      {"[\\", "expected paren"},
      {"x{2,3", "expected paren"},
      {"x{2,a}", "expected paren"},
      {"[a-(]", "letter expected"},
      {"[a-^]", "letter expected"},
      {"[a-}]", "letter expected"},
      {"[z-a]", "invalid range"},
      {"[a-]", "invalid range"},
      {"[a-\\n]", "invalid range"},
      {"[a-\xe9]", "invalid range"},
      {"[\\d-z]", "cannot use character classes in ranges"},
      {"[\\d-]", "cannot use character classes in ranges"},
      {"x{,3}", "number expected"},
      {"x{", "number expected"},
      {"x{2", ", or } expected"},
      {"x{2;}", ", or } expected"},
      {"x{1234567890}", "overflow in numeric constant"},
      {"x{1,0000000001}", "overflow in numeric constant"},
      {"a)", "unexpected character"},
      {"a**", "unexpected character"},
      {"a+*", "unexpected character"},
      {"(a**)", "expected paren"},
      // An element always begins a branch, even ")".
      {"(a|)b", "expected paren"},
      {"a\\", "trailing backslash"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::string error;
    EXPECT_EQ(CompilePattern(c.pattern, &error), nullptr);
    // error is a fresh string in each round, so the message checked here comes from this call
    // alone.
    EXPECT_EQ(error, c.error);
  }
}

// Groups may nest up to kRegexMaxNesting deep; one more level fails with its own message.
TEST(RegexCompile, NestingIsCapped) {
  auto nested = [](int depth) {
    return std::string(static_cast<size_t>(depth), '(') + "a" + std::string(static_cast<size_t>(depth), ')');
  };
  std::string error;
  std::unique_ptr<CompiledPattern> deepest = CompilePattern(nested(kRegexMaxNesting), &error);
  ASSERT_NE(deepest, nullptr) << error;
  EXPECT_TRUE(deepest->Match("a"));
  EXPECT_EQ(CompilePattern(nested(kRegexMaxNesting + 1), &error), nullptr);
  EXPECT_EQ(error, "groups nested too deeply");
  // A hundred thousand unclosed parentheses still give a null result.
  EXPECT_EQ(CompilePattern(std::string(100000, '('), &error), nullptr);

  // A long chain of bars is not nesting.
  std::string bars;
  // 50000 alternatives sit side by side at one level, so they compile under the same cap.
  for (int i = 0; i < 50000; ++i) bars += "a|";
  bars += "b";
  std::unique_ptr<CompiledPattern> chain = CompilePattern(bars, &error);
  ASSERT_NE(chain, nullptr) << error;
  EXPECT_TRUE(chain->Match("b"));
  EXPECT_FALSE(chain->Match("c"));
}

// For "(a)*b" the nodes run: group 0 for the whole pattern, whose left points at the repeat node
// 3; group 1, whose left is the character node 2; the repeat; and "b". A group's right holds its
// number, and group_count includes group 0.
TEST(RegexCompile, NodeList) {
  std::unique_ptr<CompiledPattern> compiled = CompilePattern("(a)*b", nullptr);
  ASSERT_NE(compiled, nullptr);
  EXPECT_EQ(compiled->group_count(), 2);
  const std::vector<RegexNode>& nodes = compiled->nodes();
  ASSERT_EQ(nodes.size(), 5u);
  EXPECT_EQ(nodes[0].kind, RegexNodeKind::kGroup);
  EXPECT_EQ(nodes[0].right, 0);
  EXPECT_EQ(nodes[0].left, 3);
  EXPECT_EQ(nodes[1].kind, RegexNodeKind::kGroup);
  EXPECT_EQ(nodes[1].right, 1);
  EXPECT_EQ(nodes[1].left, 2);
  EXPECT_EQ(nodes[2].kind, RegexNodeKind::kCharacter);
  EXPECT_EQ(nodes[2].left, 'a');
  EXPECT_EQ(nodes[3].kind, RegexNodeKind::kRepeat);
  EXPECT_EQ(nodes[3].left, 1);
  // A "*" stores its count range with the minimum in the high 16 bits and the maximum in the low
  // 16, here 0 and 65535.
  EXPECT_EQ(static_cast<uint32_t>(nodes[3].right), 65535u);
  EXPECT_EQ(nodes[3].next, 4);
  EXPECT_EQ(nodes[4].left, 'b');
  EXPECT_EQ(nodes[4].next, kNoRegexNode);

  std::unique_ptr<CompiledPattern> counted = CompilePattern("x{3,7}", nullptr);
  ASSERT_NE(counted, nullptr);
  // "x{3,7}" packs to (3 << 16) | 7 = 196615 in its repeat node, which is the last node.
  EXPECT_EQ(static_cast<uint32_t>(counted->nodes().back().right), (3u << 16) | 7u);
  // Compiling records nothing, so every group length stays 0 until a match runs.
  for (const RegexGroup& group : counted->groups()) EXPECT_EQ(group.length, 0u);
}

// groups lists the expected texts from group 0, the whole match, upward; indexes past the list or
// below 0 must give no value.
struct GroupCase {
  std::string pattern;
  std::string subject;
  int matches;
  std::vector<std::string> groups;
};

TEST(RegexGroups, RecordedTexts) {
  const GroupCase cases[] = {
      {"(a)(b)", "ab", 1, {"ab", "a", "b"}},
      {"(a)*", "aaa", 1, {"aaa", "a"}},  // a group records once per match
      {"(a)|(b)", "b", 1, {"b", "", "b"}},
      {"((a)b)c", "abc", 1, {"abc", "ab", "a"}},
      // Group 2 is skipped, so group 3 never records.
      {"(x(a)|b)(c)", "bc", 1, {"bc", "b", "", ""}},
      {"(\\d+)-(\\d+)", "12-345", 1, {"12-345", "12", "345"}},
      // The groups of a failed match keep what they recorded.
      {"(a+)(b)", "aac", 0, {"", "aa", ""}},
  };
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.pattern);
    RegexCache cache;
    // MatchPattern takes the subject first and the pattern second and returns 1 or 0.
    EXPECT_EQ(cache.MatchPattern(c.subject, c.pattern), c.matches);
    for (size_t k = 0; k < c.groups.size(); ++k) {
      std::optional<std::string> text = cache.GroupText(static_cast<int>(k));
      ASSERT_TRUE(text.has_value()) << k;
      EXPECT_EQ(*text, c.groups[k]) << k;
    }
    // The group count bounds GroupText: one past the last group gives no value, as does -1.
    EXPECT_FALSE(cache.GroupText(static_cast<int>(c.groups.size())).has_value());
    EXPECT_FALSE(cache.GroupText(-1).has_value());
  }
}

TEST(RegexGroups, NotClearedBetweenMatches) {
  RegexCache cache;
  // One cache serves every call here, so group texts recorded by one match are still visible in
  // the next.
  EXPECT_EQ(cache.MatchPattern("xac", "(x(a)|b)(c)"), 1);
  EXPECT_EQ(*cache.GroupText(2), "a");
  EXPECT_EQ(*cache.GroupText(3), "c");
  // Group 2 is not reached this time and keeps "a"; group 3 is skipped.
  EXPECT_EQ(cache.MatchPattern("bc", "(x(a)|b)(c)"), 1);
  EXPECT_EQ(*cache.GroupText(1), "b");
  EXPECT_EQ(*cache.GroupText(2), "a");
  EXPECT_EQ(*cache.GroupText(3), "c");
  // A group that fails is emptied.
  EXPECT_EQ(cache.MatchPattern("a", "(a)|(b)"), 1);
  EXPECT_EQ(*cache.GroupText(1), "a");
  EXPECT_EQ(cache.MatchPattern("b", "(a)|(b)"), 1);
  EXPECT_EQ(*cache.GroupText(1), "");
  EXPECT_EQ(*cache.GroupText(2), "b");
}

// The group texts are held by the cache, so they stay readable after the subject string is
// destroyed.
TEST(RegexGroups, TextsOutliveTheSubject) {
  RegexCache cache;
  {
    auto subject = std::make_unique<std::string>("key=value");
    EXPECT_EQ(cache.MatchPattern(*subject, "(\\a+)=(\\a+)"), 1);
  }
  EXPECT_EQ(*cache.GroupText(1), "key");
  EXPECT_EQ(*cache.GroupText(2), "value");
}

TEST(RegexGroups, LongTextsAreCut) {
  RegexCache cache;
  std::string subject(2000, 'a');
  // "(a*)" takes all 2000 characters, but GroupText returns only the first kRegexMaxGroupText of
  // them.
  EXPECT_EQ(cache.MatchPattern(subject, "(a*)"), 1);
  EXPECT_EQ(*cache.GroupText(1), std::string(kRegexMaxGroupText, 'a'));
  // The recorded length keeps the full 2000, so only the text is cut; SlotPattern(LastSlot())
  // gives the pattern used last.
  EXPECT_EQ(cache.SlotPattern(cache.LastSlot())->groups()[1].length, 2000u);
}

// The cache holds kSlotCount compiled patterns keyed by their text. Each use stamps its slot from
// a counter, and a new pattern takes an empty slot or else the one with the oldest stamp.
TEST(RegexCacheTest, KeepsTheTenMostRecentlyUsed) {
  RegexCache cache;
  std::vector<std::string> patterns;
  for (int i = 0; i < 11; ++i) patterns.push_back("p" + std::to_string(i));
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(cache.MatchPattern(patterns[static_cast<size_t>(i)], patterns[static_cast<size_t>(i)]), 1);
    EXPECT_EQ(cache.LastSlot(), i);
  }
  const CompiledPattern* first = cache.SlotPattern(0);
  // Using p0 again reuses its compiled form and refreshes it.
  EXPECT_EQ(cache.MatchPattern("p0", "p0"), 1);
  EXPECT_EQ(cache.SlotPattern(0), first);
  EXPECT_EQ(cache.LastSlot(), 0);
  // Uses are counted from 0, so the eleventh use stamps 10.
  EXPECT_EQ(cache.SlotStamp(0), 10u);
  // The eleventh pattern replaces p1, now the least recently used.
  EXPECT_EQ(cache.MatchPattern("p10", "p10"), 1);
  EXPECT_EQ(cache.LastSlot(), 1);
  EXPECT_EQ(cache.SlotPattern(1)->text(), "p10");
  EXPECT_EQ(cache.SlotPattern(0)->text(), "p0");
  // Then p2, then p3.
  EXPECT_EQ(cache.MatchPattern("x", "q1"), 0);
  EXPECT_EQ(cache.SlotPattern(2)->text(), "q1");
  EXPECT_EQ(cache.MatchPattern("x", "p5"), 0);
  EXPECT_EQ(cache.LastSlot(), 5);
  EXPECT_EQ(cache.MatchPattern("x", "q2"), 0);
  EXPECT_EQ(cache.SlotPattern(3)->text(), "q2");
  for (int i = 0; i < RegexCache::kSlotCount; ++i) EXPECT_NE(cache.SlotPattern(i), nullptr);
}

// Keys are case-sensitive, so "A" takes slot 1. Like the pattern text, they end at the first NUL,
// so "a\0b" finds the "a" already in slot 0.
TEST(RegexCacheTest, PatternKeysCompareExactly) {
  RegexCache cache;
  EXPECT_EQ(cache.MatchPattern("a", "a"), 1);
  EXPECT_EQ(cache.MatchPattern("A", "A"), 1);
  EXPECT_EQ(cache.LastSlot(), 1);
  EXPECT_EQ(cache.MatchPattern("a", std::string("a\0b", 3)), 1);
  EXPECT_EQ(cache.LastSlot(), 0);
}

// A pattern that fails to compile still takes a slot, leaves it holding null, and becomes the last
// slot, so GroupText then has nothing to report.
TEST(RegexCacheTest, InvalidPatternLeavesItsSlotEmpty) {
  RegexCache cache;
  EXPECT_EQ(cache.MatchPattern("ab", "(a)(b)"), 1);
  EXPECT_EQ(cache.MatchPattern("ab", "[z-a]"), 0);
  EXPECT_EQ(cache.LastSlot(), 1);
  EXPECT_EQ(cache.SlotPattern(1), nullptr);
  EXPECT_FALSE(cache.GroupText(0).has_value());
  // The empty slot is the first one filled next.
  EXPECT_EQ(cache.MatchPattern("c", "c"), 1);
  EXPECT_EQ(cache.LastSlot(), 1);
  // "(a)(b)" is still in slot 0, and matching it again records its groups there.
  EXPECT_EQ(cache.MatchPattern("ab", "(a)(b)"), 1);
  EXPECT_EQ(cache.LastSlot(), 0);
  EXPECT_EQ(*cache.GroupText(2), "b");
}

// FreePatternCache empties every slot and resets the order, so the next pattern goes to slot 0
// again.
TEST(RegexCacheTest, FreeEmptiesEverySlot) {
  RegexCache cache;
  EXPECT_EQ(cache.MatchPattern("ab", "(a)(b)"), 1);
  EXPECT_EQ(cache.MatchPattern("c", "c"), 1);
  cache.FreePatternCache();
  for (int i = 0; i < RegexCache::kSlotCount; ++i) EXPECT_EQ(cache.SlotPattern(i), nullptr);
  EXPECT_FALSE(cache.GroupText(0).has_value());
  EXPECT_EQ(cache.MatchPattern("ab", "(a)(b)"), 1);
  EXPECT_EQ(cache.LastSlot(), 0);
  EXPECT_EQ(*cache.GroupText(1), "a");
}

}  // namespace
}  // namespace vorlax::platform
