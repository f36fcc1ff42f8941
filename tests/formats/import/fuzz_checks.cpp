/*
 * Runs fuzzer bytes through the import and gathers the rules they break as text, one string for
 * each. Model bytes go by way of a scratch file and the importer, answer bytes straight to the
 * decoder; a mesh that comes out of either path goes through the same write-and-read check. A
 * ProblemError from opening or decoding is an expected outcome, so it is caught here and is not in
 * itself a broken rule.
 */
#include "tests/formats/import/fuzz_checks.h"

#include <fstream>
#include <string_view>
#include <variant>

#include "base/problems/located_problem.h"
#include "formats/import/mesh_wire.h"
#include "formats/import/model_file.h"
#include "formats/meshjson/mesh_file.h"
#include "tests/formats/import/answer_of_model.h"
#include "tests/support/test_folder.h"

namespace import_test {
namespace {

// The formats the bytes are offered as: a few with skeletons, text and binary.
constexpr const char* kFormats[] = {"bvh", "obj", "gltf", "x", "smd", "dae", "off", "ply", "glb"};
constexpr std::size_t kFormatCount = sizeof kFormats / sizeof kFormats[0];

// Phrases that mean the caller and the child disagree: a fault of the boundary, not of the file.
constexpr const char* kBoundaryFaults[] = {"makes no sense", "could not send its answer", "an exception escaped"};

// One file per process, rewritten for every input; the folder goes when the process ends.
std::string ScratchFile(const char* extension) {
    static const test_support::ScratchFolder folder("ostrod-import-fuzz");
    return folder.Path(std::string("input.") + extension);
}

void CheckWritable(const modeler::Mesh& mesh, std::vector<std::string>& problems) {
    const std::string text = meshjson::FormatMesh(mesh);
    try {
        // Compares the two texts, not the meshes: a value that the writing drops goes unnoticed as
        // long as the second writing matches the first.
        if (meshjson::FormatMesh(meshjson::ParseMesh(text, "written")) != text)
            problems.push_back("the mesh does not read back as it was written");
    } catch (const problems::ProblemError& error) {
        problems.push_back(std::string("the mesh written does not read back: ") + error.what());
    }
}

}  // namespace

std::vector<std::string> CheckModelFile(const std::uint8_t* data, std::size_t size) {
    // Without a first byte there is no format to pick, and size - 1 below would wrap round.
    if (size == 0) return {};
    // With nine formats a first byte of 10 gives 10 % 9 = 1, "obj". Adding or reordering formats
    // changes what saved inputs are opened as.
    const std::string path = ScratchFile(kFormats[data[0] % kFormatCount]);
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before the importer opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
    std::vector<std::string> problems;
    try {
        CheckWritable(importer::OpenModelFile(path).mesh, problems);
    } catch (const problems::ProblemError& error) {
        const std::string message = error.what();
        if (message.rfind(path + ":", 0) != 0) problems.push_back("a refusal names no file: " + message);
        for (const char* fault : kBoundaryFaults)
            if (message.find(fault) != std::string::npos) problems.push_back("the boundary failed: " + message);
    }
    return problems;
}

std::vector<std::string> CheckAnswer(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    importer::WireAnswer answer;
    try {
        answer = importer::DecodeAnswer(bytes);
    } catch (const problems::ProblemError&) {
        return {};
    }
    std::vector<std::string> problems;
    std::string again;
    if (const auto* refusal = std::get_if<problems::LocatedProblem>(&answer)) {
        again = importer::EncodeRefusal(refusal->message);
    } else {
        const importer::ImportedModel& model = std::get<importer::ImportedModel>(answer);
        again = AnswerOf(model);
        CheckWritable(model.mesh, problems);
    }
    // Holds for refusals too, and catches a decoder that lets leftover bytes pass.
    if (again != bytes) problems.push_back("an answer taken does not encode back to its bytes");
    return problems;
}

}  // namespace import_test
