// The installer's ZIP extractor as a command of the build machine.
//
//   tallowin_unzip ARCHIVE DIRECTORY   extracts every entry into DIRECTORY, which must exist
//   tallowin_unzip --check ARCHIVE     extracts into a new temporary directory and removes it:
//                                      the build's proof that the installer will extract the
//                                      archive, every name judged and every CRC checked
//
// Exit code 0 on success; 1 on failure, with one line on stderr naming the step and the entry;
// 2 for a wrong command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/zip/extract.h"
#include "platform/zip/posix_destination.h"

namespace {

int extract(const char* archivePath, const std::string& directory) {
  auto destination = platform::zip::PosixDestination::open(directory);
  if (!destination) {
    std::fprintf(stderr, "tallowin_unzip: cannot open the directory %s\n", directory.c_str());
    return 1;
  }
  zlib_filefunc64_def functions;
  fill_fopen64_filefunc(&functions);
  const platform::zip::Archive archive(archivePath, functions);
  const platform::zip::Outcome outcome = platform::zip::extractArchive(archive, *destination);
  if (!outcome.ok()) {
    std::fprintf(stderr, "tallowin_unzip: %s: %s\n", archivePath, platform::zip::describe(outcome).c_str());
    return 1;
  }
  return 0;
}

int check(const char* archivePath) {
  std::error_code error;
  std::string pattern = (std::filesystem::temp_directory_path(error) / "tallowin-check-XXXXXX").string();
  if (error || !mkdtemp(pattern.data())) {
    std::fprintf(stderr, "tallowin_unzip: cannot make a temporary directory\n");
    return 1;
  }
  const int code = extract(archivePath, pattern);
  std::filesystem::remove_all(pattern, error);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--check") == 0) return check(argv[2]);
  if (argc == 3 && argv[1][0] != '-') return extract(argv[1], argv[2]);
  std::fprintf(stderr, "usage: tallowin_unzip ARCHIVE DIRECTORY\n       tallowin_unzip --check ARCHIVE\n");
  return 2;
}
