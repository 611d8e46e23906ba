// Boost.JSON's compiled part, built into the core rather than loaded as two more shared
// libraries: the record reader needs only its error codes and parser stack, and every mode of
// the executable would otherwise pay for mapping and relocating them. The fuzz targets build
// this file too, so the parser is instrumented with them.
#include <boost/json/src.hpp>
