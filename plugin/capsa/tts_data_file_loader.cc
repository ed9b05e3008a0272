/*
 * Loads registered voice data files into memory, using the platform's asynchronous file system and
 * URL loader, with every step continued in a completion callback bound to this loader. The add
 * calls append records. Start opens the persistent file system, and StartPass then launches every
 * record not yet in a pass, all at once. Each record follows its own chain of cache read,
 * download, cache write or delete, and that chain ends in FileDone or in Fail, which exits the
 * process. FileDone counts finished records and then either starts a further pass over records
 * added meanwhile, or marks loading finished and tells the listener. The accessors see only
 * records before pass_begin_, which moves on only when a whole pass completes.
 */
#include "plugin/capsa/tts_data_file_loader.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "plugin/cm/result_codes.h"
#include "portable/compat/md5.h"

namespace {

// Bytes asked for by each cache read and each body read; also the size of each record's read
// buffer.
constexpr int32_t kReadPiece = 65536;
// Largest single cache write: a 200000-byte file goes out as one write request.
constexpr int32_t kWritePiece = 1048576;
// The contents are fed to MD5 in pieces of this size.
constexpr int32_t kDigestPiece = 1048576;
// Size passed with the file system's Open request.
constexpr int64_t kExpectedFileSystemSize = 100000000;
// Longest dump of a failing file's start that CheckFile prints.
constexpr size_t kDumpBytes = 1000;

// Diagnostics go to standard output, one flushed line at a time.
void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
  std::fflush(stdout);
}

// Accepts 0 through kMaxFileSize inclusive, so a zero-length file is allowed and the up-front
// reserve of the contents stays bounded.
bool SizeInRange(const std::string& name, int32_t size) {
  if (size >= 0 && size <= TtsDataFileLoader::kMaxFileSize) return true;
  Print("Refusing data file %s: size %d out of range\n", name.c_str(), size);
  return false;
}

// The rule is cm::IsConfinedPath's. Only names used as file system paths, those of data files and
// removals, are checked.
bool NameInFileSystem(const std::string& name) {
  if (cm::IsConfinedPath(name)) return true;
  Print("Refusing data file name outside the file system: %s\n", name.c_str());
  return false;
}

}  // namespace

// One registered request. Its platform objects and buffers live here rather than on the stack
// because the completion callbacks that use them run after the starting call has returned.
struct TtsDataFileLoader::Record {
  Record(Kind k, const std::string& u, const std::string& n,
         const std::string& m, int32_t s)
      : kind(k), url(u), name(n), md5(m), size(s) {}

  Kind kind;
  std::string url;
  std::string name;
  std::string md5;
  int32_t size = 0;
  // Bytes read from, or written to, the cache file so far in the current step; error messages
  // print it too.
  int32_t position = 0;
  // The loaded bytes that the accessors hand out; cleared before each cache read or download.
  std::string contents;
  cm::FileRef file_ref;
  cm::FileIO file_io;
  cm::URLRequestInfo request;
  cm::URLLoader loader;
  std::vector<char> read_buffer;
  // Filled by Query; CheckFile is not involved, its size is compared with the declared size.
  cm::FileInfo file_info;
};

// The callback factory is bound to this loader, and every asynchronous step takes its callback
// from it.
TtsDataFileLoader::TtsDataFileLoader(cm::InstanceHandle instance,
                                     TtsDataFileListener* listener)
    : instance_(instance),
      listener_(listener),
      callbacks_(new cm::CompletionCallbackFactory<TtsDataFileLoader>(this)) {}

TtsDataFileLoader::~TtsDataFileLoader() = default;

// Setting started_ keeps Start from ever reaching callbacks_, which is null from here on.
void TtsDataFileLoader::Abandon() {
  callbacks_.reset();
  started_ = true;  // and no pass starts any more
}

