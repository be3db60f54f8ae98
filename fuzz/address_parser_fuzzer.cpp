// Gate address texts and host gate kinds through SingleAddressParser (operation 3).
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/parameter_table.h"
#include "base/workspace.h"
#include "driver_start.h"
#include "fuzz_input.h"
#include "fuzz_target.h"
#include "ldi.h"
#include "support/fail.h"
#include "support/fixed_log.h"

namespace tcudv::fuzz {
namespace {

// Static storage shared by every input; FillResolutions rewrites only its resolution table, so
// other fields carry over from one input to the next.
Workspace workspace;

// choice 0 gives each parameter's table default, 1 all zeros, and 2 a mixed pattern: node 2 with
// parameter 3 gets (2 + 3) % 4 = 1.
void FillResolutions(uint8_t choice) {
  for (unsigned node = 0; node < kNodeRows; ++node) {
    for (unsigned param = 0; param < kParameterCount; ++param) {
      const uint8_t byDefault = kParameters[param].defaultResolution;
      const uint8_t mixed = static_cast<uint8_t>((node + param) % 4);
      workspace.resolution[node][param] = choice == 0 ? byDefault : choice == 1 ? 0 : mixed;
    }
  }
}

// The type the address's parameter and node must get.
uint32_t ExpectedType(uint32_t node, uint32_t param) {
  // These fixed types are checked first, before PF_RESOLUTION and before the workspace's
  // resolution are consulted.
  if (param == kParamOst || param == kParamCtr || param == kParamSem) return LDI_TYPE_WORD;
  if (param == kParamA1r || param == kParamA2r) return LDI_TYPE_BIT;
  if (kParameters[param].flags.Has(PF_RESOLUTION)) return LDI_TYPE_FLOAT;
  return workspace.resolution[node][param] == 0 ? LDI_TYPE_WORD : LDI_TYPE_FLOAT;
}

bool KindFits(int32_t kind, uint32_t type, int32_t bit) {
  // A bit number asks for a digital kind, even when the gate's type is a word.
  if (type == LDI_TYPE_BIT || bit != -1) return kind == LDI_KIND_DIGITAL;
  if (type == LDI_TYPE_WORD) return kind == LDI_KIND_ANALOG16 || kind == LDI_KIND_ANALOG16_ALT;
  return kind == LDI_KIND_FLOAT;
}

void CheckAccepted(const LdiGateAddress& gate, const char* text) {
  const size_t length = std::strlen(text);
  if (gate.node < 1 || gate.node > 99) test::Fail("accepted node outside 1 to 99");
  if (gate.param >= kParameterCount) test::Fail("accepted parameter index out of range");
  // Only OST addresses carry a trailing bit digit: "05OST3" has 6 characters, and any other
  // address has 5.
  if (length != (gate.param == kParamOst ? 6u : 5u))
    test::Fail("accepted address of the wrong length");
  for (size_t i = 0; i < 3; ++i) {
    // Characters 2 to 4 of the address, upper-cased, must equal the parameter's mnemonic, so
    // lower-case input is accepted.
    if (std::toupper(static_cast<unsigned char>(text[2 + i])) !=
        kParameters[gate.param].mnemonic[i]) {
      test::Fail("accepted mnemonic is not the parameter's");
    }
  }
  if (gate.type != ExpectedType(gate.node, gate.param)) test::Fail("accepted with the wrong type");
  const uint32_t width = gate.type == LDI_TYPE_FLOAT ? 32 : gate.type == LDI_TYPE_WORD ? 16 : 1;
  if (gate.width != width) test::Fail("width does not match the type");
  // For "05OST3", text[5] is '3', so the bit must be 3; every other parameter must have -1.
  const int32_t bit = gate.param == kParamOst ? text[5] - '0' : -1;
  if (gate.bit != bit) test::Fail("bit number is not the address's");
  if (!KindFits(gate.kind, gate.type, gate.bit))
    test::Fail("accepted for a kind that does not fit");
}

}  // namespace

void FuzzOne(FuzzInput& in) {
  const uint8_t kindByte = in.Byte();
  // Bytes below 200 give kinds -1 to 8 (57 gives 7 - 1 = 6); the rest take any 32-bit kind from
  // the input.
  const int32_t kind = kindByte < 200 ? kindByte % 10 - 1 : static_cast<int32_t>(in.U32());
  FillResolutions(in.Byte() % 3);
  const std::string rest = in.Rest();

  // The host's text in a buffer of its exact size, so that reading past it shows.
  const size_t length = std::strlen(rest.c_str());
  std::unique_ptr<char[]> text(new char[length + 1]);
  std::memcpy(text.get(), rest.c_str(), length + 1);

  LdiGateAddress gate{};
  gate.address = text.get();
  gate.kind = kind;
  // Clears the fixed-log count so that lines counts only this call's lines.
  test::TakeFixedLogCount();
  const int32_t result = Call(workspace, LDI_OP_SINGLE_ADDRESS_PARSER, &gate);
  const size_t lines = test::TakeFixedLogCount();

  // The parser must not write into the host's text, not even past its terminator's place.
  if (std::strlen(text.get()) != length || std::memcmp(text.get(), rest.c_str(), length) != 0) {
    test::Fail("the host's address text was changed");
  }
  if (gate.address != text.get() || gate.kind != kind) test::Fail("an input field was changed");
  if (result == LDI_OK) {
    if (lines != 0) test::Fail("an accepted address logged");
    CheckAccepted(gate, text.get());
  } else if (result == LDI_REFUSED) {
    // Each refusal logs one line and no more, and an accepted address logs none.
    if (lines != 1) test::Fail("a refusal did not log exactly one line");
  } else {
    test::Fail("result neither 0 nor 1");
  }
}

}  // namespace tcudv::fuzz
