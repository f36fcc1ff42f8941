// Every number of a mesh file, a coordinate or a weight, read by both readers (and both builds of
// the quick reader's walk) as std::from_chars reads its text, over a table of the forms a number
// takes; and the number too large for a double refused by both.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/problems/located_problem.h"
#include "formats/meshjson/mesh_file.h"
#include "formats/meshjson/mesh_file_quick.h"
#include "tests/support/number_texts.h"

namespace meshjson {
namespace {

using test_support::ExactValue;
using test_support::NumberForm;
using test_support::SameDouble;

constexpr std::size_t kTextsOfEachForm = 7800;  // 18 forms: 140,400 numbers

// The texts as the coordinates of points, three to a line; the last point filled up with zeros.
std::string AsPoints(const std::vector<std::string>& texts) {
    std::string text = "{\"points\": [";
    for (std::size_t i = 0; i < texts.size(); i += 3) {
        text += i ? "],\n[" : "\n[";
        for (std::size_t c = i; c < i + 3; ++c) text += (c > i ? ", " : "") + (c < texts.size() ? texts[c] : "0");
    }
    return text + (texts.empty() ? "]" : "]]") + ", \"polygons\": []}";
}

// The texts of numbers 0 or more as the weights of one map, one point each.
std::string AsWeights(const std::vector<std::string>& texts) {
    std::string points, weights;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        points += i ? ", [0, 0, 0]" : "[0, 0, 0]";
        weights += (i ? ",\n[" : "\n[") + std::to_string(i) + ", " + texts[i] + "]";
    }
    return "{\"points\": [" + points + "], \"polygons\": [], \"weightMaps\": [{\"name\": \"w\", \"weights\": [" +
           weights + "]}]}";
}

std::vector<double> Coordinates(const Mesh& mesh) {
    std::vector<double> numbers;
    for (const modeler::Point& point : mesh.Points())
        numbers.insert(numbers.end(), {point.position.x, point.position.y, point.position.z});
    return numbers;
}

std::vector<double> Weights(const Mesh& mesh) {
    std::vector<double> numbers;
    for (const modeler::Weight& weight : mesh.WeightMaps().at(0).weights) numbers.push_back(weight.weight);
    return numbers;
}

// Each reader's numbers against the texts' own, naming the first few that differ.
void ExpectExact(const char* reader, const NumberForm& form, const std::vector<double>& read) {
    ASSERT_GE(read.size(), form.texts.size()) << reader;
    int wrong = 0;
    for (std::size_t i = 0; i < form.texts.size(); ++i) {
        const std::optional<double> exact = ExactValue(form.texts[i]);
        ASSERT_TRUE(exact) << form.texts[i] << " is in the table but too large";
        if (SameDouble(read[i], *exact)) continue;
        if (++wrong <= 5)
            ADD_FAILURE() << reader << ", " << form.name << ": " << form.texts[i] << " read as " << read[i] << ", not "
                          << *exact;
    }
    EXPECT_EQ(wrong, 0) << reader << ", " << form.name << ": of " << form.texts.size();
}

// The quick reader's builds, each as this processor runs them, and the reference reader; the quick
// one reads every such file itself.
void ExpectEveryReaderExact(const NumberForm& form, const std::string& text,
                            std::vector<double> (*numbers)(const Mesh&)) {
    ExpectExact("the reference reader", form, numbers(ParseMeshReference(text, "numbers.json")));
    for (const auto& [kind, name] : {std::pair{QuickReaderKind::Generic, "the quick reader"},
                                     std::pair{QuickReaderKind::Avx2, "the quick reader for AVX2"}}) {
        if (!QuickReaderRuns(kind)) continue;
        const std::optional<Mesh> quick = ReadMeshQuicklyAs(kind, text, 0);
        ASSERT_TRUE(quick) << name << " gave up on " << form.name;
        ExpectExact(name, form, numbers(*quick));
    }
}

TEST(MeshNumbers, EveryFormOfCoordinateIsReadAsFromCharsReadsItsText) {
    const std::vector<NumberForm> forms = test_support::NumberForms(kTextsOfEachForm);
    ASSERT_EQ(forms.size(), 18u);
    for (const NumberForm& form : forms) {
        SCOPED_TRACE(form.name);
        ExpectEveryReaderExact(form, AsPoints(form.texts), Coordinates);
    }
}

TEST(MeshNumbers, EveryFormOfWeightIsReadAsFromCharsReadsItsText) {
    for (NumberForm form : test_support::NumberForms(kTextsOfEachForm / 10)) {
        SCOPED_TRACE(form.name);
        // Weights are 0 or more: the negative texts' others.
        for (std::string& text : form.texts)
            if (text.starts_with('-')) text.erase(0, 1);
        ExpectEveryReaderExact(form, AsWeights(form.texts), Weights);
    }
}

TEST(MeshNumbers, ANumberTooLargeForADoubleIsRefusedByBothReaders) {
    for (const std::string& number : test_support::NumbersTooLarge()) {
        SCOPED_TRACE(number);
        ASSERT_FALSE(ExactValue(number)) << "not too large";
        const std::string text = "{\"points\": [\n[0, 0, 0],\n[1, " + number + ", 2]], \"polygons\": []}";
        EXPECT_FALSE(ReadMeshQuickly(text, 0));
        try {
            ParseMesh(text, "large.json");
            ADD_FAILURE() << "taken";
        } catch (const problems::ProblemError& e) {
            EXPECT_EQ(e.Problem().line, 3) << e.what();
            EXPECT_EQ(e.Problem().message, "number overflow parsing '" + number + "'");
        }
    }
}

}  // namespace
}  // namespace meshjson
