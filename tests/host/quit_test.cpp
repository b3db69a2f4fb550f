/*
 * Tests how a quit text splits into a caption and a message, and in what order QuitRoutine runs
 * its shutdown steps. The fixture builds QuitSteps whose callbacks record each step as a string,
 * so a test compares the recorded list with the expected sequence. The shut_down_vm callback can
 * call Quit again on the routine under test, which checks what exit code a nested quit leaves.
 */
#include "host/quit.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlax {
namespace {

TEST(QuitConfirmationTest, SplitsIntoCaptionAndMessage) {
  struct Case {
    std::string text;
    std::string caption;
    std::string message;
  };
  // The first newline or caret, whichever comes first, ends the caption; with neither, with an
  // empty caption or message, or with a caption too long as in the 1030-character case, the
  // caption is "Quit?" and the whole text is the message, cut to 1023 characters.
  const Case cases[] = {
      {"Leaving?\nYour progress is saved.", "Leaving?", "Your progress is saved."},
      {"Leaving?^Sure?", "Leaving?", "Sure?"},
      {"a^b\nc", "a", "b\nc"},
      {"a\nb^c", "a", "b^c"},
      {"Really quit?", "Quit?", "Really quit?"},
      {"^only a message", "Quit?", "^only a message"},
      {"only a caption\n", "Quit?", "only a caption\n"},
      {std::string(2000, 'q'), "Quit?", std::string(1023, 'q')},
      {std::string(1030, 'c') + "^m", "Quit?", std::string(1023, 'c')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    QuitQuestion question = SplitQuitConfirmation(c.text);
    EXPECT_EQ(question.caption, c.caption);
    EXPECT_EQ(question.message, c.message);
  }
}

class QuitRoutineTest : public ::testing::Test {
 protected:
  QuitSteps Steps() {
    QuitSteps steps;
    steps.is_full_screen = [this] { return full_screen; };
    steps.confirmation_text = [this] { return game_text; };
    steps.ask = [this](const QuitQuestion& question) {
      events.push_back("ask " + question.caption + "/" + question.message);
      return answer;
    };
    steps.shut_down_vm = [this] {
      events.push_back("vm");
      // Reaches the same routine that is running, to check a quit requested during shutdown.
      if (nested) routine->Quit(nested_code, "");
    };
    steps.tear_down_engine = [this] { events.push_back("engine"); };
    steps.unload_front_end = [this] { events.push_back("library"); };
    steps.release_console = [this] { events.push_back("console"); };
    steps.end_process = [this](int code) { events.push_back("end " + std::to_string(code)); };
    return steps;
  }

  std::vector<std::string> Quit(int code, const std::string& text) {
    events.clear();
    QuitRoutine quit(Steps());
    // Set just for the duration of Quit, so the nested call in shut_down_vm never goes through a
    // pointer to a destroyed routine.
    routine = &quit;
    quit.Quit(code, text);
    routine = nullptr;
    return events;
  }

  bool full_screen = false;
  bool answer = true;
  bool nested = false;
  int nested_code = 0;
  std::string game_text = "Quit the game?^Unsaved progress is lost.";
  QuitRoutine* routine = nullptr;
  std::vector<std::string> events;
};

// The steps every confirmed quit runs, in this order, before the process ends with its code.
const std::vector<std::string> kShutdown = {"vm", "engine", "library", "console"};

// Takes first by value and appends rest, e.g. Then({"a"}, {"b"}) gives {"a", "b"}.
std::vector<std::string> Then(std::vector<std::string> first, const std::vector<std::string>& rest) {
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

TEST_F(QuitRoutineTest, WithoutTextShutsDownInOrder) {
  EXPECT_EQ(Quit(0, ""), Then(kShutdown, {"end 0"}));
  EXPECT_EQ(Quit(1, ""), Then(kShutdown, {"end 1"}));
}

TEST_F(QuitRoutineTest, AsksWithTheTextAndNoKeepsRunning) {
  EXPECT_EQ(Quit(0, "Bye?\nReally?"), Then({"ask Bye?/Really?"}, Then(kShutdown, {"end 0"})));
  answer = false;
  // A no answer runs none of the shutdown steps and does not end the process.
  EXPECT_EQ(Quit(0, "Bye?\nReally?"), (std::vector<std::string>{"ask Bye?/Really?"}));
}

// With kQuitAskingCode the passed text is ignored and the game's text is asked instead; when the
// game's text is empty the routine quits without asking.
TEST_F(QuitRoutineTest, Code10000AlwaysUsesTheGamesText) {
  EXPECT_EQ(Quit(kQuitAskingCode, ""),
            Then({"ask Quit the game?/Unsaved progress is lost."}, Then(kShutdown, {"end 10000"})));
  game_text.clear();
  EXPECT_EQ(Quit(kQuitAskingCode, "ignored"), Then(kShutdown, {"end 10000"}));
}

TEST_F(QuitRoutineTest, FullScreenQuitsWithoutAsking) {
  full_screen = true;
  EXPECT_EQ(Quit(0, "Bye?"), Then(kShutdown, {"end 0"}));
}

// A nested code 1 replaces the outer 0, but a nested 0 does not replace the outer 5, so a nonzero
// code wins over zero.
TEST_F(QuitRoutineTest, QuitFromInsideTheShutdownKeepsAFailureCode) {
  nested = true;
  nested_code = 1;
  EXPECT_EQ(Quit(0, ""), Then(kShutdown, {"end 1"}));
  nested_code = 0;
  EXPECT_EQ(Quit(5, ""), Then(kShutdown, {"end 5"}));
}

}  // namespace
}  // namespace vorlax
