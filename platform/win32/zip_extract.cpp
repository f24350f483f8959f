// The form runtime's ZIP control: extraction of the payload into the install directory.
#include <windows.h>

// iowin32.h leans on the declarations of ioapi.h without including it.
#include "ioapi.h"
#include "iowin32.h"
#include "platform/services.h"
#include "platform/win32/answering.h"
#include "platform/win32/encoding.h"
#include "platform/win32/zip_destination.h"
#include "platform/zip/extract.h"

namespace platform {

// The control holds no state of its own, so its name only says which control was asked.
int extractZip(ControlName /*zipControl*/, const Text& archivePath, const Text& directory) {
  std::wstring archive, target;
  if (!win32::wideFrom936Exact(archivePath, archive) || archive.empty()) return 0;
  if (!win32::wideFrom936Exact(directory, target) || target.empty()) return 0;
  // The target must exist: the install sequence has made it, and a missing one is a failure
  // rather than a directory made somewhere nobody chose.
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return 0;

  win32::LetWindowAnswer answer;
  zlib_filefunc64_def functions;
  fill_win32_filefunc64W(&functions);
  const zip::Archive opened(archive.c_str(), functions);
  win32::ZipDestination destination(target);
  return zip::extractArchive(opened, destination, [&answer] { answer(); }).ok() ? 1 : 0;
}

}  // namespace platform
