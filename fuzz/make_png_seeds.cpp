// Writes the generated PNG corpus (the ordinary and the hostile files the corpus test
// decodes) into a folder, one file per case, as seeds for png_decode_fuzz.
#include "png_corpus.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_png_seeds DIR\n");
        return 2;
    }
    int n = 0;
    for (const png_corpus::Case& c : png_corpus::Cases()) {
        std::ofstream f(std::string(argv[1]) + "/" + c.name + ".png", std::ios::binary);
        f.write(reinterpret_cast<const char*>(c.bytes.data()),
                static_cast<std::streamsize>(c.bytes.size()));
        if (!f) return 1;
        ++n;
    }
    std::printf("%d PNG seeds in %s\n", n, argv[1]);
    return 0;
}
