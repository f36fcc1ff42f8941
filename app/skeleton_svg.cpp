#include "app/skeleton_svg.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <vector>

#include "app/label_layout.h"
#include "app/skeleton_model.h"
#include "app/svg_text.h"
#include "base/text/display_width.h"
#include "plugin/abi/mesh_edit.h"
#include "reference/hierarchy/ostrod_hierarchy.h"

namespace app {
namespace {

// Picture units are pixels when the picture is drawn at its own size.
constexpr double kMargin = 24;
constexpr double kPanel = 400;  // each view's square
constexpr double kTitleBaseline = 34;
constexpr double kCaptionBaseline = 64;
constexpr double kPanelTop = 74;
constexpr double kInset = 28;  // between a view's frame and the skeleton, room for names
constexpr double kLegendGap = 28;
constexpr double kLegendLine = 20;
// Two squares and three margins: 2 * 400 + 3 * 24 = 872 units.
constexpr double kPictureWidth = 2 * kPanel + 3 * kMargin;
constexpr double kSmallestRange = 1e-9;  // a flat skeleton still gets a finite scale
constexpr double kDotRadius = 3;

// Names are set in a monospaced face, so that the room one takes is known before it is drawn: a
// little over the 0.6 em that common monospaced faces advance, and a halo of the frame's colour
// that keeps a name readable over a faint polygon.
constexpr double kLabelSize = 11;
constexpr double kLabelAdvance = 0.62 * kLabelSize;
constexpr double kLabelPad = 2;
constexpr double kLabelHeight = 16;
constexpr double kLabelBaseline = 11.5;  // below the box's top
constexpr int kLongestLabel = 24;        // columns; the hover text has the whole name
constexpr double kLeaderFrom = 8;        // a name set further from its bone gets a line back to it

// The legend is set in a proportional face; its widths are reckoned as the widest common sans-serif
// faces set our texts, which are all lower case.
constexpr double kLegendSize = 12;
constexpr double kLegendAdvance = 0.57 * kLegendSize;
constexpr double kSwatch = 22;
constexpr double kSwatchGap = 6;
constexpr double kItemGap = 20;

constexpr const char* kFrameColour = "#fafafa";
constexpr const char* kLeftColour = "#1f63c6";
constexpr const char* kRightColour = "#c8322b";
// Indexed by depth, the last colour serving every greater depth. KindOf takes the count from the
// array's size, so its legend texts follow when a colour is added.
constexpr std::array<const char*, 6> kDepthColours{"#2e7d32", "#7b3fa0", "#c26a00", "#827717", "#6d4c41", "#37474f"};
constexpr const char* kChainColour = "#8a8a8a";

// The colour and the width are written out again for the legend's swatch, in LegendOf and Legend;
// change them together.
constexpr const char* kFaintStyle = R"(fill="none" stroke="#b8b8b8" stroke-width="0.8")";
// The font size must stay equal to kLabelSize, from which the label boxes are reckoned. With
// paint-order the stroke goes beneath the fill, so the wide halo doesn't eat into the letters.
constexpr const char* kLabelStyle =
    R"(font-family="monospace" font-size="11" stroke-width="3" stroke-linejoin="round" paint-order="stroke")";
constexpr const char* kTitleStyle = R"(font-family="sans-serif" font-size="18" font-weight="bold" fill="#222")";
constexpr const char* kCaptionStyle = R"(font-family="sans-serif" font-size="13" fill="#222")";
constexpr const char* kLegendStyle = R"(font-family="sans-serif" font-size="12" fill="#222")";
constexpr const char* kFrameStyle = R"(fill="#fafafa" stroke="#999" stroke-width="1")";
// A style rule outranks the stroke-width attribute written on the line, which is why hovering can
// thicken the bone. The class names must match those Bone writes.
constexpr const char* kHoverStyle = "g.ostrod:hover line.bone{stroke-width:5}";

struct View {
    std::string title;
    int across;  // the coordinate drawn to the right: 0 for x, 1 for y, 2 for z
    int up;      // the one drawn up
};
using Views = std::array<View, 2>;
// A view whose axis spans less than this share of the skeleton's largest extent shows it as little
// more than a line.
constexpr double kFlatShare = 0.1;

// What an Ostrod's colour says; the legend lists the kinds the picture shows, in this order.
struct Kind {
    // Both sort key and identity: LegendOf merges kinds of equal order, so two different legends
    // must not share one. Sides take 0 and 1, depths 2 to 7, and closed chains 100, which puts
    // them last.
    int order;
    const char* colour;
    bool dashed;
    std::string legend;
};

Kind KindOf(const DrawnOstrod& ostrod) {
    if (!ostrod.depth) return {100, kChainColour, true, "in a closed chain, not in the tree"};
    if (ostrod.side == Side::Left) return {0, kLeftColour, false, "left: .L _L L_ Left"};
    if (ostrod.side == Side::Right) return {1, kRightColour, false, "right: .R _R R_ Right"};
    const int last = static_cast<int>(kDepthColours.size()) - 1;
    const int shade = std::min(*ostrod.depth, last);
    const std::string legend = shade == 0      ? "top level"
                               : shade == last ? "depth " + std::to_string(last) + " and deeper"
                                               : "depth " + std::to_string(shade);
    return {2 + shade, kDepthColours[static_cast<std::size_t>(shade)], false, legend};
}

// A long name keeps its start and its end, so that names alike but for their ends (the fingers of
// a large rig) stay apart.
std::string Label(const std::string& name) { return text::CutInTheMiddle(name, kLongestLabel); }

std::string HoverText(const DrawnOstrod& ostrod) {
    const std::string depth = !ostrod.depth        ? (ostrod.inClosedChain ? "in a closed chain: not in the tree"
                                                                           : "hanging from a closed chain: not in the tree")
                              : *ostrod.depth == 0 ? "top level"
                                                   : "depth " + std::to_string(*ostrod.depth);
    // As in the window, an empty weight map is none.
    const std::string weightMap = ostrod.weightMap.value_or("");
    return text::VisibleControls(ostrod.name) +
           "\nweight map: " + (weightMap.empty() ? "none" : text::VisibleControls(weightMap)) + "\n" + depth;
}

std::string Attribute(const char* name, double value) { return std::string(" ") + name + "=\"" + Number(value) + "\""; }
// The value goes in unescaped, so it must already be fit for XML; mesh texts don't come this way.
std::string Attribute(const char* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + value + "\"";
}

// The defaults are a unit cube, which stands in for a mesh without any points.
struct Bounds {
    Coordinates low{0, 0, 0};
    Coordinates high{1, 1, 1};
};

// Point ids the mesh doesn't know are skipped, so the result can be shorter than the polygon's
// list, or empty.
std::vector<Coordinates> Corners(const modeler::Mesh& mesh, const modeler::Polygon& polygon) {
    std::vector<Coordinates> corners;
    for (const PointId id : polygon.points)
        if (const modeler::Point* point = mesh.FindPoint(id))
            corners.push_back({point->position.x, point->position.y, point->position.z});
    return corners;
}

// Over the points polygons use, else over every point: the picture frames what is drawn.
Bounds BoundsOf(const modeler::Mesh& mesh) {
    std::vector<Coordinates> all;
    for (const modeler::Polygon& polygon : mesh.Polygons())
        for (const Coordinates& corner : Corners(mesh, polygon)) all.push_back(corner);
    if (all.empty())
        for (const modeler::Point& point : mesh.Points())
            all.push_back({point.position.x, point.position.y, point.position.z});
    if (all.empty()) return {};
    // Starts from a real point and not from the default cube, which would otherwise always be part
    // of the box and shrink a skeleton that lies far from it.
    Bounds bounds{all.front(), all.front()};
    for (const Coordinates& c : all)
        for (std::size_t axis = 0; axis < 3; ++axis) {
            bounds.low[axis] = std::min(bounds.low[axis], c[axis]);
            bounds.high[axis] = std::max(bounds.high[axis], c[axis]);
        }
    return bounds;
}

View ViewOf(int across, int up) {
    constexpr std::array<char, 3> kAxes{'x', 'y', 'z'};
    const char* kind = up == 1 ? (across == 0 ? "front" : "side") : "top";
    return {std::string(kind) + " (" + kAxes[static_cast<std::size_t>(across)] + ", " +
                kAxes[static_cast<std::size_t>(up)] + ")",
            across, up};
}

// The front (x, y) and the side (z, y), y up, as a standing figure is drawn; when one of them
// would be flat (a rig laid along x, say), the two views that hold the largest extent with each of
// the others, y up where it is shown and else the largest extent across.
Views ViewsFor(const Bounds& bounds) {
    std::array<double, 3> extent{};
    for (std::size_t axis = 0; axis < 3; ++axis) extent[axis] = bounds.high[axis] / 2 - bounds.low[axis] / 2;
    const double largest = std::max({extent[0], extent[1], extent[2]});
    const auto flat = [&](int axis) { return extent[static_cast<std::size_t>(axis)] < kFlatShare * largest; };
    if (!flat(0) && !flat(1) && !flat(2)) return {ViewOf(0, 1), ViewOf(2, 1)};
    const int first = static_cast<int>(std::max_element(extent.begin(), extent.end()) - extent.begin());
    Views views;
    std::size_t made = 0;
    for (int other = 0; other < 3; ++other) {
        if (other == first) continue;
        const bool yShown = first == 1 || other == 1;
        const int up = yShown ? 1 : other;
        const int across = yShown ? (first == 1 ? other : first) : first;
        views[made++] = ViewOf(across, up);
    }
    return views;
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
    static double Left(std::size_t index) { return kMargin + static_cast<double>(index) * (kPanel + kMargin); }
    static Box Frame(std::size_t index) { return {Left(index), kPanelTop, kPanel, kPanel}; }
    Spot At(const View& view, std::size_t index, const Coordinates& c) const {
        const auto across = static_cast<std::size_t>(view.across);
        const auto up = static_cast<std::size_t>(view.up);
        const double x = Left(index) + Drawn(c, across) + Centring(across);
        const double y = kPanelTop + kPanel - (Drawn(c, up) + Centring(up));
        return {x, y};
    }

private:
    double HalfRange(std::size_t axis) const { return bounds_.high[axis] / 2 - bounds_.low[axis] / 2; }
    // How far from the low edge the coordinate is drawn, in picture units.
    double Drawn(const Coordinates& c, std::size_t axis) const {
        // Halving the coordinates and doubling the scale cancel out: the result is the distance
        // from the low edge times scale_.
        return (c[axis] / 2 - bounds_.low[axis] / 2) * (2 * scale_);
    }
    // Half of what the axis leaves free in the square: 28 for an extent of 344, 131.2 for one of
    // 137.6.
    double Centring(std::size_t axis) const { return (kPanel - HalfRange(axis) * (2 * scale_)) / 2; }

    Bounds bounds_;
    double scale_ = 1;  // picture units per unit
};

struct LegendItem {
    Spot at;  // the swatch's left end, on the text's baseline
    const char* colour;
    bool dashed;
    bool faint;
    std::string text;
};

// The kinds the picture shows, then the faint polygons, set in lines that fit the picture.
std::vector<LegendItem> LegendOf(const std::vector<DrawnOstrod>& ostrods, bool anyFaint) {
    std::map<int, Kind> kinds;
    for (const DrawnOstrod& ostrod : ostrods) {
        Kind kind = KindOf(ostrod);
        kinds.try_emplace(kind.order, std::move(kind));
    }
    std::vector<LegendItem> items;
    items.reserve(kinds.size() + 1);
    for (const auto& [order, kind] : kinds) items.push_back({{}, kind.colour, kind.dashed, false, kind.legend});
    if (anyFaint) items.push_back({{}, "#b8b8b8", false, true, "other polygons"});
    Spot at{kMargin, kPanelTop + kPanel + kLegendGap};
    for (LegendItem& item : items) {
        const double width = kSwatch + kSwatchGap + static_cast<double>(CharacterCount(item.text)) * kLegendAdvance;
        if (at[0] > kMargin && at[0] + width > kPictureWidth - kMargin) at = {kMargin, at[1] + kLegendLine};
        item.at = at;
        at[0] += width + kItemGap;
    }
    return items;
}

class Picture {
public:
    Picture(const modeler::Mesh& mesh, const std::string& title)
        : mesh_(mesh),
          title_(title),
          ostrods_(OstrodsOf(mesh)),
          projection_(BoundsOf(mesh)),
          views_(ViewsFor(BoundsOf(mesh))) {}

