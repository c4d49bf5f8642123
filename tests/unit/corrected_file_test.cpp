#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/textline.hpp"
#include "platform/textunit.hpp"
#include "series/readers.hpp"
#include "support/readback.hpp"
#include "support/session.hpp"
#include "support/steps.hpp"
#include "support/sites.hpp"
#include "support/textfiles.hpp"

using testing_support::findLine;
using testing_support::findPrefix;
using testing_support::fixturePath;
using testing_support::freshDir;
using testing_support::readBack;
using testing_support::ReadBack;
using testing_support::readFile;
using testing_support::readAndWrite;
using testing_support::realPath;
using testing_support::runSession;
using testing_support::Session;
using testing_support::splitLines;
using testing_support::typed;
using testing_support::writeFile;

namespace {

void expectSameSeries(const ReadBack& got, const ReadBack& want, const std::string& where) {
  EXPECT_EQ(got.ids, want.ids) << where;
  EXPECT_EQ(got.first, want.first) << where;
  EXPECT_EQ(got.last, want.last) << where;
  EXPECT_TRUE(got.milli == want.milli) << where << ": values differ";
}

// The text lines READALL showed: those after " Title of data:" headings.
int titleHeadings(const std::string& transcript) {
  int n = 0;
  for (const std::string& l : splitLines(transcript))
    if (l == " Title of data:") ++n;
  return n;
}

// A whole run on the measurement file `name` (holding `data`) writes a
// corrected file that reads back as the same series.
void expectReadsBackTheSame(const std::string& name, const std::string& data) {
  const std::string dir = freshDir();
  writeFile(dir + "/" + name, data);
  Session s = runSession(typed(readAndWrite(name)), dir);
  ASSERT_EQ(s.status, 0) << name << "\n" << s.out;
  std::vector<std::string> out = splitLines(s.out);
  EXPECT_NE(findPrefix(out, " TUCSON MEASUREMENT FORMAT? <Y>/N"), -1) << name;
  EXPECT_NE(findLine(out, " HASTA LA BYE BYE, BABY!"), -1) << name;

  const std::string cor = name + "_COR";
  const std::string text = readFile(dir + "/" + cor);
  ASSERT_FALSE(text.empty()) << name;
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "CORRECTED RING-WIDTH DATA: " + platform::padTo(cor, 40)) << name;

  ReadBack original = readBack(dir + "/" + name);
  ReadBack back = readBack(dir + "/" + cor);
  ASSERT_FALSE(back.end) << name;
  expectSameSeries(back, original, name);
  // Only the first line is text: no written line was taken for one.
  EXPECT_EQ(titleHeadings(back.transcript), 1) << name;
  std::filesystem::remove_all(dir);
}

// The run on `name` (holding `data`), whose years span more than the table
// holds, ends before any corrected file.
void expectSpanRefused(const std::string& name, const std::string& data) {
  const std::string dir = freshDir();
  writeFile(dir + "/" + name, data);
  Session s = runSession(typed(readAndWrite(name)), dir);
  EXPECT_NE(s.status, 0) << name;
  EXPECT_NE(findPrefix(splitLines(s.out), " *** Years of the file span more than the table holds:"), -1) << name;
  EXPECT_FALSE(std::filesystem::exists(dir + "/" + name + "_COR")) << name;
  std::filesystem::remove_all(dir);
}

// READALL reads the file whole; each series written in the measurement layout
// reads back the same.
void expectWrittenSeriesReadBack(const std::string& name) {
  ReadBack original = readBack(name);
  ASSERT_FALSE(original.end) << name;
  const std::string path = freshDir() + "/written.rwl";
  platform::TextUnit& out = platform::unit(12);
  ASSERT_TRUE(out.createReplace(path));
  const int NSAMP[1] = {0};
  for (std::size_t k = 0; k < original.ids.size(); ++k) {
    ringex::Field<8> ID(original.ids[k]);
    ringex::Field<2> CTYPE("MW");
    ringex::Field<80> TITLE;
    int IFY = original.first[k], N = original.last[k] - original.first[k] + 1, NREAD = 0;
    ringex::TRRW(ID, IFY, N, const_cast<float*>(original.table->column(static_cast<int>(k) + 1)), NSAMP, NREAD, 12,
                 CTYPE, TITLE, ringex::Field<3>(), ringex::MAXYR);
  }
  out.close();
  ReadBack back = readBack(path);
  ASSERT_FALSE(back.end) << name;
  expectSameSeries(back, original, name);
  EXPECT_EQ(titleHeadings(back.transcript), 0) << name;
}

}  // namespace