// Records added while a pass runs are still accepted; only finished_, which is set when the last
// pass completes, refuses them.
bool TtsDataFileLoader::Accepting(const std::string& name) const {
  if (!finished_) return true;
  // The engine reads the registered files unlocked and finds a name's
  // first entry only, so the loaded set cannot change under it.
  Print("Refusing data file %s: loading has finished\n", name.c_str());
  return false;
}

// The checks run in this order, so a finished loader reports that it has finished before any name
// or size problem.
bool TtsDataFileLoader::AddDataFile(const std::string& url,
                                    const std::string& name,
                                    const std::string& md5, int32_t size) {
  if (!Accepting(name) || !NameInFileSystem(name) || !SizeInRange(name, size)) {
    return false;
  }
  records_.push_back(std::unique_ptr<Record>(
      new Record(kDataFile, url, name, md5, size)));
  // Sized here so that the first read already has kReadPiece bytes to fill.
  records_.back()->read_buffer.resize(kReadPiece);
  return true;
}

// A memory file's name is never used as a file system path, so it is not checked.
bool TtsDataFileLoader::AddMemoryFile(const std::string& url,
                                      const std::string& name,
                                      const std::string& md5, int32_t size) {
  if (!Accepting(name) || !SizeInRange(name, size)) return false;
  records_.push_back(std::unique_ptr<Record>(
      new Record(kMemoryFile, url, name, md5, size)));
  records_.back()->read_buffer.resize(kReadPiece);
  return true;
}

// A removal has no URL, digest or size, so it adds 0 to its pass's byte total.
bool TtsDataFileLoader::RemoveDataFile(const std::string& name) {
  if (!Accepting(name) || !NameInFileSystem(name)) return false;
  records_.push_back(
      std::unique_ptr<Record>(new Record(kRemoveFile, "", name, "", 0)));
  return true;
}

// Scans only loaded records and skips removals, so the index runs over files alone. Example:
// records [data A, removal B, memory C] give file 0 = A and file 1 = C, while index 2 prints the
// error and returns null.
TtsDataFileLoader::Record* TtsDataFileLoader::FileRecord(int i) const {
  int file = 0;
  for (int r = 0; r < pass_begin_; ++r) {
    if (records_[r]->kind == kRemoveFile) continue;
    if (file++ == i) return records_[r].get();
  }
  Print("Trying to access invalid file index %d\n", i);
  return nullptr;
}

int TtsDataFileLoader::FileCount() const {
  return static_cast<int>(std::count_if(
      records_.begin(), records_.begin() + pass_begin_,
      [](const auto& record) { return record->kind != kRemoveFile; }));
}

int32_t TtsDataFileLoader::FileSize(int i) const {
  const Record* record = FileRecord(i);
  return record == nullptr ? 0 : record->size;
}

const std::string* TtsDataFileLoader::FileData(int i) const {
  const Record* record = FileRecord(i);
  return record == nullptr ? nullptr : &record->contents;
}

std::string TtsDataFileLoader::FileName(int i) const {
  const Record* record = FileRecord(i);
  return record == nullptr ? "" : record->name;
}

// Tells the listener first, then flushes so that every printed reason is out before the process
// exits with status 1.
void TtsDataFileLoader::Fail() {
  listener_->OnLoadFailed();
  std::fflush(stdout);
  std::exit(1);
}

// The file system must answer asynchronously: any immediate result, success included, is treated
// as failure.
void TtsDataFileLoader::Start() {
  if (started_) return;
  started_ = true;
  file_system_ = cm::FileSystem(instance_, cm::FileSystem::kTypeLocalPersistent);
  if (file_system_.Open(kExpectedFileSystemSize,
                        callbacks_->NewCallback(
                            &TtsDataFileLoader::OnFileSystemOpened)) !=
      cm::kOkCompletionPending) {
    Print("ERROR: Could not open local persistent file system.\n");
    Fail();
  }
}

// Fail does not return, so the pass starts only on success.
void TtsDataFileLoader::OnFileSystemOpened(int32_t result) {
  if (result != cm::kOk) {
    Print("ERROR: Opening local persistent file system failed.\n");
    Fail();
  }
  StartPass();
}

