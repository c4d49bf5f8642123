// Series list, selection and the ends of the run at the selection prompt, on the built binary.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/textline.hpp"
#include "support/readback.hpp"
#include "support/session.hpp"
#include "support/sites.hpp"
#include "support/steps.hpp"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {
const std::string kSeqPrompt = " Sequence number (<RET> to DO WHATEVER)     ==> ";
// From the file name to the selection prompt.
Steps opening(const std::string& name) {
  return {name,   // file name
          "",     // Tucson measurements: yes
          "n"};   // no spline
}

void listPicksAndTheSelectionBlock(const RunFile& f) {
  const std::string dir = freshDir();
  place(f, dir);
  // Passed over without a word: 0, -2, a number above the count, abc, 3x.
  Session s = runSession(typed(opening(f.name) +
                               Steps{"3",                          // pick 3
                                     "0", "-2",                    // no series
                                     std::to_string(f.count + 1),  // one past the last
                                     "abc", "3x",                  // no numbers
                                     "7",                          // pick 7
                                     "3",                          // and 3 again
                                     ""}),                         // end of the selection
                         dir);
  const auto lines = splitLines(s.out);
  int list = findLine(lines, "     TREE-RING SERIES READ IN FOR EXAMINATION");
  ASSERT_GE(list, 0) << s.out;
  ASSERT_GT(lines.size(), static_cast<std::size_t>(list + f.count + 2)) << s.out;
  EXPECT_EQ(lines[list + 1], listedLine(1, f.one));
  EXPECT_EQ(lines[list + f.count], listedLine(f.count, f.last));
  EXPECT_EQ(lines[list + f.count + 1], "");
  EXPECT_EQ(lines[list + f.count + 2], " OKAY, ENTER SEQUENCE NUMBERS OF THE SERIES TO COMPARE:");
  EXPECT_EQ(countOf(s.out, kSeqPrompt), 9);
  int yo = findLine(lines, " YO, THE TREE-RING SERIES SELECTED FOR EXAMINATION");
  ASSERT_GE(yo, 0);
  EXPECT_EQ(lines[yo + 1], selectedLine(1, f.three));
  EXPECT_EQ(lines[yo + 2], selectedLine(2, f.seven));
  EXPECT_EQ(lines[yo + 3], selectedLine(3, f.three));  // picked again: a further pick
  EXPECT_EQ(lines[yo + 4], "HIT RETURN TO CONTINUE");
  // The console closed at "HIT RETURN TO CONTINUE": the run ends there, without a file.
  EXPECT_EQ(s.status, 3);
  EXPECT_FALSE(fs::exists(dir + "/" + f.name + "_COR"));
}

void endsAtTheSelectionPrompt(const RunFile& f) {
  struct Case {
    Steps picks;
    int prompts;
  } cases[] = {{{""}, 1},             // no pick
               {{" 3"}, 1},           // a blank first: no pick
               {{"3", "7", "/"}, 3},  // picks 3 and 7, then a slash
               {{"/xyz"}, 1}};        // a slash first
  const std::string cor = f.name + "_COR";
  for (const auto& c : cases) {
    const std::string dir = freshDir();
    place(f, dir);
    writeFile(dir + "/" + cor, "an older file of that name\n");
    Session s = runSession(typed(opening(f.name) + c.picks + Steps{""}), dir);  // Return after the farewell
    EXPECT_EQ(s.status, 0) << typed(c.picks);
    EXPECT_EQ(countOf(s.out, kSeqPrompt), c.prompts) << typed(c.picks);
    EXPECT_EQ(countOf(s.out, "YO, THE TREE-RING SERIES"), 0) << typed(c.picks);
    EXPECT_TRUE(s.out.ends_with(" HASTA LA BYE BYE, BABY!\n\n")) << typed(c.picks);
    EXPECT_EQ(readFile(dir + "/" + cor).substr(0, 69), "CORRECTED RING-WIDTH DATA: " + platform::padTo(cor, 40) + "\r\n");
    ReadBack back = readBack(dir + "/" + cor);
    EXPECT_EQ(back.ids.size(), static_cast<std::size_t>(f.count)) << typed(c.picks);
  }
}

void slashAtTheSplinePrompt(const RunFile& f) {
  const std::string dir = freshDir();
  place(f, dir);
  Session s = runSession(typed({f.name,  // file name
                                "",      // Tucson measurements: yes
                                "/",     // the end, at the spline prompt
                                ""}),    // Return after the farewell
                         dir);
  EXPECT_TRUE(s.out.ends_with(" SPLINE BEFORE EXAMINATION? <Y>/N (/ TO EXIT==> /\n HASTA LA BYE BYE, BABY!\n\n"));
  EXPECT_FALSE(fs::exists(dir + "/" + f.name + "_COR"));
}

// Runs on files of 36 to 40 characters that hold `data`.
void longFileNames(const std::string& data) {
  for (int length : {36, 37, 40}) {
    const std::string dir = freshDir();
    const std::string name = std::string(static_cast<std::size_t>(length - 4), 'w') + ".rwl";
    writeFile(dir + "/" + name, data);
    Session s = runSession(typed(opening(name) + WRITE_AND_LEAVE), dir);
    ASSERT_TRUE(fs::exists(dir + "/" + name + "_COR")) << length;
    const auto first = splitLines(readFile(dir + "/" + name + "_COR")).front();
    const std::string shown = name + "_COR";
    EXPECT_EQ(first, "CORRECTED RING-WIDTH DATA: " + shown + std::string(shown.size() < 40 ? 40 - shown.size() : 0, ' ') + "\r");
    // The data file itself is untouched.
    EXPECT_EQ(readFile(dir + "/" + name), data);
  }
}

void aCorrectedFileThatCannotBeCreated(const RunFile& f) {
  const std::string dir = freshDir();
  const std::string cor = f.name + "_COR";
  place(f, dir);
  fs::create_directory(dir + "/" + cor);
  Session s = runSession(typed(opening(f.name) + WRITE_AND_LEAVE), dir);
  EXPECT_NE(s.status, 0);
  EXPECT_TRUE(s.out.ends_with(" *** Cannot write the corrected file " + cor + ": Is a directory\n")) << s.out;
  EXPECT_EQ(countOf(s.out, "HASTA LA BYE BYE"), 0);
  // Nothing is left of the file written for it.
  EXPECT_TRUE(fs::is_empty(dir + "/" + cor));
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir)) files += e.path().filename().string().starts_with(cor);
  EXPECT_EQ(files, 1);
}

}  // namespace

RUN_FILE_TESTS(Selection, ListPicksAndTheSelectionBlockListing, listPicksAndTheSelectionBlock)
RUN_FILE_TESTS(Selection, EndsAtTheSelectionPromptWriteTheCorrectedFile, endsAtTheSelectionPrompt)
RUN_FILE_TESTS(Selection, SlashAtTheSplinePromptEndsWithoutAFile, slashAtTheSplinePrompt)
RUN_FILE_TESTS(Selection, ACorrectedFileThatCannotBeCreatedEndsTheRunWithAMessage, aCorrectedFileThatCannotBeCreated)

TEST(Selection, LongFileNamesKeepTheirWholeNameInTheCorrectedFile) {
  longFileNames(readFile(fixturePath("tucson/ridge.rwl")));
}

TEST(Selection, LongFileNamesKeepTheirWholeNameInTheCorrectedFileOnAPublicFile) {
  SKIP_WITHOUT_SHARED_DATA();
  longFileNames(readFile(realPath("wa082.rwl")));
}
