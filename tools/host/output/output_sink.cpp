/*
 * Prints each outcome on stdout in the format the options chose. The csv header is printed once by
 * the constructor, so it comes before every record. Refuse and Note choose stdout or stderr by
 * format, so that with csv or json, stdout holds only records. Every write is flushed at once.
 */
#include "output/output_sink.h"

#include <cstdio>

namespace tcudv::host {

OutputSink::OutputSink(const Options& options, RecordKind kind)
    : format_(options.format), timestamp_(options.timestamp), kind_(kind) {
  if (format_ == OutputFormat::kCsv) std::printf("%s\n", CsvHeader(kind_).c_str());
}

void OutputSink::Emit(const OutputRecord& record, const std::string& textLine) {
  switch (format_) {
    case OutputFormat::kCsv:
      std::printf("%s\n", CsvLine(kind_, record).c_str());
      break;
    case OutputFormat::kJson:
      std::printf("%s\n", JsonLine(kind_, record).c_str());
      break;
    case OutputFormat::kText:
      // With --timestamp the record's time and a blank come before the text line; the temporary
      // string lives to the end of the statement, so its c_str stays valid for printf.
      std::printf("%s%s\n", timestamp_ ? (record.time + " ").c_str() : "", textLine.c_str());
      break;
  }
  // A program reading a pipe gets each outcome as it happens.
  std::fflush(stdout);
}

void OutputSink::Refuse(const OutputRecord& record, const std::string& textLine) {
  if (IsText()) {
    Fault(textLine);
  } else {
    Emit(record, textLine);
  }
}

void OutputSink::Fault(const std::string& text) {
  std::fprintf(stderr, "tcudv: %s\n", text.c_str());
  std::fflush(stderr);
}

void OutputSink::Note(const std::string& text) {
  // Beside csv or json, notes go to stderr so they never mix with records on stdout.
  std::FILE* stream = IsText() ? stdout : stderr;
  std::fprintf(stream, "%s\n", text.c_str());
  std::fflush(stream);
}

}  // namespace tcudv::host
