// ostrod-bench-import readfile|open FILE: the two ends of the import benchmark, each in a process
// of its own as the host program is, so that both start with memory of their own to fill.
//   readfile  assimp's own ReadFile on the file, set up as the import sets it up, and nothing else
//   open      the file opened as the host program opens it: the import in a child process, the
//             scene made a mesh, the answer sent back and taken, the host's mesh made of it
// Exit status 0 when the file was read.
#include <cstdio>
#include <string>

#include <assimp/Importer.hpp>

#include "base/memory/fresh_memory.h"
#include "base/problems/located_problem.h"
#include "formats/import/assimp_import.h"
#include "formats/import/model_file.h"

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode == "readfile") {
        Assimp::Importer importer;
        importer::ConfigureImporter(importer);
        return importer.ReadFile(argv[2], importer::kReadFlags) != nullptr ? 0 : 1;
    }
    if (mode == "open") {
        memory::ReuseFreedMemory();  // as the host program does from its start
        try {
            return importer::OpenModelFile(argv[2]).mesh.Polygons().empty() ? 1 : 0;
        } catch (const problems::ProblemError& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    }
    std::fprintf(stderr, "usage: ostrod-bench-import readfile|open FILE\n");
    return 2;
}
