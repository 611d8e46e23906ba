// A C++ program that does nothing, linked as tokiro is (the C++ library shared): what the dynamic
// loader maps and touches for it is the floor under the peak memory of any mode of tokiro.
#include <string>

int main(int argc, char** argv) {
    // Something of the C++ library, so that it is loaded whatever the linker's defaults.
    const std::string name(argv[0]);
    return argc > 1 && name.empty();
}
