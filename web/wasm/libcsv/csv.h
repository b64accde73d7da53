#pragma once

// The one function of libcsv that tintavo-mix's CSV form uses, for the WebAssembly build:
// Debian's libcsv has no wasm32 build. CsvWrite.cpp implements it as libcsv's manual states;
// the parity test holds the page's CSV to tintavo-mix's, which links the real libcsv.
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Writes `src` (src_size bytes) as one CSV field in quotes, each quote doubled, into at most
// dest_size bytes of `dest`; returns the number of bytes the whole field takes.
size_t csv_write(void* dest, size_t dest_size, const void* src, size_t src_size);

#ifdef __cplusplus
}
#endif