    std::string Svg() {
        const std::vector<LegendItem> legend = LegendOf(ostrods_, AnyFaint());
        const double notesBaseline =
            (legend.empty() ? kPanelTop + kPanel + kLegendGap : legend.back().at[1]) + kLegendLine;
        const double height = notesBaseline + kMargin;
        svg_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"" +
               Attribute("width", kPictureWidth) + Attribute("height", height) +
               Attribute("viewBox", "0 0 " + Number(kPictureWidth) + " " + Number(height)) + ">\n";
        svg_ += "<title>" + XmlText(title_) + "</title>\n<style>" + kHoverStyle + "</style>\n";
        svg_ += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
        for (std::size_t index = 0; index < views_.size(); ++index) DrawView(views_[index], index);
        Heading();
        Legend(legend);
        Notes(notesBaseline);
        svg_ += "</svg>\n";
        return std::move(svg_);
    }

private:
    // Decides whether the legend lists the other polygons. One with a single point doesn't count,
    // as Faint draws nothing for it.
    bool AnyFaint() const {
        return std::any_of(mesh_.Polygons().begin(), mesh_.Polygons().end(),
                           [&](const modeler::Polygon& p) { return p.type != kOstrodType && p.points.size() > 1; });
    }

    void Heading() {
        const auto chains = std::count_if(ostrods_.begin(), ostrods_.end(), [](auto& o) { return o.inClosedChain; });
        const auto hanging =
            std::count_if(ostrods_.begin(), ostrods_.end(), [](auto& o) { return !o.depth && !o.inClosedChain; });
        std::string text = title_ + ": " + (ostrods_.empty() ? "no" : std::to_string(ostrods_.size())) + " Ostrod" +
                           (ostrods_.size() == 1 ? "" : "s");
        if (chains > 0) text += ", " + std::to_string(chains) + " of them in closed chains";
        if (hanging > 0) text += " and " + std::to_string(hanging) + " hanging from them";
        svg_ += "<text class=\"title\"" + Attribute("x", kMargin) + Attribute("y", kTitleBaseline) + " " + kTitleStyle +
                ">" + XmlText(text) + "</text>\n";
    }

