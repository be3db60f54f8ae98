// The small parsers behind the options: line parameters, port names.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cli/line_params.h"
#include "ports/port_name.h"

namespace tcudv::host {
namespace {

TEST(LineParams, NamesAndCodesGoBothWays) {
  struct ParityCase {
    const char* text;
    std::optional<uint16_t> code;
  };
  // Short forms and case both vary ("Even", "E", "o"); empty text, the prefix "ev", which is not a
  // listed form, and the numeric text "2" all give no code.
  const ParityCase parities[] = {{"none", 0}, {"N", 0}, {"odd", 1},  {"o", 1},
                                 {"Even", 2}, {"E", 2}, {"mark", 3}, {"space", 4},
                                 {"s", 4},    {"", {}}, {"ev", {}},  {"2", {}}};
  for (const ParityCase& c : parities) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseParity(c.text), c.code);
  }
  // Stop-bit codes 0, 1 and 2 stand for 1, 1.5 and 2 bits; "1.0" is refused, so the text must
  // match one of the listed spellings exactly.
  EXPECT_EQ(ParseStopBits("1"), uint16_t{0});
  EXPECT_EQ(ParseStopBits("1.5"), uint16_t{1});
  EXPECT_EQ(ParseStopBits("2"), uint16_t{2});
  EXPECT_EQ(ParseStopBits("0"), std::nullopt);
  EXPECT_EQ(ParseStopBits("1.0"), std::nullopt);

  // The fields run baud, data bits, stop-bit code, parity code: {9600, 7, 0, 2} reads back as even
  // parity and 1 stop bit.
  EXPECT_EQ(DescribeLine({9600, 7, 0, 2}), "9600 baud, 7 data bits, even parity, 1 stop bit");
  EXPECT_EQ(DescribeLine({19200, 8, 2, 0}), "19200 baud, 8 data bits, no parity, 2 stop bits");
  EXPECT_EQ(DescribeLine({300, 5, 1, 4}), "300 baud, 5 data bits, space parity, 1.5 stop bits");
  // Codes outside the known ranges are printed as "code N" rather than refused.
  EXPECT_EQ(DescribeLine({9600, 7, 9, 8}),
            "9600 baud, 7 data bits, code 8 parity, code 9 stop bits");
}

TEST(PortName, NamesOfMoreThanElevenCharactersDoNotFitTheRecord) {
  EXPECT_EQ(PortNameProblem("NUL"), "");
  EXPECT_EQ(PortNameProblem("COM3"), "");
  EXPECT_EQ(PortNameProblem("/dev/ttyS10"), "");  // 11 characters
  EXPECT_EQ(PortNameProblem(""), "the port name is empty");
  EXPECT_EQ(PortNameProblem("\\\\.\\COM10000"),
            "the port name '\\\\.\\COM10000' has 12 characters, but the driver takes at most 11");
}

}  // namespace
}  // namespace tcudv::host
