// Boost.JSON compiled into the fuzz targets, so that the parser is instrumented too.
#include <boost/json/src.hpp>
