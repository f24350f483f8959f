// The extractor's destination on a POSIX system, for the native build: its tests, the build's
// check of the payload and the benchmark against Info-ZIP's unzip.
#pragma once

#include <memory>
#include <string>

#include "platform/zip/destination.h"

namespace platform::zip {

// Writes under one existing directory, held open, so that every path is resolved from it.
// Names are written as their UTF-8 bytes. A file without any write permission counts as
// read-only and is refused even to root, as Windows refuses a read-only file to an
// administrator. Creation times cannot be set on POSIX and are left alone. Code page 936 is
// decoded through iconv, local times through the C library's zone (TZ).
class PosixDestination final : public Destination {
 public:
  // Null when the directory cannot be opened or iconv has no code page 936.
  static std::unique_ptr<PosixDestination> open(const std::string& directory);
  ~PosixDestination() override;

  bool utf8From936(const std::string& bytes, std::string& utf8) override;
  bool ticksFromLocal(const LocalDateTime& local, std::uint64_t& ticks) override;
  bool makeDirectory(const std::string& path) override;
  std::unique_ptr<OutputFile> createFile(const std::string& path) override;
  bool setDirectoryTimes(const std::string& path, const FileTimes& times) override;

 private:
  PosixDestination(int directory, void* decoder) : directory_(directory), decoder_(decoder) {}
  int directory_;
  void* decoder_;  // iconv_t from code page 936 to UTF-8
};

}  // namespace platform::zip