    void DrawView(const View& view, std::size_t index) {
        const Box frame = Projection::Frame(index);
        svg_ += "<g class=\"view\">\n<text" + Attribute("x", frame.left) + Attribute("y", kCaptionBaseline) + " " +
                kCaptionStyle + ">" + XmlText(view.title) + "</text>\n";
        svg_ += "<rect" + Attribute("x", frame.left) + Attribute("y", frame.top) + Attribute("width", frame.width) +
                Attribute("height", frame.height) + " " + kFrameStyle + "/>\n";
        for (const modeler::Polygon& polygon : mesh_.Polygons())
            if (polygon.type != kOstrodType) Faint(view, index, polygon);
        for (const DrawnOstrod& ostrod : ostrods_) Bone(view, index, ostrod);
        Names(view, index);
        svg_ += "</g>\n";
    }

    void Faint(const View& view, std::size_t index, const modeler::Polygon& polygon) {
        const std::vector<Coordinates> corners = Corners(mesh_, polygon);
        // Counts the points found, not the ids listed: a lone point makes no line.
        if (corners.size() < 2) return;
        std::string points;
        for (const Coordinates& corner : corners) {
            const Spot at = projection_.At(view, index, corner);
            points += (points.empty() ? "" : " ") + Number(at[0]) + "," + Number(at[1]);
        }
        // Two corners make an open line; from three on, the polygon element closes the outline
        // itself.
        svg_ += std::string(corners.size() == 2 ? "<polyline" : "<polygon") + " points=\"" + points + "\" " +
                kFaintStyle + "/>\n";
    }

