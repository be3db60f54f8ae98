// Where a command's outcomes go: text lines for a person, or csv or json
// records for a program, as --format and --timestamp ask.
#ifndef TCUDV_HOST_OUTPUT_SINK_H
#define TCUDV_HOST_OUTPUT_SINK_H

#include <string>

#include "cli/options.h"
#include "output/output_record.h"

namespace tcudv::host {

class OutputSink {
 public:
  // A csv header goes out at once.
  OutputSink(const Options& options, RecordKind kind);

  // The record as csv or json, or textLine (after the time, with --timestamp).
  void Emit(const OutputRecord& record, const std::string& textLine);
  // A refusal before anything goes on the line: the record as csv or json, or
  // textLine as an error on stderr ("tcudv: ...").
  void Refuse(const OutputRecord& record, const std::string& textLine);
  // A line for the person: on stdout with text, on stderr beside records.
  void Note(const std::string& text);
  // An error for the person, on stderr: "tcudv: text".
  void Fault(const std::string& text);
  bool IsText() const { return format_ == OutputFormat::kText; }

 private:
  OutputFormat format_;
  bool timestamp_;
  RecordKind kind_;
};

}  // namespace tcudv::host

#endif
