// Boost.JSON's compiled part, for the containers' module (Containers.cpp): Debian ships the
// library built for the machine only, so the web module builds it from its headers, in this
// one file, as Boost.JSON's header-only use is documented. Link-time optimisation keeps only
// what Procreate's reader (palettecontainers/ProcreateSwatches.cpp) calls.
#include <boost/json/src.hpp>
