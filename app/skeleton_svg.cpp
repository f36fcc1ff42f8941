#include "app/skeleton_svg.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <vector>

#include "plugin/abi/mesh_edit.h"
#include "plugin/hierarchy/unnamed_text.h"

namespace app {
namespace {

constexpr TagType kOstrodType = TagMake("BONE");
constexpr TagType kNameTag = TagMake("BONE");

constexpr double kPanel = 360;  // each view's square, in picture units
constexpr double kMargin = 40;  // around and between the views
constexpr double kTitleDrop = 24;
constexpr double kInset = 28;  // between a view's frame and the skeleton, room for labels
constexpr double kDotRadius = 3.5;
constexpr double kLabelOffset = 5;
constexpr double kSmallestRange = 1e-9;  // a flat skeleton still gets a finite scale
constexpr double kPictureWidth = 2 * kPanel + 3 * kMargin;
constexpr double kPictureHeight = kPanel + 2 * kMargin + kTitleDrop;

constexpr const char* kBoneStyle = R"(stroke="#1f5fa8" stroke-width="2.5" stroke-linecap="round")";
constexpr const char* kFaintStyle = R"(fill="none" stroke="#b8b8b8" stroke-width="0.8")";
constexpr const char* kDotStyle = R"(fill="#d0402b")";
constexpr const char* kLabelStyle = R"(font-family="sans-serif" font-size="11" fill="#222")";
constexpr const char* kTitleStyle = R"(font-family="sans-serif" font-size="14" fill="#222")";
constexpr const char* kFrameStyle = R"(fill="#fafafa" stroke="#999" stroke-width="1")";

struct View {
    const char* title;
    int across;  // the coordinate drawn to the right: 0 for x, 2 for z; y is always up
};
constexpr std::array<View, 2> kViews{{{"front (x, y)", 0}, {"side (z, y)", 2}}};

using Coordinates = std::array<double, 3>;

Coordinates Of(const Vec3& v) { return {v.x, v.y, v.z}; }

struct Bounds {
    Coordinates low{0, 0, 0};
    Coordinates high{1, 1, 1};
};

std::vector<Coordinates> Corners(const modeler::Mesh& mesh, const modeler::Polygon& polygon) {
    std::vector<Coordinates> corners;
    for (const PointId id : polygon.points)
        if (const modeler::Point* point = mesh.FindPoint(id)) corners.push_back(Of(point->position));
    return corners;
}

// Over the points polygons use, else over every point: the picture frames what is drawn.
Bounds BoundsOf(const modeler::Mesh& mesh) {
    std::vector<Coordinates> all;
    for (const modeler::Polygon& polygon : mesh.Polygons())
        for (const Coordinates& corner : Corners(mesh, polygon)) all.push_back(corner);
    if (all.empty())
        for (const modeler::Point& point : mesh.Points()) all.push_back(Of(point.position));
    if (all.empty()) return {};
    Bounds bounds{all.front(), all.front()};
    for (const Coordinates& c : all)
        for (std::size_t axis = 0; axis < 3; ++axis) {
            bounds.low[axis] = std::min(bounds.low[axis], c[axis]);
            bounds.high[axis] = std::max(bounds.high[axis], c[axis]);
        }
    return bounds;
}

// One scale for both views, so that lengths compare across them; each view centred in its square.
// Differences are taken of halves: the range of coordinates near the largest double would not be
// finite, and nothing drawn from it would be a number.
class Projection {
public:
    explicit Projection(const Bounds& bounds) : bounds_(bounds) {
        double halfRange = kSmallestRange / 2;
        for (std::size_t axis = 0; axis < 3; ++axis) halfRange = std::max(halfRange, HalfRange(axis));
        scale_ = (kPanel - 2 * kInset) / 2 / halfRange;
    }
    double Left(std::size_t index) const { return kMargin + static_cast<double>(index) * (kPanel + kMargin); }
    double Top() const { return kMargin + kTitleDrop; }
    std::array<double, 2> At(const View& view, std::size_t index, const Coordinates& c) const {
        const auto across = static_cast<std::size_t>(view.across);
        const double x = Left(index) + Drawn(c, across) + Centring(across);
        const double y = Top() + kPanel - (Drawn(c, 1) + Centring(1));
        return {x, y};
    }

private:
    double HalfRange(std::size_t axis) const { return bounds_.high[axis] / 2 - bounds_.low[axis] / 2; }
    // How far from the low edge the coordinate is drawn, in picture units.
    double Drawn(const Coordinates& c, std::size_t axis) const {
        return (c[axis] / 2 - bounds_.low[axis] / 2) * (2 * scale_);
    }
    double Centring(std::size_t axis) const { return (kPanel - HalfRange(axis) * (2 * scale_)) / 2; }

    Bounds bounds_;
    double scale_ = 1;  // picture units per unit
};

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// Bytes that are not well-formed UTF-8, and control characters XML cannot carry, show as '?'.
std::size_t Utf8Length(const std::string& text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t next = 1; next < length; ++next)
        if ((static_cast<unsigned char>(text[at + next]) >> 6) != 0x2) return 0;
    return length;
}

std::string XmlText(const std::string& text) {
    std::string escaped;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8Length(text, at);
        const char c = text[at];
        if (length == 0 || (length == 1 && static_cast<unsigned char>(c) < ' ')) {
            escaped += '?';
            ++at;
            continue;
        }
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&apos;"; break;
            default: escaped.append(text, at, length);
        }
        at += length;
    }
    return escaped;
}

