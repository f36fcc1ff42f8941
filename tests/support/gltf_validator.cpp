/*
 * Runs a Node.js script over a batch of glTF files in one process and turns the tab-separated text
 * it prints into reports, one a file. A line of four fields opens a report, and the lines after it
 * that begin with a tab add issues to that report, so the order of the lines carries meaning.
 * PassesGltfValidator gathers the descriptions of the failing reports into one assertion message.
 */
#include "tests/support/gltf_validator.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "tests/support/process.h"

namespace test_support {
namespace {

// Empty fields are kept, so positions stay fixed: "\ta\t\tb" gives "", "a", "" and "b". Even an
// empty line gives one field.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
        fields.push_back(line.substr(from, tab - from));
    fields.push_back(line.substr(from));
    return fields;
}

}  // namespace

std::string GltfReport::Describe() const {
    std::string text = file + ": " + std::to_string(errors) + " errors, " + std::to_string(warnings) + " warnings, " +
                       std::to_string(infos) + " infos\n";
    for (const GltfIssue& issue : issues)
        text += "  " + issue.severity + " " + issue.code + " at " + issue.pointer + ": " + issue.message + "\n";
    return text;
}

std::vector<GltfReport> ValidateGltf(const std::vector<std::string>& files) {
    const std::string validator = OSTROD_GLTF_VALIDATOR;
    if (!std::filesystem::exists(validator))
        throw std::runtime_error("the glTF validator is not installed in " + validator + ": ./run test installs it");
    Program program{.argv = {"node", OSTROD_GLTF_VALIDATE_SCRIPT},
                    .environment = {{"OSTROD_GLTF_VALIDATOR", validator}}};
    program.argv.insert(program.argv.end(), files.begin(), files.end());
    const Outcome outcome = RunProgram(program);
    if (outcome.status != 0) throw std::runtime_error("the glTF validator failed: " + outcome.err);
    std::vector<GltfReport> reports;
    std::istringstream lines(outcome.out);
    for (std::string line; std::getline(lines, line);) {
        const std::vector<std::string> fields = Fields(line);
        // The leading tab makes fields[0] empty, so an issue's four values start at fields[1]. A
        // line that fits neither shape is skipped.
        if (!line.empty() && line[0] == '\t' && fields.size() >= 5 && !reports.empty()) {
            reports.back().issues.push_back({fields[1], fields[2], fields[3], fields[4]});
        } else if (fields.size() == 4) {
            reports.push_back({fields[0], std::stoi(fields[1]), std::stoi(fields[2]), std::stoi(fields[3]), {}});
        }
    }
    // A file left without a report would otherwise pass unnoticed, as no failure would be recorded
    // for it.
    if (reports.size() != files.size())
        throw std::runtime_error("the glTF validator said:\n" + outcome.out + outcome.err);
    return reports;
}

testing::AssertionResult PassesGltfValidator(const std::vector<std::string>& files) {
    std::string failures;
    for (const GltfReport& report : ValidateGltf(files))
        if (!report.Clean()) failures += report.Describe();
    if (failures.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << failures;
}

}  // namespace test_support
