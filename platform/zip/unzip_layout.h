/* Where minizip found an archive's parts, for the extractor's judgement of the archive's layout
   before anything is written (platform/zip/extract.cpp). Offsets count from the archive's start,
   as the central directory's own fields do, past any bytes that precede the archive in its file. */
#pragma once

#include "unzip.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The central directory as the end record (or the zip64 end record) declares it: where it begins
   and how many bytes it takes. UNZ_OK, or UNZ_PARAMERROR without an archive. */
int tallowin_unzDirectory(unzFile file, ZPOS64_T* offset, ZPOS64_T* size);

/* The current entry's local header, read and checked against its central record as
   unzOpenCurrentFile does (signature, method, CRC and sizes unless deferred to a data descriptor,
   the name's length): where the header begins and where the entry's data begins. UNZ_OK, or
   UNZ_BADZIPFILE when the header is not there or disagrees. */
int tallowin_unzLocalData(unzFile file, ZPOS64_T* header, ZPOS64_T* data);

#ifdef __cplusplus
}
#endif
