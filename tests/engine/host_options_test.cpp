// The command line and the input script of the headless host.
#include "engine/host_options.hpp"

#include <gtest/gtest.h>

namespace {

// Feeds argument lists and script text to the two host parsers and checks both outcomes: an
// optional with the parsed values, or an empty one with a message in err. The helper puts a
// program name in front, as in a real argv, so the tests list just the options.
std::optional<eng::HostOptions> parse(std::vector<const char*> args, std::string& err) {
  args.insert(args.begin(), "pelloquin");
  return eng::parseHostOptions(static_cast<int>(args.size()), args.data(), err);
}

TEST(HostOptions, ParsesEveryOption) {
  std::string err;
  auto o = parse({"--headless", "--host", "ipad", "--frames", "120", "--input", "in.txt", "--capture", "60:a.png",
                  "--capture", "120:b.png", "--seed", "7", "--frame-stats"},
                 err);
  ASSERT_TRUE(o) << err;
  EXPECT_TRUE(o->headless);
  EXPECT_EQ(o->host, "ipad");
  EXPECT_EQ(o->frames, 120u);
  EXPECT_EQ(o->inputFile, "in.txt");
  // A repeated --capture adds to the list in command-line order, and "120:b.png" splits at the
  // colon into frame 120 and path b.png.
  ASSERT_EQ(o->captures.size(), 2u);
  EXPECT_EQ(o->captures[1].frame, 120u);
  EXPECT_EQ(o->captures[1].path, "b.png");
  EXPECT_EQ(o->seed, 7u);
  EXPECT_TRUE(o->frameStats);
}

TEST(HostOptions, RejectsBadCommandLines) {
  // In order: no value, not a number, an unknown host, a capture without a frame, one without a
  // path, a negative seed, an unknown option.
  for (std::vector<const char*> bad : {std::vector<const char*>{"--frames"},
                                       {"--frames", "ten"},
                                       {"--host", "dreamcast"},
                                       {"--capture", "frame.png"},
                                       {"--capture", "5:"},
                                       {"--seed", "-1"},
                                       {"--fullscreen"}}) {
    std::string err;
    EXPECT_FALSE(parse(bad, err)) << bad[0];
    EXPECT_FALSE(err.empty());
  }
}

TEST(InputScript, ReadsEventsAndNamesTheBadLine) {
  std::string err;
  auto s = eng::parseInputScript("# a tap\n10 down 100 200\n\n11 move 101.5 200\n12 up 101 200\n13 key back\n", err);
  ASSERT_TRUE(s) << err;
  // Six lines give four events: the comment and the blank line are skipped.
  ASSERT_EQ(s->size(), 4u);
  EXPECT_EQ((*s)[0].frame, 10u);
  EXPECT_EQ((*s)[1].kind, eng::ScriptedInput::Kind::Move);
  EXPECT_DOUBLE_EQ((*s)[1].x, 101.5);
  EXPECT_EQ((*s)[3].key, "back");

  auto w = eng::parseInputScript("7 wait ready\n7 down 1 2\n", err);
  ASSERT_TRUE(w) << err;
  ASSERT_EQ(w->size(), 2u);
  EXPECT_EQ((*w)[0].kind, eng::ScriptedInput::Kind::WaitReady);
  EXPECT_EQ((*w)[0].frame, 7u);

  // The fault sits on the second line each time, after a valid first one, so the message must
  // count lines from 1.
  for (const char* bad : {"1 down 1 2\nx down 1 2\n", "1 down 1 2\n2 tap 1 2\n", "1 down 1 2\n2 up 1\n",
                          "1 down 1 2\n2 wait\n", "1 down 1 2\n2 wait soon\n", "1 down 1 2\n2 wait ready 3\n"}) {
    EXPECT_FALSE(eng::parseInputScript(bad, err));
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
  }
}

}  // namespace
