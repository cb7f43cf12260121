#pragma once
// The tiny-sprite scene the drawing benches share: 16,000 sprites of 4 by 4 pixels showing one
// 8 by 8 texture, props on one layer in a 480 by 320 window at one unit a pixel (origin at the
// window's centre, y up). bench/love/tiny-sprites draws the same sprites at the same places.
#include <memory>
#include <vector>

#include "engine/gfx/image.hpp"
#include "engine/gfx/layer.hpp"
#include "engine/gfx/prop.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "engine/gfx/texture.hpp"
#include "engine/gfx/viewport.hpp"

namespace benchsupport {

constexpr int kTinySprites = 16000;
constexpr int kTinyWindowW = 480, kTinyWindowH = 320;
constexpr double kTinyHalfSize = 2;  // half a sprite's side, in pixels

// Sprite i's centre, from the window's centre, y up.
inline double tinySpriteX(int i) { return (i * 37) % 470 - 235; }
inline double tinySpriteY(int i) { return (i * 53) % 310 - 155; }

struct TinySprites {
  std::shared_ptr<eng::QuadListDeck> deck = std::make_shared<eng::QuadListDeck>();
  std::shared_ptr<eng::Layer> layer = std::make_shared<eng::Layer>();
  std::vector<std::shared_ptr<eng::Prop>> props;

  TinySprites() {
    eng::Image atlas(8, 8);
    atlas.fill(255, 200, 100, 255);
    deck->setTexture(eng::Texture::fromImage(atlas));
    deck->reserveUVQuads(1), deck->reserveQuads(1), deck->reservePairs(1), deck->reserveLists(1);
    deck->setUVRect(1, 0, 0, 1, 1);
    deck->setRect(1, -kTinyHalfSize, kTinyHalfSize, kTinyHalfSize, -kTinyHalfSize);
    deck->setPair(1, 1, 1);
    deck->setList(1, 1, 1);
    auto vp = std::make_shared<eng::Viewport>();
    vp->setSize(kTinyWindowW, kTinyWindowH);
    vp->setScale(kTinyWindowW, kTinyWindowH);
    layer->setViewport(vp);
    for (int i = 0; i < kTinySprites; ++i) {
      auto p = std::make_shared<eng::Prop>();
      p->setDeck(deck);
      p->setLoc(tinySpriteX(i), tinySpriteY(i));
      layer->insertProp(p);
      props.push_back(p);
    }
  }
};

}  // namespace benchsupport
