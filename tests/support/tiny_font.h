// Fonts made for tests and fuzz seeds: a smallest sound TrueType font, built in memory, and
// what a test needs to break it in one place (where each table and its directory record
// lie, big-endian writes).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A smallest TrueType font: three glyphs (an empty one, a triangle and a composite of the
// triangle moved right), format 4 character map for 'A' and 'B'; on request a chain of
// composites after them. Tables are written in the order the directory lists them.
struct TinyFont {
    std::vector<std::uint8_t> bytes;
    std::vector<std::pair<std::string, std::size_t>> tableAt;  // tag, directory record

    static void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
        b.push_back(static_cast<std::uint8_t>(v >> 8));
        b.push_back(static_cast<std::uint8_t>(v));
    }
    static void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
        Put16(b, v >> 16);
        Put16(b, v & 0xFFFF);
    }
    static void Set16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
        b[at] = static_cast<std::uint8_t>(v >> 8);
        b[at + 1] = static_cast<std::uint8_t>(v);
    }
    static void Set32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
        Set16(b, at, v >> 16);
        Set16(b, at + 2, v & 0xFFFF);
    }

    // Where a table's bytes begin.
    std::size_t Table(const std::string& tag) const {
        for (const auto& [t, record] : tableAt)
            if (t == tag) {
                return (static_cast<std::size_t>(bytes[record + 8]) << 24) |
                       (static_cast<std::size_t>(bytes[record + 9]) << 16) |
                       (static_cast<std::size_t>(bytes[record + 10]) << 8) | bytes[record + 11];
            }
        return 0;
    }
    std::size_t Record(const std::string& tag) const {
        for (const auto& [t, record] : tableAt)
            if (t == tag) return record;
        return 0;
    }

    // chain: that many more glyphs, each a composite of the one before; copies: how many
    // times glyph 2 holds glyph 1.
    explicit TinyFont(int chain = 0, int copies = 1) {
        const auto glyphs = static_cast<std::uint32_t>(3 + chain);
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> tables;
        std::vector<std::uint8_t> head(54, 0);
        Set16(head, 18, 1000);  // units per em
        Set16(head, 50, 0);     // short glyph locations
        tables.push_back({"head", head});
        std::vector<std::uint8_t> hhea(36, 0);
        Set16(hhea, 4, 800);
        Set16(hhea, 6, static_cast<std::uint16_t>(-200));
        Set16(hhea, 34, glyphs);
        tables.push_back({"hhea", hhea});
        std::vector<std::uint8_t> maxp(6, 0);
        Set16(maxp, 4, glyphs);
        tables.push_back({"maxp", maxp});
        std::vector<std::uint8_t> hmtx;
        for (std::uint32_t i = 0; i < glyphs; ++i) Put16(hmtx, 500), Put16(hmtx, 0);
        tables.push_back({"hmtx", hmtx});
        std::vector<std::uint8_t> glyf;
        std::vector<std::uint32_t> starts = {0, 0};  // glyph 0 is empty
        // Glyph 1: one contour of three on-curve points.
        Put16(glyf, 1);
        for (int v : {0, 0, 500, 700}) Put16(glyf, static_cast<std::uint32_t>(v));
        Put16(glyf, 2);  // end point of the contour
        Put16(glyf, 0);  // no instructions
        for (int i = 0; i < 3; ++i) glyf.push_back(1);
        for (int x : {0, 250, 250}) Put16(glyf, static_cast<std::uint32_t>(x));
        for (int y : {0, 700, -700}) Put16(glyf, static_cast<std::uint32_t>(y));
        while (glyf.size() % 2) glyf.push_back(0);
        // Glyph 2: glyph 1 moved 100 units right (word offsets, placed by them); then the
        // chain, each glyph the one before in place.
        for (std::uint32_t g = 2; g < glyphs; ++g) {
            starts.push_back(static_cast<std::uint32_t>(glyf.size()));
            Put16(glyf, 0xFFFF);
            for (int v : {100, 0, 600, 700}) Put16(glyf, static_cast<std::uint32_t>(v));
            const int parts = g == 2 ? copies : 1;
            for (int k = 0; k < parts; ++k) {
                Put16(glyf, k + 1 < parts ? 0x0023 : 0x0003);  // more parts after this one
                Put16(glyf, g - 1), Put16(glyf, g == 2 ? 100 : 0), Put16(glyf, 0);
            }
        }
        starts.push_back(static_cast<std::uint32_t>(glyf.size()));
        tables.push_back({"glyf", glyf});
        std::vector<std::uint8_t> loca;
        for (std::uint32_t off : starts) Put16(loca, off / 2);
        tables.push_back({"loca", loca});
        std::vector<std::uint8_t> cmap;
        Put16(cmap, 0);
        Put16(cmap, 1);
        Put16(cmap, 3), Put16(cmap, 1), Put32(cmap, 12);
        const std::size_t sub = cmap.size();
        Put16(cmap, 4), Put16(cmap, 0), Put16(cmap, 0);
        Put16(cmap, 4), Put16(cmap, 4), Put16(cmap, 1), Put16(cmap, 0);  // two segments
        Put16(cmap, 'B'), Put16(cmap, 0xFFFF), Put16(cmap, 0);
        Put16(cmap, 'A'), Put16(cmap, 0xFFFF);
        Put16(cmap, static_cast<std::uint16_t>(1 - 'A')), Put16(cmap, 1);
        Put16(cmap, 0), Put16(cmap, 0);
        Set16(cmap, sub + 2, static_cast<std::uint32_t>(cmap.size() - sub));
        tables.push_back({"cmap", cmap});

        Put32(bytes, 0x00010000);
        Put16(bytes, static_cast<std::uint32_t>(tables.size()));
        Put16(bytes, 0), Put16(bytes, 0), Put16(bytes, 0);
        std::size_t at = 12 + 16 * tables.size();
        for (const auto& [tag, data] : tables) {
            tableAt.push_back({tag, bytes.size()});
            for (char c : tag) bytes.push_back(static_cast<std::uint8_t>(c));
            Put32(bytes, 0);
            Put32(bytes, static_cast<std::uint32_t>(at));
            Put32(bytes, static_cast<std::uint32_t>(data.size()));
            at += (data.size() + 3) & ~std::size_t{3};
        }
        for (const auto& [tag, data] : tables) {
            bytes.insert(bytes.end(), data.begin(), data.end());
            while (bytes.size() % 4) bytes.push_back(0);
        }
    }
};
