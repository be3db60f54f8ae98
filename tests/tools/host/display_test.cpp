// What the tool draws: code page 437 in UTF-8, the banner, the poll table, the progress bar.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ldi.h"
#include "output/banner_display.h"
#include "output/cp437.h"
#include "output/poll_table.h"
#include "output/progress_bar.h"
#include "output/terminal.h"

namespace tcudv::host {
namespace {

std::string Repeat(const std::string& text, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

// Splits at every newline and keeps empty pieces, so "a\n" gives {"a", ""} and empty text gives
// one empty line; once no newline is left, npos minus start makes substr take the rest.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

// The code point of one UTF-8 sequence, or -1 when it is not one well-formed sequence.
long DecodeOne(const std::string& text) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  // In the two-byte form, 0xC3 0xA4 gives (0x03 << 6) | 0x24 = 0xE4; a result under 0x80 is an
  // overlong form and counts as malformed.
  if (text.size() == 2 && (b(0) & 0xE0) == 0xC0 && (b(1) & 0xC0) == 0x80) {
    long cp = ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    return cp >= 0x80 ? cp : -1;
  }
  // The three-byte form has the same overlong check at 0x800, and four-byte sequences or any other
  // length give -1.
  if (text.size() == 3 && (b(0) & 0xF0) == 0xE0 && (b(1) & 0xC0) == 0x80 && (b(2) & 0xC0) == 0x80) {
    long cp = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    return cp >= 0x800 ? cp : -1;
  }
  return -1;
}

TEST(Cp437, BoxCharactersAndLettersBecomeTheirUnicodeCharacters) {
  struct Case {
    unsigned char byte;
    const char* utf8;
  };
  const Case cases[] = {
      {0xC9, "\u2554"}, {0xCD, "\u2550"}, {0xBB, "\u2557"}, {0xBA, "\u2551"}, {0xC8, "\u255A"},
      {0xBC, "\u255D"}, {0xB3, "\u2502"}, {0xC4, "\u2500"}, {0xDA, "\u250C"}, {0xD9, "\u2518"},
      {0xDB, "\u2588"}, {0xB0, "\u2591"}, {0x80, "\u00C7"}, {0x81, "\u00FC"}, {0x9E, "\u20A7"},
      {0xE1, "\u00DF"}, {0xE3, "\u03C0"}, {0xF8, "\u00B0"}, {0xFD, "\u00B2"}, {0xFF, "\u00A0"},
  };
  for (const Case& c : cases) {
    // Shows the failing byte as a number rather than as a raw character.
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(Cp437ToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8);
  }
}

TEST(Cp437, AsciiStaysAndEveryUpperByteIsOneDistinctCharacter) {
  std::string ascii;
  // Bytes 1 to 0x7F must come through unchanged.
  for (int c = 1; c < 0x80; ++c) ascii += static_cast<char>(c);
  EXPECT_EQ(Cp437ToUtf8(ascii), ascii);

  std::set<long> codePoints;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    SCOPED_TRACE(byte);
    const long cp = DecodeOne(Cp437ToUtf8(std::string(1, static_cast<char>(byte))));
    // A malformed result decodes to -1 and fails here too, and no upper byte may land in ASCII or
    // below U+00A0.
    EXPECT_GE(cp, 0xA0);
    codePoints.insert(cp);
  }
  // 128 distinct code points for 128 bytes means no two bytes share a character.
  EXPECT_EQ(codePoints.size(), 128u);

  // A converted byte between ASCII letters leaves its neighbours as they were.
  EXPECT_EQ(Cp437ToUtf8("a\xC9z"), "a\u2554z");
}

TEST(BannerDisplay, TheDriversBoxIsDrawnWithoutItsControlCharacters) {
  // The driver's box is 65 double lines wide between its corners, and the middle line is padded to
  // that width.
  const std::string top = "\u2554" + Repeat("\u2550", 65) + "\u2557";
  const std::string middle =
      "\u2551  TCUDV :  RED Lion-PLC LDI-driver (32 bit)" + std::string(22, ' ') + "\u2551";
  const std::string bottom = "\u255A" + Repeat("\u2550", 65) + "\u255D";

  LdiInfo info{};
  LdiCall call{};
  // Asks the real driver for its info record, whose banner pointer LdiMain fills in.
  call.operation = LDI_OP_GET_LDI_INFO;
  call.record = &info;
  ASSERT_EQ(LdiMain(&call), LDI_OK);
  ASSERT_NE(info.banner, nullptr);
  EXPECT_EQ(Lines(ReadableBanner(info.banner)), (std::vector<std::string>{top, middle, bottom}));

  // Backspace, bell and DEL are dropped, lines left empty vanish, and no newline follows the last
  // line.
  EXPECT_EQ(ReadableBanner("\x08\n\n\xC9\xBB\x07\n\x7F\xC8\xBC\n"), "\u2554\u2557\n\u255A\u255D");
  EXPECT_EQ(ReadableBanner("\x08\n"), "");
}

TEST(PollTable, RowsLineUpUnderTheHeader) {
  std::vector<PollRow> rows(3);
  rows[0] = {"01SET", "150.0", "ok", 123, 0, 4};
  rows[1] = {"05OST3", "1", "ok", 7, 1, 4};
  rows[2] = {"09TMP", "-", "line failure (result 2)", 1480, 4, 4};
  // Round 4 of 10 gives a title, a header and one line per row, five in all.
  const std::vector<std::string> lines = RenderPollTable(rows, 4, 10);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "round 4 of 10");

