// Where an extraction writes: the system side of the ZIP extractor, kept small so that the walk
// over the archive and the judgement of its names stay portable and run in the native tests.
//
// Paths handed to a destination are relative to its target directory, UTF-8, their components
// joined by '/', and have already passed the extractor's name checks (platform/zip/entry_name.h):
// no empty, dot-only or device component, no separator at either end, nothing that could climb
// out of the target directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::zip {

// Times in FILETIME ticks: 100 ns units since 1601-01-01 00:00 UTC. 0 means "not given": that
// time of the file is left as the system sets it.
struct FileTimes {
  std::uint64_t modified = 0;
  std::uint64_t accessed = 0;
  std::uint64_t created = 0;

  bool any() const { return modified != 0 || accessed != 0 || created != 0; }
};

// A wall-clock date and time without a zone, as an MS-DOS entry stores it.
struct LocalDateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// One file being written. Destroying it without finish() closes it and leaves what was written.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // Appends the bytes; false when the system took fewer (a full disk, an I/O error).
  virtual bool write(const std::uint8_t* data, std::size_t size) = 0;
  // Sets the times that are given, then closes the file; false when either failed.
  virtual bool finish(const FileTimes& times) = 0;
};

class Destination {
 public:
  virtual ~Destination() = default;

  // Decodes a name stored in code page 936 into UTF-8; false when the bytes are not valid code
  // page 936, so that no name is ever guessed at.
  virtual bool utf8From936(const std::string& bytes, std::string& utf8) = 0;

  // The UTC moment of a local date and time, under the system's rules for the zone and its
  // daylight saving time on that date; false when the system cannot convert it.
  virtual bool ticksFromLocal(const LocalDateTime& local, std::uint64_t& ticks) = 0;

  // Creates one directory whose parent exists; true when a directory of that name exists
  // afterwards, whether made now or before. False when a file stands in its place.
  virtual bool makeDirectory(const std::string& path) = 0;

  // Creates the file, or opens the existing one and empties it, for writing; null when the
  // system refuses (a read-only file, a directory of that name, a file held by another program).
  virtual std::unique_ptr<OutputFile> createFile(const std::string& path) = 0;

  // Sets the times that are given on an existing directory; false when that failed.
  virtual bool setDirectoryTimes(const std::string& path, const FileTimes& times) = 0;
};

}  // namespace platform::zip
