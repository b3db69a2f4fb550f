/*
 * Checks DrawableList's ordering, removal and pass rules by listing Probe drawables and reading
 * back either the list or a shared visit log. Each Probe appends "pass name" to a log owned by the
 * test, and it can run an on_turn action during its visit, so a case can add, remove, move or free
 * drawables in the middle of a pass. The table-driven cases replay Step sequences against fresh
 * probes and a fresh list. They then compare the "name:depth" words from Listed, the depths each
 * probe received through TakeDepth, and the order of visits in a pass. The pass cases run
 * PrepareAll twice: first with the actions armed, then after clearing them.
 */
#include "graphics/drawable_list.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorlax {
namespace {

// A drawable that records every visit in a shared log under its name and
// runs what a test gives it on its turn.
class Probe : public Drawable {
 public:
  // log_ is held by reference, so the log must outlive every probe that writes to it; all probes
  // of a case share one log.
  Probe(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  void Draw(Surface&) override { Visit("draw"); }
  void Update() override { Visit("update"); }
  void Prepare() override { Visit("prepare"); }
  // The tests expect exactly one recorded depth for each Add or ChangeDepth of this probe, and
  // none for Remove.
  void TakeDepth(int32_t depth) override { given_depths.push_back(depth); }

  const std::string& name() const { return name_; }
  std::vector<int32_t> given_depths;
  // When on_turn is empty, a visit only writes to the log.
  std::function<void()> on_turn;

 private:
  void Visit(const char* pass) {
    // The entry is logged before the action runs, so a probe that frees itself on its turn still
    // shows up in the log.
    log_.push_back(std::string(pass) + " " + name_);
    // A copy runs, so that the turn may replace its own action or free
    // this drawable (touching nothing of it afterwards).
    if (std::function<void()> turn = on_turn) turn();
  }
  std::string name_;
  std::vector<std::string>& log_;
};

// The list as "name:depth" words, in order.
std::vector<std::string> Listed(const DrawableList& list) {
  std::vector<std::string> words;
  for (const DrawableList::Entry& entry : list.entries()) {
    // The cast holds only because every drawable these tests put in a list is a Probe.
    words.push_back(static_cast<Probe*>(entry.drawable)->name() + ":" + std::to_string(entry.depth));
  }
  return words;
}

enum class Op { kAdd, kChange, kRemove };
struct Step {
  Op op;
  int probe;  // 0..3: A..D
  int32_t depth;
};

TEST(DrawableList, OrderingRules) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> listed;
  };
  // The extremes check that ordering still holds at both ends of the int32_t range.
  constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
  const Case cases[] = {
      {"equal depths keep the order of adding", {{Op::kAdd, 0, 0}, {Op::kAdd, 1, 0}, {Op::kAdd, 2, 0}},
       {"A:0", "B:0", "C:0"}},
      {"each goes after every entry not deeper than it",
       {{Op::kAdd, 0, 5}, {Op::kAdd, 1, -3}, {Op::kAdd, 2, 5}, {Op::kAdd, 3, 0}},
       {"B:-3", "D:0", "A:5", "C:5"}},
      {"the extremes of the depth range",
       {{Op::kAdd, 0, kMax}, {Op::kAdd, 1, kMin}, {Op::kAdd, 2, 0}, {Op::kAdd, 3, kMin}},
       {"B:" + std::to_string(kMin), "D:" + std::to_string(kMin), "C:0", "A:" + std::to_string(kMax)}},
      {"the same depth again puts it on top of its equals",
       {{Op::kAdd, 0, 0}, {Op::kAdd, 1, 0}, {Op::kAdd, 2, 1}, {Op::kChange, 0, 0}},
       {"B:0", "A:0", "C:1"}},
      {"a new depth puts it last among the entries of that depth",
       {{Op::kAdd, 0, 1}, {Op::kAdd, 1, 2}, {Op::kAdd, 2, 3}, {Op::kAdd, 3, 1}, {Op::kChange, 2, 1}},
       {"A:1", "D:1", "C:1", "B:2"}},
      {"changing the depth of an unlisted drawable adds it", {{Op::kAdd, 1, 2}, {Op::kChange, 0, 4}},
       {"B:2", "A:4"}},
      {"removing an unlisted drawable changes nothing", {{Op::kAdd, 0, 1}, {Op::kRemove, 1, 0}}, {"A:1"}},
      {"remove takes out the first entry of a drawable listed twice",
       {{Op::kAdd, 0, 3}, {Op::kAdd, 1, 2}, {Op::kAdd, 0, 1}, {Op::kRemove, 0, 0}},
       {"B:2", "A:3"}},
      {"of a drawable listed twice at one depth the older entry is the first",
       {{Op::kAdd, 0, 5}, {Op::kAdd, 1, 5}, {Op::kAdd, 0, 5}, {Op::kRemove, 0, 0}},
       {"B:5", "A:5"}},
      {"of a drawable listed twice the shallower entry is the first, even when newer",
       {{Op::kAdd, 0, 5}, {Op::kAdd, 1, 3}, {Op::kAdd, 0, 1}, {Op::kRemove, 0, 0}, {Op::kAdd, 2, 5}},
       {"B:3", "A:5", "C:5"}},
      {"change depth moves the first entry of a drawable listed twice",
       {{Op::kAdd, 0, 1}, {Op::kAdd, 0, 5}, {Op::kAdd, 1, 3}, {Op::kChange, 0, 9}},
       {"B:3", "A:5", "A:9"}},
      {"removed and added again goes on top",
       {{Op::kAdd, 0, 0}, {Op::kAdd, 1, 0}, {Op::kRemove, 0, 0}, {Op::kAdd, 2, 0}, {Op::kAdd, 0, 0}},
       {"B:0", "C:0", "A:0"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    // log is declared before the probes that refer to it, and every case builds new probes so that
    // given_depths starts empty.
    std::array<Probe, 4> probes{Probe("A", log), Probe("B", log), Probe("C", log), Probe("D", log)};
    DrawableList list;
    std::array<std::vector<int32_t>, 4> expected_depths;
    for (const Step& step : c.steps) {
      Probe* probe = &probes[static_cast<size_t>(step.probe)];
      switch (step.op) {
        case Op::kAdd:
          list.Add(probe, step.depth);
          expected_depths[static_cast<size_t>(step.probe)].push_back(step.depth);
          break;
        case Op::kChange:
          // ChangeDepth also hands the drawable its depth, even when the drawable was unlisted and
          // gets added by the call.
          list.ChangeDepth(probe, step.depth);
          expected_depths[static_cast<size_t>(step.probe)].push_back(step.depth);
          break;
        case Op::kRemove:
          // false leaves the parent of every other drawable untouched.
          list.Remove(probe, false);
          break;
      }
    }
    EXPECT_EQ(Listed(list), c.listed) << c.name;
    EXPECT_EQ(list.size(), c.listed.size()) << c.name;
    for (size_t i = 0; i < probes.size(); ++i) EXPECT_EQ(probes[i].given_depths, expected_depths[i]) << c.name;
    // The passes visit in the same order.
    list.UpdateAll();
    std::vector<std::string> visits;
    // The expected visits come from the expected words by dropping ":depth", for example "B:-3"
    // becomes "update B".
    for (const std::string& word : c.listed) visits.push_back("update " + word.substr(0, word.find(':')));
    EXPECT_EQ(log, visits) << c.name;
  }
}

TEST(DrawableList, RemovingClearsTheParentOfTheOtherListedDrawablesWhenAsked) {
  std::vector<std::string> log;
  // E is never listed, yet it points at A. This shows that Remove only detaches drawables that are
  // in the list.
  Probe a("A", log), b("B", log), c("C", log), d("D", log), unlisted("E", log);
  // The same probes serve both rounds; the assignments below reset their parents each time.
  for (bool clear : {false, true}) {
    DrawableList list;
    list.Add(&a, 0);
    list.Add(&b, 1);
    list.Add(&c, -1);
    list.Add(&d, 2);
    b.parent = &a;
    c.parent = &a;
    d.parent = &b;
    unlisted.parent = &a;
    // Only the drawables whose parent is the removed one lose it, and only when clear is true; D
    // keeps B as its parent.
    list.Remove(&a, clear);
    EXPECT_EQ(Listed(list), (std::vector<std::string>{"C:-1", "B:1", "D:2"}));
    EXPECT_EQ(b.parent, clear ? nullptr : &a) << clear;
    EXPECT_EQ(c.parent, clear ? nullptr : &a) << clear;
    EXPECT_EQ(d.parent, &b) << "attached to another";
    EXPECT_EQ(unlisted.parent, &a) << "not in the list";
  }
  // A drawable that was never listed still detaches the listed ones.
  DrawableList list;
  list.Add(&b, 0);
  b.parent = &unlisted;
  list.Remove(&unlisted, true);
  EXPECT_EQ(b.parent, nullptr);
}

// What a drawable does to the list on its turn in a pass.
TEST(DrawableList, ChangesDuringAPassAffectOnlyEntriesListedWhenItBegan) {
  struct Case {
    const char* name;
    // Set up on the probes A (depth 1), B (2), C (3), D (4, added at once)
    // and the spare S (not listed).
    std::function<void(DrawableList&, std::array<std::unique_ptr<Probe>, 5>&)> arrange;
    std::vector<std::string> first_pass;
    std::vector<std::string> second_pass;
  };
  using Probes = std::array<std::unique_ptr<Probe>, 5>;
  enum { A, B, C, D, S };
  const Case cases[] = {
      {"an added drawable after the current one waits for the next pass",
       [](DrawableList& list, Probes& p) { p[B]->on_turn = [&list, &p] { list.Add(p[S].get(), 10); p[B]->on_turn = {}; }; },
       {"A", "B", "C", "D"}, {"A", "B", "C", "D", "S"}},
      {"an added drawable before the current one waits for the next pass",
       [](DrawableList& list, Probes& p) { p[C]->on_turn = [&list, &p] { list.Add(p[S].get(), 0); p[C]->on_turn = {}; }; },
       {"A", "B", "C", "D"}, {"S", "A", "B", "C", "D"}},
      {"a drawable that spawns on every turn does not keep the pass going",
       [](DrawableList& list, Probes& p) {
         // Each turn of D adds one more D entry. The entry added in the first pass is not visited
         // until the second pass, which therefore sees D twice.
         p[D]->on_turn = [&list, &p] { list.Add(p[D].get(), 4); };
       },
       {"A", "B", "C", "D"}, {"A", "B", "C", "D", "D"}},
      {"a later entry removed and freed before its turn is not visited",
       [](DrawableList& list, Probes& p) {
         p[B]->on_turn = [&list, &p] {
           list.Remove(p[C].get(), true);
           // C is removed before it is freed, so the list never reaches the freed probe when the
           // pass continues to C's old place.
           p[C].reset();
         };
       },
       {"A", "B", "D"}, {"A", "B", "D"}},
      {"a drawable that removes and frees itself ends its turn safely",
       [](DrawableList& list, Probes& p) {
         p[B]->on_turn = [&list, &p] {
           list.Remove(p[B].get(), true);
           // Visit runs a copy of on_turn, so this lambda outlives the reset; after the reset it
           // touches only its captured references.
           p[B].reset();
         };
       },
       {"A", "B", "C", "D"}, {"A", "C", "D"}},
      {"a drawable that takes out itself and the next one goes on after both",
       [](DrawableList& list, Probes& p) {
         p[B]->on_turn = [&list, &p] {
           list.Remove(p[B].get(), false);
           list.Remove(p[C].get(), false);
           // B is not freed here, so its action can still be cleared; C's entry goes too, and the
           // pass resumes at D.
           p[B]->on_turn = {};
         };
       },
       {"A", "B", "D"}, {"A", "D"}},
      {"a drawable that moves itself on is not visited twice",
       [](DrawableList& list, Probes& p) {
         p[A]->on_turn = [&list, &p] {
           // A moves from depth 1 to 3 and lands last among the depth-3 entries, after C, giving B
           // C A D on the next pass.
           list.ChangeDepth(p[A].get(), 3);
           p[A]->on_turn = {};
         };
       },
       {"A", "B", "C", "D"}, {"B", "C", "A", "D"}},
      {"a drawable moved back before its turn waits for the next pass",
       [](DrawableList& list, Probes& p) {
         p[B]->on_turn = [&list, &p] {
           // D moves to depth 0, ahead of the current entry B, so the first pass never reaches it.
           list.ChangeDepth(p[D].get(), 0);
           p[B]->on_turn = {};
         };
       },
       {"A", "B", "C"}, {"D", "A", "B", "C"}},
      {"a pass run from a drawable's turn visits the whole list once",
       [](DrawableList& list, Probes& p) {
         p[B]->on_turn = [&list, &p] {
           // B's action is cleared before the inner pass, so the inner visit to B does not start
           // yet another pass.
           p[B]->on_turn = {};
           p[C]->on_turn = [&list, &p] {
             list.Remove(p[C].get(), false);
             p[C]->on_turn = {};
           };
           // The inner pass visits A B C D, and C removes itself there. The outer pass then goes
           // on from B to D only.
           list.UpdateAll();
         };
       },
       // The inner pass's visits come between B and D of the outer one.
       {"A", "B", "A", "B", "C", "D", "D"}, {"A", "B", "D"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    Probes probes;
    const char* names[] = {"A", "B", "C", "D", "S"};
    // unique_ptr lets a case free a probe mid-pass; a freed slot is left null.
    for (size_t i = 0; i < probes.size(); ++i) probes[i] = std::make_unique<Probe>(names[i], log);
    DrawableList list;
    // A to D get depths 1 to 4 in the order they are added.
    for (int i : {A, B, C, D}) list.Add(probes[static_cast<size_t>(i)].get(), i + 1);
    c.arrange(list, probes);

    // The log holds "prepare X" (and "update X" from inner passes).
    auto names_of = [](const std::vector<std::string>& visits) {
      std::vector<std::string> out;
      // This keeps the name after the first space, for example "prepare B" becomes "B".
      for (const std::string& visit : visits) out.push_back(visit.substr(visit.find(' ') + 1));
      return out;
    };
    list.PrepareAll();
    EXPECT_EQ(names_of(log), c.first_pass) << c.name;
    log.clear();
    for (auto& probe : probes) {
      // Probes freed during the first pass are null here and are skipped.
      if (probe) probe->on_turn = {};
    }
    list.PrepareAll();
    EXPECT_EQ(names_of(log), c.second_pass) << c.name;
  }
}

TEST(DrawableList, EmptyListPassesDoNothing) {
  DrawableList list;
  // DrawAll needs a target even though an empty list draws nothing onto it.
  Surface target;
  list.PrepareAll();
  list.UpdateAll();
  list.DrawAll(target);
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(list.entries().empty());
}

}  // namespace
}  // namespace vorlax