    // Needs at least one end. With more than two, the points between the first and the last are
    // passed over; with one, the segment has no length.
    Segment SegmentOf(const View& view, std::size_t index, const DrawnOstrod& ostrod) const {
        const Spot from = projection_.At(view, index, ostrod.ends.front());
        return {from, projection_.At(view, index, ostrod.ends.back())};
    }

    void Bone(const View& view, std::size_t index, const DrawnOstrod& ostrod) {
        const Kind kind = KindOf(ostrod);
        const Segment segment = SegmentOf(view, index, ostrod);
        svg_ += "<g class=\"ostrod\"><title>" + XmlText(HoverText(ostrod), true) + "</title>\n";
        // A single end is drawn as a dot without a line.
        if (ostrod.ends.size() > 1)
            svg_ += "<line class=\"bone\"" + Attribute("x1", segment.from[0]) + Attribute("y1", segment.from[1]) +
                    Attribute("x2", segment.to[0]) + Attribute("y2", segment.to[1]) + Attribute("stroke", kind.colour) +
                    " stroke-width=\"2.5\" stroke-linecap=\"round\"" +
                    (kind.dashed ? " stroke-dasharray=\"6 4\"" : "") + "/>\n";
        for (const Spot& end : {segment.from, segment.to}) {
            svg_ += "<circle class=\"joint\"" + Attribute("cx", end[0]) + Attribute("cy", end[1]) +
                    Attribute("r", kDotRadius) + Attribute("fill", kind.colour) + "/>\n";
            // Both ends of the segment are the same spot here, and a second dot would only repeat
            // the first.
            if (ostrod.ends.size() == 1) break;
        }
        svg_ += "</g>\n";
    }

