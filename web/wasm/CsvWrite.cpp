#include <csv.h> // the stand-in beside this file, in place of the system's

extern "C" size_t csv_write(void* dest, size_t dest_size, const void* src, size_t src_size) {
    unsigned char* out = static_cast<unsigned char*>(dest);
    const unsigned char* in = static_cast<const unsigned char*>(src);
    size_t needed = 0;
    const auto put = [&](unsigned char c) {
        if (out && needed < dest_size) {
            out[needed] = c;
        }
        ++needed;
    };
    put('"');
    for (size_t i = 0; i < src_size; ++i) {
        if (in[i] == '"') {
            put('"');
        }
        put(in[i]);
    }
    put('"');
    return needed;
}
