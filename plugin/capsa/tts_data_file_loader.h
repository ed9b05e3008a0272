// Gets the voice data files into memory.
//
// The page registers every file with its URL, name, MD5 digest and size.
// Start opens the browser's persistent file system and then, for every
// record at once: a data file is read from its cached copy under its name
// when one of the declared size exists, otherwise downloaded and written
// back to the cache; a memory file is downloaded at every start and never
// cached; a removal deletes a cached copy. Every file's size and digest are
// checked. Records added while a pass runs are loaded by a further pass
// that starts when the running one is done. When every record is done the
// listener hears OnFilesLoaded, once; each pass's download progress reaches
// it as a rising percentage. The loaded files are then final: records
// added later are refused.
//
// A cached copy that fails its check is deleted and downloaded again. Any
// other failure (the file system, a download, a check of downloaded bytes,
// a cache read or write) prints its reason on standard output, tells the
// listener, and ends the process with exit status 1.
//
// Everything runs on the main thread: the page commands call the add and
// start operations and the platform delivers every completion there.

#ifndef PLUGIN_CAPSA_TTS_DATA_FILE_LOADER_H_
#define PLUGIN_CAPSA_TTS_DATA_FILE_LOADER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plugin/cm/completion_callback.h"
#include "plugin/cm/file_system.h"
#include "plugin/cm/module.h"
#include "plugin/cm/url_loader.h"

class TtsDataFileListener {
 public:
  // Every record of the pass is done.
  virtual void OnFilesLoaded() = 0;
  // The loading percentage rose to `percent`.
  virtual void OnProgress(int percent) = 0;
  // The pass failed; the process ends when this returns.
  virtual void OnLoadFailed() = 0;

 protected:
  ~TtsDataFileListener() = default;
};

class TtsDataFileLoader {
 public:
  enum Kind : int32_t { kDataFile = 0, kRemoveFile = 1, kMemoryFile = 2 };

  // Sizes above this are refused: the contents are reserved up front.
  static constexpr int32_t kMaxFileSize = 1 << 30;

  TtsDataFileLoader(cm::InstanceHandle instance, TtsDataFileListener* listener);
  ~TtsDataFileLoader();
  TtsDataFileLoader(const TtsDataFileLoader&) = delete;
  TtsDataFileLoader& operator=(const TtsDataFileLoader&) = delete;

  // Each appends a record. False, after printing why, once the listener
  // has heard OnFilesLoaded, for a size below 0 or above kMaxFileSize, and
  // for a data file or removal whose name is not a path inside the file
  // system (see cm::IsConfinedPath).
  bool AddDataFile(const std::string& url, const std::string& name,
                   const std::string& md5, int32_t size);
  bool AddMemoryFile(const std::string& url, const std::string& name,
                     const std::string& md5, int32_t size);
  bool RemoveDataFile(const std::string& name);

  // Opens the file system and begins the first pass, over the records
  // present by then; later calls do nothing, so buffers the engine reads
  // are never loaded again. A pass without records completes at once.
  void Start();

  // Drops every completion still pending, so that the listener is never
  // called again; for a listener that goes away before the loader.
  void Abandon();

  // Files are the loaded records that are not removals, counted from 0:
  // those of the passes that completed. Outside the range the accessors
  // print "Trying to access invalid file index %d" and answer 0, null and
  // an empty name.
  int FileCount() const;
  int32_t FileSize(int i) const;
  const std::string* FileData(int i) const;
  std::string FileName(int i) const;

 private:
  struct Record;

  Record* FileRecord(int i) const;
  [[noreturn]] void Fail();
  // False, after printing why, once the loaded files are final.
  bool Accepting(const std::string& name) const;

  void OnFileSystemOpened(int32_t result);
  // Starts the work of every record not yet in a pass.
  void StartPass();
  void OnFileDeleted(int32_t result, int i);
  // Cache reading.
  void OnCacheFileOpened(int32_t result, int i);
  void OnCacheFileQueried(int32_t result, int i);
  void OnStaleCacheDeleted(int32_t result, int i);
  void ReadCacheFile(int i);
  void OnCacheFileRead(int32_t result, int i);
  void FinishCacheRead(int i);
  // Downloading.
  void FetchFromUrl(int i);
  void OnUrlOpened(int32_t result, int i);
  void ReadBody(int i);
  void OnBodyRead(int32_t result, int i);
  void AppendChunk(int i, int32_t n);
  void DownloadComplete(int i);
  // Cache writing.
  void CreateCacheDirectory(int i);
  void OnCacheDirectoryMade(int32_t result, int i);
  void OpenCacheFileForWrite(int i);
  void OnCacheFileOpenedForWrite(int32_t result, int i);
  void OnCacheFileWritten(int32_t result, int i);

  // True when the contents match the declared size and digest; otherwise
  // prints the mismatch and a printable dump of the contents' start.
  bool CheckFile(int i);
  void ReportProgress();
  void FileDone(int i);

  const cm::InstanceHandle instance_;
  TtsDataFileListener* const listener_;
  std::unique_ptr<cm::CompletionCallbackFactory<TtsDataFileLoader>> callbacks_;
  cm::FileSystem file_system_;
  std::vector<std::unique_ptr<Record>> records_;
  bool started_ = false;
  bool finished_ = false;
  // Records before `pass_begin_` are loaded; the running pass has those
  // from there up to `pass_end_`.
  int pass_begin_ = 0;
  int pass_end_ = 0;
  int64_t total_bytes_ = 0;
  int64_t bytes_done_ = 0;
  int last_percent_ = 0;
  int files_done_ = 0;
};

#endif  // PLUGIN_CAPSA_TTS_DATA_FILE_LOADER_H_
