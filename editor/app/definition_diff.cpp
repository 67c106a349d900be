// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/app/definition_diff.h"

#include "editor/files/definition_image.h"
#include "editor/files/definition_text.h"

namespace editor {

namespace {

// A level that LevelRows left out (nothing in it) or that holds only a name or auto-repeat shows
// as "(empty)", not as blank notation.
std::string MacroShown(const LevelRow* row) {
    if (row == nullptr || row->entries.empty()) {
        return "(empty)";
    }
    return row->notation;
}

// Linear search. LevelRows gives at most one row per key and level, so the first match is the only
// one. nullptr means the level holds nothing.
const LevelRow* Find(const std::vector<LevelRow>& rows, int key, int level) {
    for (const LevelRow& row : rows) {
        if (row.key == key && row.level == level) {
            return &row;
        }
    }
    return nullptr;
}

// Against a download file, a definition is compared as its own image reads back, so that
// what no image holds (a halved pacing's odd bit, auto-repeat on an empty level) is not
// reported as a difference.
TKeypadContent ComparableContent(const DefinitionView& view, bool imageSide) {
    // Without a download file on either side, both contents are compared as they stand. A side
    // already read from an image needs no round trip.
    if (!imageSide || view.fromImage) {
        return view.content;
    }
    // The definition's image is read back as a download file would be. If that read fails, the
    // unconverted contents are used, so the comparison still runs.
    const ImageDefinition read = DefinitionFromImage(view.image);
    return read.Ok() ? read.content : view.content;
}

}  // namespace

DefinitionDiff CompareDefinitions(const DefinitionView& viewA, const DefinitionView& viewB) {
    DefinitionDiff diff;
    // Byte equality of the images, found apart from the field-by-field differences below. Two
    // definitions can differ only in names and still have equal images.
    diff.imagesSame = viewA.image == viewB.image;
    // If either side came from a download file, both sides go through the image and names and the
    // download delay are skipped, so that neither side reports what the other cannot hold.
    const bool imageSide = viewA.fromImage || viewB.fromImage;
    DefinitionView a = viewA;
    DefinitionView b = viewB;
    a.content = ComparableContent(viewA, imageSide);
    b.content = ComparableContent(viewB, imageSide);

    const std::vector<PropertyText> pa = PropertyTexts(a.content.properties);
    const std::vector<PropertyText> pb = PropertyTexts(b.content.properties);
    // Properties are paired by position, so this relies on PropertyTexts listing them in the same
    // order for both contents. It stops at the shorter list.
    for (size_t i = 0; i < pa.size() && i < pb.size(); ++i) {
        if (imageSide && pa[i].name == "download-delay") {
            continue;
        }
        // Values are compared, not their shown text. Shown() is only used for the report.
        if (pa[i].value != pb[i].value) {
            Difference d;
            d.kind = Difference::kProperty;
            d.property = pa[i].name;
            d.where = pa[i].label;
            d.a = pa[i].Shown();
            d.b = pb[i].Shown();
            diff.differences.push_back(d);
        }
    }

    const std::vector<LevelRow> ra = LevelRows(a.content);
    const std::vector<LevelRow> rb = LevelRows(b.content);
    // A key's type difference is pushed before its level differences, so the list stays in key
    // order, then level order.
    for (int key = 0; key < kKeyCount; ++key) {
        const int ta = a.content.keys[static_cast<size_t>(key)].KeyType;
        const int tb = b.content.keys[static_cast<size_t>(key)].KeyType;
        if (ta != tb) {
            Difference d;
            d.kind = Difference::kKeyType;
            d.key = key;
            d.where = KeyLabel(key);
            d.what = "type";
            d.a = KeyTypeName(ta);
            d.b = KeyTypeName(tb);
            diff.differences.push_back(d);
        }
        for (int level = 0; level < kLevelCount; ++level) {
            const LevelRow* la = Find(ra, key, level);
            const LevelRow* lb = Find(rb, key, level);
            auto add = [&](Difference::Kind kind, const char* what, std::string x, std::string y) {
                Difference d;
                d.kind = kind;
                d.key = key;
                d.level = level;
                d.where = LevelLabel(key, level);
                d.what = what;
                d.a = std::move(x);
                d.b = std::move(y);
                diff.differences.push_back(std::move(d));
            };
            // A level missing on one side counts as no entries. A name-only level against a
            // missing one is therefore not a macro difference.
            const std::vector<int32_t> none;
            // For example, key 2 level 0 with entries on side a and no row on side b gives "Key 3,
            // level 1: <a's notation> -> (empty)".
            if ((la ? la->entries : none) != (lb ? lb->entries : none)) {
                add(Difference::kMacro, "macro", MacroShown(la), MacroShown(lb));
            }
            const bool repeatA = la && la->autoRepeat;
            const bool repeatB = lb && lb->autoRepeat;
            if (repeatA != repeatB) {
                add(Difference::kAutoRepeat, "auto-repeat", repeatA ? "on" : "off",
                    repeatB ? "on" : "off");
            }
            const std::string nameA = la ? la->name : std::string();
            const std::string nameB = lb ? lb->name : std::string();
            if (!imageSide && nameA != nameB) {
                add(Difference::kName, "name", nameA.empty() ? "(none)" : QuoteName(nameA),
                    nameB.empty() ? "(none)" : QuoteName(nameB));
            }
        }
    }
    return diff;
}

std::string DiffText(const DefinitionView& a, const DefinitionView& b, const DefinitionDiff& diff) {
    std::string text = "--- " + a.path + "\n+++ " + b.path + "\n";
    for (const Difference& d : diff.differences) {
        text += d.where;
        // Macro lines leave out their "macro" word ("Key 3, level 1: Hello -> Bye"). Properties
        // have an empty what, so they read "Baud rate: a -> b".
        if (!d.what.empty() && d.kind != Difference::kMacro) {
            text += " " + d.what;
        }
        text += ": " + d.a + " -> " + d.b + "\n";
    }
    if (diff.differences.empty()) {
        text += "No differences.\n";
    }
    // When the images are the same, a's size stands for both.
    if (diff.imagesSame) {
        text += "The images are the same (" + std::to_string(a.image.size()) + " bytes).\n";
    } else {
        text += "The images differ (" + std::to_string(a.image.size()) + " and " +
                std::to_string(b.image.size()) + " bytes).\n";
    }
    if (a.fromImage || b.fromImage) {
        text +=
            "Names and the download delay are not compared: a download file holds "
            "neither.\n";
    }
    return text;
}

}  // namespace editor
