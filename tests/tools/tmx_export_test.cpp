// The map export of the content build: a Tiled .tmx source becomes a Lua map that the game's own
// loader reads back with the same cells, flips, tile kinds, objects and polygons; what the game
// cannot read is refused with the file, the layer and what to change.
#include "lib/tmx_export.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "code/res/tiled.hpp"
#include "lua/runtime.hpp"
#include "support/temp_dir.hpp"

namespace {

// Each test gets its own temporary folder and Lua runtime. A test builds map text with map(),
// exportText() saves and exports it, and a test that checks the result saves that Lua with write()
// and loads it through rt. The folder is also the root passed to the exporter, so image paths such
// as resources/old.png resolve inside it.
struct TmxExport : ::testing::Test {
  testsupport::TempDir dir;
  lua::Runtime rt;

  // The stream is a temporary that closes at the end of its statement, so the text is fully on
  // disk before the path is returned. Writing the same name again replaces the earlier file.
  std::string write(const std::string& name, const std::string& text) {
    std::string p = dir.file(name);
    std::ofstream(p) << text;
    return p;
  }
  // A 4 x 3 map with an embedded marker tileset at 1, a terrain tileset at 1025 and the body
  // (layers) given.
  std::string map(const std::string& layers, const std::string& extra = "") {
    // The order is fixed: the two tilesets, then extra, then layers. A tileset passed as extra is
    // therefore the third one (index 2), and it needs a firstgid of 2049 or more because the
    // terrain tileset takes 1025 to 2048.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" tiledversion="1.10.2" orientation="orthogonal" renderorder="right-down" width="4" height="3"
     tilewidth="16" tileheight="16" infinite="0">
 <tileset firstgid="1" name="objects" tilewidth="16" tileheight="16" tilecount="1024" columns="32">
  <image source="resources/objects.png" width="512" height="512"/>
  <tile id="76"><properties><property name="type" value="pig"/></properties></tile>
  <tile id="0" type="brick"/>
  <tile id="5"/>
 </tileset>
 <tileset firstgid="1025" name="forest_terrain_tileset" tilewidth="16" tileheight="16" tilecount="1024" columns="32">
  <image source="resources/forest_terrain_tileset.png" width="512" height="512"/>
 </tileset>
)" + extra +
           layers + "</map>\n";
  }
  // Every export goes through the same m.tmx, which is why the refusal test can work out the
  // expected message prefix in advance.
  std::string exportText(const std::string& tmx) { return tmx::exportMap(write("m.tmx", tmx), dir.path()); }
  // Only ExportError becomes text; another exception escapes and fails the test. The fallback
  // "(exported)" does not begin with the file path, so a map that is wrongly accepted fails the
  // prefix check too.
  std::string exportError(const std::string& tmx) {
    try {
      exportText(tmx);
    } catch (const tmx::ExportError& e) {
      return e.what();
    }
    return "(exported)";
  }
};

// Cell numbers are a tileset's firstgid plus the tile id, with mirror flags in the high bits: 77
// is 1 + 76, the pig; 2147484673 is 0x80000000 + 1025, mirrored left to right; 1073742849 is
// 0x40000000 + 1025, mirrored top to bottom. The hidden layer holds a brick marker so that a
// loader counting it would find one marker too many.
const char* kLayers = R"(
 <layer id="1" name="Terrain Layer" width="4" height="3">
  <data encoding="csv">
1025,1026,0,0,
2147484673,0,0,1073742849,
1,77,0,0
</data>
 </layer>
 <layer id="2" name="hidden" width="4" height="3" visible="0" opacity="0.5">
  <data encoding="csv">0,0,0,0,0,0,0,0,0,0,0,1</data>
 </layer>
 <objectgroup id="3" name="Object Layer 1">
  <object id="1" type="anchor" x="16" y="32" width="16" height="16">
   <properties><property name="id" value="1"/></properties>
  </object>
  <object id="2" class="collision-poly" x="0" y="48">
   <polygon points="0,0 0,-16 64,-16 64,0"/>
  </object>
  <object id="3" name=" cannon 2" type="cannon" x="0" y="0" width="192" height="128">
   <properties><property name="id" type="int" value="2"/><property name="direction" value="180"/></properties>
  </object>
 </objectgroup>
)";