    // Every name set where the layout found room for it, over the bones and faint polygons.
    void Names(const View& view, std::size_t index) {
        std::vector<LabelWish> wishes;
        std::vector<Segment> bones;
        for (const DrawnOstrod& ostrod : ostrods_) {
            const Segment segment = SegmentOf(view, index, ostrod);
            bones.push_back(segment);
            const double width = static_cast<double>(ColumnCount(Label(ostrod.name))) * kLabelAdvance;
            wishes.push_back({{(segment.from[0] + segment.to[0]) / 2, (segment.from[1] + segment.to[1]) / 2},
                              width + 2 * kLabelPad,
                              kLabelHeight});
        }
        const std::vector<std::optional<Box>> boxes = PlaceLabels(wishes, Projection::Frame(index), bones);
        for (std::size_t at = 0; at < ostrods_.size(); ++at) {
            if (boxes[at]) Name(ostrods_[at], wishes[at].anchor, *boxes[at]);
            else ++leftOut_;
        }
    }

    void Name(const DrawnOstrod& ostrod, const Spot& anchor, const Box& box) {
        const Kind kind = KindOf(ostrod);
        svg_ += "<g class=\"name\"><title>" + XmlText(HoverText(ostrod), true) + "</title>";
        if (DistanceTo(box, anchor) > kLeaderFrom) {
            const Spot end = NearestOn(box, anchor);
            svg_ += "<line class=\"leader\"" + Attribute("x1", anchor[0]) + Attribute("y1", anchor[1]) +
                    Attribute("x2", end[0]) + Attribute("y2", end[1]) + Attribute("stroke", kind.colour) +
                    " stroke-width=\"0.7\" stroke-opacity=\"0.7\"/>";
        }
        svg_ += "<text class=\"name\"" + Attribute("x", box.left + kLabelPad) +
                Attribute("y", box.top + kLabelBaseline) + Attribute("fill", kind.colour) +
                Attribute("stroke", kFrameColour) + " " + kLabelStyle + ">" + XmlText(Label(ostrod.name)) +
                "</text></g>\n";
    }

    void Legend(const std::vector<LegendItem>& items) {
        svg_ += "<g class=\"legend\">\n";
        for (const LegendItem& item : items) {
            // Raises the swatch by 4 units from the baseline, to run beside the letters and not
            // beneath them.
            const double y = item.at[1] - kLegendSize / 3;
            svg_ += "<g class=\"item\"><line class=\"swatch\"" + Attribute("x1", item.at[0]) + Attribute("y1", y) +
                    Attribute("x2", item.at[0] + kSwatch) + Attribute("y2", y) + Attribute("stroke", item.colour) +
                    Attribute("stroke-width", item.faint ? "0.8" : "2.5") +
                    (item.dashed ? " stroke-dasharray=\"6 4\"" : "") + "/>";
            svg_ += "<text" + Attribute("x", item.at[0] + kSwatch + kSwatchGap) + Attribute("y", item.at[1]) + " " +
                    kLegendStyle + ">" + XmlText(item.text) + "</text></g>\n";
        }
        svg_ += "</g>\n";
    }

    void Notes(double baseline) {
        std::string text = "Hover over a bone or a name for its name, weight map and depth.";
        // A name that found no room in either view counts twice.
        if (leftOut_ > 0) text += " " + std::to_string(leftOut_) + " names found no room; their bones still have them.";
        svg_ += "<text class=\"notes\"" + Attribute("x", kMargin) + Attribute("y", baseline) + " " + kLegendStyle +
                " fill-opacity=\"0.75\">" + XmlText(text) + "</text>\n";
    }

    const modeler::Mesh& mesh_;
    std::string title_;
    std::vector<DrawnOstrod> ostrods_;
    Projection projection_;
    Views views_;
    std::size_t leftOut_ = 0;  // names that found no room, in both views
    std::string svg_;
};

}  // namespace

// The Picture lasts until the end of this statement, so its reference to the mesh stays valid, and
// the text is moved out before it goes.
std::string SkeletonSvg(const modeler::Mesh& mesh, const std::string& title) { return Picture(mesh, title).Svg(); }

}  // namespace app
