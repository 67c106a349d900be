// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/definition_json.h"

#include "common/sha256.h"
#include "editor/files/definition_text.h"
#include "editor/model/keypad_types.h"

namespace cli {

nlohmann::ordered_json DefinitionJson(const editor::DefinitionView& view) {
    nlohmann::ordered_json json;
    json["file"] = view.path;
    json["fromImage"] = view.fromImage;
    // Length and hash are taken from view.image as held; an empty image gives length 0 and the
    // hash of no bytes.
    json["image"] = {{"length", view.image.size()},
                     {"sha256", common::Sha256Hex(view.image.data(), view.image.size())}};
    nlohmann::ordered_json properties = nlohmann::ordered_json::object();
    for (const editor::PropertyText& property : editor::PropertyTexts(view.content.properties)) {
        // download-delay is left out only for a definition read back from a download image; for
        // other views it is listed like any property.
        if (view.fromImage && property.name == "download-delay") {
            continue;
        }
        properties[property.name] = {{"value", property.value}, {"meaning", property.meaning}};
    }
    json["properties"] = properties;
    nlohmann::ordered_json keys = nlohmann::ordered_json::array();
    // The rows are computed once and scanned for each key, so a key's levels appear in the order
    // LevelRows gives them.
    const std::vector<editor::LevelRow> rows = editor::LevelRows(view.content);
    for (int key = 0; key < editor::kKeyCount; ++key) {
        nlohmann::ordered_json levels = nlohmann::ordered_json::array();
        for (const editor::LevelRow& row : rows) {
            if (row.key != key) {
                continue;
            }
            // Keys and levels are numbered from 1 in the JSON but from 0 in the rows: key 4 with
            // row.level 0 prints as key 5, level 1.
            levels.push_back({{"level", row.level + 1},
                              {"name", row.name},
                              {"autoRepeat", row.autoRepeat},
                              {"macro", row.notation},
                              {"entries", row.entries}});
        }
        const int type = view.content.keys[static_cast<size_t>(key)].KeyType;
        // A key is dropped only when it has no level rows and is of the normal type; a key of
        // another type is listed even with an empty levels array.
        if (levels.empty() && type == editor::ktNormal) {
            continue;
        }
        keys.push_back({{"key", key + 1}, {"type", editor::KeyTypeName(type)}, {"levels", levels}});
    }
    json["keys"] = keys;
    return json;
}

nlohmann::ordered_json DiffJson(const editor::DefinitionView& a, const editor::DefinitionView& b,
                                const editor::DefinitionDiff& diff) {
    nlohmann::ordered_json json;
    json["a"] = a.path;
    json["b"] = b.path;
    json["imagesSame"] = diff.imagesSame;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const editor::Difference& d : diff.differences) {
        nlohmann::ordered_json item;
        // A property difference carries the property's name; any other carries a 1-based key, a
        // level only when d.level is not negative, and what. Both kinds end with the a and b
        // values.
        if (d.kind == editor::Difference::kProperty) {
            item["property"] = d.property;
        } else {
            item["key"] = d.key + 1;
            if (d.level >= 0) {
                item["level"] = d.level + 1;
            }
            item["what"] = d.what;
        }
        item["a"] = d.a;
        item["b"] = d.b;
        list.push_back(item);
    }
    json["differences"] = list;
    return json;
}

}  // namespace cli