TEST_F(TmxExport, TheGamesLoaderReadsTheExportWithItsCellsKindsAndObjects) {
  std::string lua = exportText(map(kLayers));
  std::string out = write("m.lua", lua);
  game::tiled::LoadedMap m = game::tiled::loadFile(rt, out);
  // True for a file that returns its map; the older form, which assigns it to a global, gives
  // false.
  EXPECT_TRUE(m.returned);
  EXPECT_EQ(m.width(), 4);
  EXPECT_EQ(m.height(), 3);
  EXPECT_EQ(m.map.field("version").asString(), "1.1");
  // The size checks that guard later indexing are ASSERTs, so a short list ends the test instead
  // of being read past its end.
  ASSERT_EQ(m.tilesets.size(), 2u);
  const lua::Value& objects = m.tilesets[0]->source;
  EXPECT_EQ(objects.field("image").asString(), "resources/objects.png");
  EXPECT_EQ(objects.field("imagewidth").asNumber(), 512);
  // The source has no spacing attribute; the export writes the 0 out.
  EXPECT_EQ(objects.field("spacing").asNumber(), 0);
  // Tile 5 has no properties and is left out; a tile's type attribute becomes its type property.
  ASSERT_EQ(objects.field("tiles").asTable().array.size(), 2u);
  // The keys are map-wide cell numbers, not ids within the tileset: tile 76 of the tileset
  // starting at 1 is found at 77, and tile 0 at 1.
  EXPECT_EQ(m.tilesets[0]->tileProperties.at(77).field("type").asString(), "pig");
  EXPECT_EQ(m.tilesets[0]->tileProperties.at(1).field("type").asString(), "brick");

  // Only the visible layer counts: the brick and pig markers on the bottom row, from the left.
  ASSERT_EQ(m.propertyTiles.size(), 2u);
  EXPECT_EQ(m.propertyTiles[0].properties.field("type").asString(), "brick");
  EXPECT_EQ(m.propertyTiles[0].x, 0);
  // Marker positions are in pixels with y measured from the bottom: the last row of the CSV has y
  // 0, and its second cell has x 16.
  EXPECT_EQ(m.propertyTiles[0].y, 0);
  EXPECT_EQ(m.propertyTiles[1].properties.field("type").asString(), "pig");
  EXPECT_EQ(m.propertyTiles[1].x, 16);
  ASSERT_EQ(m.layers.size(), 1u);
  EXPECT_EQ(m.layers[0].name, "Terrain Layer");
  // The terrain grid: rows from the bottom, the mirrored cells keep their flags.
  const auto& terrain = m.layers[0].data.at(1);
  // The first CSV row has index 2, as the map is 3 rows high and index 0 is the bottom one. In the
  // middle row the flags have been moved out of the numbers, so both a mirrored cell and a plain
  // one read 1025.
  EXPECT_EQ(terrain.data[2][0], 1025u);
  EXPECT_EQ(terrain.data[2][1], 1026u);
  EXPECT_EQ(terrain.data[1][0], 1025u);
  EXPECT_TRUE(terrain.xFlipData[1][0]);
  EXPECT_TRUE(terrain.yFlipData[1][3]);
  // The cell mirrored top to bottom must not be reported as mirrored left to right as well, which
  // would show if the two flag bits were mixed up.
  EXPECT_FALSE(terrain.xFlipData[1][3]);

  ASSERT_EQ(m.objects.size(), 3u);
  EXPECT_EQ(m.objects[0].field("type").asString(), "anchor");
  EXPECT_EQ(m.objects[0].field("properties").field("id").asString(), "1");
  // Object positions keep the source's y, measured from the top, unlike the marker tiles above.
  // Turned over, this anchor would be at 0 or 16 in the 48-pixel-high map.
  EXPECT_EQ(m.objects[0].field("y").asNumber(), 32);
  EXPECT_EQ(m.objects[1].field("type").asString(), "collision-poly");  // Tiled 1.9's class
  const auto& poly = m.objects[1].field("polygon").asTable().array;
  ASSERT_EQ(poly.size(), 4u);
  // Polygon points stay relative to their object, with the sign of y unchanged.
  EXPECT_EQ(poly[2].field("x").asNumber(), 64);
  EXPECT_EQ(poly[2].field("y").asNumber(), -16);
  // The leading space is part of the name and must survive both the XML reading and the Lua
  // writing.
  EXPECT_EQ(m.objects[2].field("name").asString(), " cannon 2");
  EXPECT_EQ(m.objects[2].field("properties").field("id").asString(), "2");  // every value as text
  EXPECT_EQ(m.objects[2].field("properties").field("direction").asString(), "180");
}

