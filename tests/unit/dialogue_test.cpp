// The main dialogue up to the layout choice, run on the built binary.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/runend.hpp"
#include "platform/textline.hpp"
#include "support/folder.hpp"
#include "support/session.hpp"
#include "support/sites.hpp"
#include "support/steps.hpp"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {
const std::string kFilePrompt = " FILE NAME TO EXAMINE (/ TO EXIT)           ==> ";
const std::string kMeasPrompt = " TUCSON MEASUREMENT FORMAT? <Y>/N           ==> ";
const std::string kCompactPrompt = " QMZ COMPACT FORMAT? Y/N                    ==> ";
const std::string kMenuPrompt = "     Enter your data format type       ==>  ";


bool hasCorrectedFile(const std::string& dir) {
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().string().size() > 4 && e.path().string().ends_with("_COR")) return true;
  return false;
}
}  // namespace

TEST(MainDialogue, SlashAloneAtTheFileNamePromptSaysGoodbyeAndWaits) {
  for (const char* answer : {"/", " / ", "/   ", "\t/\t"}) {
    Session s = runSession(typed({answer,  // the end
                                  ""}));   // Return after the farewell
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.out, "\n\n" + kFilePrompt + answer + "\n HASTA LA BYE BYE, BABY!\n\n");
    EXPECT_FALSE(hasCorrectedFile(s.dir));
  }
}

TEST(MainDialogue, AFileThatDoesNotOpenIsReportedWithTheWholeNameField) {
  std::string dir = freshDir();
  fs::create_directory(dir + "/adir");
  Session s = runSession(typed({"",            // no name
                                "nosuchfile",  // a name that opens nothing
                                "adir",        // a directory
                                "/",           // the end
                                ""}),          // Return after the farewell
                         dir);
  auto lines = splitLines(s.out);
  EXPECT_EQ(findLine(lines, " FILE NOT FOUND: " + std::string(40, ' ')), 4);
  EXPECT_NE(findLine(lines, " FILE NOT FOUND: nosuchfile" + std::string(30, ' ')), -1);
  // A directory opens no data file, and is named as what it is.
  EXPECT_NE(findLine(lines, " NOT A REGULAR FILE (A DIRECTORY, DEVICE, FIFO OR SOCKET): adir"), -1);
  EXPECT_EQ(countOf(s.out, kFilePrompt), 4);
  EXPECT_EQ(s.status, 0);
}

TEST(MainDialogue, OnlySlashAloneLeavesAndANameThatOpensNothingIsShownWhole) {
  const std::string dir = freshDir();
  const std::string name50 = std::string(46, 'x') + ".rwl", huge(5000, 'y');
  const Session s = runSession(typed({"/data/trees",  // a name that opens nothing
                                      name50,         // one of 50 characters
                                      huge,           // one of 5000
                                      " / ",          // a slash between blanks: the end
                                      ""}),           // Return after the farewell
                               dir);
  EXPECT_EQ(s.status, 0);
  const std::vector<std::string> lines = splitLines(s.out);
  EXPECT_GE(findLine(lines, " FILE NOT FOUND: /data/trees" + std::string(29, ' ')), 0) << s.out;
  EXPECT_GE(findLine(lines, " FILE NOT FOUND: " + name50), 0);
  EXPECT_GE(findLine(lines, " FILE NOT FOUND: " + huge), 0);
  EXPECT_EQ(countOf(s.out, " FILE NAME TO EXAMINE (/ TO EXIT)"), 4);
  EXPECT_TRUE(s.out.ends_with("==>  / \n HASTA LA BYE BYE, BABY!\n\n")) << s.out;
  EXPECT_TRUE(folder(dir).empty());
  fs::remove_all(dir);
}

TEST(MainDialogue, ANameOfMoreThanFortyCharactersOpensTheFileOfThatWholeName) {
  std::string dir = freshDir();
  std::string name40 = std::string(36, 'n') + ".rwl";
  writeFile(dir + "/" + name40, "one line\n");
  writeFile(dir + "/" + name40 + "extra", "another line\n");
  Session s = runSession(typed({name40 + "extra",  // file name
                                "/"}),            // the end, at the layout prompt
                         dir);
  EXPECT_NE(s.out.find(" FIRST 10 LINES OF DATA FILE:\n another line" + std::string(68, ' ') + "\n"), std::string::npos);
}

namespace {
// The preview of the file: its first ten lines, each in eighty columns, then
// the guess. Returns the transcript's lines from the preview's heading on.
std::vector<std::string> expectPreview(const RunFile& f) {
  std::string dir = freshDir();
  place(f, dir);
  Session s = runSession(typed({f.name,  // file name
                                "/"}),   // the end, at the layout prompt
                         dir);
  auto lines = splitLines(s.out);
  int head = findLine(lines, " FIRST 10 LINES OF DATA FILE:");
  if (head == -1 || lines.size() < static_cast<std::size_t>(head) + 13) {
    ADD_FAILURE() << s.out;
    return {};
  }
  const std::vector<std::string> file = splitLines(f.text);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(lines[head + i], " " + platform::padTo(file[i - 1], 80));
  EXPECT_EQ(lines[head + 11], "");
  EXPECT_EQ(lines[head + 12], kMeasPrompt + "/");
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(lines[head + i].size(), 81u);
  return {lines.begin() + head, lines.end()};
}
}  // namespace