  const std::string& header = lines[1];
  // Columns are located from the header: VALUE and MS are right-aligned, so their ends are used,
  // while STATUS and FAILURES are left-aligned, so their starts are.
  const size_t valueEnd = header.find("VALUE") + 5;
  const size_t statusAt = header.find("STATUS");
  const size_t msEnd = header.find("MS") + 2;
  const size_t failuresAt = header.find("FAILURES");
  const struct {
    const char* gate;
    const char* value;
    const char* status;
    const char* ms;
    const char* failures;
  } expected[] = {{"01SET", "150.0", "ok", "123", "0 of 4"},
                  {"05OST3", "1", "ok", "7", "1 of 4"},
                  {"09TMP", "-", "line failure (result 2)", "1480", "4 of 4"}};
  for (size_t i = 0; i < 3; ++i) {
    const std::string& line = lines[2 + i];
    SCOPED_TRACE(line);
    EXPECT_EQ(line.rfind(expected[i].gate, 0), 0u);
    // Values and times end under their headings; statuses and counts start under theirs.
    EXPECT_EQ(
        line.substr(valueEnd - std::strlen(expected[i].value), std::strlen(expected[i].value)),
        expected[i].value);
    EXPECT_EQ(line.substr(statusAt, std::strlen(expected[i].status)), expected[i].status);
    EXPECT_EQ(line.substr(msEnd - std::strlen(expected[i].ms), std::strlen(expected[i].ms)),
              expected[i].ms);
    // FAILURES is the last column, so the rest of the line must be exactly the count, with no
    // trailing blanks.
    EXPECT_EQ(line.substr(failuresAt), expected[i].failures);
  }

  // A total of 0 rounds gives an open-ended title.
  EXPECT_EQ(RenderPollTable(rows, 7, 0)[0], "round 7 (Ctrl-C ends)");
  EXPECT_EQ(PlainPollLine(rows[2], 4),
            "round 4: 09TMP = -, line failure (result 2), 1480 ms, failures 4 of 4");
  // A row with only its gate set shows dashes for value, status and time, and counts 0 of 0.
  EXPECT_EQ(PlainPollLine(PollRow{"01SET"}, 1), "round 1: 01SET = -, -, - ms, failures 0 of 0");
}

// Narrower terminals: the status shortens, then FAILURES and MS go.
TEST(PollTable, FitsTheWidthItIsGiven) {
  std::vector<PollRow> rows(2);
  rows[0] = {"01SET", "150.0", "ok", 123, 0, 4};
  rows[1] = {"16SET", "-", "no answer from node 16 (SET asked once, then TMP 3 times)", 1275, 4, 4};
  const struct {
    size_t width;
    const char* header;
    const char* silent;
  } cases[] = {
      {120,
       "GATE      VALUE  STATUS                                                         MS  "
       "FAILURES",
       "16SET         -  no answer from node 16 (SET asked once, then TMP 3 times)    1275  4 of "
       "4"},
      {59, "GATE      VALUE  STATUS                        MS  FAILURES",
       "16SET         -  no answer from node 16 ~    1275  4 of 4"},
      {44, "GATE      VALUE  STATUS                   MS",
       "16SET         -  no answer from nod~    1275"},
      {32, "GATE      VALUE  STATUS", "16SET         -  no answer from~"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    // Entry 3 is the silent row, after the title, the header and the first row.
    const std::vector<std::string> lines = FitPollTable(rows, 4, 0, c.width);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], c.header);
    EXPECT_EQ(lines[3], c.silent);
    for (const std::string& line : lines) EXPECT_LE(line.size(), c.width) << line;
  }
  // At 28 columns no layout fits, and the table comes back empty.
  EXPECT_TRUE(FitPollTable(rows, 4, 0, 28).empty());
}

TEST(Terminal, NotesWrapAtBlanks) {
  EXPECT_EQ(Wrapped("the port is closed and opened again", 15),
            (std::vector<std::string>{"the port is", "closed and", "opened again"}));
  // A word longer than the width is cut hard into width-sized pieces, while a break at a blank
  // drops the blank itself.
  EXPECT_EQ(Wrapped("abcdefghij", 4), (std::vector<std::string>{"abcd", "efgh", "ij"}));
  EXPECT_EQ(Wrapped("short", 40), std::vector<std::string>{"short"});
}

TEST(ProgressBar, FillsInProportionAndCounts) {
  EXPECT_EQ(ProgressBar(0, 99, 10), "[..........]  0/99");
  // Marks fill in proportion, so 50 of 100 on a width of 10 gives 5.
  EXPECT_EQ(ProgressBar(50, 100, 10), "[#####.....]  50/100");
  EXPECT_EQ(ProgressBar(99, 99, 10), "[##########]  99/99");
  // A count over the total is held at the total in both the bar and the numbers, and 0 of 0 shows
  // as full.
  EXPECT_EQ(ProgressBar(120, 99, 4), "[####]  99/99");
  EXPECT_EQ(ProgressBar(0, 0, 3), "[###]  0/0");
}

}  // namespace
}  // namespace tcudv::host
