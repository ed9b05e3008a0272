/*
 * Tests SERVICE_LOG by capturing standard output and standard error with googletest's capture
 * helpers and parsing what was written. IsRecord checks one record against the layout given in
 * service_log.h, and Records cuts captured text into records two lines at a time, as the ctime
 * text ends with its own line end. The concurrency test has several threads log at once and checks
 * that every record is whole and each thread's records keep their order.
 */
#include "client/synthesis_service/service_log.h"

#include <cctype>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace speech_client_synthesis_service {
namespace {

// True when `text` is exactly one record: a ctime line ("Wed Jun 30
// 21:49:08 1993"), then " <letter>: <this file>:<line>: <message>".
bool IsRecord(const std::string& text, char letter,
              const std::string& message) {
  // ctime text is 24 characters and a line end, so index 24 must be '\n'; 26 leaves at least one
  // character after it.
  if (text.size() < 26 || text[24] != '\n') return false;
  const std::string date = text.substr(0, 24);
  // 3, 7, 10 and 19 are the spaces after weekday, month, day and time, 13 and 16 the time's
  // colons, and 23 the year's last digit.
  for (int i : {3, 7, 10, 19}) {
    if (date[i] != ' ') return false;
  }
  if (date[13] != ':' || date[16] != ':' || !isdigit(date[23])) return false;
  // Matches only when this file's path lies under one of the source roots, so SourcePath gives it
  // the "speech/" form.
  const std::string prefix = std::string(" ") + letter +
                             ": speech/client/synthesis_service/"
                             "service_log_test.cc:";
  const std::string rest = text.substr(25);
  if (rest.compare(0, prefix.size(), prefix) != 0) return false;
  size_t pos = prefix.size();
  // At least one digit of line number, then exactly ": ", the message and a line end, with nothing
  // after.
  if (pos >= rest.size() || !isdigit(rest[pos])) return false;
  while (pos < rest.size() && isdigit(rest[pos])) ++pos;
  return rest.substr(pos) == ": " + message + "\n";
}

// Splits captured output into two-line records.
std::vector<std::string> Records(const std::string& text) {
  std::vector<std::string> records;
  size_t start = 0;
  while (start < text.size()) {
    size_t first = text.find('\n', start);
    size_t second =
        first == std::string::npos ? first : text.find('\n', first + 1);
    // With no second line end the rest of the text becomes a final record, so a cut-off record
    // still appears and fails IsRecord.
    if (second == std::string::npos) second = text.size() - 1;
    records.push_back(text.substr(start, second + 1 - start));
    start = second + 1;
  }
  return records;
}

TEST(ServiceLogTest, InformationGoesToStandardOutput) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  SERVICE_LOG(INFO) << "Joined";
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(IsRecord(out, 'I', "Joined")) << out;
  EXPECT_EQ(err, "");
}

TEST(ServiceLogTest, WarningsAndErrorsGoToStandardError) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  SERVICE_LOG(WARNING) << "careful";
  SERVICE_LOG(ERROR) << "Unsupported num_channels " << 2;
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "");
  std::vector<std::string> records = Records(err);
  // Two records, in the order they were logged, each written when its statement ended.
  ASSERT_EQ(records.size(), 2u) << err;
  EXPECT_TRUE(IsRecord(records[0], 'W', "careful")) << err;
  EXPECT_TRUE(IsRecord(records[1], 'E', "Unsupported num_channels 2")) << err;
}

TEST(ServiceLogTest, PathOutsideTheTreeIsKept) {
  EXPECT_EQ(ServiceLogMessage::SourcePath("/elsewhere/x.cc"),
            "/elsewhere/x.cc");
}

TEST(ServiceLogTest, ConcurrentRecordsStayWhole) {
  const int kThreads = 4, kRecords = 200;
  testing::internal::CaptureStderr();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kRecords; ++i) {
        // Each record is built in its own stream and written in one write under the log mutex.
        SERVICE_LOG(ERROR) << "thread " << t << " record " << i << " end";
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::string err = testing::internal::GetCapturedStderr();
  std::vector<std::string> records = Records(err);
  ASSERT_EQ(records.size(), static_cast<size_t>(kThreads * kRecords));
  std::vector<int> next(kThreads, 0);
  for (const std::string& record : records) {
    size_t at = record.find("thread ");
    // The thread number is read as one digit after "thread ", which holds while kThreads is below
    // 10.
    int t = at == std::string::npos ? -1 : record[at + 7] - '0';
    ASSERT_TRUE(t >= 0 && t < kThreads) << record;
    // next[t] expects each thread's records in the order that thread wrote them; records of
    // different threads may interleave as wholes.
    std::string message = "thread " + std::to_string(t) + " record " +
                          std::to_string(next[t]++) + " end";
    ASSERT_TRUE(IsRecord(record, 'E', message)) << record;
  }
}

}  // namespace
}  // namespace speech_client_synthesis_service
