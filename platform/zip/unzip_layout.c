/* minizip's reader, compiled here from the build's copy of Debian's unzip.c (cmake/zip.cmake), with
   the two answers of platform/zip/unzip_layout.h taken from minizip's own reading of the archive:
   the extractor then judges the very places that minizip will read from. */
#include "unzip.c"

#include "platform/zip/unzip_layout.h"

int tallowin_unzDirectory(unzFile file, ZPOS64_T* offset, ZPOS64_T* size) {
  const unz64_s* s = (const unz64_s*)file;
  if (s == NULL) return UNZ_PARAMERROR;
  *offset = s->offset_central_dir;
  *size = s->size_central_dir;
  return UNZ_OK;
}

int tallowin_unzLocalData(unzFile file, ZPOS64_T* header, ZPOS64_T* data) {
  unz64_s* s = (unz64_s*)file;
  uInt variable = 0;
  ZPOS64_T extraOffset = 0;
  uInt extraSize = 0;
  if (s == NULL || !s->current_file_ok) return UNZ_PARAMERROR;
  if (unz64local_CheckCurrentFileCoherencyHeader(s, &variable, &extraOffset, &extraSize) != UNZ_OK) {
    return UNZ_BADZIPFILE;
  }
  *header = s->cur_file_info_internal.offset_curfile;
  *data = *header + SIZEZIPLOCALHEADER + variable;
  return UNZ_OK;
}