bool IsOstrod(const modeler::Mesh& mesh, const modeler::Polygon& polygon) {
    return polygon.type == kOstrodType && polygon.points.size() >= 2 && mesh.FindPoint(polygon.points[0]) &&
           mesh.FindPoint(polygon.points[1]);
}

// The name the tree window shows for the Ostrod: the name it carries (empty text too), else the
// window's own text for an unnamed Ostrod.
std::string NameOf(const modeler::Polygon& polygon, std::size_t ordinal) {
    const auto tag = polygon.tags.find(kNameTag);
    if (tag != polygon.tags.end()) return tag->second;
    char text[32];
    UnnamedTextFormat(text, sizeof text, static_cast<std::int32_t>(ordinal));
    return text;
}

class Picture {
public:
    Picture(const modeler::Mesh& mesh, const Projection& projection) : mesh_(mesh), projection_(projection) {}

    std::string Svg() {
        svg_ = R"(<?xml version="1.0" encoding="UTF-8"?>)"
               "\n";
        svg_ += R"(<svg xmlns="http://www.w3.org/2000/svg" width=")" + Number(kPictureWidth) + R"(" height=")" +
                Number(kPictureHeight) + R"(" viewBox="0 0 )" + Number(kPictureWidth) + " " + Number(kPictureHeight) +
                "\">\n";
        for (std::size_t index = 0; index < kViews.size(); ++index) ViewOf(kViews[index], index);
        svg_ += "</svg>\n";
        return std::move(svg_);
    }

private:
    void ViewOf(const View& view, std::size_t index) {
        const double left = projection_.Left(index);
        svg_ += "<g>\n<text x=\"" + Number(left) + "\" y=\"" + Number(kMargin) + "\" " + kTitleStyle + ">" +
                XmlText(view.title) + "</text>\n";
        svg_ += "<rect x=\"" + Number(left) + "\" y=\"" + Number(projection_.Top()) + "\" width=\"" + Number(kPanel) +
                "\" height=\"" + Number(kPanel) + "\" " + kFrameStyle + "/>\n";
        const auto& polygons = mesh_.Polygons();
        for (const modeler::Polygon& polygon : polygons)
            if (!IsOstrod(mesh_, polygon)) Faint(view, index, polygon);
        for (const modeler::Polygon& polygon : polygons)
            if (IsOstrod(mesh_, polygon)) Bone(view, index, polygon);
        std::size_t ordinal = 0;
        for (const modeler::Polygon& polygon : polygons) {
            if (polygon.type == kOstrodType) ++ordinal;
            if (IsOstrod(mesh_, polygon)) Label(view, index, polygon, ordinal);
        }
        svg_ += "</g>\n";
    }

    std::string Point(const View& view, std::size_t index, const Coordinates& c) const {
        const auto [x, y] = projection_.At(view, index, c);
        return Number(x) + "," + Number(y);
    }

    void Faint(const View& view, std::size_t index, const modeler::Polygon& polygon) {
        const std::vector<Coordinates> corners = Corners(mesh_, polygon);
        if (corners.size() < 2) return;
        std::string points;
        for (const Coordinates& corner : corners) points += (points.empty() ? "" : " ") + Point(view, index, corner);
        svg_ += std::string(corners.size() == 2 ? "<polyline" : "<polygon") + " points=\"" + points + "\" " +
                kFaintStyle + "/>\n";
    }

    void Bone(const View& view, std::size_t index, const modeler::Polygon& polygon) {
        const std::vector<Coordinates> ends = Corners(mesh_, polygon);
        const auto [x1, y1] = projection_.At(view, index, ends[0]);
        const auto [x2, y2] = projection_.At(view, index, ends[1]);
        svg_ += "<line x1=\"" + Number(x1) + "\" y1=\"" + Number(y1) + "\" x2=\"" + Number(x2) + "\" y2=\"" +
                Number(y2) + "\" " + kBoneStyle + "/>\n";
        for (const auto& [x, y] : {std::array{x1, y1}, std::array{x2, y2}})
            svg_ += "<circle cx=\"" + Number(x) + "\" cy=\"" + Number(y) + "\" r=\"" + Number(kDotRadius) + "\" " +
                    kDotStyle + "/>\n";
    }

    // Beside the middle of the bone, where a name is least likely to sit on a joint.
    void Label(const View& view, std::size_t index, const modeler::Polygon& polygon, std::size_t ordinal) {
        const std::vector<Coordinates> ends = Corners(mesh_, polygon);
        const auto [x1, y1] = projection_.At(view, index, ends[0]);
        const auto [x2, y2] = projection_.At(view, index, ends[1]);
        svg_ += "<text x=\"" + Number((x1 + x2) / 2 + kLabelOffset) + "\" y=\"" + Number((y1 + y2) / 2 - kLabelOffset) +
                "\" " + kLabelStyle + ">" + XmlText(NameOf(polygon, ordinal)) + "</text>\n";
    }

    const modeler::Mesh& mesh_;
    const Projection& projection_;
    std::string svg_;
};

}  // namespace

std::string SkeletonSvg(const modeler::Mesh& mesh) {
    const Projection projection(BoundsOf(mesh));
    return Picture(mesh, projection).Svg();
}

}  // namespace app