// A map saved by the Tiled of the 0.7 line (no tiledversion) exports in that line's form: the map
// assigned to `map`, visibility 1 or 0, no tileset properties, a mirrored cell as a negative
// number; the loader reads it as version 0.71 with the same cells and flips as the newer form.
TEST_F(TmxExport, AMapOfTheOlderTiledExportsInTheOlderForm) {
  std::string older = map(kLayers);
  // The 36 characters replaced are exactly the two attributes searched for. Searching for both
  // together also keeps the match off the XML declaration, which has a version attribute of its
  // own.
  older.replace(older.find(R"(version="1.10" tiledversion="1.10.2")"), 36, R"(version="1.0")");
  const std::string lua = exportText(older);
  // rfind with position 0 matches only at the start of the text, so this is a prefix test.
  EXPECT_EQ(lua.rfind("map = {\n", 0), 0u);
  EXPECT_NE(lua.find("visible = 1,"), std::string::npos);
  EXPECT_NE(lua.find("visible = 0,"), std::string::npos);
  // The same 32 bits read as a signed number: 2147484673 - 4294967296 = -2147482623.
  EXPECT_NE(lua.find("-2147482623"), std::string::npos);  // 1025 mirrored left to right
  EXPECT_NE(lua.find("1073742849"), std::string::npos);   // a vertical flip alone stays positive
  const auto m = game::tiled::loadFile(rt, write("old.lua", lua));
  EXPECT_FALSE(m.returned);
  EXPECT_TRUE(m.tilesets[0]->source.field("properties").isNil());
  const auto n = game::tiled::loadFile(rt, write("new.lua", exportText(map(kLayers))));
  ASSERT_EQ(m.layers.size(), n.layers.size());
  const auto& a = m.layers[0].data.at(1);
  const auto& b = n.layers[0].data.at(1);
  // The raw numbers differ between the two forms, so equal cells and flips here show that the
  // loader decodes the negative number to the same tile and mirroring.
  EXPECT_EQ(a.data, b.data);
  EXPECT_EQ(a.xFlipData, b.xFlipData);
  EXPECT_EQ(a.yFlipData, b.yFlipData);
  EXPECT_EQ(m.propertyTiles.size(), n.propertyTiles.size());
}

TEST_F(TmxExport, ATilesetKeptInItsOwnFileIsWrittenAsAReferenceWhileNoLayerUsesIt) {
  std::string ref = R"( <tileset firstgid="2049" source="../tilesets/cave_terrain_tileset.tsx"/>
)";
  game::tiled::LoadedMap m = game::tiled::loadFile(rt, write("m.lua", exportText(map(kLayers, ref))));
  ASSERT_EQ(m.tilesets.size(), 3u);
  EXPECT_EQ(m.tilesets[2]->source.field("name").asString(), "cave_terrain_tileset");
  EXPECT_EQ(m.tilesets[2]->source.field("filename").asString(), "../tilesets/cave_terrain_tileset.tsx");
  // The tiles of the referenced file are not read, since cave_terrain_tileset.tsx is never created
  // here; the entry carries an empty tiles table.
  EXPECT_EQ(m.tilesets[2]->source.field("tiles").asTable().size(), 0u);
}

