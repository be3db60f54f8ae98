// The records of --format csv and json, the poll summary and the scan's time left.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "output/output_record.h"
#include "output/poll_table.h"
#include "output/progress_bar.h"
#include "output/utf8_text.h"

namespace tcudv::host {
namespace {

// A successful read record. Tests copy it and change only what their case is about. Reason, round,
// sent and readBack keep their defaults, which CsvLine prints as empty fields and JsonLine prints
// as null.
OutputRecord Sample() {
  OutputRecord record;
  record.time = "2026-03-01T12:00:00.250Z";
  record.gate = "01SET";
  record.value = "150.0";
  record.status = "ok";
  record.milliseconds = 17;
  return record;
}

TEST(OutputRecords, TimeIsIso8601InUtcWithMilliseconds) {
  using namespace std::chrono;
  // The first case checks that 9 ms prints as three digits, ".009". The second checks the last
  // millisecond of a year, so nothing may carry into the next day.
  const sys_days day = year{2026} / March / 1;
  EXPECT_EQ(IsoTime(day + hours{13} + minutes{4} + seconds{5} + milliseconds{9}),
            "2026-03-01T13:04:05.009Z");
  EXPECT_EQ(IsoTime(sys_days{year{1999} / December / 31} + hours{23} + minutes{59} + seconds{59} +
                    milliseconds{999}),
            "1999-12-31T23:59:59.999Z");
}

TEST(OutputRecords, CsvHasAHeaderAndQuotesWhatNeedsIt) {
  // Each kind has its own column order, and CsvLine must write its fields in that same order for
  // the kind it is given.
  EXPECT_EQ(CsvHeader(RecordKind::kRead), "time,gate,value,status,reason,milliseconds");
  EXPECT_EQ(CsvHeader(RecordKind::kWrite),
            "time,gate,value,sent,read_back,status,reason,milliseconds");
  EXPECT_EQ(CsvHeader(RecordKind::kPoll), "time,round,gate,value,status,reason,milliseconds");
  EXPECT_EQ(CsvLine(RecordKind::kRead, Sample()), "2026-03-01T12:00:00.250Z,01SET,150.0,ok,,17");

  OutputRecord failed = Sample();
  // With no value the value column stays empty. The reason holds a comma and quotes, so the whole
  // field is quoted and each inner quote is doubled.
  failed.value.reset();
  failed.status = "line-failure";
  failed.reason = "no answer from node 01 (3 tries, \"and\" the node test)";
  // The round is printed only for poll records, as the second column.
  failed.round = 3;
  EXPECT_EQ(CsvLine(RecordKind::kPoll, failed),
            "2026-03-01T12:00:00.250Z,3,01SET,,line-failure,"
            "\"no answer from node 01 (3 tries, \"\"and\"\" the node test)\",17");

  OutputRecord rounded = Sample();
  // Value 150.4 and sent 150 are both printed as given, even though they differ. The read_back
  // column stays empty because it was never set.
  rounded.value = "150.4";
  rounded.sent = "150";
  rounded.status = "sent";
  EXPECT_EQ(CsvLine(RecordKind::kWrite, rounded),
            "2026-03-01T12:00:00.250Z,01SET,150.4,150,,sent,,17");
}

TEST(OutputRecords, JsonIsOneObjectPerLineWithNumbersAsNumbers) {
  // The value text "150.0" goes out as a bare JSON number and keeps its digits. The unset reason
  // becomes null.
  EXPECT_EQ(JsonLine(RecordKind::kRead, Sample()),
            "{\"time\":\"2026-03-01T12:00:00.250Z\",\"gate\":\"01SET\",\"value\":150.0,"
            "\"status\":\"ok\",\"reason\":null,\"milliseconds\":17}");

  OutputRecord written = Sample();
  written.gate = "01\"S\\T\n";
  written.value = "-5";
  written.sent = "-5";
  written.readBack = "nan";  // no number JSON can carry
  written.status = "differs";
  written.reason = "read back nan";
  // Value and sent "-5" go out as bare numbers. Read-back "nan" becomes null.
  EXPECT_EQ(JsonLine(RecordKind::kWrite, written),
            "{\"time\":\"2026-03-01T12:00:00.250Z\",\"gate\":\"01\\\"S\\\\T\\u000a\",\"value\":-5,"
            "\"sent\":-5,\"read_back\":null,\"status\":\"differs\",\"reason\":\"read back nan\","
            "\"milliseconds\":17}");
}

// A reason may hold a character cut in two (a driver line cut at its
// length) or bytes that are no UTF-8 at all: the line stays valid JSON.
TEST(OutputRecords, JsonCarriesValidUtf8Only) {
  OutputRecord refused = Sample();
  refused.value = std::nullopt;
  refused.gate = "01SE\xC3\xA4";                        // 01SEä, whole
  refused.reason = "'01SE\xC3' \xFF\x80 \xE2\x82\xAC";  // cut, stray, and a whole €
  // The whole two-byte character in the gate passes unchanged. In the reason, the cut lead byte
  // and each of the two stray bytes are each replaced by the same three bytes that ValidUtf8
  // substitutes. The whole three-byte character is kept.
  EXPECT_EQ(JsonLine(RecordKind::kRead, refused),
            "{\"time\":\"2026-03-01T12:00:00.250Z\",\"gate\":\"01SE\xC3\xA4\",\"value\":null,"
            "\"status\":\"ok\",\"reason\":\"'01SE\xEF\xBF\xBD' \xEF\xBF\xBD\xEF\xBF\xBD "
            "\xE2\x82\xAC\",\"milliseconds\":17}");
}

TEST(Utf8Text, CharactersAreWholeOrReplaced) {
  // Each case holds some leading bytes and the size that Utf8CharacterSize must report for the
  // first character. The zero cases are byte sequences that do not form one whole valid character.
  const struct {
    const char* text;
    size_t size;  // of the first character; 0 for none
  } cases[] = {
      {"A", 1},
      {"\xC3\xA4", 2},
      {"\xE2\x82\xAC", 3},
      {"\xF0\x9F\x98\x80", 4},
      {"\xC3", 0},
      {"\x80", 0},
      {"\xC0\xAF", 0},
      {"\xE0\x80\xAF", 0},
      {"\xED\xA0\x80", 0},
      {"\xF4\x90\x80\x80", 0},
      {"\xE2\x82", 0},
      {"\xFF", 0},
  };
  for (const auto& c : cases) {
    // PrintToString shows the raw bytes escaped, so a failing case can be read in the output.
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(Utf8CharacterSize(c.text), c.size);
  }
  // FirstCharacters counts characters, not bytes. The two-byte character counts once, so 3
  // characters take 4 bytes.
  EXPECT_EQ(FirstCharacters("S\xC3\xA4X1", 3), "S\xC3\xA4X");
  // A text shorter than the count asked for comes back whole, with its cut byte left unreplaced.
  EXPECT_EQ(FirstCharacters("S\xC3", 3), "S\xC3");
  // A byte that starts no character still counts as one, so 2 characters keep "\xFF-".
  EXPECT_EQ(FirstCharacters("\xFF-AB", 2), "\xFF-");
  EXPECT_EQ(ValidUtf8("a\xC3\xA4\xC3"), "a\xC3\xA4\xEF\xBF\xBD");
}

TEST(PollSummary, ReadsFailuresAndTimesPerGate) {
  std::vector<PollRow> rows(3);
  rows[0].gate = "01SET";
  // Three successful reads give min 14, max 21 and avg 51/3 = 17.
  for (int64_t ms : {16, 21, 14}) rows[0].Count(ms, false);
  rows[1].gate = "05TMP";
  rows[1].Count(400, true);
  // The row ends up with 2 reads and 2 failed. The min/avg/max come only from the one timed 400 ms
  // read, so the read counted by CountNotMade carries no time.
  rows[1].CountNotMade();
  rows[2].gate = "07SET";
  // A row with no reads prints neither a percentage nor times.
  EXPECT_EQ(PollSummary(rows, 3),
            (std::vector<std::string>{"--- 3 rounds ---",
                                      "01SET: 3 reads, 0 failed (0%), min/avg/max 14/17/21 ms",
                                      "05TMP: 2 reads, 2 failed (100%), min/avg/max 400/400/400 ms",
                                      "07SET: 0 reads, 0 failed"}));
}

TEST(ProgressBar, TimeLeftFollowsTheTimeSoFar) {
  // With elapsed ms, steps done and steps in all, the time left is elapsed/done times the steps
  // remaining. For 1000 ms over 2 of 12, that is 500 ms times 10 = 5 s. For 10000 over 1 of 11, it
  // is 100 s, shown as 1 min 40 s. With none done or all done, the result is empty.
  EXPECT_EQ(TimeLeft(0, 0, 99), "");
  EXPECT_EQ(TimeLeft(1000, 2, 12), "  about 5 s left");
  EXPECT_EQ(TimeLeft(500, 1, 99), "  about 49 s left");
  EXPECT_EQ(TimeLeft(10000, 1, 11), "  about 1 min 40 s left");
  EXPECT_EQ(TimeLeft(9000, 99, 99), "");
}

}  // namespace
}  // namespace tcudv::host