TEST(CorrectedFile, EveryRealMeasurementFileReadsBackTheSame) {
  SKIP_WITHOUT_SHARED_DATA();
  for (const char* name : {"TTHH_raw.rwl", "ca533.rwl", "cana209.rwl", "cana326_error.rwl", "co021.rwl", "nc004.rwl",
                           "th001.rwl", "tx042.rwl", "viet001.rwl", "wa082.rwl", "xDateRtest.rwl"})
    expectReadsBackTheSame(name, readFile(realPath(name)));
}

TEST(CorrectedFile, MeasurementFilesOfEveryShapeReadBackTheSame) {
  // Header lines, CR LF, a -999 ring, both units and a last line without a line
  // feed (ridge), the same with CR CR LF, a series whose years stand one column
  // early (shifted), and the made-up site: many series of up to 1360 years.
  const std::string ridge = readFile(fixturePath("tucson/ridge.rwl"));
  expectReadsBackTheSame("ridge.rwl", ridge);
  expectReadsBackTheSame("doubled.rwl", testing_support::doubledCarriageReturns(ridge));
  expectReadsBackTheSame("shifted.rwl", readFile(fixturePath("tucson/shifted.rwl")));
  const testing_support::RunFile site = testing_support::madeUpSite();
  expectReadsBackTheSame(site.name, site.text);
}

TEST(CorrectedFile, FilesSpanningMoreThanTheTableEndBeforeAnyCorrectedFile) {
  // From -1213 to 1994.
  expectSpanRefused("ancient.rwl", readFile(fixturePath("tucson/ancient.rwl")));
}

TEST(CorrectedFile, PublicFilesSpanningMoreThanTheTableEndBeforeAnyCorrectedFile) {
  SKIP_WITHOUT_SHARED_DATA();
  for (const char* name : {"ca667.rwl", "nm580.rwl"}) expectSpanRefused(name, readFile(realPath(name)));
}

TEST(CorrectedFile, LongNegativeYearsSurviveTheWriter) {
  // ANC01A from -1213 across -1000, ANC02A across the year 0.
  const ReadBack ancient = readBack(fixturePath("tucson/ancient.rwl"));
  ASSERT_EQ(ancient.ids, (std::vector<std::string>{"ANC01A  ", "ANC02A  ", "ANC03B  "}));
  EXPECT_EQ(ancient.first, (std::vector<int>{-1213, -48, 1861}));
  EXPECT_EQ(ancient.last, (std::vector<int>{-987, 27, 1994}));
  expectWrittenSeriesReadBack(fixturePath("tucson/ancient.rwl"));
}

TEST(CorrectedFile, LongNegativeYearsOfRealFilesSurviveTheWriter) {
  SKIP_WITHOUT_SHARED_DATA();
  // ca667's from -2649 across -1000 included.
  for (const char* name : {"ca667.rwl", "nm580.rwl"}) expectWrittenSeriesReadBack(realPath(name));
}

TEST(CorrectedFile, IndexFileWritesEveryCountAsOne) {
  const std::string dir = freshDir();
  std::filesystem::copy_file(fixturePath("tucson/indices.rwl"), dir + "/indices.rwl");
  Session s = runSession(typed(readAndWrite("indices.rwl")), dir);
  ASSERT_EQ(s.status, 0) << s.out;
  EXPECT_NE(findPrefix(splitLines(s.out), " TUCSON INDEX FORMAT? <Y>/N"), -1);

  const std::string F = "9990  0";
  const std::string end = "     ";
  const std::string expect =
      "CORRECTED RING-WIDTH DATA: indices.rwl_COR                         \r\n"
      "AAA   1905" + F + F + F + F + F + "1010  1 990  11100  1 950  11020  1" + end + "\r\n" +
      "AAA   1910 980  11005  11200  1 870  1 999  11001  11111  1 888  1 777  1 666  1" + end + "\r\n" +
      "AAA   1920 555  1 444  1 333  1" + F + F + F + F + F + F + F + end + "\r\n" +
      "BBB   18901000  11001  11002  11003  11004  11005  11006  11007  11008  11009  1" + end + "\r\n" +
      "BBB   1900" + F + F + F + F + F + F + F + F + F + F + end + "\r\n" +
      "CCC     -5" + F + F + F + F + F + " 500  1 600  1 700  1 800  1 900  1" + end + "\r\n" +
      "CCC      0 100  1 200  1" + F + F + F + F + F + F + F + F + end + "\r\n";
  EXPECT_EQ(readFile(dir + "/indices.rwl_COR"), expect);

  ReadBack back = readBack(dir + "/indices.rwl_COR", "IR");
  ASSERT_FALSE(back.end);
  expectSameSeries(back, readBack(fixturePath("tucson/indices.rwl"), "IR"), "indices");
  std::filesystem::remove_all(dir);
}
