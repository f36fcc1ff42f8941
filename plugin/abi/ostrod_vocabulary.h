// The words the plug-in and everything around it share, each said once: the polygon type and the
// tags an Ostrod carries, the tree window's configuration tag, the tree pane's columns and the
// sizes of the plug-in's texts.
#pragma once

#include <cstdint>

#include "plugin/abi/mesh_edit.h"

// "BONE" is both the polygon type of an Ostrod and the tag type that holds its name.
constexpr TagType kOstrodType = TagMake("BONE");
constexpr TagType kNameTag = TagMake("BONE");
// The polygon's part name, written with the name on a rename.
constexpr TagType kPartTag = TagMake("PART");
// The name of the weight map that drives an Ostrod.
constexpr TagType kWeightMapTag = TagMake("BNWT");
// The tree window's configuration tag, handed to the toolkit with the window.
constexpr TagType kWindowConfigTag = TagMake("BONZ");

// The tree pane's columns: an Ostrod's name, then its weight map's.
constexpr std::int32_t kNameColumn = 0;
constexpr std::int32_t kWeightMapColumn = 1;

// The plug-in's text buffers, each holding at most its size less one characters and always
// terminated: a node's cached name and weight-map name, the text an item event's dialog edits,
// and the row text shown for an Ostrod that has no name of its own.
constexpr std::int32_t kNodeTextSize = 100;
constexpr std::int32_t kEventTextSize = 80;
constexpr std::int32_t kFallbackTextSize = 80;