TEST(MainDialogue, PreviewShowsTenLinesOfEightyColumnsAndReadingStartsAtTheTop) {
  const std::vector<std::string> shown = expectPreview(madeUpSite());
  ASSERT_GE(shown.size(), 11u);
  EXPECT_EQ(shown[1], " KTH01A  1511   192   205    57    23    77   293    52   120    80              ");
  EXPECT_EQ(shown[10], " KTH01A  1600   185    21   151    61   188    38    19    80   227    44        ");
}

TEST(MainDialogue, PreviewShowsTenLinesOfEightyColumnsAndReadingStartsAtTheTopOnAPublicFile) {
  SKIP_WITHOUT_SHARED_DATA();
  const std::vector<std::string> shown = expectPreview(publicSite());
  ASSERT_GE(shown.size(), 11u);
  EXPECT_EQ(shown[1], " CAM011  1530   104    89   103    70    69   115   101   109    77   136        ");
  EXPECT_EQ(shown[10], " CAM011  1620    46    84    47    68    41    55    48    57    64    67        ");
}

TEST(MainDialogue, AShortFileShowsItsLinesAndLongLinesAreCut) {
  std::string dir = freshDir();
  std::string longLine(100, 'x');
  writeFile(dir + "/three", "ABC     1900   100\nABC     1910   999\n" + longLine + "\n");
  Session s = runSession(typed({"three",  // file name
                                "1"}),    // Tucson measurements, from the format menu
                         dir, {}, 20);
  auto lines = splitLines(s.out);
  int head = findLine(lines, " FIRST 10 LINES OF DATA FILE:");
  ASSERT_NE(head, -1);
  EXPECT_EQ(lines[head + 3], " " + std::string(80, 'x'));
  EXPECT_EQ(lines[head + 4], "");
  // Three lines: no line 8 to test, the last character of line 3 is no layout letter.
  EXPECT_EQ(lines[head + 5].rfind("     Tree-ring measurement types", 0), 0u);
}

TEST(MainDialogue, AnEmptyFileShowsTheHeadingAloneThenTheMenu) {
  std::string dir = freshDir();
  writeFile(dir + "/empty", "");
  Session s = runSession(typed({"empty",  // file name
                                "/"}),    // the end, at the format menu
                         dir);
  EXPECT_NE(s.out.find(" FIRST 10 LINES OF DATA FILE:\n\n     Tree-ring measurement types"), std::string::npos);
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(countOf(s.out, "HASTA LA BYE BYE"), 0);  // "/" in the menu ends the run without the farewell
}

namespace {
void expectMeasurementPromptAnswers(const RunFile& f) {
  std::string dir = freshDir();
  place(f, dir);
  struct Case {
    Steps answers;  // at the measurement prompt
    int prompts;
    bool menu;
  } cases[] = {
      {{""}, 1, false}, {{"y"}, 1, false}, {{"Yes"}, 1, false},
      {{"x", "1", "Y"}, 3, false},  // no answer, no answer, yes
      {{"n"}, 1, true}, {{"No"}, 1, true},
  };
  for (const auto& c : cases) {
    Session s = runSession(typed(Steps{f.name} + c.answers + Steps{"/"}), dir);  // file name, answers, the end
    EXPECT_EQ(countOf(s.out, "\n" + kMeasPrompt), c.prompts) << typed(c.answers);
    EXPECT_EQ(s.out.find(kMenuPrompt) != std::string::npos, c.menu) << typed(c.answers);
  }
}
}  // namespace

RUN_FILE_TESTS(MainDialogue, MeasurementPromptAnswers, expectMeasurementPromptAnswers)

TEST(MainDialogue, CompactGuessHasNoDefault) {
  std::string dir = freshDir();
  writeFile(dir + "/c", "       3=N    1850=I ABC12345" + std::string(39, ' ') + " -2(16F5.0)~\n12345  700    1\n");
  Session s = runSession(typed({"c",  // file name
                                "",   // no answer
                                "",   // no answer again
                                "n",  // the compact guess declined
                                "/"}),  // the end, at the format menu
                         dir);
  EXPECT_EQ(countOf(s.out, "\n" + kCompactPrompt), 3);
  EXPECT_NE(s.out.find(kMenuPrompt), std::string::npos);
}

namespace {
void expectEndOfInputAtAnyPrompt(const RunFile& f) {
  std::string dir = freshDir();
  place(f, dir);
  writeFile(dir + "/c", "       3=N    1850=I ABC12345" + std::string(39, ' ') + " -2(16F5.0)~\n");
  // Each ends at the prompt after its last step.
  const std::string scripts[] = {
      typed({}),                    // the file-name prompt
      typed({f.name}),              // the measurement prompt
      typed({f.name, "n"}),         // the format menu
      typed({f.name, "n", "H"}),    // the format menu, asked again
      typed({"c"}),                 // the compact prompt
      typed({"nofile"}),            // the file-name prompt, asked again
      typed({"/"}),                 // the wait after the farewell
  };
  for (const auto& script : scripts) {
    Session s = runSession(script, dir, {}, 20);
    EXPECT_FALSE(s.timedOut) << script;
    // Only the wait after the farewell is the dialogue's own end.
    const bool early = script != typed({"/"});
    EXPECT_EQ(s.status, early ? platform::INPUT_ENDED : 0) << script;
    EXPECT_EQ(s.err.find("console input ended") != std::string::npos, early) << script;
    EXPECT_FALSE(hasCorrectedFile(dir)) << script;
  }
}
}  // namespace

RUN_FILE_TESTS(MainDialogue, EndOfInputAtAnyPromptEndsTheRunAtOnce, expectEndOfInputAtAnyPrompt)