// The counters are reset for each pass, so every pass reports its own progress from 0 up to 100.
// The byte total includes cached files and the 0 of each removal.
void TtsDataFileLoader::StartPass() {
  pass_end_ = static_cast<int>(records_.size());
  files_done_ = 0;
  bytes_done_ = 0;
  last_percent_ = 0;
  total_bytes_ = 0;
  for (int i = pass_begin_; i < pass_end_; ++i) {
    total_bytes_ += records_[i]->size;
  }
  // Only the first pass can be empty, because FileDone starts a later pass only when records are
  // waiting.
  if (pass_begin_ == pass_end_) {
    // Nothing to load: the pass is complete.
    finished_ = true;
    listener_->OnFilesLoaded();
    return;
  }
  // All records start together and their callbacks interleave; each record's chain ends in one
  // FileDone call or in Fail.
  for (int i = pass_begin_; i < pass_end_; ++i) {
    Record& record = *records_[i];
    switch (record.kind) {
      case kMemoryFile:
        FetchFromUrl(i);
        break;
      case kRemoveFile:
        record.file_ref = cm::FileRef(file_system_, record.name);
        record.file_ref.Delete(
            callbacks_->NewCallback(&TtsDataFileLoader::OnFileDeleted, i));
        break;
      case kDataFile:
        record.file_ref = cm::FileRef(file_system_, record.name);
        record.file_io = cm::FileIO(instance_);
        record.file_io.Open(
            record.file_ref, cm::FileIO::kRead,
            callbacks_->NewCallback(&TtsDataFileLoader::OnCacheFileOpened, i));
        break;
    }
  }
}

// A failed deletion, such as of a file that was never there, still completes the record.
void TtsDataFileLoader::OnFileDeleted(int32_t result, int i) {
  if (result != cm::kOk) Print("Unable to delete %s\n", records_[i]->name.c_str());
  FileDone(i);
}

// Any failure to open, for example because there is no cached copy yet, falls back to downloading.
void TtsDataFileLoader::OnCacheFileOpened(int32_t result, int i) {
  if (result != cm::kOk) {
    FetchFromUrl(i);
    return;
  }
  Record& record = *records_[i];
  record.file_io.Query(
      &record.file_info,
      callbacks_->NewCallback(&TtsDataFileLoader::OnCacheFileQueried, i));
}

// A cached copy of the wrong size, or one that cannot be queried, is deleted before the download,
// so its bytes are never read.
void TtsDataFileLoader::OnCacheFileQueried(int32_t result, int i) {
  Record& record = *records_[i];
  if (result == cm::kOk && record.file_info.size == record.size) {
    ReadCacheFile(i);
    return;
  }
  record.file_ref.Delete(
      callbacks_->NewCallback(&TtsDataFileLoader::OnStaleCacheDeleted, i));
}

// The delete's result is ignored: a copy that survives is truncated when the downloaded bytes are
// written back.
void TtsDataFileLoader::OnStaleCacheDeleted(int32_t /*result*/, int i) {
  FetchFromUrl(i);
}

// Reserving the declared size up front lets the reads append without reallocating.
void TtsDataFileLoader::ReadCacheFile(int i) {
  Record& record = *records_[i];
  record.position = 0;
  record.contents.clear();
  record.contents.reserve(record.size);
  if (record.size == 0) {
    // Nothing to read; a read of 0 bytes would look like a failure.
    FinishCacheRead(i);
    return;
  }
  record.file_io.Read(
      0, record.read_buffer.data(), std::min(record.size, kReadPiece),
      callbacks_->NewCallback(&TtsDataFileLoader::OnCacheFileRead, i));
}

