// Series list, selection and the ends of the run at the selection prompt, on the built binary.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/readback.hpp"
#include "support/session.hpp"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {
const std::string kSeqPrompt = " Sequence number (<RET> to DO WHATEVER)     ==> ";
// File name, Return at the layout prompt, n at the spline prompt.
std::string opening(const std::string& name) { return name + "\n\nn\n"; }

}  // namespace

TEST(Selection, ListPicksAndTheSelectionBlockListing) {
  const std::string dir = freshDir();
  copyReal("ca533.rwl", dir);
  // Passed over without a word: 0, -2, a number above the count, abc, 3x.
  Session s = runSession(opening("ca533.rwl") + "3\n0\n-2\n35\nabc\n3x\n7\n3\n\n", dir);
  const auto lines = splitLines(s.out);
  int list = findLine(lines, "     TREE-RING SERIES READ IN FOR EXAMINATION");
  ASSERT_GE(list, 0) << s.out;
  EXPECT_EQ(lines[list + 1], "          1  CAM011     1530   1983    454");
  EXPECT_EQ(lines[list + 34], "         34  CAM211      626   1968   1343");
  EXPECT_EQ(lines[list + 35], "");
  EXPECT_EQ(lines[list + 36], " OKAY, ENTER SEQUENCE NUMBERS OF THE SERIES TO COMPARE:");
  EXPECT_EQ(countOf(s.out, kSeqPrompt), 9);
  int yo = findLine(lines, " YO, THE TREE-RING SERIES SELECTED FOR EXAMINATION");
  ASSERT_GE(yo, 0);
  EXPECT_EQ(lines[yo + 1], "     1  CAM031     1356   1983    628");
  EXPECT_EQ(lines[yo + 2], "     2  CAM051     1247   1983    737");
  EXPECT_EQ(lines[yo + 3], "     3  CAM031     1356   1983    628");  // picked again: a further pick
  EXPECT_EQ(lines[yo + 4], "HIT RETURN TO CONTINUE");
  // The console closed at "HIT RETURN TO CONTINUE": the run ends there, without a file.
  EXPECT_EQ(s.status, 3);
  EXPECT_FALSE(fs::exists(dir + "/ca533.rwl_COR"));
}

TEST(Selection, EndsAtTheSelectionPromptWriteTheCorrectedFile) {
  struct Case {
    std::string picks;
    int prompts;
  } cases[] = {{"\n", 1}, {" 3\n", 1}, {"3\n7\n/\n", 3}, {"/xyz\n", 1}};
  for (const auto& c : cases) {
    const std::string dir = freshDir();
    copyReal("ca533.rwl", dir);
    writeFile(dir + "/ca533.rwl_COR", "an older file of that name\n");
    Session s = runSession(opening("ca533.rwl") + c.picks + "\n", dir);
    EXPECT_EQ(s.status, 0) << c.picks;
    EXPECT_EQ(countOf(s.out, kSeqPrompt), c.prompts) << c.picks;
    EXPECT_EQ(countOf(s.out, "YO, THE TREE-RING SERIES"), 0) << c.picks;
    EXPECT_TRUE(s.out.ends_with(" HASTA LA BYE BYE, BABY!\n\n")) << c.picks;
    const std::string cor = readFile(dir + "/ca533.rwl_COR");
    EXPECT_EQ(cor.substr(0, 69), "CORRECTED RING-WIDTH DATA: ca533.rwl_COR" + std::string(27, ' ') + "\r\n");
    ReadBack back = readBack(dir + "/ca533.rwl_COR");
    EXPECT_EQ(back.ids.size(), 34u) << c.picks;
  }
}

TEST(Selection, SlashAtTheSplinePromptEndsWithoutAFile) {
  const std::string dir = freshDir();
  copyReal("ca533.rwl", dir);
  Session s = runSession("ca533.rwl\n\n/\n\n", dir);
  EXPECT_TRUE(s.out.ends_with(" SPLINE BEFORE EXAMINATION? <Y>/N (/ TO EXIT==> /\n HASTA LA BYE BYE, BABY!\n\n"));
  EXPECT_FALSE(fs::exists(dir + "/ca533.rwl_COR"));
}

TEST(Selection, LongFileNamesKeepTheirWholeNameInTheCorrectedFile) {
  for (int length : {36, 37, 40}) {
    const std::string dir = freshDir();
    const std::string name = std::string(static_cast<std::size_t>(length - 4), 'w') + ".rwl";
    fs::copy_file(realPath("wa082.rwl"), dir + "/" + name);
    Session s = runSession(opening(name) + "\n\n", dir);
    ASSERT_TRUE(fs::exists(dir + "/" + name + "_COR")) << length;
    const auto first = splitLines(readFile(dir + "/" + name + "_COR")).front();
    const std::string shown = name + "_COR";
    EXPECT_EQ(first, "CORRECTED RING-WIDTH DATA: " + shown + std::string(shown.size() < 40 ? 40 - shown.size() : 0, ' ') + "\r");
    // The data file itself is untouched.
    EXPECT_EQ(readFile(dir + "/" + name), readFile(realPath("wa082.rwl")));
  }
}

TEST(Selection, ACorrectedFileThatCannotBeCreatedEndsTheRunWithAMessage) {
  const std::string dir = freshDir();
  copyReal("ca533.rwl", dir);
  fs::create_directory(dir + "/ca533.rwl_COR");
  Session s = runSession(opening("ca533.rwl") + "\n\n", dir);
  EXPECT_NE(s.status, 0);
  EXPECT_TRUE(s.out.ends_with(" *** Cannot write the corrected file ca533.rwl_COR: Is a directory\n")) << s.out;
  EXPECT_EQ(countOf(s.out, "HASTA LA BYE BYE"), 0);
  // Nothing is left of the file written for it.
  EXPECT_TRUE(fs::is_empty(dir + "/ca533.rwl_COR"));
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir)) files += e.path().filename().string().starts_with("ca533.rwl_COR");
  EXPECT_EQ(files, 1);
}
