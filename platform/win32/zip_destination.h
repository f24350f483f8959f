// The extractor's destination on Windows: every name reaches the system through the wide file
// functions, so that an entry lands under exactly the name it has in the archive whatever the
// system's code page.
#pragma once

#include <string>

#include "platform/zip/destination.h"

namespace platform::win32 {

class ZipDestination final : public zip::Destination {
 public:
  // `directory`: the target directory's wide path, with or without a trailing separator.
  explicit ZipDestination(std::wstring directory);

  bool utf8From936(const std::string& bytes, std::string& utf8) override;
  bool ticksFromLocal(const zip::LocalDateTime& local, std::uint64_t& ticks) override;
  bool makeDirectory(const std::string& path) override;
  std::unique_ptr<zip::OutputFile> createFile(const std::string& path) override;
  bool setDirectoryTimes(const std::string& path, const zip::FileTimes& times) override;

 private:
  // The full wide path of a checked relative path; false when it is not UTF-8.
  bool fullPath(const std::string& path, std::wstring& full) const;
  std::wstring base_;  // the target directory, ending with a backslash
};

}  // namespace platform::win32