// A result of 0 means the file ended before its declared size; a short positive result just moves
// the next read on. Example: 200000 bytes arrive as 65536, 65536, 65536 and 3392 when every read
// is full.
void TtsDataFileLoader::OnCacheFileRead(int32_t result, int i) {
  Record& record = *records_[i];
  if (result <= 0) {
    Print("Error reading from file %d after reading %d bytes\n", i,
          record.position);
    Fail();
  }
  record.contents.append(record.read_buffer.data(), result);
  record.position += result;
  if (record.position >= record.size) {
    FinishCacheRead(i);
    return;
  }
  if (record.file_io.Read(
          record.position, record.read_buffer.data(),
          std::min(record.size - record.position, kReadPiece),
          callbacks_->NewCallback(&TtsDataFileLoader::OnCacheFileRead, i)) !=
      cm::kOkCompletionPending) {
    Print("Error trying to schedule file read for file %d.\n", i);
    Fail();
  }
}

// Bytes count toward progress only for a copy that passes its check, and no progress is reported
// from here, so a pass served wholly from the cache reports none.
void TtsDataFileLoader::FinishCacheRead(int i) {
  Record& record = *records_[i];
  if (!CheckFile(i)) {
    // A corrupt cached copy would fail every later start: replace it.
    Print("Deleting the cached copy of %s and downloading it again.\n",
          record.name.c_str());
    // Replaces the read handle with an empty one before the file is deleted; a new handle is made
    // later for the write.
    record.file_io = cm::FileIO();
    record.file_ref.Delete(
        callbacks_->NewCallback(&TtsDataFileLoader::OnStaleCacheDeleted, i));
    return;
  }
  bytes_done_ += record.size;
  FileDone(i);
}

// The request and loader are kept in the record for the asynchronous open and body reads.
// Recording of download progress and cross-origin requests are both switched on.
void TtsDataFileLoader::FetchFromUrl(int i) {
  Record& record = *records_[i];
  record.request = cm::URLRequestInfo(instance_);
  record.request.SetProperty(cm::URLRequestInfo::kPropertyUrl, cm::Var(record.url));
  record.request.SetProperty(cm::URLRequestInfo::kPropertyMethod, cm::Var("GET"));
  record.request.SetProperty(cm::URLRequestInfo::kPropertyRecordDownloadProgress,
                             cm::Var(1));
  record.request.SetProperty(
      cm::URLRequestInfo::kPropertyAllowCrossOriginRequests, cm::Var(1));
  record.loader = cm::URLLoader(instance_);
  record.loader.Open(record.request,
                     callbacks_->NewCallback(&TtsDataFileLoader::OnUrlOpened, i));
}

// Only status 200 counts as success. Any other status, 404 and 500 alike, is fatal, as is a failed
// open.
void TtsDataFileLoader::OnUrlOpened(int32_t result, int i) {
  Record& record = *records_[i];
  if (result != cm::kOk) {
    Print("Could not fetch from url %s\n", record.url.c_str());
    Fail();
  }
  const int32_t status = record.loader.GetResponseInfo().status_code();
  if (status != 200) {
    Print("Could not fetch from url %s: HTTP status %d\n", record.url.c_str(),
          status);
    Fail();
  }
  record.contents.clear();
  record.contents.reserve(record.size);
  // Gives the body reads a buffer of kReadPiece bytes, whatever the record's buffer held before.
  record.read_buffer.resize(kReadPiece);
  ReadBody(i);
}

// Reads that complete at once are handled in this loop. A pending read returns, and OnBodyRead
// re-enters the loop when that read completes.
void TtsDataFileLoader::ReadBody(int i) {
  Record& record = *records_[i];
  while (true) {
    // One byte past the declared size is enough to fail the size check; a
    // body that goes on is not read further.
    const int64_t room =
        static_cast<int64_t>(record.size) + 1 - record.contents.size();
    // Example: with a size of 200000 and 200000 bytes already read, room is 1, so one more read
    // looks for the end of the body. After one extra byte, room is 0 and the 200001 bytes go to
    // CheckFile, which fails them.
    if (room <= 0) {
      DownloadComplete(i);
      return;
    }
    const int32_t n = record.loader.ReadResponseBody(
        record.read_buffer.data(), static_cast<int32_t>(std::min<int64_t>(room, kReadPiece)),
        callbacks_->NewCallback(&TtsDataFileLoader::OnBodyRead, i));
    if (n > 0) {
      AppendChunk(i, n);
    } else if (n == cm::kOkCompletionPending) {
      return;
    } else {
      OnBodyRead(n, i);
      return;
    }
  }
}