TEST_F(TmxExport, WhatTheGameCannotReadIsRefusedWithTheFileTheLayerAndWhatToChange) {
  const std::string ref = R"( <tileset firstgid="2049" source="cave.tsx"/>
)";
  auto layer = [](const std::string& data, const std::string& encoding = "csv") {
    return R"( <layer id="1" name="ground" width="4" height="3"><data encoding=")" + encoding + "\">" + data +
           "</data></layer>\n";
  };
  // Eleven empty cells and a trailing comma, so the appended number is the twelfth and last cell:
  // index 11 in rows of 4 is column 3, row 2, both counted from 0 at the top left.
  const std::string cells = "0,0,0,0,0,0,0,0,0,0,0,";
  struct Case {
    const char* what;
    std::string tmx, message;
  };
  // Each refusal must start with the path of the file that exportText() writes.
  const std::string file = dir.file("m.tmx") + ": ";
  // With sized false the image has no width and height, which makes the exporter look for them in
  // the image file.
  auto tileset = [](const std::string& name, const std::string& image, const std::string& attrs = "",
                    bool sized = true) {
    return R"( <tileset firstgid="2049" name=")" + name + R"(" tilewidth="16" tileheight="16")" + attrs +
           R"(><image source=")" + image + (sized ? R"(" width="32" height="32"/>)" : R"("/>)") + "</tileset>\n";
  };
  // Where a case edits the finished map, the offset is found in map(""): the text before the
  // layers is identical, so the position holds for both. The rotated case sets 0x20000000, the
  // diagonal flag, on its third cell, hence column 2, row 0.
  const Case cases[] = {
      {"base64", map(layer("AAAAAA==", "base64")),
       "layer \"ground\": its tiles are stored as base64; set Tile Layer Format to CSV"},
      {"zlib",
       map(R"( <layer id="1" name="ground" width="4" height="3"><data encoding="base64" compression="zlib">eJw=</data></layer>
)"),
       "layer \"ground\": its tiles are stored as base64+zlib; set Tile Layer Format to CSV"},
      {"infinite", map(layer(cells + "0")).replace(map("").find("infinite=\"0\""), 12, "infinite=\"1\""),
       "the map is infinite; untick Infinite"},
      {"used tileset file", map(layer(cells + "2050"), ref),
       "layer \"ground\": the tile at column 3, row 2 is a tile of the tileset cave.tsx, which is kept in its own "
       "file; embed it in the map"},
      {"rotated", map(layer("0,0," + std::to_string(0x20000000u + 1025) + ",0,0,0,0,0,0,0,0,0")),
       "layer \"ground\": the tile at column 2, row 0 is rotated; the game only mirrors tiles"},
      {"too few cells", map(layer("0,0,0")), "layer \"ground\": it holds 3 cells, the map 12"},
      {"image collection",
       map("",
           R"( <tileset firstgid="2049" name="props" tilewidth="16" tileheight="16"><tile id="0"><image source="a.png" width="16" height="16"/></tile></tileset>
)"),
       "tileset \"props\": it is a collection of images"},
      {"not xml", "<map", "line "},
      {"isometric", map("").replace(map("").find("orthogonal"), 10, "isometric"),
       "the map is isometric; the game reads orthogonal maps only"},
      // What the game cannot draw, in the content checker's words.
      {"bmp tileset", map("", tileset("tiles", "resources/tiles.bmp")),
       "tileset \"tiles\": its image resources/tiles.bmp is not a PNG file"},
      {"outside resources", map("", tileset("tiles", "art/tiles.png")),
       "tileset \"tiles\": its image art/tiles.png is not under resources/"},
      {"spacing", map("", tileset("tiles", "resources/tiles.png", R"( spacing="1")")),
       "tileset \"tiles\": drawn with spacing or margin; the game cuts whole tiles from the corner"},
      {"margin", map("", tileset("tiles", "resources/tiles.png", R"( margin="2")")),
       "tileset \"tiles\": drawn with spacing or margin"},
      {"no size and no image", map("", tileset("tiles", "resources/nowhere.png", "", false)),
       "tileset \"tiles\": its image resources/nowhere.png gives no size and cannot be read as a PNG file"},
  };
  // Each message is matched as a part of the error, so a case may give just the beginning of the
  // wording.
  for (const auto& c : cases) {
    std::string e = exportError(c.tmx);
    EXPECT_EQ(e.rfind(file, 0), 0u) << c.what << ": " << e;
    EXPECT_NE(e.find(c.message), std::string::npos) << c.what << ": " << e;
  }
}

