// Extraction of a whole ZIP archive through minizip into a destination (platform/zip/destination.h).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ioapi.h"
#include "platform/zip/destination.h"
#include "platform/zip/entry_name.h"

namespace platform::zip {

// The step at which an extraction stopped, so that a failure names its cause.
enum class Step {
  kNone,             // nothing failed
  kOpenArchive,      // no such file, or no whole end-of-central-directory record (a truncated file)
  kReadDirectory,    // a record of the central directory could not be read whole, the records do not
                     // fill the directory exactly, or they are not as many as the end record counts
  kUnsupported,      // an encrypted entry, or a method other than store and deflate
  kName,             // a name was refused (Outcome::nameFault says why)
  kCreateDirectory,  // a directory could not be made, or a file stands in its place
  kCreateFile,       // a file could not be created or emptied (read-only, held open, a directory)
  kReadData,         // an entry's local header or data could not be read, lies past the entries'
                     // area, or could not be inflated
  kOverlap,          // two entries claim the same bytes of the archive
  kWriteFile,        // the file took fewer bytes than it was given
  kCheckData,        // an entry's CRC or size differs from its header
  kSetTimes,         // the times could not be set, or the file not closed
};

const char* describe(Step step);

struct Outcome {
  Step step = Step::kNone;
  NameFault nameFault = NameFault::kNone;  // with kName
  std::string entry;                       // the failing entry's name as stored; empty before the first

  bool ok() const { return step == Step::kNone; }
};

// One line for people: "the name was refused (a device name ...): CON".
std::string describe(const Outcome& outcome);

// A ZIP archive open for reading through minizip, closed when it goes.
//
// minizip reads header fields a byte at a time and takes a byte missing at the end of the file
// for a success (its UNZ_EOF is UNZ_OK), so an archive cut inside its end record would open as if
// whole, even as an empty archive. So the end record and its comment must end the file exactly,
// and every later read goes through a watch that remembers a read that came back short.
class Archive {
 public:
  // Opens the archive at `path` through the I/O functions given (a wide path for Windows' own,
  // a byte path for the C library's).
  Archive(const void* path, const zlib_filefunc64_def& functions);
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  // The minizip handle (an unzFile); null when no archive was found there.
  void* handle() const { return handle_; }
  // True when the end record was found whole, ending the file.
  bool whole() const { return whole_; }
  // True once a read after the opening came back with fewer bytes than asked for.
  bool readShort() const;

 private:
  struct Watch;
  std::unique_ptr<Watch> watch_;  // outlives the handle, which calls through it
  void* handle_ = nullptr;
  bool whole_ = false;
};

// Unpacks every entry of `archive` into the destination. First the whole archive is judged:
// the central directory read from its declared start to its declared end, holding exactly the
// entries that the end record counts; every name decoded and judged; every entry's local header
// read and its data found inside the entries' area; no two entries claiming the same bytes. So a
// damaged directory, a miscounted end record, a refused name, an encrypted entry, an unknown
// method, data out of reach or overlapping entries fail the extraction before anything is
// written. Then every entry is written in the archive's order: missing directories made, files
// of the same name replaced, each entry's size and CRC checked against its header once its last
// byte is out, its times restored (the NTFS field where present, else the MS-DOS time as local
// time). Directory entries get their times last, since writing into a directory moves its
// modification time. Stops at the first failure (a file that cannot be created or written, data
// that does not inflate or fails its check); what was written before it stays.
//
// `meanwhile`, when given, is called between the steps of the work, so that the caller can keep
// other duties going during a long extraction: before each central record is read, before each
// entry is written, after each chunk of at most 1 MiB of its data, and before each folder's times
// are set.
Outcome extractArchive(const Archive& archive, Destination& destination,
                       const std::function<void()>& meanwhile = nullptr);

}  // namespace platform::zip
