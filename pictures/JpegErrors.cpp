/*
 * Routes libjpeg's fatal errors into a longjmp and silences its messages.
 */
#include "pictures/JpegErrors.h"

namespace pictures {

namespace {

[[noreturn]] void JumpOnError(j_common_ptr info) {
    // `manager` is the first member of ErrorJump, so the address in `err` is also that of the
    // whole struct.
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}

void Quiet(j_common_ptr, int) {}
void QuietOutput(j_common_ptr) {}

} // namespace

jpeg_error_mgr* JumpingErrors(ErrorJump& errors) {
    jpeg_error_mgr* manager = jpeg_std_error(&errors.manager);
    manager->error_exit = JumpOnError;
    manager->emit_message = Quiet;
    manager->output_message = QuietOutput;
    return manager;
}

} // namespace pictures