// Tiled before image sizes were saved: the size comes from the PNG file itself.
TEST_F(TmxExport, AnOlderTilesetWithoutAnImageSizeIsReadFromTheImage) {
  std::filesystem::create_directories(dir.file("resources"));
  // The header of a 48 x 80 PNG is all the export reads.
  const unsigned char header[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13,
                                    'I',  'H', 'D', 'R', 0,    0,    0,    48,   0, 0, 0, 80};
  // The length is given explicitly because the header contains zero bytes, which would end it
  // early if it were written as a C string.
  std::ofstream(dir.file("resources/old.png"), std::ios::binary).write(reinterpret_cast<const char*>(header), 24);
  const std::string text = exportText(map(
      "",
      R"( <tileset firstgid="2049" name="old" tilewidth="16" tileheight="16"><image source="resources/old.png"/></tileset>
)"));
  // The match includes line breaks and indentation, so a change to the layout of the exported Lua
  // fails here even when the sizes are right.
  EXPECT_NE(text.find("image = \"resources/old.png\",\n      imagewidth = 48,\n      imageheight = 80,"),
            std::string::npos)
      << text;
}

// The map preview draws what it can: a tileset image that is missing or is no PNG leaves its
// tiles out instead of stopping the tool.
TEST_F(TmxExport, ThePreviewDrawsAMapWhoseTilesetImagesCannotBeRead) {
  const std::string lua = exportText(map(kLayers));
  std::filesystem::create_directories(dir.file("resources"));
  // This file exists but has no PNG content, which separates an unreadable image from a missing
  // one. No objects.png is made, so the marker tileset's image is missing in all three cases.
  std::ofstream(dir.file("resources/text.png")) << "not a picture";
  struct Case {
    const char* what;
    std::string from, to;
  };
  const Case cases[] = {
      {"missing", "", ""},
      {"not a PNG", "resources/forest_terrain_tileset.png", "resources/text.png"},
      {"a BMP", "resources/forest_terrain_tileset.png", "resources/tiles.bmp"},
  };
  for (const auto& c : cases) {
    std::string text = lua;
    if (!c.from.empty()) {
      // The inner search finds the tileset's name, as the closing quote rules out the image path,
      // where .png follows. The outer search then takes the first image path after it.
      const auto at = text.find(c.from, text.find("forest_terrain_tileset\""));
      ASSERT_NE(at, std::string::npos) << c.what;
      text.replace(at, c.from.size(), c.to);
    }
    write("preview.lua", text);
    // A picture left by the previous case would otherwise satisfy the existence check below.
    std::filesystem::remove(dir.file("preview.png"));
    // The preview runs inside the temporary folder, so its relative file names resolve there. The
    // binary's path is joined as a string literal, so the macro must expand to one.
    const std::string cmd =
        "cd '" + dir.path() + "' && '" PELLOQUIN_MAP_PREVIEW_BINARY "' preview.lua preview.png 1 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << c.what;
    EXPECT_TRUE(std::filesystem::exists(dir.file("preview.png"))) << c.what;
  }
}

// A plain TEST, since only path text goes in and out. The small and big folders gain a levels-
// prefix while worlds keeps its name; an unknown source folder or an extension other than .tmx is
// refused with an ExportError.
TEST(TmxExportPath, SourceFoldersMapToTheExportFoldersOfTheirRole) {
  EXPECT_EQ(tmx::exportPathFor("levels/small/moon-1.tmx"), "resources/build/tilemap-lua-files/levels-small/moon-1.lua");
  EXPECT_EQ(tmx::exportPathFor("levels/big/cave-mansion-brick.tmx"),
            "resources/build/tilemap-lua-files/levels-big/cave-mansion-brick.lua");
  EXPECT_EQ(tmx::exportPathFor("levels/worlds/forest.tmx"), "resources/build/tilemap-lua-files/worlds/forest.lua");
  EXPECT_THROW(tmx::exportPathFor("maps/forest.tmx"), tmx::ExportError);
  EXPECT_THROW(tmx::exportPathFor("levels/small/a.lua"), tmx::ExportError);
}

}  // namespace