void TtsDataFileLoader::OnBodyRead(int32_t result, int i) {
  if (result > 0) {
    AppendChunk(i, result);
    ReadBody(i);
  } else if (result == 0) {
    // The body is complete, so the read buffer's memory is released.
    records_[i]->read_buffer = std::vector<char>();
    DownloadComplete(i);
  } else {
    Print("Read error\n");
    Fail();
  }
}

// Appends at most kReadPiece bytes, the buffer's size, and counts them toward progress.
void TtsDataFileLoader::AppendChunk(int i, int32_t n) {
  if (n <= 0) return;
  const int32_t m = std::min(n, kReadPiece);
  records_[i]->contents.append(records_[i]->read_buffer.data(), m);
  bytes_done_ += m;
  ReportProgress();
}

void TtsDataFileLoader::DownloadComplete(int i) {
  // Unlike a cached copy that fails its check, downloaded bytes that fail it are fatal. A memory
  // file is never written to the cache.
  if (!CheckFile(i)) Fail();
  if (records_[i]->kind == kMemoryFile) {
    FileDone(i);
  } else {
    CreateCacheDirectory(i);
  }
}

void TtsDataFileLoader::CreateCacheDirectory(int i) {
  Record& record = *records_[i];
  cm::FileRef parent = record.file_ref.GetParent();
  const cm::Var path = parent.GetPath();
  // A non-string path, or a parent path of "/" (one character), needs no directory. Example:
  // "/v/big.voice" has parent "/v", which is created; "/old" has parent "/", which is skipped.
  if (path.is_string() && path.AsString().size() > 1) {
    Print("Creating directory (incl ancestors): %s\n", path.AsString().c_str());
    parent.MakeDirectory(
        cm::FileRef::kMakeAncestors,
        callbacks_->NewCallback(&TtsDataFileLoader::OnCacheDirectoryMade, i));
    return;
  }
  OpenCacheFileForWrite(i);
}

// The result is ignored; a directory that could not be made shows up as a failure to open the file
// for writing.
void TtsDataFileLoader::OnCacheDirectoryMade(int32_t /*result*/, int i) {
  OpenCacheFileForWrite(i);
}

void TtsDataFileLoader::OpenCacheFileForWrite(int i) {
  Record& record = *records_[i];
  record.file_io = cm::FileIO(instance_);
  // Truncation drops any longer leftover, such as a stale copy whose delete failed.
  record.file_io.Open(
      record.file_ref,
      cm::FileIO::kWrite | cm::FileIO::kCreate | cm::FileIO::kTruncate,
      callbacks_->NewCallback(&TtsDataFileLoader::OnCacheFileOpenedForWrite, i));
}

void TtsDataFileLoader::OnCacheFileOpenedForWrite(int32_t result, int i) {
  Record& record = *records_[i];
  if (result != cm::kOk) {
    Print("Error opening file %d for writing.\n", i);
    Print("Error %d\n", result);
    Print("File %s\n", record.name.c_str());
    Fail();
  }
  record.position = 0;
  if (record.size == 0) {
    // The empty file is written; a write of 0 bytes would look like a failure.
    FileDone(i);
    return;
  }
  // Example: a 200000-byte file is written as a single request of min(200000, 1048576) bytes.
  if (record.file_io.Write(
          0, record.contents.data(), std::min(record.size, kWritePiece),
          callbacks_->NewCallback(&TtsDataFileLoader::OnCacheFileWritten, i)) !=
      cm::kOkCompletionPending) {
    Print("Error trying to schedule file write for file %d.\n", i);
    Fail();
  }
}

