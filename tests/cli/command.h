#pragma once

#include "support/fixture.h"

#include <string>

namespace tokiro::test {

struct Ran {
    std::string out, err;
    int status = -1;
};

// The built binary with `words` (already quoted for the shell) and nothing on its standard input,
// without a display so that a mode wrongly reaching the window fails instead of opening one.
// `redirect` replaces the capture of standard output ("> /dev/full", ">&-"); `out` is then empty.
// `environment`: "NAME=value …" for the run.
inline Ran runTokiro(const std::string& words, const std::string& redirect = {},
                     const std::string& environment = {}) {
    TempDir dir;
    const std::string err = dir / "stderr";
    Ran ran;
    ran.out = run("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + environment + " " +
                      shellQuoted(tokiroBinary()) + " " + words + " </dev/null 2>" + shellQuoted(err) + " " +
                      redirect,
                  &ran.status);
    ran.err = contents(err);
    return ran;
}

} // namespace tokiro::test
