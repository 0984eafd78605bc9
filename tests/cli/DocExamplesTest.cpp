// The sessions shown in docs/cli.md run as a reader would run them. A session is a fenced block whose first
// line is `$ build/dev/app/anvil-cli OPTIONS`; then each command line is followed by its answer line, in
// which "..." stands for any text. The test starts the built driver with the block's options (the data
// folder moved into the test's scratch folder), sends every command and matches every answer.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../TestFolder.h"
#include "tests/cli/CliProcess.h"

namespace anvil {
namespace {

constexpr std::string_view kPrompt = "$ build/dev/app/anvil-cli ";
constexpr std::string_view kAnyText = "...";

// Whether `text` is `pattern` with each "..." standing for any run of characters (also none).
bool MatchesExample(std::string_view text, std::string_view pattern) {
  size_t t = 0, p = 0;
  size_t starP = std::string_view::npos, starT = 0;
  while (t < text.size()) {
    if (pattern.compare(p, kAnyText.size(), kAnyText) == 0) {
      p += kAnyText.size();
      starP = p;
      starT = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (starP != std::string_view::npos) {
      p = starP;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (pattern.compare(p, kAnyText.size(), kAnyText) == 0) p += kAnyText.size();
  return p == pattern.size();
}

TEST(DocExamples, TheMatcherTakesDotsForAnyTextAndNothingElse) {
  struct Case {
    const char* text;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      {R"({"ok":true})", R"({"ok":true})", true},
      {R"({"ok":false})", R"({"ok":true})", false},
      {R"({"frames":60,"ok":true,"time":1.0166667})", R"({"frames":60,"ok":true,"time":1.01...})", true},
      {R"({"frames":61,"ok":true,"time":1.0166667})", R"({"frames":60,...})", false},
      {R"({"a":1,"b":2,"c":3})", R"({...,"c":3})", true},
      {R"({"a":1,"b":2,"c":3})", R"({...,"b":3...})", false},
      {R"({"a":1})", R"({"a":1}...)", true},
      {R"({"a":1} and more)", R"({"a":1})", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesExample(c.text, c.pattern), c.matches) << c.text << " ~ " << c.pattern;
}

struct DocSession {
  int line = 0;                      // of the `$` line in the doc
  std::vector<std::string> options;  // after the program's name
  std::vector<std::pair<std::string, std::string>> steps;  // command, answer pattern
};

std::vector<DocSession> SessionsOf(const std::filesystem::path& doc) {
  std::ifstream in(doc);
  std::vector<DocSession> sessions;
  std::string text, command;
  int number = 0;
  bool inBlock = false, firstLine = false;
  DocSession* open = nullptr;  // the session of the block being read; null in a block of another kind
  while (std::getline(in, text)) {
    ++number;
    if (text.starts_with("```")) {
      inBlock = !inBlock;
      firstLine = inBlock;
      open = nullptr;
      command.clear();
    } else if (firstLine) {
      firstLine = false;
      if (!text.starts_with(kPrompt)) continue;
      open = &sessions.emplace_back();
      open->line = number;
      std::istringstream words(text.substr(kPrompt.size()));
      for (std::string word; words >> word;) open->options.push_back(word);
    } else if (open && command.empty()) {
      command = text;
    } else if (open) {
      open->steps.emplace_back(command, text);
      command.clear();
    }
  }
  return sessions;
}

TEST(DocExamples, TheSessionsOfTheCliGuideRunAsWritten) {
  const auto doc = std::filesystem::path(ANVIL_SOURCE_DATA_DIR) / ".." / "docs" / "cli.md";
  const std::vector<DocSession> sessions = SessionsOf(doc);
  ASSERT_GE(sessions.size(), 2u) << "the guide's opening session and its walkthrough";
  const auto folder = test::FreshTestFolder("doc-examples");
  for (const DocSession& session : sessions) {
    SCOPED_TRACE("the session at docs/cli.md:" + std::to_string(session.line));
    std::vector<std::string> args = session.options;
    bool seeded = false, clocked = false;
    for (size_t i = 0; i + 1 < args.size(); ++i) {
      if (args[i] == "--data") args[i + 1] = (folder / ("data-" + std::to_string(session.line))).string();
      seeded = seeded || args[i] == "--seed";
      clocked = clocked || args[i] == "--now";
    }
    ASSERT_TRUE(seeded && clocked) << "a session in the doc gives --seed and --now, so that it repeats";
    args.insert(args.end(), {"--tables", ANVIL_SOURCE_DATA_DIR});
    CliProcess cli(args, folder / ("stderr-" + std::to_string(session.line) + ".txt"));
    ASSERT_FALSE(session.steps.empty());
    for (const auto& [command, pattern] : session.steps) {
      cli.Write(command + "\n");
      const std::optional<std::string> answer = cli.ReadLine();
      ASSERT_TRUE(answer) << command << ": the driver ended; " << cli.ErrorOutput();
      EXPECT_TRUE(MatchesExample(*answer, pattern)) << command << "\n  the doc: " << pattern << "\n  the driver: "
                                                    << answer->substr(0, 4000);
    }
    EXPECT_EQ(cli.Wait(), 0) << cli.ErrorOutput();
  }
}

}  // namespace
}  // namespace anvil