void TtsDataFileLoader::OnCacheFileWritten(int32_t result, int i) {
  Record& record = *records_[i];
  if (result <= 0) {
    Print("Error writing to file %d after writing %d bytes\n", i,
          record.position);
    Fail();
  }
  // A write may take fewer bytes than were offered; the next write continues from position in the
  // same contents.
  record.position += result;
  Print("  pos=%d size=%d\n", record.position, record.size);
  if (record.position >= record.size) {
    FileDone(i);
    return;
  }
  const int32_t n = std::min(record.size - record.position, kWritePiece);
  Print("  Bytes to write %d\n", n);
  if (record.file_io.Write(
          record.position, record.contents.data() + record.position, n,
          callbacks_->NewCallback(&TtsDataFileLoader::OnCacheFileWritten, i)) !=
      cm::kOkCompletionPending) {
    Print("Error trying to schedule file write for file %d.\n", i);
    Fail();
  }
}

// The digest is computed only when the size matches, so a truncated or overlong file reports only
// its size.
bool TtsDataFileLoader::CheckFile(int i) {
  const Record& record = *records_[i];
  bool good = true;
  if (record.contents.size() != static_cast<size_t>(record.size)) {
    Print("Incorrect file size for: %s\n", record.name.c_str());
    Print("Expected %d, got %zu bytes.\n", record.size, record.contents.size());
    good = false;
  } else {
    MD5Context context;
    MD5Init(&context);
    for (size_t done = 0; done < record.contents.size(); done += kDigestPiece) {
      MD5Update(&context, record.contents.data() + done,
                std::min<size_t>(kDigestPiece, record.contents.size() - done));
    }
    const std::string hex = MD5DigestHex(MD5Final(&context));
    // A plain string comparison of the two hex digests.
    if (record.md5 != hex) {
      Print("MD5 sums do not match for: %s\n", record.name.c_str());
      Print("Actual: %s\n", hex.c_str());
      Print("Expected: %s\n", record.md5.c_str());
      good = false;
    }
  }
  if (!good) {
    // The start of the contents, up to the first zero byte, with every
    // byte that is not printable ASCII (line ends too) shown as '.'.
    std::string dump;
    // Example: "ENGINE settings\n" dumps as "ENGINE settings.".
    for (size_t b = 0; b < std::min(kDumpBytes, record.contents.size()); ++b) {
      const unsigned char c = record.contents[b];
      if (c == 0) break;
      dump.push_back(c >= 0x20 && c < 0x7F ? c : '.');
    }
    Print("First few bytes of file: <<<%s>>>\n", dump.c_str());
  }
  return good;
}

void TtsDataFileLoader::ReportProgress() {
  // A pass whose files are all empty has a total of 0 and reports nothing, which also avoids
  // dividing by zero.
  if (total_bytes_ <= 0) return;
  // The 64-bit product cannot overflow. Example: 65536 of 200000 bytes gives 6553600 / 200000 =
  // 32. Only a rise is reported, so within each pass the listener sees a strictly increasing
  // sequence.
  const int percent = static_cast<int>(100 * bytes_done_ / total_bytes_);
  if (percent > last_percent_) {
    last_percent_ = percent;
    listener_->OnProgress(percent);
  }
}

void TtsDataFileLoader::FileDone(int /*i*/) {
  // The index is unused; completions are only counted. Example: a pass of 3 records completes on
  // the third call.
  if (++files_done_ < pass_end_ - pass_begin_) return;
  // Marks the whole pass as loaded, which makes its files visible to the accessors.
  pass_begin_ = pass_end_;
  if (pass_end_ < static_cast<int>(records_.size())) {
    // Records came while the pass ran.
    StartPass();
    return;
  }
  finished_ = true;
  listener_->OnFilesLoaded();
}
