#pragma once

// libjpeg reports a fault by calling error_exit, which must not return: here it jumps back to
// the setjmp of the call that began the step. Each step that may fault is a function of its
// own that holds nothing but plain values, so the jump skips no destructor. Warnings (data
// that decodes with a fault) are not printed.

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace pictures {

struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg's standard error manager in `errors`, set to jump and to print nothing: the value
// for a compress or decompress struct's `err`.
jpeg_error_mgr* JumpingErrors(ErrorJump& errors);

} // namespace pictures
